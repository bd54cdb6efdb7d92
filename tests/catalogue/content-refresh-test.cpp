#include "catalogue/content-refresh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "catalogue/game-opening.hpp"
#include "tests/catalogue/bundle-rig.hpp"
#include "tests/net/network-test-server.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Gives null if the scene found under that name is not an OpeningScene, so callers check before
// use. The scene is on show only after some frames have run.
OpeningScene* opening(BundleRig& rig) {
    return dynamic_cast<OpeningScene*>(rig.app->runtime.scenes().find(kOpeningSceneName));
}

TEST(ContentRefresh, OfflineStartChangesNoGroup) {
    ContentTree tree;
    tree.list({{{"category", "Fireworks"}, {"images", bundleImages("Fireworks")}}});
    tree.bundle("Fireworks");
    // The server is up and has content although the game should think itself offline. Zero
    // requests at the end therefore shows that the failed probe held the refresh back, not that
    // there was nothing to reach.
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleRig rig;  // a player of an earlier version: the seasonal bundle would be due
    rig.earlierVersionPlayer();
    rig.start(server.baseUrl() + "/tilsora", "127.0.0.1:" + std::to_string(closedPort()));
    // Start-up has written what it writes; the opening's refresh runs in the frames below.
    const auto before = filesBelow(rig.docs());
    rig.harness->advance(3500);
    // The opening went straight on to the menu.
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), "game-pickPuzzle");
    EXPECT_EQ(filesBelow(rig.docs()), before);
    EXPECT_EQ(rig.app->settings->get("settings", "hasRunOn2014"), 0);  // no seasonal bundle offline
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(ContentRefresh, OnlineFirstStartReplacesTheListAndFetchesMissingLocks) {
    ContentTree tree;
    const nlohmann::json list = {{{"category", "Sea Life"}, {"images", bundleImages("Sea Life")}},
                                 {{"category", "Hot Air Balloons"}, {"images", bundleImages("Hot Air Balloons")}}};
    tree.list(list);
    tree.bundle("Sea Life");
    tree.bundle("Hot Air Balloons");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleRig rig;
    fs::create_directories(rig.docs());
    // Has to be on disk before start, so that the game begins with an old list that the refresh
    // can replace.
    std::ofstream(rig.docs() / "downloadables.ini") << R"([{"category":"Old","images":[]}])";
    rig.start(server);
    // The file keeps the blanks of the category here, while the server offers it as
    // Hot_Air_Balloons_lock.png.
    const fs::path lock = rig.docs() / "images/downloadables/Hot Air Balloons_lock.png";
    ASSERT_TRUE(rig.until([&] { return fs::exists(lock); }));
    EXPECT_EQ(rig.app->settings->get(kDownloadablesGroup), list);  // replaced whole, "Old" is gone
    EXPECT_GT(fs::file_size(lock), 0u);
    // "Sea Life" brings its lock image in the package: it is not fetched.
    EXPECT_FALSE(fs::exists(rig.docs() / "images/downloadables/Sea Life_lock.png"));
    EXPECT_EQ(rig.app->settings->get("settings", "hasRunOn2014"), 1);
    EXPECT_EQ(rig.app->settings->get(kDownloadCreditsGroup), nlohmann::json::object());  // never written
    EXPECT_EQ(server.requestCount(), 2u);  // the list and one lock image (the probe sends no request)
}

TEST(ContentRefresh, SeasonalUpdateFillsTheBarByTenthsAndHoldsTheHandOver) {
    ContentTree tree;
    tree.list(nlohmann::json::array());
    tree.bundle(kSeasonalCategory);
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleRig rig;
    rig.earlierVersionPlayer();
    rig.start(server);
    rig.harness->advance(20);
    OpeningScene* scene = opening(rig);
    ASSERT_NE(scene, nullptr);
    // The refresh starts once the splash has faded in, and holds the hand-over.
    ASSERT_TRUE(rig.until([&] { return rig.harness->find("updatingBar") != nullptr; }, 200));
    EXPECT_FALSE(scene->canGoToNextScreen());
    // Written at once, whatever the downloads bring.
    EXPECT_EQ(rig.app->settings->get("settings", "hasRunOn2014"), 1);
    EXPECT_EQ(rig.app->settings->get(kDownloadCreditsGroup), nlohmann::json::array({seasonalCredits()}));
    auto bar = std::dynamic_pointer_cast<engine::ProgressBar>(rig.harness->find("updatingBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(rig.harness->find("updatingText"), nullptr);
    std::vector<float> shown;
    // Waited for by the files' real arrival, not by simulated time.
    EXPECT_TRUE(rig.until([&] {
        EXPECT_FALSE(scene->leaving());
        if (shown.empty() ? bar->progress() > 0 : bar->progress() != shown.back()) shown.push_back(bar->progress());
        return scene->canGoToNextScreen();
    }));
    // The ten files run at once: the bar steps a tenth for each that ended, up to full.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_NEAR(shown.back(), 1.0, 1e-6);
    for (float p : shown) EXPECT_NEAR(p * 10, std::round(p * 10), 1e-4);
    EXPECT_EQ(rig.harness->find("updatingBar"), nullptr);
    EXPECT_EQ(rig.harness->find("updatingText"), nullptr);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(fs::exists(rig.docs() / ("images/puzzleImages/Christmas" + two(i) + ".jpg")));
        EXPECT_TRUE(fs::exists(rig.docs() / ("images/puzzleImages/Christmas" + two(i) + "@2x.jpg")));
    }
}

TEST(ContentRefresh, HostileListStoresOnlySafeBundlesAndWritesNothingOutside) {
    // A list whose names try to leave the pictures folders; the one sound bundle survives.
    TestHttpServer hostile;
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"category", "../../outside"}, {"images", bundleImages("x")}});
    list.push_back({{"category", "a/b"}, {"images", bundleImages("x")}});
    list.push_back({{"category", std::string("nul\0cat", 7)}, {"images", bundleImages("x")}});
    list.push_back({{"category", std::string(10240, 'L')}, {"images", bundleImages("x")}});
    nlohmann::json badTitles = bundleImages("Fine");
    badTitles[4]["title"] = "../../../Fine05";
    list.push_back({{"category", "Fine"}, {"images", badTitles}});
    list.push_back({{"category", "Good"}, {"images", bundleImages("Good")}});
    hostile.text("/tilsora/imagelist.txt", list.dump());
    hostile.routes().Get(R"(/tilsora/(.*)_lock\.png)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
    });
    hostile.start();
    BundleRig rig;
    rig.start(hostile.base() + "/tilsora", hostile.host());
    ASSERT_TRUE(rig.until([&] {
        for (const auto& seen : hostile.seen())
            if (seen.target == "/tilsora/Good_lock.png") return rig.app->http->inFlight() == 0;
        return false;
    }));
    rig.harness->advance(200);
    // what came as its lock image is no picture: it is not kept
    EXPECT_FALSE(fs::exists(rig.docs() / "images/downloadables/Good_lock.png"));
    const nlohmann::json stored = rig.app->settings->get(kDownloadablesGroup);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["category"], "Good");
    for (const auto& entry : fs::recursive_directory_iterator(rig.harness->root())) {
        const std::string rel = fs::relative(entry.path(), rig.harness->root()).string();
        EXPECT_EQ(rel.find("outside"), std::string::npos) << rel;
    }
    for (const auto& seen : hostile.seen()) EXPECT_EQ(seen.target.find(".."), std::string::npos) << seen.target;
}

}  // namespace
}  // namespace tilsora
