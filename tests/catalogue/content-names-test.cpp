/*
 * Checks the filter that stands between a downloaded bundle list and the file names made from it.
 * The first test runs single names through the check and one through the conversion to a server
 * name; the second passes a mixed list through the filter and counts what is kept and what is
 * reported as dropped.
 */
#include "catalogue/content-names.hpp"

#include <gtest/gtest.h>

namespace tilsora {
namespace {

TEST(ContentNames, OnlyPlainNamesBecomeFileNames) {
    // The longest allowed length passes and one character more fails. The name with a zero byte is
    // given its length, 3 + 1 + 4 = 8, because a string built from the bare literal would end at
    // "Sea".
    const std::pair<std::string, bool> cases[] = {
        {"Sea Life", true},
        {"Sea Life01", true},
        {"Winter.Scenes", true},
        {"Ünïcode Bäume", true},
        {std::string(kMaxContentNameLength, 'a'), true},
        {"", false},
        {"../Sea Life", false},
        {"..", false},
        {"Sea..Life", false},
        {"Sea/Life", false},
        {"/etc/passwd", false},
        {"Sea\\Life", false},
        {std::string("Sea\0Life", 8), false},
        {"Sea\nLife", false},
        {"Sea\x7fLife", false},
        {std::string(kMaxContentNameLength + 1, 'a'), false},
        {std::string(10240, 'x'), false},
    };
    // The name is cut to 40 characters so that a failure on the 10240-character case stays
    // readable.
    for (const auto& [name, safe] : cases) EXPECT_EQ(isSafeContentName(name), safe) << name.substr(0, 40);
    EXPECT_EQ(serverFileName("Hot Air Balloons_lock.png"), "Hot_Air_Balloons_lock.png");
}

TEST(ContentNames, UsableBundlesKeepsOnlyWholeSafeEntries) {
    auto images = [](const std::string& prefix) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= 5; ++i)
            list.push_back({{"title", prefix + "0" + std::to_string(i)}, {"description", "Pic by Someone"}});
        return list;
    };
    nlohmann::json badTitle = images("Reef");
    // One bad title among five is enough to drop the whole bundle.
    badTitle[2]["title"] = "../../evil";
    nlohmann::json noDescription = images("Birds");
    // A missing description does not drop the bundle: it is filled in as empty text.
    noDescription[0].erase("description");
    const nlohmann::json list = {
        {{"category", "Sea Life"}, {"images", images("Sea Life")}},
        {{"category", "../up"}, {"images", images("up")}},
        {{"category", "Reef"}, {"images", badTitle}},
        {{"category", "Short"}, {"images", nlohmann::json::array({{{"title", "Short01"}}})}},
        {{"category", 7}, {"images", images("Seven")}},
        "not a bundle",
        {{"category", "Birds"}, {"images", noDescription}, {"extra", true}},
    };
    std::vector<std::string> dropped;
    const nlohmann::json usable = usableBundles(list, [&](const std::string& why) { dropped.push_back(why); });
    // Of the seven entries two are kept, in list order, and the other five are each reported once.
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0], list[0]);
    EXPECT_EQ(usable[1]["category"], "Birds");
    EXPECT_EQ(usable[1]["images"][0]["description"], "");
    EXPECT_FALSE(usable[1].contains("extra"));
    EXPECT_EQ(dropped.size(), 5u);
    // A list that is not an array yields an empty array, and the callback may be left out.
    EXPECT_EQ(usableBundles(nlohmann::json::object()), nlohmann::json::array());
}

}  // namespace
}  // namespace tilsora
