// The rating prompt's walk over finished games in "settings"/"ratingCount", its three
// answers and what each stores, sends and opens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/library-settings.hpp"
#include "engine/native/url-opener.hpp"
#include "engine/testing/harness.hpp"
#include "progress/library-rating.hpp"

using namespace tilsora;

namespace {

constexpr const char* kLink = "https://store.example/app?id=tilsora";

// The prompt in the engine's own alerts and the address handed to the desktop's opener,
// here a script that writes down what it was given.
struct RatingRig {
    engine::Harness harness;
    std::filesystem::path bin = harness.root() / "bin";
    Settings settings{harness.documentsDir(), harness.root() / "resources"};
    engine::DesktopUrlOpener urls{bin.string()};
    std::vector<std::pair<std::string, json>> events;

    RatingRig() {
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\ncd \"$(dirname \"$0\")\" && printf '%s\\n' \"$1\" > opened.tmp && mv opened.tmp opened\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    Rating rating() {
        RatingHooks hooks;
        engine::Alerts& alerts = harness.runtime().alerts();
        hooks.showAlert = [&alerts](const std::string& t, const std::string& m, const std::vector<std::string>& b,
                                    std::function<void(int)> a) { alerts.show(t, m, b, std::move(a)); };
        hooks.logEvent = [this](const std::string& e, const json& p) { events.emplace_back(e, p); };
        hooks.openUrl = [this](const std::string& url) { return urls.openURL(url); };
        hooks.storeLink = kLink;
        return Rating(settings, nullptr, std::move(hooks));
    }
    json count() { return settings.get("settings", kRatingCountKey); }
    json total() { return settings.get("settings", kTotalCountKey); }
    std::size_t prompts() const { return harness.pendingAlerts().size(); }
    // Finished games until the prompt shows; how many it took (0: none within the limit).
    int gamesUntilPrompt(int limit = 12) {
        for (int n = 1; n <= limit; ++n) {
            rating().askRank();
            if (prompts() > 0) return n;
        }
        return 0;
    }
    // What the opener's helper received, once it has run.
    std::vector<std::string> opened() {
        std::vector<std::string> lines;
        for (int i = 0; i < 500 && !std::filesystem::exists(bin / "opened"); ++i) {
            urls.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(bin / "opened");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

}  // namespace

TEST(Rating, ANewPlayerIsAskedAtTheFourthFinishedGame) {
    RatingRig t;
    for (int n = 1; n <= 3; ++n) {
        t.rating().askRank();
        EXPECT_EQ(t.count(), n);
        EXPECT_EQ(t.total(), n);
    }
    EXPECT_EQ(t.prompts(), 0u);
    t.rating().askRank();
    const auto prompts = t.harness.pendingAlerts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Tilsora");
    EXPECT_EQ(prompts[0].message, "Rate_Popup");
    EXPECT_EQ(prompts[0].buttons, (std::vector<std::string>{"Rate_Now", "Rate_Later", "Rate_No"}));
    EXPECT_EQ(t.count(), 3);  // due until answered
    EXPECT_EQ(t.total(), 4);
    // kept on disk, not only in the store's cache
    EXPECT_EQ(Settings(t.harness.documentsDir(), t.harness.root() / "resources").get("settings", kTotalCountKey), 4);
}

TEST(Rating, EachAnswerStoresSendsAndOpensWhatItShould) {
    struct Case {
        int button;
        int stored;
        std::vector<std::pair<std::string, json>> events;
        bool opens;
        int nextPromptAfter;  // finished games until the next prompt; 0: never again
    };
    const Case cases[] = {
        {Rating::Now, 100, {{"rating", {{"type", "ok"}}}, {"rated", nullptr}}, true, 0},
        {Rating::Later, 0, {{"rating", {{"type", "notNow"}}}}, false, 4},
        {Rating::No, 100, {{"rating", {{"type", "never"}}}, {"did not rate", nullptr}}, false, 0},
        {Rating::Dismissed, 3, {}, false, 1},  // closed without a choice: still due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RatingRig t;
        // each game's Rating is gone by the time the player answers
        ASSERT_EQ(t.gamesUntilPrompt(), 4);
        const int id = t.harness.pendingAlerts().back().id;
        if (c.button == Rating::Dismissed) t.harness.runtime().alerts().cancel(id);
        else t.harness.runtime().alerts().answer(id, c.button);
        EXPECT_EQ(t.count(), c.stored);
        EXPECT_EQ(t.events, c.events);
        if (c.opens) {
            EXPECT_EQ(t.opened(), std::vector<std::string>{kLink});
        }
        t.events.clear();
        EXPECT_EQ(t.gamesUntilPrompt(), c.nextPromptAfter);
        // every finished game is counted, asked or not
        EXPECT_EQ(t.total(), 4 + (c.nextPromptAfter ? c.nextPromptAfter : 12));
        EXPECT_TRUE(t.events.empty());
    }
}

TEST(Rating, StoredCountsThatAreNotOnTheWalk) {
    struct Case {
        json stored;
        json after;  // "ratingCount" after one finished game
        bool prompts;
    };
    const Case cases[] = {
        {"three", 1, false},  // not a number: read as 0
        {-7, 1, false},       // below the walk: starts it again
        {2.5, 3, false},
        {3.0, 3, true},
        {50, 50, false},      // above 3: never asked
        {1e300, 1e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        RatingRig t;
        t.settings.set("settings", kRatingCountKey, c.stored);
        t.settings.set("settings", kTotalCountKey, "x");
        t.rating().askRank();
        EXPECT_EQ(t.count(), c.after);
        EXPECT_EQ(t.prompts(), c.prompts ? 1u : 0u);
        EXPECT_EQ(t.total(), 1);
    }
}
