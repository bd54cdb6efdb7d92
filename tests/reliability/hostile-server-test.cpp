// The game in its own frame loop against a content server that attacks it (the Python
// server beside this file, on 127.0.0.1): pictures cut in half, pictures whose headers claim
// billions of pixels, files dripped a byte a second, answers a second late, a probe host that
// never answers, and a list whose bundles take the player's and the game's picture names.
// Whatever it sends, no picture that cannot be shown is kept, the player's photo stays his,
// and SIGTERM ends the game at once at any moment.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/render/scaled-decode.hpp"
#include "tests/catalogue/bundle-rig.hpp"
#include "tests/reliability/game-process.hpp"
#include "tests/reliability/hostile-server.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace std::chrono_literals;

template <class F>
bool within(std::chrono::milliseconds limit, F condition) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

struct Attack {
    const char* mode;
    bool silentProbe;
    const char* waitFor;  // a request that shows the attack under way
};

TEST(HostileServer, NoBrokenPictureIsKeptThePhotoStaysAndSigtermEndsTheGameAtOnce) {
    // The content: the seasonal bundle (due for this player), a bundle, and bundles whose
    // names take the player's photo, a picture of the game, "." and a blank, one listed twice.
    ContentTree tree;
    nlohmann::json thief = bundleImages("Reef");
    thief[1]["title"] = "My Custom Puzzles02";
    nlohmann::json list = nlohmann::json::array({{{"category", "Kites"}, {"images", bundleImages("Kites")}},
                                                 {{"category", "Reef"}, {"images", thief}},
                                                 {{"category", "Animals"}, {"images", bundleImages("Animals")}},
                                                 {{"category", "."}, {"images", bundleImages(".")}},
                                                 {{"category", " "}, {"images", bundleImages(" ")}},
                                                 {{"category", "Kites"}, {"images", bundleImages("Kites")}}});
    tree.list(list);
    tree.bundle("Christmas");
    tree.bundle("Kites");
    tree.bundle("Reef");
    writeImageFile(tree.base() / "My_Custom_Puzzles02.jpg", 64, 36, false);

    const Attack attacks[] = {
        {"cut", false, "/tilsora/Christmas05@2x.jpg"},
        {"bomb", false, "/tilsora/Christmas05@2x.jpg"},
        {"drip", false, "/tilsora/Christmas01.jpg"},
        {"slow", false, "/tilsora/imagelist.txt"},
        {"plain", true, ""},  // the probe host never answers
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(std::string(attack.mode) + (attack.silentProbe ? ", silent probe host" : ""));
        TempDir run;
        const fs::path data = run.path / "data";
        fs::create_directories(data / "images/puzzleImages");
        fs::create_directories(data / "images/downloadables");
        std::ofstream(data / "settings.ini") << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1})";
        const fs::path photo = data / "images/puzzleImages/My Custom Puzzles02.jpg";
        writeImageFile(photo, 40, 30, false);
        const std::string photoBytes = fileText(photo);

        HostileServer server(tree.dir.path, attack.mode, run.path / "server.log");
        ASSERT_GT(server.port(), 0) << fileText(run.path / "server.log");
        const std::string host = "127.0.0.1:" + std::to_string(attack.silentProbe ? server.silent() : server.port());
        GameProcess game({"--data-dir", data.string(), "--caches-dir", (run.path / "caches").string(), "--screen",
                          "1280x720", "--content-server", "http://127.0.0.1:" + std::to_string(server.port()) + "/tilsora",
                          "--probe-host", host},
                         run.path / "game.log", false, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                         /*headless=*/false);
        ASSERT_TRUE(game.started());
        if (attack.waitFor[0]) {
            EXPECT_TRUE(within(60s, [&] { return server.asked(attack.waitFor); })) << fileText(run.path / "game.log");
        } else {
            std::this_thread::sleep_for(1500ms);  // the probe is on its way
        }
        std::this_thread::sleep_for(500ms);  // what was asked for is arriving
        game.kill(SIGTERM);
        // A bound a blocked frame loop misses by far (a probe of seconds, a transfer of minutes),
        // with room for the sanitizer build's own exit on a loaded machine.
        EXPECT_TRUE(game.endsWithin(5s)) << fileText(run.path / "game.log");
        game.kill();
        game.wait();

        EXPECT_EQ(fileText(photo), photoBytes);
        for (const auto& entry : fs::directory_iterator(data / "images/puzzleImages")) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
            EXPECT_EQ(engine::checkPictureFile(entry.path().string()), engine::PictureCheck::Whole) << name;
        }
        const std::string settings = fileText(data / "downloadables.ini");
        EXPECT_EQ(settings.find("\"Reef\""), std::string::npos);
        EXPECT_EQ(settings.find("\"Animals\""), std::string::npos);
        EXPECT_EQ(settings.find("\".\""), std::string::npos);
    }
}

}  // namespace
}  // namespace tilsora
