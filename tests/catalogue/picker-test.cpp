// The picture picker through the real scenes: the menu hands a pile over, the picker shows
// the category as a slide row, and the player deletes pictures, changes the level, starts
// games and goes back into the pile.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-pickPuzzle-download.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "engine/render/sdl-renderer.hpp"
#include "game/library-stars.hpp"
#include "ui/library-ui.hpp"
#include "tests/catalogue/menu-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kImpossibleId = 4;  // the one level whose pieces start turned
constexpr int kMediumHardId = 5;

// Switches the random setting off in the constructor, before a test opens its first scene. Tests
// that name a picture by its place, such as Animals02 as number 2, build on this.
struct PickerRig : MenuRig {
    explicit PickerRig(const std::string& model = "Desktop") : MenuRig(model) {
        app->settings->set("settings", "isRandomPickPuzzle", 0);
    }
    // Looks the scene up anew at each call. The result is null when no picker exists, because the
    // cast passes a null pointer through.
    PickSlideViewScene* picker() const {
        return dynamic_cast<PickSlideViewScene*>(app->runtime.scenes().find(kPickSlideViewScene));
    }
    // From the menu into a category; the pile has flown out and the buttons are there.
    PickSlideViewScene* openCategory(const std::string& pile) {
        // A menu that is already there is kept, so a test may open it itself beforehand.
        if (!menu()) openMenu();
        tapPile(pile);
        harness->advance(600);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer can't do. Callers therefore check the returned pointer themselves.
        EXPECT_EQ(scenes().currentName(), kPickSlideViewScene);
        return picker();
    }
    // Taps the middle of the button's bounds, then advances 20 so that the release takes effect. A
    // null button ends this helper but not the test that called it.
    void press(const std::shared_ptr<engine::DisplayObject>& button) {
        ASSERT_NE(button, nullptr);
        tapCentre(*button);
        harness->advance(20);
    }
    // Needs an open picker that already has its slide row. While the question about an unfinished
    // download is waiting, slideView() is null and this must not be called.
    std::string currentTitle() { return picker()->slideView()->getImageTitle(); }
};

// Mode, time and date are the same in each record, so two records differ just by picture and
// score.
json scoreRecord(const std::string& image, int score) {
    return {{"mode", 1}, {"image", image}, {"score", score}, {"timer", 60000}, {"date", 1700000000}};
}

// Midpoint of the bounds in content coordinates: edges at 10 and 30 give 20. This makes objects
// from different parent groups comparable, which their own x and y are not.
engine::Vec2 centreOf(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST(Picker, DeletingTheOnlyOwnPictureRemovesItsFileStarsAndScoresAndTheMenuShowsThePlaceholder) {
    PickerRig rig;
    Settings& store = *rig.app->settings;
    const fs::path docs = rig.harness->documentsDir();
    storePictures(docs, {"My Custom Puzzles01"});
    const fs::path file = docs / "images/puzzleImages/My Custom Puzzles01.jpg";
    const json record = {{"stars", 2}, {"maxScore", scoreRecord("x", 1)}, {"minTiming", scoreRecord("x", 1)}};
    // Keys are the picture's title, an underscore and the level id, so the loop fills "_1" to
    // "_5", one record for each level.
    for (int level = 1; level <= 5; ++level) store.set("stars", "My Custom Puzzles01_" + std::to_string(level), record);
    store.set("stars", "My Custom Puzzles11_1", record);  // another picture of the player
    store.set("stars", "Animals01_1", record);
    // Two scores for the doomed picture and one for another: removing just the first match would
    // leave two entries, and the size check below expects one.
    store.score(scoreRecord("My Custom Puzzles01", 3000));
    store.score(scoreRecord("Animals01", 2000));
    store.score(scoreRecord("My Custom Puzzles01", 2500));
    store.set("settings", "customPuzzlesCreated", 1);

    PickSlideViewScene* picker = rig.openCategory("My Custom Puzzles");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->deleteButton()->isVisible);
    EXPECT_FALSE(picker->reDownloadButton()->isVisible);  // the player's own picture
    rig.press(picker->deleteButton());
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(rig.harness->pendingAlerts()[0].message, "Delete this picture and its scores?");
    // Answers count from 1 in the order of the alert's buttons, so this is the first one, which
    // confirms.
    ASSERT_TRUE(rig.harness->answer(1));
    rig.harness->advance(500);  // the slide fades, then the file goes

    EXPECT_FALSE(fs::exists(file));
    for (int level = 1; level <= 5; ++level)
        EXPECT_EQ(store.get("stars", "My Custom Puzzles01_" + std::to_string(level)), 0) << level;
    // This key differs from the deleted "My Custom Puzzles01_1" in a single character, so a loose
    // match on the title would show up here.
    EXPECT_NE(store.get("stars", "My Custom Puzzles11_1"), 0);
    EXPECT_NE(store.get("stars", "Animals01_1"), 0);
    const json scores = store.get("scores");
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0]["image"], "Animals01");
    EXPECT_EQ(store.get("settings", "customPuzzlesCreated"), 1);  // the number is not used again
    for (const char* event : {"Custom Puzzle Deleted", "Removed Stars from Deleted Puzzle",
                              "Removed Scores from Deleted Puzzle"}) {
        const auto got = rig.events(event);
        // One event per deletion, not per record: five star records and two scores went, yet each
        // event is logged once.
        ASSERT_EQ(got.size(), 1u) << event;
        EXPECT_EQ(got[0]["filename"], "My Custom Puzzles01.jpg");
    }

    // with no picture left, the menu is built afresh behind a fade
    ASSERT_LT(rig.until([&] { return rig.scenes().currentName() == kPickPuzzleScene && !rig.scenes().busy(); }, 2000),
              2000);
    EXPECT_EQ(rig.category("My Custom Puzzles"), nullptr);
    // The empty category goes by another name, with its count of 0, so looking it up under the old
    // name gives null.
    const Category* placeholder = rig.category("My Puzzles (0)");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->position, 2);
    EXPECT_EQ(rig.scenes().find(kPickSlideViewScene), nullptr);
}

// The pile holds three pictures and the row four. Deleting the second leaves the first and third
// in the pile, while the fourth, which was not part of it, has to disappear on the way back.
TEST(Picker, DeletingTheSecondOfFourAndGoingBackFliesTheFirstAndThirdIntoThePile) {
    PickerRig rig("iPad");  // piles of three pictures
    storePictures(rig.harness->documentsDir(),
                  {"My Custom Puzzles01", "My Custom Puzzles02", "My Custom Puzzles03", "My Custom Puzzles04"});
    PickSlideViewScene* picker = rig.openCategory("My Custom Puzzles");
    ASSERT_NE(picker, nullptr);
    SlideView* row = picker->slideView();
    ASSERT_EQ(row->getImageTotal(), 4);
    EXPECT_EQ(picker->originalCategory().numChildren, 3);
    std::vector<std::string> titles;
    // The row counts its pictures from 1. The titles are copied before the deletion because the
    // numbers shift afterwards: titles[2] is picture 3 now and picture 2 later.
    for (int k = 1; k <= 4; ++k) titles.push_back(row->getImageTitle(k));
    const engine::Vec2 centre{picker->originalCategory().x, picker->originalCategory().y};

    // Dragging 100 to the left brings up the next picture, number 2.
    rig.harness->drag(400, 160, 300, 160, 6);
    rig.harness->advance(500);
    ASSERT_EQ(row->getImageNumber(), 2);
    rig.press(picker->deleteButton());
    ASSERT_TRUE(rig.harness->answer(1));
    rig.harness->advance(900);  // fade, then the row closes the gap
    ASSERT_EQ(row->getImageTotal(), 3);
    // The deleted picture was one of the pile's three, so the count drops to 2. The fourth does
    // not move up into the pile.
    EXPECT_EQ(picker->originalCategory().numChildren, 2);
    // After deleting number 2 the row stands on the picture before it, not on the one that closed
    // the gap.
    EXPECT_EQ(row->getImageNumber(), 1);
    EXPECT_EQ(row->getImageTitle(1), titles[0]);
    EXPECT_EQ(row->getImageTitle(2), titles[2]);
    EXPECT_EQ(row->getImageTitle(3), titles[3]);

    // where the three end their flight, in content units
    const engine::ObjectPtr first = row->getImage(1), third = row->getImage(2), fourth = row->getImage(3);
    // The pictures' x is relative to the row's group, so this offset is added to compare them with
    // content coordinates. It is read while the row is at rest, before the flight starts.
    const float rowX = row->getImages()->x;
    rig.press(picker->backButton());
    rig.harness->advance(380);
    EXPECT_EQ(rig.scenes().currentName(), kPickSlideViewScene);  // still flying
    ASSERT_LT(rig.until([&] { return rig.scenes().currentName() == kPickPuzzleScene && !rig.scenes().busy(); }, 1000),
              1000);
    // The picture outside the pile flies to the pile's centre and fades out there. It is checked
    // through the handle taken before the flight, as the menu is the current scene by now.
    EXPECT_NEAR(fourth->x + rowX, centre.x, 0.5);
    EXPECT_NEAR(fourth->y, centre.y, 0.5);
    EXPECT_FLOAT_EQ(fourth->alpha, 0);

    // the menu, built afresh, draws the pile where the pictures landed
    auto pile = std::dynamic_pointer_cast<engine::Group>(rig.app->runtime.stage()->findByName("My Custom Puzzles"));
    ASSERT_NE(pile, nullptr);
    // Pairs each flown picture with its title from before the deletion. The menu names its
    // thumbnails by file, hence the added ".jpg".
    for (const auto& [flown, title] : {std::pair{first, titles[0]}, std::pair{third, titles[2]}}) {
        const auto drawn = pile->findByName(title + ".jpg");
        ASSERT_NE(drawn, nullptr) << title;
        const engine::Vec2 at = centreOf(*drawn);
        EXPECT_NEAR(flown->x + rowX, at.x, 1) << title;
        EXPECT_NEAR(flown->y, at.y, 1) << title;
        EXPECT_FLOAT_EQ(flown->alpha, 1) << title;
        // shrunk to the thumbnail the menu draws
        const auto* sized = dynamic_cast<engine::SizedObject*>(flown.get());
        const auto* thumb = dynamic_cast<engine::SizedObject*>(drawn.get());
        ASSERT_NE(sized, nullptr);
        // Compares drawn widths, width times scale, since the two objects may differ in both: 400
        // at scale 0.25 matches 100 at scale 1.
        EXPECT_NEAR(sized->width * flown->xScale, thumb->width * drawn->xScale, 1.5) << title;
    }
}

// The menu hidden behind the picker lets its pictures go; going back, they are decoded again
// while the pile flies, and the menu shows them as it comes.
TEST(Picker, TheHiddenMenusPicturesGoAndAreDecodedAgainDuringTheFlightBack) {
    PickerRig rig;
    storePictures(rig.harness->documentsDir(), {"My Custom Puzzles01", "My Custom Puzzles02"});
    PickSlideViewScene* picker = rig.openCategory("My Custom Puzzles");
    ASSERT_NE(picker, nullptr);
    auto* renderer = dynamic_cast<engine::SdlRenderer*>(rig.app->runtime.renderer());
    ASSERT_NE(renderer, nullptr);
    rig.harness->advance(300);
    // The menu scene itself must still be loaded, otherwise the missing texture below would merely
    // show that the scene had been removed.
    ASSERT_TRUE(rig.scenes().isLoaded(kPickPuzzleScene));
    EXPECT_EQ(renderer->textureCountWith("Animals01"), 0);  // a built-in category's thumbnail
    const int decoding = renderer->decodesAhead();
    rig.press(picker->backButton());
    // The count has to rise within the 20 that press() advances, while the picker is still the
    // current scene. That proves the decoding starts with the flight and not when the menu
    // appears.
    EXPECT_GT(renderer->decodesAhead(), decoding);
    EXPECT_EQ(rig.scenes().currentName(), kPickSlideViewScene);  // still flying
    ASSERT_LT(rig.until([&] { return rig.scenes().currentName() == kPickPuzzleScene && !rig.scenes().busy(); }, 1000),
              1000);
    EXPECT_EQ(renderer->textureCountWith("Animals01"), 1);
}

// Level ids are not in order of difficulty: the toggle goes from 2 to 5, and from 4 back to 1.
// With 5 as both highest and selected, the first release wraps to 1, then come 2, 5 and 1 again.
// With Easy alone, a release stays on 1.
TEST(Picker, TheLevelToggleRunsOverTheUnlockedLevelsAndWrapsToTheEasiest) {
    struct Case {
        int highest, selected;
        std::vector<int> afterEachRelease;  // level ids
    };
    const std::vector<Case> cases = {
        {kMediumHardId, kMediumHardId, {1, 2, 5, 1}},  // a new player's three levels
        {kImpossibleId, 3, {4, 1}},                     // every level open, from Hard
        {1, 1, {1, 1}},                                  // Easy alone
        {2, 0, {5, 1}},                                  // nothing chosen yet: Medium, and MediumHard opens
    };
    for (const Case& c : cases) {
        // A new rig per case keeps the stored level of one case out of the next. Both settings are
        // written before the picker opens.
        PickerRig rig;
        Settings& store = *rig.app->settings;
        store.set("settings", "currentDifficultyLevel", c.highest);
        store.set("settings", "difficulty", c.selected);
        PickSlideViewScene* picker = rig.openCategory("Animals");
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->toggle(), nullptr);
        for (int expected : c.afterEachRelease) {
            rig.press(picker->toggle());
            // The choice must reach the stored setting as well as the picker's own state, because
            // the next picker and the game depend on more than what is shown.
            EXPECT_EQ(store.get("settings", "difficulty"), expected) << c.highest << " " << c.selected;
            EXPECT_EQ(picker->difficulty(), expected);
            const std::string label = rig.app->levels.byId(expected)->label;
            // The level's internal label "MediumHard" is shown to the player as "Medium-hard"; the
            // other labels appear as they are.
            EXPECT_EQ(picker->levelLabel()->text(), label == "MediumHard" ? "Medium-hard" : label);
        }
    }
}

TEST(Picker, TheStarsFollowTheCurrentPictureAndLevel) {
    PickerRig rig;
    Settings& store = *rig.app->settings;
    store.set("settings", "currentDifficultyLevel", kMediumHardId);
    store.set("settings", "difficulty", 1);
    const json two = {{"stars", 2}}, three = {{"stars", 3}};
    store.set("stars", "Animals02_1", two);
    store.set("stars", "Animals02_2", three);
    // The records above went straight into the settings, so the star library is told to load them
    // before the picker asks for stars.
    rig.app->stars->load();
    PickSlideViewScene* picker = rig.openCategory("Animals");
    ASSERT_NE(picker, nullptr);
    // Stars are stored by title, so the counts below mean something only if picture 2 really is
    // Animals02.
    ASSERT_EQ(picker->slideView()->getImageTitle(2), "Animals02");
    EXPECT_EQ(picker->stars()->shownCount(), 0);
    rig.harness->key("Right");
    rig.harness->advance(500);
    EXPECT_EQ(picker->slideView()->getImageNumber(), 2);
    EXPECT_EQ(picker->stars()->shownCount(), 2);
    rig.harness->key("Up");  // the next level: Medium
    // Checked without advancing the harness: a level change updates the stars at once, whereas
    // moving to another picture takes a slide.
    EXPECT_EQ(picker->stars()->shownCount(), 3);
    rig.harness->key("Left");
    rig.harness->advance(500);
    // The level is still Medium, and Animals01 has no record there, so no star shows.
    EXPECT_EQ(picker->stars()->shownCount(), 0);
    // a built-in category shows neither delete nor download again
    EXPECT_FALSE(picker->deleteButton()->isVisible);
    EXPECT_FALSE(picker->reDownloadButton()->isVisible);
    // the title keeps clear of the stars
    EXPECT_LT(picker->title()->contentBounds().xMax, picker->stars()->contentBounds().xMin - 19);
}

TEST(Picker, TheRotateNoticeNeverShowsAgainAfterDontShowAgain) {
    PickerRig rig;
    Settings& store = *rig.app->settings;
    auto games = rig.standIn("game-initialize");
    store.set("settings", "currentDifficultyLevel", kImpossibleId);
    store.set("settings", "difficulty", 1);

    // a level without turned pieces starts at once
    PickSlideViewScene* picker = rig.openCategory("Cars");
    ASSERT_NE(picker, nullptr);
    const std::string first = rig.currentTitle();
    rig.press(picker->playButton());
    EXPECT_TRUE(rig.harness->pendingAlerts().empty());
    EXPECT_TRUE(rig.app->runtime.indicators().activityIndicatorVisible());
    rig.harness->advance(700);
    ASSERT_EQ(games->size(), 1u);
    EXPECT_EQ((*games)[0].values["name"], first);
    EXPECT_EQ((*games)[0].values["sys"], "resources");
    ASSERT_EQ(rig.events("Game started").size(), 1u);
    EXPECT_EQ(rig.events("Game started")[0], (json{{"img", first}, {"diff", 1}}));
    rig.app->runtime.indicators().setActivityIndicator(false);
    // as the game scene does when it starts
    rig.scenes().removeScene(kPickSlideViewScene);
    rig.scenes().removeScene(kPickPuzzleScene);

    // at Impossible: asked, and "Ok" starts the game but asks again next time
    store.set("settings", "difficulty", kImpossibleId);
    for (int answer : {1, 2}) {
        rig.openMenu();
        picker = rig.openCategory("Cars");
        ASSERT_NE(picker, nullptr);
        rig.press(picker->playButton());
        const auto alerts = rig.harness->pendingAlerts();
        ASSERT_EQ(alerts.size(), 1u) << answer;
        EXPECT_EQ(alerts[0].message, "At this level the pieces start turned. Tap a piece to rotate it.");
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Ok", "Don't show again"}));
        ASSERT_TRUE(rig.harness->answer(answer));
        rig.harness->advance(700);
        // One game was started before the loop, so answer 1 makes two and answer 2 makes three.
        // The second pass getting an alert at all shows that "Ok" did not silence the notice.
        EXPECT_EQ(games->size(), std::size_t(answer + 1));
        rig.app->runtime.indicators().setActivityIndicator(false);
        rig.scenes().removeScene(kPickSlideViewScene);
        rig.scenes().removeScene(kPickPuzzleScene);
    }
    EXPECT_EQ(store.get("settings", "notShowRotateMessage"), 1);
    // never again, for any picture, by a tap on the picture itself
    rig.openMenu();
    picker = rig.openCategory("Landscapes");
    ASSERT_NE(picker, nullptr);
    // The current picture lies in the middle of the content area, so this tap lands on it and
    // starts the game without the play button.
    rig.harness->tap(rig.app->runtime.contentWidth() / 2, rig.app->runtime.contentHeight() / 2);
    EXPECT_TRUE(rig.harness->pendingAlerts().empty());
    rig.harness->advance(700);
    ASSERT_EQ(games->size(), 4u);
    EXPECT_EQ((*games)[3].values["name"], "Landscapes01");
}

TEST(Picker, AnUnfinishedDownloadIsReportedAndItsPicturesCanBeBrowsedOrDownloadedAgain) {
    for (int answer : {1, 2}) {
        PickerRig rig;
        Settings& store = *rig.app->settings;
        auto retry = rig.standIn(kPickDownloadSceneName);
        auto bundle = rig.standIn(kDownloadBundleSceneName);
        storePictures(rig.harness->documentsDir(), {"Comets01", "Comets02"});
        // A value of 1 here marks the bundle as unfinished, which is what makes the picker ask. It
        // is set before the menu opens.
        store.set("downloads", "Comets", 1);
        rig.openMenu();
        rig.tapPile("Comets");
        rig.harness->advance(100);
        ASSERT_EQ(rig.scenes().currentName(), kPickSlideViewScene);
        PickSlideViewScene* picker = rig.picker();
        ASSERT_NE(picker, nullptr);
        // The row is not built until the question is answered; after the second answer the same
        // picker has one.
        EXPECT_EQ(picker->slideView(), nullptr);
        const auto alerts = rig.harness->pendingAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "This bundle did not finish downloading. Download it again?");
        ASSERT_TRUE(rig.harness->answer(answer));
        rig.harness->advance(600);
        if (answer == 1) {
            // fetch the rest
            ASSERT_EQ(rig.events("Try Download Again").size(), 1u);
            EXPECT_EQ(rig.events("Try Download Again")[0]["cat"], "Comets");
            ASSERT_EQ(retry->size(), 1u);
            EXPECT_EQ((*retry)[0].values, (json{{"download", "Comets"}}));
            EXPECT_EQ(rig.scenes().currentName(), kPickDownloadSceneName);
            continue;
        }
        // browse what arrived; a downloaded picture can be downloaded again
        EXPECT_TRUE(rig.events("Try Download Again").empty());
        ASSERT_NE(picker->slideView(), nullptr);
        EXPECT_EQ(picker->slideView()->getImageTotal(), 2);
        EXPECT_TRUE(picker->reDownloadButton()->isVisible);
        EXPECT_FALSE(picker->deleteButton()->isVisible);
        rig.press(picker->reDownloadButton()->findByName("pickerReDownloadBox"));
        rig.harness->advance(100);
        EXPECT_EQ(rig.scenes().currentName(), kDownloadBundleSceneName);
        ASSERT_EQ(bundle->size(), 1u);
        const json& got = (*bundle)[0].values;
        EXPECT_EQ(got["imageCategory"], "Comets");
        EXPECT_EQ(got["imageList"].size(), 2u);
        // The position is optional; a category without one is expected to be passed on as 0.
        EXPECT_EQ(got["categoryNumber"], rig.category("Comets")->position.value_or(0));
        EXPECT_TRUE(retry->empty());
    }
}

TEST(Picker, FromTheMenuIntoACategoryBrowseChangeTheLevelPlayThenDeleteAnOwnPictureWithMouseAndKeys) {
    PickerRig rig;
    Settings& store = *rig.app->settings;
    store.set("settings", "currentDifficultyLevel", kMediumHardId);
    store.set("settings", "difficulty", 1);
    const fs::path docs = rig.harness->documentsDir();
    storePictures(docs, {"My Custom Puzzles01", "My Custom Puzzles02"});

    PickSlideViewScene* picker = rig.openCategory("Animals");
    ASSERT_NE(picker, nullptr);
    rig.harness->drag(400, 160, 300, 160, 6);  // the mouse browses
    rig.harness->advance(500);
    rig.harness->key("Right");  // and so do the keys
    rig.harness->advance(500);
    ASSERT_EQ(picker->slideView()->getImageNumber(), 3);
    // From Easy the toggle leads to Medium, and the key then to MediumHard, the highest level open
    // here.
    rig.press(picker->toggle());  // Medium
    rig.harness->key("Up");      // MediumHard
    EXPECT_EQ(store.get("settings", "difficulty"), kMediumHardId);
    rig.harness->key("Return");
    ASSERT_LT(rig.until([&] { return rig.scene() && !rig.scenes().busy(); }, 3000), 3000);
    GameScene* game = rig.scene();
    ASSERT_TRUE(game->gameOn());
    EXPECT_EQ(rig.events("Game started").back(), (json{{"img", "Animals03"}, {"diff", kMediumHardId}}));
    EXPECT_FALSE(rig.app->runtime.indicators().activityIndicatorVisible());
    EXPECT_EQ(rig.scenes().find(kPickSlideViewScene), nullptr);

    // back to the menu, into the player's own pictures, and one of them deleted by key
    rig.harness->advance(500);
    rig.harness->key("back");
    ASSERT_TRUE(rig.harness->answer(1));  // leave the game
    ASSERT_LT(rig.until([&] { return rig.scenes().currentName() == kPickPuzzleScene && !rig.scenes().busy(); }, 3000),
              3000);
    rig.harness->advance(600);
    picker = rig.openCategory("My Custom Puzzles");
    ASSERT_NE(picker, nullptr);
    // The title is read before the deletion, so the test need not assume which of the two pictures
    // comes first.
    const std::string doomed = rig.currentTitle();
    rig.harness->key("Delete");
    ASSERT_TRUE(rig.harness->answer(1));
    rig.harness->advance(900);
    EXPECT_FALSE(fs::exists(docs / "images/puzzleImages" / (doomed + ".jpg")));
    EXPECT_EQ(picker->slideView()->getImageTotal(), 1);
    rig.harness->key("back");
    ASSERT_LT(rig.until([&] { return rig.scenes().currentName() == kPickPuzzleScene && !rig.scenes().busy(); }, 2000),
              2000);
    const Category* own = rig.category("My Custom Puzzles");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->n, 1);
    EXPECT_NE(own->images[0], doomed + ".jpg");
}

// The menu's labels and the picker's title are bold in every language; the Japanese face,
// which has no bold weight, is emboldened rather than left thin.
TEST(Picker, MenuLabelsAndThePickerTitleAreBoldInEveryLanguage) {
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        // PickerRig takes a model but no language, so the plain menu rig is used and the random
        // setting is switched off by hand.
        MenuRig rig("Desktop", language);
        rig.app->settings->set("settings", "isRandomPickPuzzle", 0);
        rig.openMenu();
        // Labels are looked up by category name, which stays the same in each language; the text
        // shown appears in the failure message.
        for (const char* name : {"Animals", "Cars", kCreateOwnCategory, kRandomCategory}) {
            auto label = std::dynamic_pointer_cast<engine::Text>(rig.harness->find(std::string("label:") + name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_TRUE(label->style().bold) << label->text();
        }
        rig.tapPile("Animals");
        rig.harness->advance(600);
        auto* picker = dynamic_cast<PickSlideViewScene*>(rig.scenes().find(kPickSlideViewScene));
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->title(), nullptr);
        EXPECT_TRUE(picker->title()->style().bold) << picker->title()->text();
    }
}
