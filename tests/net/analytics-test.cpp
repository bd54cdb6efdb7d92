/*
 * Drives the Analytics object against two recording services and checks what reaches each one,
 * then reads key and address settings from JSON. Services owns the recorders and the captured
 * diagnostic lines, and its make() builds an Analytics that shares the recorders, so a test can
 * look at them after logging. The tests that log events depend on init(store): an event logged
 * before it is lost. The configuration tests need no Analytics at all, only temporary files,
 * inline JSON and the shipped resources.
 */
#include "net/qel-analytics.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/temp-dir.hpp"

namespace tilsora {
namespace {

const std::string kPrimary = "ABCDEFGHIJ0123456789";
const std::string kGame = "0123456789abcdef0123456789abcdef";
// Starts with the whole of kGame and adds eight characters, so a search for the full secret does
// not match a line that merely shows the game key.
const std::string kSecret = "0123456789abcdef0123456789abcdef01234567";

struct Services {
    std::shared_ptr<RecordingAnalyticsService> primary = std::make_shared<RecordingAnalyticsService>();
    std::shared_ptr<RecordingAnalyticsService> secondary = std::make_shared<RecordingAnalyticsService>();
    std::vector<std::string> printed;

    // The print callback captures this, so the Services must stay in place and outlive the
    // Analytics built here; each test declares it first, which destroys it last.
    Analytics make(AnalyticsKeys keys, std::string version = "1.4") {
        return Analytics(std::move(keys), std::move(version), primary, secondary,
                         Print([this](const std::string& line) { printed.push_back(line); }));
    }
};

// Fills in one store only. The secret is set even when gameKey is empty, so the "apple" case shows
// that a secret alone does not start the secondary service.
AnalyticsKeys keysFor(const std::string& store, std::string primaryKey, std::string gameKey) {
    AnalyticsKeys keys;
    keys[store] = StoreKeys{primaryKey, SecondaryKeys{gameKey, kSecret, ""}};
    return keys;
}

TEST(AnalyticsTest, StoreAndKeysDecideWhichServicesStart) {
    struct Case {
        std::string store;
        AnalyticsKeys keys;
        bool primary, secondary;
        std::string line;  // first diagnostic line
    };
    // The second "amazon" row holds keys for google only: the store is announced but nothing
    // starts. "samsung" has good keys under its own name and still prints nothing and starts
    // nothing, so the store name counts as well as the keys.
    const std::vector<Case> cases = {
        {"google", keysFor("google", kPrimary, kGame), true, true, "using analytics for google\n"},
        {"apple", keysFor("apple", kPrimary, ""), true, false, "using analytics for apple\n"},
        {"amazon", keysFor("amazon", "", kGame), false, true, "using analytics for amazon\n"},
        {"amazon", keysFor("google", kPrimary, kGame), false, false, "using analytics for amazon\n"},
        {"samsung", keysFor("samsung", kPrimary, kGame), false, false, ""},
        {"", keysFor("google", kPrimary, kGame), false, false, ""},
        {"google", keysFor("google", "short", "NOT-HEX"), false, false, "using analytics for google\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        // New recorders for each case; otherwise a start or an event from an earlier row would
        // satisfy a later one.
        Services s;
        Analytics analytics = s.make(c.keys);
        analytics.init(c.store);
        EXPECT_EQ(analytics.primaryStarted(), c.primary);
        EXPECT_EQ(analytics.secondaryStarted(), c.secondary);
        // Asks the recorders too, so the flags of Analytics have to agree with what the services
        // were really told.
        EXPECT_EQ(s.primary->started(), c.primary);
        EXPECT_EQ(s.secondary->started(), c.secondary);
        EXPECT_EQ(s.printed.empty() ? "" : s.printed[0], c.line);
        for (const std::string& line : s.printed) EXPECT_EQ(line.find(kSecret), std::string::npos);

        // Events of the game fill the primary field only, whatever started.
        analytics.logEvent("Game started", {{"img", "Animals01"}, {"diff", 5}});
        EXPECT_EQ(s.primary->events().size(), c.primary ? 1u : 0u);
        EXPECT_TRUE(s.secondary->events().empty());
    }
}

TEST(AnalyticsTest, EachServiceReceivesOnlyItsField) {
    Services s;
    // The version is empty here, which is what makes the build name "Simulator" below.
    Analytics analytics = s.make(keysFor("google", kPrimary, kGame), "");
    analytics.logEvent("Lost", {{"x", 1}});  // before init: gone for good
    analytics.init("google");
    EXPECT_EQ(s.secondary->buildName(), "Simulator");
    ASSERT_TRUE(s.secondary->options().has_value());
    EXPECT_TRUE(s.secondary->options()->followCurrentScene);

    analytics.logEvent("Creating puzzle");
    // A field is an array of name and parameters. This record and the next each fill the secondary
    // field, and with one line before and one after each event that gives the four diagnostic
    // lines counted below.
    analytics.logEvent(EventRecord::fromJson({{"secondary", {"design", {{"area", "menu"}}}}}));
    analytics.logEvent(EventRecord::fromJson({{"primary", {"Both", {{"n", 2}}}}, {"secondary", {"cat", json::object()}}}));
    analytics.logEvent(EventRecord{});
    analytics.logEvent(EventRecord::fromJson({{"primary", {42}}}));  // no name: dropped, no failure

    // "Creating puzzle" was logged without parameters and is recorded with an empty object.
    EXPECT_EQ(s.primary->dump(), json::parse(R"([{"name":"Creating puzzle","params":{}},
                                                 {"name":"Both","params":{"n":2}}])"));
    EXPECT_EQ(s.secondary->dump(), json::parse(R"([{"name":"design","params":{"area":"menu"}},
                                                   {"name":"cat","params":{}}])"));
    // The secondary service's events are bracketed by diagnostic lines.
    EXPECT_EQ(std::count_if(s.printed.begin(), s.printed.end(),
                            [](const std::string& l) { return l.starts_with("analytics: secondary event"); }),
              4);

    analytics.init("google");  // a second start changes nothing
    EXPECT_EQ(s.primary->events().size(), 2u);
}

TEST(AnalyticsTest, KeysComeFromTheShippedGroupFile) {
    // The repository's copy carries the three stores with empty keys: nothing starts.
    const AnalyticsKeys shipped = readAnalyticsKeys(std::filesystem::path(TILSORA_SOURCE_DIR) / "resources");
    // Stops the test on a wrong count, since the loop below would pass without checking anything
    // on an empty map.
    ASSERT_EQ(shipped.size(), 3u);
    for (const auto& [store, keys] : shipped) {
        EXPECT_TRUE(keys.primaryKey.empty()) << store;
        EXPECT_TRUE(keys.secondary.gameKey.empty()) << store;
        EXPECT_TRUE(keys.secondary.secretKey.empty()) << store;
    }

    testing_support::TempDir dir;
    {
        // The stream is a temporary, so the file is flushed and closed when the statement ends,
        // before it is read. The 7 stands where google's object of keys belongs.
        std::ofstream(dir.path / "analytics.ini")
            << R"({"apple":{"primaryKey":")" << kPrimary << R"(","gameKey":")" << kGame << R"(","secretKey":")"
            << kSecret << R"("},"google":7})";
    }
    const AnalyticsKeys keys = readAnalyticsKeys(dir.path);
    EXPECT_EQ(keys.at("apple").primaryKey, kPrimary);
    EXPECT_EQ(keys.at("apple").secondary.secretKey, kSecret);
    // The malformed entry still yields a store with empty keys, and does not disturb apple's; at()
    // would throw if it were left out.
    EXPECT_TRUE(keys.at("google").primaryKey.empty());

    { std::ofstream(dir.path / "analytics.ini") << "not json"; }
    EXPECT_TRUE(readAnalyticsKeys(dir.path, Print([](const std::string&) {})).empty());
    EXPECT_TRUE(readAnalyticsKeys(dir.path / "missing").empty());
}

TEST(AnalyticsTest, TheConfigurationSaysWhereEachServiceSendsAndHowOften) {
    // As shipped: no address, so the game sends nothing.
    const AnalyticsConfig shipped = readAnalyticsConfig(std::filesystem::path(TILSORA_SOURCE_DIR) / "resources/analytics.ini");
    EXPECT_EQ(shipped.primaryUrl, "");
    EXPECT_EQ(shipped.secondaryUrl, "");
    EXPECT_FALSE(shipped.gatherMs.has_value());

    // Mixes good, out-of-range and mistyped values in one object, to show that each is judged by
    // itself: -5 becomes 1 and 100000 becomes 1000, while the addresses and google's key come
    // through unchanged.
    const AnalyticsConfig c = analyticsConfigFrom(json::parse(R"({"primaryUrl": "http://127.0.0.1:9/collect",
        "secondaryUrl": "http://127.0.0.1:9/other", "gatherMs": 0, "retryMinMs": -5, "batchItems": 100000,
        "retryMaxMs": "soon", "google": {"gameKey": "g"}})"));
    EXPECT_EQ(c.primaryUrl, "http://127.0.0.1:9/collect");
    EXPECT_EQ(c.secondaryUrl, "http://127.0.0.1:9/other");
    // An empty optional never equals a value, so this tells a zero that was given from a setting
    // that is absent.
    EXPECT_EQ(c.gatherMs, 0);          // none: sent at once, not the default
    EXPECT_EQ(c.retryMinMs, 1);        // held to a sane range
    EXPECT_EQ(c.batchItems, 1000);
    EXPECT_FALSE(c.retryMaxMs.has_value());  // not a number: the default
    EXPECT_EQ(c.keys.at("google").secondary.gameKey, "g");
}

}  // namespace

TEST(AnalyticsTest, ObserverHearsWhatTheGameSendsOnceStartedEvenUnkeyed) {
    Services s;
    Analytics analytics = s.make({});
    std::vector<std::string> heard;
    // The observer gets null when an event has no parameters, so "difficulty" is heard bare,
    // without a trailing "{}".
    analytics.setObserver([&](const std::string& name, const json& params) {
        heard.push_back(name + (params.is_null() ? "" : params.dump()));
    });
    analytics.logEvent("before init");
    // With no keys neither service can start, yet init still opens the way to the observer: the
    // event before it goes unheard and the two after it are heard in order.
    analytics.init("google");
    analytics.logEvent("Left game", {{"where", "pause"}});
    analytics.logEvent("difficulty");
    EXPECT_EQ(heard, (std::vector<std::string>{"Left game{\"where\":\"pause\"}", "difficulty"}));
    EXPECT_TRUE(s.primary->events().empty());  // no key: nothing leaves the game
}

}  // namespace tilsora
