#pragma once
// The category menu, the hub of the game: every picture category as a small pile of
// photos with its name and count, six to a screen, several screens wide. Tapping a pile
// opens the picker of that category, the creation of a puzzle from a photo, a downloadable
// bundle, or a game on a random picture; the header leads to the about and settings scenes.
//
// Hand-over record to the picker, the creation scene and the bundle scene (values):
//   imageList            the category's picture file names, in the menu's current order
//                        (a bundle tile: the path of its lock image)
//   imageSystemDirectory their directories, paired by index ("resources" or "documents")
//   imageCategory        the category name
//   categoryNumber       the category's position in the menu (from 1)
//   currentScreen        the menu screen on show (from 1)
//   isMyCustomPuzzles    true for the player's own pictures
// and the object "imageCategoryClicked": the tapped pile (a group named with the category,
// its pictures in draw order, the top picture last; each picture but those of "Create My
// Own Puzzle" and of bundle tiles comes right after its white outline, a Rect named
// "outline").
// Accepted back: randomSequenceToUse, categoryToUseRandomSequence, currentScreen and
// categoryNumber from the picker; the same without currentScreen from the creation scene;
// currentScreen alone from the bundle scene.
// To the game (Random Puzzle): name = the picture's file name, sys = its directory.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/library-qalt-fs.hpp"
#include "catalogue/library-qalt-image.hpp"
#include "catalogue/library-slideview.hpp"
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class Settings;
class Translator;

inline constexpr const char* kPickPuzzleScene = "game-pickPuzzle";
inline constexpr const char* kCreateOwnCategory = "Create My Own Puzzle";
inline constexpr const char* kRandomCategory = "Random Puzzle";
inline constexpr const char* kCustomCategory = "My Custom Puzzles";

struct Category {
    std::string name;
    std::vector<std::string> images;
    std::vector<DirectoryKind> sysPath;
    int n = 0;
    int thumbs = 0;
    std::optional<int> position;
    bool hideQuantity = false;
    bool isCreateOwnPuzzle = false, isRandom = false, isMyCustomPuzzles = false, isDownloadable = false;
    bool isPlaceholder = false;  // the empty custom category: tapping it does nothing
    int screen = 0, DisplayCol = 0, DisplayLine = 0;
    float x = 0, y = 0;
};

// The category of a file in the documents' pictures folder: the name less its last six
// characters, then less trailing digits; empty when nothing is left.
std::string categoryOfStoredPicture(const std::string& fileName);

// True for the title of a picture that comes with the game (a built-in category's, the two
// tiles' of their own, the sample photo's).
bool isBuiltInPictureTitle(const std::string& title);

// The hidden menu lets its pictures go after a moment; a scene on its way back to it calls
// this as its leaving animation starts, so that they are decoded again, on the decoding
// threads, by the time the menu shows. Nothing happens when no menu is loaded.
void decodeMenuAhead(App& app);

// What the menu remembers for the whole run and never stores.
struct MenuRunState {
    int lastRandomCat = 0;  // position of the category of the last random puzzle
    bool keptGameOffered = false;  // the unfinished game of an earlier run was offered
    // Shuffled picture order per category position: file name and directory.
    std::map<int, std::vector<std::pair<std::string, DirectoryKind>>> imgRandom;
};

struct CategoryListInput {
    const QaltFs* files = nullptr;
    Settings* settings = nullptr;
    const Translator* translator = nullptr;
    bool isAndroid = false;
    std::int64_t epochSeconds = 0;
    float W = 570, H = 320;
    int handedBack = 0;  // categoryNumber of the category handed back, 0 for none
};

// Steps 2 to 9 of building the menu: the built-in categories, the stored pictures, the
// placeholder, the bundle tiles, the order, the alternating order and the layout.
std::vector<Category> buildCategoryList(const CategoryListInput& in, MenuRunState& run);

class PickPuzzleScene : public engine::Scene {
public:
    PickPuzzleScene(App& app, std::shared_ptr<MenuRunState> run);
    ~PickPuzzleScene() override;
    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void didShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    const std::vector<Category>& categories() const { return categories_; }
    SlideView* slideView() const { return slideView_.get(); }
    const engine::GroupPtr& header() const { return header_; }
    int currentScreen() const { return currentScreen_; }
    // The stored list of bundles or the pictures folder changed (the content refresh's list
    // arrived): the piles are laid out anew, fading in on the screen the player is on.
    // Returns whether anything changed.
    bool contentChanged();

private:
    void takeOver(const engine::SceneParams& params);
    CategoryListInput listInput() const;
    SlideViewPtr newSlides();
    void layOutAgain(std::vector<Category> categories, bool atOnce);
    void drawPile(int k, bool atOnce);
    // A card's word, drawn in the player's language over the lower part of its picture.
    void addCardCaption(engine::Group& pile, const char* key, engine::Vec2 at, float w, float h, bool onPaper = false);
    engine::GroupPtr pileOf(int k) const;
    bool onPileTouch(int k, engine::TouchEvent& e);
    void tapped(int k);
    void playRandom();
    void handOver(int k, const char* sceneName);
    void headerUp();
    void headerBack();
    bool go(const std::string& scene, engine::SceneOptions options);
    std::string label(const Category& c) const;

    App& app_;
    std::shared_ptr<MenuRunState> run_;
    QaltFs files_;
    std::unique_ptr<QaltImage> images_;
    std::vector<Category> categories_;
    std::map<int, std::weak_ptr<engine::Group>> piles_;
    std::map<int, std::weak_ptr<engine::DisplayObject>> labels_;
    engine::GroupPtr header_;
    SlideViewPtr slideView_;
    bool listening_ = false;
    bool builtThisEntry_ = false;
    bool leaving_ = false;
    int categoryNumber_ = 0, currentScreen_ = 0, randomSequenceToUse_ = 0;
    int handedOut_ = 0;  // the pile handed to the scene opened from the menu
    std::string categoryToUseRandomSequence_;
    std::uint64_t keyListener_ = 0, screenListener_ = 0;
    float headerHome_ = 0;
};

}  // namespace tilsora
