// The rating prompt's walk over finished games in "settings"/"ratingCount", its three
// answers and what each stores, sends and opens.
#include <gtest/gtest.h>

#include "app/library-settings.hpp"
#include "progress/library-rating.hpp"
#include "../app/temp-dir.hpp"

using namespace tilsora;
using tilsora::testing_support::TempDir;

namespace {

constexpr const char* kLink = "https://store.example/app?id=tilsora";

struct Prompt {
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(int)> answer;
};

struct RatingRig {
    TempDir docs, res;
    Settings settings{docs.path, res.path};
    std::vector<Prompt> prompts;
    std::vector<std::pair<std::string, json>> events;
    std::vector<std::string> opened;

    Rating rating() {
        RatingHooks hooks;
        hooks.showAlert = [this](const std::string& t, const std::string& m, const std::vector<std::string>& b,
                                 std::function<void(int)> a) { prompts.push_back({t, m, b, std::move(a)}); };
        hooks.logEvent = [this](const std::string& e, const json& p) { events.emplace_back(e, p); };
        hooks.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        hooks.storeLink = kLink;
        return Rating(settings, nullptr, std::move(hooks));
    }
    json count() { return settings.get("settings", kRatingCountKey); }
    json total() { return settings.get("settings", kTotalCountKey); }
    // Finished games until the prompt shows; how many it took (0: none within the limit).
    int gamesUntilPrompt(int limit = 12) {
        const std::size_t before = prompts.size();
        for (int n = 1; n <= limit; ++n) {
            rating().askRank();
            if (prompts.size() > before) return n;
        }
        return 0;
    }
};

}  // namespace

TEST(Rating, ANewPlayerIsAskedAtTheFourthFinishedGame) {
    RatingRig t;
    auto& prompts = t.prompts;
    for (int n = 1; n <= 3; ++n) {
        t.rating().askRank();
        EXPECT_EQ(t.count(), n);
        EXPECT_EQ(t.total(), n);
    }
    EXPECT_TRUE(prompts.empty());
    t.rating().askRank();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Tilsora");
    EXPECT_EQ(prompts[0].message, "Rate_Popup");
    EXPECT_EQ(prompts[0].buttons, (std::vector<std::string>{"Rate_Now", "Rate_Later", "Rate_No"}));
    EXPECT_EQ(t.count(), 3);  // due until answered
    EXPECT_EQ(t.total(), 4);
    // kept on disk, not only in the store's cache
    EXPECT_EQ(Settings(t.docs.path, t.res.path).get("settings", kTotalCountKey), 4);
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
        t.prompts.back().answer(c.button);
        EXPECT_EQ(t.count(), c.stored);
        EXPECT_EQ(t.events, c.events);
        EXPECT_EQ(t.opened, c.opens ? std::vector<std::string>{kLink} : std::vector<std::string>{});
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
        EXPECT_EQ(t.prompts.size(), c.prompts ? 1u : 0u);
        EXPECT_EQ(t.total(), 1);
    }
}
