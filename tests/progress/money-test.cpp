// The item ledger's counters in the "credit" group and its analytics events, and the item
// list's texts in the language in force.
#include <gtest/gtest.h>

#include "app/library-settings.hpp"
#include "i18n/library-translator.hpp"
#include "progress/data-storeItems.hpp"
#include "progress/library-money.hpp"
#include "../app/temp-dir.hpp"

using namespace tilsora;
using tilsora::testing_support::TempDir;

namespace {

// Drives Credit against real Settings files in temporary directories and checks what a purchase
// leaves behind. In the fixture, Credit's hook appends each analytics event to a vector, so a test
// can compare the stored counters with the reported events after the same call. The members are
// declared in dependency order: the directories exist before Settings takes their paths, and
// Settings before Credit uses it. The item list test builds its own objects instead, because its
// texts need a Translator.
struct MoneyTest : ::testing::Test {
    TempDir docs, res;
    Settings settings{docs.path, res.path};
    std::vector<std::pair<std::string, json>> events;
    Credit credit{settings, nullptr,
                  Credit::Hooks{[this](const std::string& e, const json& p) { events.emplace_back(e, p); }}};
};

}  // namespace

TEST_F(MoneyTest, EachUseIsCountedReportedAndGranted) {
    // Starting one counter at 4 tells the two apart: three uses take "spot" from 4 to 7, while
    // "spot_net", never set before, goes from 0 to 3.
    settings.set(kCreditGroup, "spot", 4);  // earlier games
    int effects = 0;
    // Adding the bool counts only true grants, so 3 means that each use was granted; the last
    // callback must not run at all.
    for (int i = 0; i < 3; ++i)
        credit.tryPurchaseVirtualItem_code("spot", [&](bool granted) { effects += granted; }, [] { FAIL(); });
    EXPECT_EQ(effects, 3);
    EXPECT_EQ(settings.get(kCreditGroup, "spot"), 7);
    EXPECT_EQ(settings.get(kCreditGroup, "spot_net"), 3);
    EXPECT_EQ(settings.get(kCreditGroup, "grid"), 0);
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_EQ(e.first, "Store Purchase Virtual");
        EXPECT_EQ(e.second, (json{{"item", "spot"}}));
    }
    // The counters are on disk, not only in the store's cache.
    EXPECT_EQ(Settings(docs.path, res.path).get(kCreditGroup, "spot_net"), 3);
}

TEST_F(MoneyTest, UnknownCodeIsGrantedAndCountedWithoutUnits) {
    bool granted = false;
    credit.tryPurchaseVirtualItem_code("compass", [&](bool g) { granted = g; });
    EXPECT_TRUE(granted);
    EXPECT_EQ(settings.get(kCreditGroup, "compass"), 1);
    // Reading the whole group shows that no "compass_net" key was written; reading that key alone
    // would give 0 and hide the difference.
    EXPECT_EQ(settings.get(kCreditGroup), (json{{"compass", 1}}));
    EXPECT_EQ(events.at(0).second, (json{{"item", "compass"}}));

    const StoreItem bare = credit.getItemFromCode("compass");
    EXPECT_EQ(bare.code, "compass");
    EXPECT_FALSE(bare.isColectable);
    EXPECT_TRUE(bare.title.empty());

    credit.tryPurchaseVirtualItem_code("grid", nullptr);  // no effect given: nothing to call
    EXPECT_EQ(settings.get(kCreditGroup, "grid_net"), 1);
}

TEST_F(MoneyTest, RecordIsPassedWhenAsked) {
    // The optional stays empty if the callback never runs, which a plain variant could not show.
    std::optional<std::variant<bool, StoreItem>> got;
    credit.tryPurchaseVirtualItem(credit.getItemFromCode("mirage"), [&](const auto& v) { got = v; }, true);
    ASSERT_TRUE(got && std::holds_alternative<StoreItem>(*got));
    EXPECT_EQ(std::get<StoreItem>(*got).imageName, "images/Store-Oasis.png");
    EXPECT_EQ(settings.get(kCreditGroup, "mirage"), 1);
}

TEST(StoreItems, ListIsTheThreeCheatsInTheLanguageInForce) {
    TempDir docs, res;
    Settings settings(docs.path, res.path);
    settings.set("settings", "language", 1);
    Translator translator(settings, {}, "english");
    translator.load();
    Credit credit(settings, &translator);

    const auto& items = credit.ProductList.items();
    ASSERT_EQ(items.size(), 3u);
    const struct { const char* code; const char* image; } expected[] = {
        {"spot", "images/Store-Spot.png"}, {"grid", "images/Store-Grid.png"}, {"mirage", "images/Store-Oasis.png"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].code, expected[i].code);
        EXPECT_EQ(items[i].imageName, expected[i].image);
        EXPECT_TRUE(items[i].isColectable);
        EXPECT_EQ(items[i].title, translator.getString(std::string("CheatItems_") + expected[i].code + "_title"));
        // Without this check, the title comparison would also pass if both lookups had missed.
        EXPECT_NE(items[i].title, Translator::notFound);
    }
    // Copied, not referenced, since update() rebuilds the list and the English texts are compared
    // afterwards.
    const std::string english = items[0].title, englishDesc = items[0].description;

    ASSERT_TRUE(translator.setLanguageNumber(4));
    credit.ProductList.update();
    ASSERT_EQ(credit.ProductList.size(), 3u);  // rebuilt, not appended to
    EXPECT_EQ(credit.ProductList.items()[0].title, translator.getString("CheatItems_spot_title"));
    EXPECT_NE(credit.ProductList.items()[0].title, english);
    EXPECT_NE(credit.ProductList.items()[0].description, englishDesc);
}
