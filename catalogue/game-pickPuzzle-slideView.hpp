#pragma once
// The picture picker: the pictures of one category as a slide row, the current one large in
// the middle and its neighbours shrunk beside it. The pile handed over by the menu flies out
// into the row and back into the pile when the player returns. The header shows the
// category's title and the stars earned on the current picture at the selected level; the
// bottom row holds back, delete (the player's own pictures only), the level toggle over the
// unlocked levels and play. A downloaded picture can be downloaded again.
//
// Takes the menu's hand-over record (see game-pickPuzzle.hpp). Sends to the game "name"
// (the picture title) and "sys" (its directory); back to the menu randomSequenceToUse = 2,
// categoryToUseRandomSequence, currentScreen and categoryNumber.
//
// Keys: back leaves, Left and Right browse, Return or Space plays, Up or Down changes the
// level, Delete deletes one of the player's own pictures.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/library-qalt-fs.hpp"
#include "catalogue/library-qalt-image.hpp"
#include "catalogue/library-slideview.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class Button;
class ToggleButton;
class StarsDisplay;
struct Level;

inline constexpr const char* kPickSlideViewScene = "game-pickPuzzle-slideView";

class PickSlideViewScene : public engine::Scene {
public:
    explicit PickSlideViewScene(App& app);
    ~PickSlideViewScene() override;
    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // What is needed to give the pile back to the menu.
    struct OriginalCategory {
        int screen = 0, number = 0;
        float x = 0, y = 0;  // the pile's top picture, the category's centre in the menu
        int numChildren = 0;
        std::string name;
    };

    SlideView* slideView() const { return slideView_.get(); }
    const OriginalCategory& originalCategory() const { return original_; }
    bool buttonsOn() const { return buttomsOn_; }
    int difficulty() const { return difficulty_; }
    const std::shared_ptr<Button>& backButton() const { return back_; }
    const std::shared_ptr<Button>& deleteButton() const { return delete_; }
    const std::shared_ptr<Button>& playButton() const { return play_; }
    const std::shared_ptr<ToggleButton>& toggle() const { return toggle_; }
    const engine::GroupPtr& reDownloadButton() const { return reDownload_; }
    const std::shared_ptr<engine::Text>& title() const { return title_; }
    const std::shared_ptr<engine::Text>& levelLabel() const { return levelLabel_; }
    const std::shared_ptr<StarsDisplay>& stars() const { return stars_; }

private:
    struct Slide {
        std::string file, title;
        DirectoryKind dir = DirectoryKind::Resources;
        float rotation = 0;
        bool sharp = false;  // drawn from its own picture at the size the row shows it
    };

    void reset();
    void buildSlideRow();
    void makeButtons();
    void updateHeader();
    void fitTitle();
    void loadNear(bool pileToo);
    engine::ImageRequest requestFor(const Slide& s);
    engine::ObjectPtr pictureFor(const Slide& s);
    int slideIndexOf(const engine::DisplayObject* o) const;
    std::vector<const Level*> offeredLevels() const;
    void nextDifficulty();
    void placeLevelLabel();
    void startGame();
    void launch();
    void askDelete();
    void deleteCurrent();
    void reDownload();
    void goBack();
    bool onKey(const engine::KeyEvent& key);
    bool ready() const { return buttomsOn_ && slideView_ && !leaving_ && !busy_; }
    bool go(const std::string& scene, engine::SceneOptions options);
    void log(const std::string& event, const nlohmann::json& params);

    App& app_;
    QaltFs files_;
    std::unique_ptr<QaltImage> images_;
    engine::SceneParams received_;
    OriginalCategory original_;
    std::string category_;
    bool isMyCustomPuzzles_ = false;
    std::vector<Slide> slides_;  // in row order, kept with the slide view's slides
    engine::GroupPtr pile_, header_, bottom_;
    SlideViewPtr slideView_;
    std::shared_ptr<engine::Rect> bar_;
    std::shared_ptr<engine::Text> title_, levelLabel_;
    std::shared_ptr<StarsDisplay> stars_;
    std::shared_ptr<Button> back_, delete_, play_;
    std::shared_ptr<ToggleButton> toggle_;
    engine::GroupPtr reDownload_;
    engine::Timer buttonTimer_{}, sharpTimer_{}, nextTimer_{};
    std::uint64_t keyListener_ = 0;
    bool buttomsOn_ = false, leaving_ = false, busy_ = false, starting_ = false, shownBefore_ = false;
    int difficulty_ = 0;
    float SW_ = 480, SH_ = 320, left_ = 0, top_ = 0;
};

}  // namespace tilsora
