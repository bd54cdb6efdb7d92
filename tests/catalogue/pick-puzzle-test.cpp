// The category menu through the real scene: what it lists, in which order and on which
// screen, what a tap on a pile hands over, Random Puzzle, swiping and the congratulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "game/library-gameRunner.hpp"
#include "game/library-stars.hpp"
#include "progress/library-tutorial.hpp"
#include "tests/catalogue/menu-rig.hpp"
#include "i18n/library-translator.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Names stand in menu position order, six to a screen. The tests index this list with i below 6
// and the next one with i - 6, so a new category has to go in at its exact place.
const std::vector<std::string> kFirstScreen = {"Create My Own Puzzle", "My Puzzles (0)", "Animals",
                                               "Butterflies", "Cars", "Landscapes"};
// With no pictures stored, "Random Puzzle" takes the twelfth place and closes the second screen.
const std::vector<std::string> kSecondScreen = {"Music", "Nature", "Spiders", "Universe", "Urban", "Random Puzzle"};
}  // namespace

TEST(PickPuzzle, WithoutPlayerPicturesThePlaceholderIsSecondAndTwelveTilesFillTwoScreens) {
    MenuRig rig;
    auto slides = rig.standIn("game-pickPuzzle-slideView");
    PickPuzzleScene* menu = rig.openMenu();
    ASSERT_NE(menu, nullptr);
    const auto& cats = menu->categories();
    // Stops the test before the loop and the fixed indices below could read past the end of a
    // short list.
    ASSERT_GE(cats.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        // For i = 7 the expected name is kSecondScreen[1], "Nature", on screen 2.
        EXPECT_EQ(cats[i].name, (i < 6 ? kFirstScreen[i] : kSecondScreen[i - 6]));
        EXPECT_EQ(cats[i].screen, i < 6 ? 1 : 2);
    }
    // column by column: the placeholder sits under "Create My Own Puzzle"
    EXPECT_EQ(cats[1].DisplayCol, 1);
    // Counted from 1: index 1 is the second line of the first column, so index 2, "Animals",
    // starts the second column.
    EXPECT_EQ(cats[1].DisplayLine, 2);
    // The content area is 570 by 320 units. Index 2 sits in the middle column at 0.5 * 570 = 285,
    // and index 3 on the lower line at 0.74 * 320 = 236.8.
    EXPECT_FLOAT_EQ(cats[2].x, 0.5f * 570);
    EXPECT_FLOAT_EQ(cats[3].y, 0.74f * 320);
    // the packaged list's bundles open the third screen, each with its lock picture
    ASSERT_EQ(cats.size(), 14u);
    // Twelve ordinary tiles fill places 0 to 11, so the two bundles are at 12 and 13. At six to a
    // screen they fall on the third.
    for (std::size_t i = 12; i < 14; ++i) {
        EXPECT_TRUE(cats[i].isDownloadable);
        EXPECT_EQ(cats[i].screen, 3);
        EXPECT_EQ(cats[i].images[0], "images/downloadables/" + cats[i].name + "_lock.png");
    }
    // Fourteen tiles at six a screen make two full screens and a third with two tiles.
    EXPECT_EQ(menu->slideView()->getImageTotal(), 3);
    // Labels are looked up by category name, while their text adds the picture count, as "Animals
    // (5)" does below. The placeholder already carries its "(0)" and must not get a second number.
    auto label = std::dynamic_pointer_cast<engine::Text>(rig.app->runtime.stage()->findByName("label:My Puzzles (0)"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "My Puzzles (0)");
    auto animals = std::dynamic_pointer_cast<engine::Text>(rig.app->runtime.stage()->findByName("label:Animals"));
    ASSERT_NE(animals, nullptr);
    EXPECT_EQ(animals->text(), "Animals (5)");
    // the sample picture does nothing when tapped
    rig.tapPile("My Puzzles (0)");
    // Gives a scene change time to happen. Checked at once, the current scene would still be the
    // menu even if the tap had worked.
    rig.harness->advance(400);
    EXPECT_EQ(rig.scenes().currentName(), kPickPuzzleScene);
    EXPECT_TRUE(slides->empty());
    EXPECT_FLOAT_EQ(menu->header()->y, 0);
}

TEST(PickPuzzle, StoredPicturesLandInTheirCategories) {
    MenuRig rig;
    const fs::path docs = rig.harness->documentsDir();
    std::vector<std::string> own;
    // Numbers 2 to 27 make 26 pictures, one more than a category of own pictures holds. Starting
    // at 2 shows that the split goes by count and not by the number in the name: 25 in the first,
    // 1 in the second.
    for (int i = 2; i <= 27; ++i) own.push_back("My Custom Puzzles" + two(i));
    storePictures(docs, own);
    // One picture for a built-in category, five that make up a whole bundle, and one whose
    // category is neither built in nor in the bundle list.
    storePictures(docs, {"Landscapes06", "Sea Life01", "Sea Life02", "Sea Life03", "Sea Life04", "Sea Life05", "Comets01"});
    // The double-size twin of a stored picture. If it were counted, "Sea Life" would have 6
    // pictures instead of 5.
    writePicture(docs, "Sea Life01@2x", 8, 8);
    // The value 2 marks a finished download. With 1 the lock tile would stay beside the stored
    // category.
    rig.app->settings->set("downloads", "Sea Life", 2);
    PickPuzzleScene* menu = rig.openMenu();
    ASSERT_NE(menu, nullptr);
    const auto names = rig.names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "Create My Own Puzzle");
    EXPECT_EQ(names[1], "My Custom Puzzles");
    EXPECT_EQ(names[2], "My Custom Puzzles1");
    EXPECT_EQ(rig.category("My Custom Puzzles")->n, 25);
    EXPECT_EQ(rig.category("My Custom Puzzles1")->n, 1);
    EXPECT_TRUE(rig.category("My Custom Puzzles1")->isMyCustomPuzzles);
    auto label = std::dynamic_pointer_cast<engine::Text>(rig.app->runtime.stage()->findByName("label:My Custom Puzzles1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "My Custom Puzzles1 (1)");
    // a built-in category takes stored pictures of its name; the five packaged ones count
    const Category* land = rig.category("Landscapes");
    // The entry is dereferenced from here on, and a lookup by name gives null when the category is
    // not listed.
    ASSERT_NE(land, nullptr);
    // Five packaged pictures and the stored sixth.
    EXPECT_EQ(land->n, 6);
    // The two lists run in parallel: the last name and the last directory belong to the same
    // picture, so the sixth must be read from the documents while the first five stay in the
    // resources.
    EXPECT_EQ(land->images.back(), "Landscapes06.jpg");
    EXPECT_EQ(land->sysPath.back(), DirectoryKind::Documents);
    // a stored bundle is an ordinary category, its twins never count; further categories
    // come before "Random Puzzle", and the stored bundle has no lock tile any more
    EXPECT_EQ(rig.category("Sea Life")->n, 5);
    EXPECT_FALSE(rig.category("Sea Life")->isDownloadable);
    // Gives the position of a name, or names.size() if it is not listed. A missing name on the
    // left of EXPECT_LT therefore fails the check, while a missing "Sea Life" on the right is
    // caught by the count of 1 below.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Urban"), at("Sea Life"));
    EXPECT_LT(at("Comets"), at("Random Puzzle"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Sea Life"), 1);
    // The packaged bundle that is not stored keeps its lock tile, and lock tiles come after
    // "Random Puzzle".
    EXPECT_EQ(names.back(), "Christmas");
    // The placeholder gives way as soon as the player has a picture of their own.
    EXPECT_EQ(rig.category("My Puzzles (0)"), nullptr);
}

// The file system lists a folder in its own order (a hash order on Linux): the piles take
// the stored pictures in the order of their numbers whatever order they were written in.
TEST(PickPuzzle, StoredPicturesComeInTheOrderOfTheirNumbers) {
    MenuRig rig;
    rig.app->settings->set("settings", "isRandomPickPuzzle", 0);
    const fs::path docs = rig.harness->documentsDir();
    std::vector<std::string> own;
    for (int i = 2; i <= 27; ++i) own.push_back("My Custom Puzzles" + two(i));
    own.push_back("My Custom Puzzles100");
    std::vector<std::string> written = own;
    std::reverse(written.begin(), written.end());
    std::rotate(written.begin(), written.begin() + 11, written.end());
    storePictures(docs, written);
    ASSERT_NE(rig.openMenu(), nullptr);
    const Category* first = rig.category("My Custom Puzzles");
    const Category* second = rig.category("My Custom Puzzles1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 25; ++i) expected.push_back(own[i] + ".jpg");
    EXPECT_EQ(first->images, expected);
    EXPECT_EQ(second->images, (std::vector<std::string>{"My Custom Puzzles27.jpg", "My Custom Puzzles100.jpg"}));
}

// The creation tile shows its camera and album cards side by side, neither over the other,
// their words written over them in the player's language (the art carries none), and the
// sample of the empty custom category invites a photo, and the random tile its surprise, in
// that language too.
TEST(PickPuzzle, TheCreationCardsReadWholeWithTheirWordsInThePlayersLanguage) {
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        MenuRig rig("Desktop", language);
        ASSERT_NE(rig.openMenu(), nullptr);
        auto pile = std::dynamic_pointer_cast<engine::Group>(rig.app->runtime.stage()->findByName("Create My Own Puzzle"));
        ASSERT_NE(pile, nullptr);
        auto camera = pile->findByName("Create My Own Puzzle01.png"), album = pile->findByName("Create My Own Puzzle02.png");
        ASSERT_TRUE(camera && album);
        const engine::Bounds c = camera->contentBounds(), a = album->contentBounds();
        EXPECT_LT(c.xMax, a.xMin);  // side by side: neither card covers the other
        EXPECT_GT(c.width(), 0.4f * 0.2f * 570);
        const auto& tr = *rig.app->translator;
        struct Caption {
            const char* key;
            engine::Bounds card;
        };
        const engine::Bounds sample = [&] {
            auto group = rig.app->runtime.stage()->findByName(std::string(tr.getString("Cat_MyCustomPuzzles")) + " (0)");
            auto g = std::dynamic_pointer_cast<engine::Group>(group);
            auto img = g ? g->findByName("My Custom Puzzles01.jpg") : nullptr;
            return img ? img->contentBounds() : engine::Bounds{};
        }();
        ASSERT_FALSE(sample.empty());
        const engine::Bounds surprise = [&] {
            auto g = std::dynamic_pointer_cast<engine::Group>(rig.app->runtime.stage()->findByName("Random Puzzle"));
            if (g)
                for (const auto& child : g->children())
                    if (child->name.rfind("Random Puzzle0", 0) == 0) return child->contentBounds();
            return engine::Bounds{};
        }();
        ASSERT_FALSE(surprise.empty());
        for (const Caption k : {Caption{"Create_CameraCard", c}, Caption{"Create_AlbumCard", a},
                                Caption{"Cat_YourPhotoHere", sample}, Caption{"Cat_SurpriseMe", surprise}}) {
            auto text = std::dynamic_pointer_cast<engine::Text>(rig.app->runtime.stage()->findByName(std::string("caption:") + k.key));
            ASSERT_NE(text, nullptr) << k.key;
            EXPECT_EQ(text->text(), tr.getString(k.key));
            const engine::Bounds b = text->contentBounds();
            EXPECT_GE(b.xMin, k.card.xMin) << k.key;
            EXPECT_LE(b.xMax, k.card.xMax) << k.key;
            EXPECT_GE(b.yMin, k.card.yMin + 0.5f * k.card.height()) << k.key;  // in the card's lower part
            EXPECT_LE(b.yMax, k.card.yMax) << k.key;
        }
    }
    // the cards' art leaves the place of their words empty: no lettering there
    for (const char* file : {"Create My Own Puzzle01.png", "Create My Own Puzzle02.png", "My Custom Puzzles01.jpg",
                             "Random Puzzle01.png", "Random Puzzle05.png"}) {
        const render_test::Pixels art = render_test::load(std::string(TILSORA_RESOURCES_DIR) + "/images/puzzleImages/" + file);
        ASSERT_GT(art.w, 0) << file;
        const bool paper = std::string(file).ends_with(".jpg");
        int lettering = 0;
        for (int y = int(0.8 * art.h); y < int(0.95 * art.h); ++y)
            for (int x = int(0.2 * art.w); x < int(0.8 * art.w); ++x) {
                const render_test::Rgba p = art.at(x, y);
                lettering += paper ? (p.r < 140 && p.g < 110) : (p.r > 235 && p.g > 235 && p.b > 235);
            }
        EXPECT_EQ(lettering, 0) << file;
    }
}

TEST(PickPuzzle, ABundleTileShowsWhileItsCategoryIsMissingOrItsDownloadUnfinished) {
    // A stored category does not rule out its tile: with downloads at 1 both are expected side by
    // side, so the rest can still be fetched. Only a stored category with downloads at 2 loses the
    // tile.
    struct Case {
        bool stored;
        // 1 stands for begun and unfinished, 2 for finished. 0 is not written to the settings at
        // all, so it tests a missing entry.
        int downloads;
        bool lockInDocuments;
        bool tile;
    } cases[] = {{false, 0, false, true}, {true, 2, false, false}, {true, 1, false, true}, {false, 0, true, true}};
    // Settings, files and menu are set up anew for each case, because the menu works out its tiles
    // from what it finds when it is built.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.downloads));
        MenuRig rig;
        const fs::path docs = rig.harness->documentsDir();
        // a list of the player's own: one bundle with its lock picture, one without
        rig.app->settings->setGroup("downloadables", json::array({{{"category", "Birds"}, {"images", json::array()}},
                                                                 {{"category", "Flowers"}, {"images", json::array()}},
                                                                 {{"category", "../x"}, {"images", json::array()}}}));
        const fs::path lockDir = docs / "images/downloadables";
        fs::create_directories(lockDir);
        // Any valid picture will do, so a packaged lock picture is copied under the name that
        // "Birds" needs. "Flowers" and "../x" get none and must not show a tile.
        fs::copy_file(fs::path(TILSORA_RESOURCES_DIR) / "images/downloadables/Christmas_lock.png", lockDir / "Birds_lock.png");
        if (c.stored)
            for (int i = 1; i <= 5; ++i) writePicture(docs, "Birds" + two(i), 32, 18);
        if (c.downloads) rig.app->settings->set("downloads", "Birds", c.downloads);
        rig.openMenu();
        int tiles = 0;
        for (const Category& cat : rig.menu()->categories()) {
            if (!cat.isDownloadable) continue;
            ++tiles;
            // Each tile found has to be "Birds", which is also how the two entries without a lock
            // picture are shown to be left out.
            EXPECT_EQ(cat.name, "Birds");
            // The lock picture of a listed bundle may lie in the resources or in the documents.
            // The copy was made in the documents, so the tile must point there.
            EXPECT_EQ(cat.sysPath[0], DirectoryKind::Documents);
        }
        EXPECT_EQ(tiles, c.tile ? 1 : 0);
        // When the download is unfinished, the tile and the ordinary category share the name
        // "Birds". A lookup by name could return either, so the search also asks for
        // isDownloadable to be false.
        const Category* ordinary = nullptr;
        for (const Category& cat : rig.menu()->categories()) {
            if (cat.name == "Birds" && !cat.isDownloadable) ordinary = &cat;
        }
        EXPECT_EQ(ordinary != nullptr, c.stored);
        if (ordinary) {
            EXPECT_EQ(ordinary->n, 5);
        }
    }
}

TEST(PickPuzzle, ATappedPileIsHandedOverAndTheAlternatingOrderKeepsItsLook) {
    MenuRig rig;
    // Turns shuffling on. Without it the pictures would come in the same order on each visit, and
    // the comparison after the return would prove nothing.
    rig.app->settings->set("settings", "isRandomPickPuzzle", 1);
    auto picker = rig.standIn("game-pickPuzzle-slideView");
    rig.openMenu();
    // A copy and not a reference, since the menu scene with its categories is removed before the
    // order is compared again.
    const std::vector<std::string> shuffled = rig.category("Cars")->images;
    rig.tapPile("Cars");
    rig.harness->advance(100);
    ASSERT_EQ(picker->size(), 1u);
    const engine::SceneParams& p = picker->front();
    EXPECT_EQ(p.getString("imageCategory"), "Cars");
    EXPECT_EQ(p.values["imageList"], json(shuffled));
    // One directory for each entry of imageList: the five pictures of "Cars" are all packaged.
    EXPECT_EQ(p.values["imageSystemDirectory"], json(std::vector<std::string>(5, "resources")));
    // "Cars" is the fifth tile of the first screen, counted from 1.
    EXPECT_EQ(p.values["categoryNumber"], 5);
    EXPECT_EQ(p.values["currentScreen"], 1);
    EXPECT_EQ(p.values["isMyCustomPuzzles"], false);
    auto pile = std::dynamic_pointer_cast<engine::Group>(p.object("imageCategoryClicked"));
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->name, "Cars");
    EXPECT_EQ(pile->children().back()->name, shuffled[0]);  // the top picture last
    EXPECT_EQ(rig.events("Category select"), (std::vector<json>{{{"cat", "Cars"}}}));

    // the picker hands the category back; the menu is built afresh as after a game
    rig.scenes().removeScene(kPickPuzzleScene);
    // With the old scene gone, openMenu has to build the menu and its piles again instead of
    // showing those still loaded.
    engine::SceneParams back;
    back.values = {{"randomSequenceToUse", 2}, {"categoryToUseRandomSequence", "Cars"}, {"currentScreen", 1},
                   {"categoryNumber", 5}};
    rig.harness->clock().advance(3000);  // another second: another shuffle for the rest
    rig.openMenu(back);
    // Only the category named in the parameters keeps its order. A new shuffle here would make the
    // pile change its look as the player comes back.
    EXPECT_EQ(rig.category("Cars")->images, shuffled);
    auto again = std::dynamic_pointer_cast<engine::Group>(rig.app->runtime.stage()->findByName("Cars"));
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->alpha, 1);
    // its top picture lies where the kept pile set puts the first one
    const Category* cars = rig.category("Cars");
    EXPECT_FLOAT_EQ(again->children().back()->x, cars->x);
    EXPECT_EQ(again->children().back()->name, shuffled[0]);
}

TEST(PickPuzzle, RandomPuzzleNeverDrawsTheSameCategoryTwiceNorAHiddenCount) {
    MenuRig rig;
    auto game = rig.standIn("game-initialize");
    rig.openMenu();
    // "Random Puzzle" is the last of the twelve tiles, so its screen has to be in view before it
    // can be tapped.
    rig.menu()->slideView()->goToSlide(2);
    std::set<std::string> categories;
    std::string last;
    bool firstSeen = false;
    for (int i = 0; i < 24; ++i) {
        rig.tapPile("Random Puzzle");
        rig.harness->advance(600);
        // Must hold before back() is read below. It also shows that each tap starts exactly one
        // game.
        ASSERT_EQ(game->size(), std::size_t(i + 1));
        const std::string name = game->back().getString("name");
        // Takes the category from the picture's file name, so the check does not depend on what
        // the menu says it drew.
        const std::string cat = categoryOfStoredPicture(name);
        EXPECT_NE(cat, last) << "twice in a row";
        EXPECT_NE(cat, "Random Puzzle");
        EXPECT_NE(cat, "Create My Own Puzzle");
        // No picture is stored in this rig, so whatever is drawn has to come from the packaged
        // ones. A bundle's lock tile must not be drawn.
        EXPECT_EQ(game->back().getString("sys"), "resources");
        EXPECT_TRUE(fs::exists(fs::path(TILSORA_RESOURCES_DIR) / "images/puzzleImages" / name)) << name;
        // Watches for a draw that leaves out the first picture. If five pictures are equally
        // likely, missing it in 24 draws has a chance of 0.8 to the power of 24, about half a
        // percent.
        firstSeen = firstSeen || name.ends_with("01.jpg");
        categories.insert(cat);
        last = cat;
        rig.openMenu();  // back, on the screen it was left on
        EXPECT_EQ(rig.menu()->slideView()->getImageNumber(), 2);
    }
    // Nine packaged categories can be drawn. Not repeating the last one could be met by two taking
    // turns, so a wider spread is asked for.
    EXPECT_GE(categories.size(), 5u);
    EXPECT_TRUE(firstSeen);
    EXPECT_EQ(rig.events("Random Puzzle").size(), 24u);
}

TEST(PickPuzzle, SwipingMovesScreensAndTheBackKeyDoesNothing) {
    MenuRig rig;
    rig.openMenu();
    SlideView* v = rig.menu()->slideView();
    // 40 units spring back, 41 move a screen, also when the swipe starts on a pile
    rig.harness->drag(400, 160, 360, 160, 5);
    rig.harness->advance(500);
    EXPECT_EQ(v->getImageNumber(), 1);
    // One unit further, 41, is enough. A finger moving left brings the next screen.
    rig.harness->drag(400, 160, 359, 160, 5);
    rig.harness->advance(500);
    EXPECT_EQ(v->getImageNumber(), 2);
    // Read only after the swipe has settled: "Nature" is on the second screen, and its bounds
    // before that would lie outside the content area.
    const engine::Bounds b = rig.app->runtime.stage()->findByName("Nature")->contentBounds();
    const float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    rig.harness->drag(cx, cy, cx + 41, cy, 5);
    rig.harness->advance(500);
    EXPECT_EQ(v->getImageNumber(), 1);
    // The last swipe began on a pile, so the menu still being current shows that the drag was not
    // also taken as a tap on "Nature".
    EXPECT_EQ(rig.scenes().currentName(), kPickPuzzleScene);
    // the back key does nothing here
    rig.harness->key("back");
    rig.harness->advance(100);
    EXPECT_EQ(rig.scenes().currentName(), kPickPuzzleScene);
    EXPECT_FALSE(rig.app->runtime.quitRequested());
}

TEST(PickPuzzle, AMenuBuiltAfreshOnALaterScreenFadesItsPilesInAndTakesSwipes) {
    // Back from the bundle scene (which unloads the menu) only the screen is handed over:
    // going to it used to stop every pile's fade-in, leaving the menu blank and deaf.
    MenuRig rig;
    engine::SceneParams back;
    back.values["currentScreen"] = 3;
    rig.openMenu(back);
    rig.harness->advance(1000);
    SlideView* v = rig.menu()->slideView();
    ASSERT_EQ(v->getImageNumber(), 3);
    // One pile from the screen in view and one from the first, since the fade-in must finish for
    // those out of sight too.
    EXPECT_FLOAT_EQ(rig.app->runtime.stage()->findByName("Sea Life")->alpha, 1.f);
    EXPECT_FLOAT_EQ(rig.app->runtime.stage()->findByName("Animals")->alpha, 1.f);
    // 100 units to the right, well over the 40 needed, so the only thing in question is whether
    // the menu takes touches.
    rig.harness->drag(200, 160, 300, 160, 5);
    rig.harness->advance(500);
    EXPECT_EQ(v->getImageNumber(), 2);
}

TEST(PickPuzzle, StarsThreeThreeThreeOneAtMediumHardUnlockHardOnTheNextVisit) {
    MenuRig rig;
    Settings& store = *rig.app->settings;
    store.set("settings", "difficulty", 5);
    store.set("settings", "currentDifficultyLevel", 5);
    const Level& mediumHard = *rig.app->levels.byId(5);
    // One point above the last star bound gives three stars, and no points at all still gives one.
    const int three = mediumHard.pointsForStars[2] + 1, one = 0;
    const int totals[] = {three, three, three, one};
    for (int i = 0; i < 4; ++i) {
        // Tells saveGameOutcome which picture and level the result belongs to. Each game has its
        // own picture, so the stars add up over four pictures.
        store.set("temp", "currentGame", {{"image", "Animals0" + std::to_string(i + 1)}, {"diff", 5}, {"mode", "single"}});
        saveGameOutcome(store, *rig.app->stars, rig.app->levels, totals[i], 60000, 1e9);
        // The sum grows 3, 6, 9, 10. The flag must stay unset at 9 and appear with the last single
        // star.
        EXPECT_EQ(store.get("tutorial", "newDifficulty") == 1, i == 3) << "after game " << i + 1;
    }
    EXPECT_EQ(store.get("starSum", "diff5"), 10);
    auto config = rig.standIn("game-config");
    rig.openMenu();
    // Level ids do not follow difficulty: Hard, with id 3, comes after MediumHard, with id 5.
    // Comparing ids to find the harder level would go wrong here.
    EXPECT_EQ(store.get("settings", "currentDifficultyLevel"), 3);
    EXPECT_EQ(store.get("settings", "difficulty"), 3);
    // The menu clears the flag when it shows the window, which is why the later visit stays quiet.
    EXPECT_EQ(store.get("tutorial", "newDifficulty"), 0);
    auto window = rig.app->tutorial->window();
    ASSERT_NE(window, nullptr);
    auto title = std::dynamic_pointer_cast<engine::Text>(window->findByName("tutorialTitle"));
    auto level = std::dynamic_pointer_cast<engine::Text>(window->findByName("tutorialLevel"));
    ASSERT_TRUE(title && level);
    EXPECT_EQ(title->text(), "Congratulations!");
    EXPECT_EQ(level->text(), "Level Hard");
    // the touch that closes the window reaches nothing beneath it
    auto button = rig.app->runtime.stage()->findByName("menuConfig");
    ASSERT_NE(button, nullptr);
    rig.tapCentre(*button);
    rig.harness->advance(100);
    EXPECT_EQ(rig.app->tutorial->window(), nullptr);
    EXPECT_TRUE(config->empty());
    EXPECT_TRUE(rig.events("Config window").empty());
    // The same tap at the same place now opens the settings. So the button was live before, and it
    // was the window that took the first touch.
    rig.tapCentre(*button);
    rig.harness->advance(100);
    EXPECT_EQ(config->size(), 1u);
    // shown once: the next visit has nothing to say, and Hard's own sum starts at 0
    rig.openMenu();
    EXPECT_EQ(rig.app->tutorial->window(), nullptr);
    EXPECT_EQ(store.get("starSum", "diff3"), 0);
}

TEST(PickPuzzle, ARestartWhileTheCameraWasOpenIsOwnedUpToOnce) {
    MenuRig rig;
    // Looks like a run that ended while the camera or the picture chooser was open, with the mark
    // still set.
    rig.app->settings->set("settings", "openingMedia", 1);
    rig.openMenu();
    const auto alerts = rig.harness->pendingAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "ERROR: Unknown error forced the game to re-start. We are working to solve it.");
    // Cleared once reported, or each later visit to the menu would show the message again.
    EXPECT_EQ(rig.app->settings->get("settings", "openingMedia"), 0);
}

TEST(PickPuzzle, TheNextScreenStaysOutOfABandBesideTheContentArea) {
    // a window wider than the content area shows wood beside it
    GameRig rig(570, 320, 1600, 720);
    // Makes sure there is a band at all. With a content area that fills the window, the checks
    // below would say nothing about it.
    ASSERT_GT(rig.app->globals.SCREEN_WIDTH, 571);
    rig.app->runtime.scenes().gotoScene(kPickPuzzleScene);
    rig.harness->advance(600);
    auto music = rig.app->runtime.stage()->findByName("Music");
    ASSERT_NE(music, nullptr);
    // The whole pile must lie beyond the right edge of the band, not just beyond the content area,
    // or pictures of the second screen would show on the wood.
    EXPECT_GT(music->contentBounds().xMin, float(rig.app->globals.RIGHT_X));
    auto cars = rig.app->runtime.stage()->findByName("Cars");
    // "Cars" is in the last column of the first screen, the pile closest to the band, and must
    // still be fully inside.
    EXPECT_LT(cars->contentBounds().xMax, float(rig.app->globals.RIGHT_X));
}
