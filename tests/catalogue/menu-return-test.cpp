// The category menu as the player comes back to it, through the real scenes and a content
// server on 127.0.0.1: the bundles the content refresh brings while the menu shows, the page
// a bundle's picker leads back to, and the pile of a stored bundle after "Download again".
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/app.hpp"
#include "catalogue/content-refresh.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "tests/catalogue/bundle-rig.hpp"
#include "tests/net/network-test-server.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

struct MenuReturnRig : BundleRig {
    // A player who has run this version before: no first-run scenes, no seasonal bundle.
    MenuReturnRig() {
        fs::create_directories(docs() / "images/puzzleImages");
        fs::create_directories(docs() / "images/downloadables");
        std::ofstream(docs() / "settings.ini")
            << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1,"hasRunOn2014":1,"isRandomPickPuzzle":0})";
    }
    engine::SceneManager& scenes() { return app->runtime.scenes(); }
    PickPuzzleScene* menu() const { return dynamic_cast<PickPuzzleScene*>(app->runtime.scenes().find(kPickPuzzleScene)); }
    bool showing(const std::string& scene) {
        return scenes().currentName() == scene && !scenes().blocksInput();
    }
    const Category* category(const std::string& name) const {
        for (const Category& c : menu()->categories())
            if (c.name == name) return &c;
        return nullptr;
    }
    // The menu's own pile (a scene left behind may hold a tile of the same name).
    std::shared_ptr<engine::DisplayObject> pile(const std::string& name) const {
        return menu()->slideView()->findByName(name);
    }
    void tapCentre(const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        harness->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        harness->advance(20);
    }
    // Swipes until the menu shows the page.
    void swipeTo(int page) {
        SlideView* v = menu()->slideView();
        for (int i = 0; i < 8 && v->getImageNumber() != page; ++i) {
            if (v->getImageNumber() < page) harness->drag(400, 160, 300, 160, 5);
            else harness->drag(300, 160, 400, 160, 5);
            harness->advance(600);
        }
        ASSERT_EQ(v->getImageNumber(), page);
    }
};

nlohmann::json listOf(const std::string& category) {
    return nlohmann::json::array({{{"category", category}, {"images", bundleImages(category)}}});
}

TEST(MenuReturn, ABundleListArrivingWhileTheMenuShowsBringsItsTileOnThePageThePlayerIsOn) {
    // The list is held back until the menu is on show, as a slow server does on a first start.
    TempDir files;
    writeImageFile(files.path / "lock.png", 48, 27, true);
    std::ifstream in(files.path / "lock.png", std::ios::binary);
    const std::string lock(std::istreambuf_iterator<char>(in), {});
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    TestHttpServer server;
    server.routes().Get("/tilsora/imagelist.txt", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> hold(m);
        cv.wait_for(hold, std::chrono::seconds(30), [&] { return release; });
        res.set_content(listOf("Coral").dump(), "application/json");
    });
    server.routes().Get("/tilsora/Coral_lock.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(lock, "image/png");
    });
    ASSERT_GT(server.start(), 0);
    MenuReturnRig rig;
    rig.start(server.base() + "/tilsora", server.host());
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickPuzzleScene); }));
    rig.swipeTo(2);
    EXPECT_EQ(rig.category("Coral"), nullptr);

    {
        std::lock_guard<std::mutex> g(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(rig.until([&] { return rig.category("Coral") != nullptr; }));
    EXPECT_EQ(rig.scenes().currentName(), kPickPuzzleScene);
    EXPECT_EQ(rig.menu()->slideView()->getImageNumber(), 2);
    // the piles fade in as they do on entry, then take taps
    auto coral = rig.pile("Coral");
    ASSERT_NE(coral, nullptr);
    EXPECT_LT(rig.pile("Animals")->alpha, 1.f);
    rig.harness->advance(1000);
    EXPECT_FLOAT_EQ(coral->alpha, 1.f);
    EXPECT_TRUE(coral->isEffectivelyVisible());
    EXPECT_GT(std::dynamic_pointer_cast<engine::Group>(coral)->numChildren(), 0u);
    rig.swipeTo(rig.category("Coral")->screen);
    rig.tapCentre(*rig.pile("Coral"));
    EXPECT_TRUE(rig.until([&] { return rig.showing(kDownloadBundleSceneName); }));
}

TEST(MenuReturn, BackFromABundlesPickerKeepsThePageAndAfterDownloadAgainThePileShowsAndOpens) {
    ContentTree tree;
    tree.list(listOf("Coral"));
    tree.bundle("Coral");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    MenuReturnRig rig;
    rig.start(server);
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickPuzzleScene) && rig.category("Coral"); }));
    const int page = rig.category("Coral")->screen;
    ASSERT_GT(page, 1);

    // The tile, the download, the picker it opens, back: the menu is on the bundle's page.
    rig.swipeTo(page);
    rig.tapCentre(*rig.pile("Coral"));
    ASSERT_TRUE(rig.until([&] { return rig.showing(kDownloadBundleSceneName) && rig.harness->find("downloadButton"); }));
    rig.tapCentre(*rig.harness->find("downloadButton"));
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickSlideViewScene); }));
    rig.harness->advance(1000);
    rig.harness->key("back");
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickPuzzleScene); }));
    EXPECT_EQ(rig.menu()->slideView()->getImageNumber(), page);

    // Now a stored bundle: its picker, "Download again", and back from the bundle scene.
    const Category* coral = rig.category("Coral");
    ASSERT_NE(coral, nullptr);
    EXPECT_EQ(coral->n, 5);
    rig.swipeTo(coral->screen);
    rig.tapCentre(*rig.pile("Coral"));
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickSlideViewScene); }));
    rig.harness->advance(1000);
    auto* picker = dynamic_cast<PickSlideViewScene*>(rig.scenes().find(kPickSlideViewScene));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->reDownloadButton()->isVisible);
    rig.tapCentre(*picker->reDownloadButton()->findByName("pickerReDownloadBox"));
    ASSERT_TRUE(rig.until([&] { return rig.showing(kDownloadBundleSceneName); }));
    rig.harness->key("back");
    ASSERT_TRUE(rig.until([&] { return rig.showing(kPickPuzzleScene); }));
    rig.harness->advance(600);
    auto pile = std::dynamic_pointer_cast<engine::Group>(rig.pile("Coral"));
    ASSERT_NE(pile, nullptr);
    EXPECT_TRUE(pile->isEffectivelyVisible());
    EXPECT_GE(pile->numChildren(), 2u);  // its picture after its outline
    const engine::Bounds b = pile->contentBounds();
    EXPECT_GT(b.xMax - b.xMin, 10.f);
    rig.tapCentre(*pile);
    EXPECT_TRUE(rig.until([&] { return rig.showing(kPickSlideViewScene); }));
}

}  // namespace
}  // namespace tilsora
