/*
 * Checks which names and picture bundles from a content server's list the game accepts. Single
 * names go through isSafeContentName, and serverFileName turns an accepted kind of name into the
 * form used on the server. Whole lists go through usableBundles, which returns a filtered copy and
 * can report what it drops through a callback. The list tests build sound bundles with small
 * helpers, spoil one detail in each and look at whether the bundle is kept, tidied or refused.
 */
#include "catalogue/content-names.hpp"

#include <gtest/gtest.h>

namespace tilsora {
namespace {

TEST(ContentNames, OnlyPlainNamesBecomeFileNames) {
    // The length limit is inclusive: kMaxContentNameLength characters pass, one more fails. Single
    // dots inside a name are fine, two in a row are not, even between letters. The name with a
    // zero byte needs its explicit length of 8; without it the string would end at "Sea" and be
    // accepted.
    const std::pair<std::string, bool> cases[] = {
        {"Sea Life", true},
        {"Sea Life01", true},
        {"a.b", true},
        {".", false},
        {" ", false},
        {"   ", false},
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
    // Only the first 40 characters go into the failure message, because one case is 10240
    // characters long.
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
    // One bad title among five is enough to lose the whole bundle, while a missing description is
    // not.
    nlohmann::json badTitle = images("Reef");
    badTitle[2]["title"] = "../../evil";
    nlohmann::json noDescription = images("Birds");
    noDescription[0].erase("description");
    // Two of the seven entries survive, "Sea Life" and "Birds". The other five fall to an unsafe
    // category, an unsafe title, too few pictures, a category that is a number, and an entry that
    // is no object.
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
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0], list[0]);
    EXPECT_EQ(usable[1]["category"], "Birds");
    // A missing description is filled in as an empty string, and keys the game does not know, such
    // as "extra", are not carried over.
    EXPECT_EQ(usable[1]["images"][0]["description"], "");
    EXPECT_FALSE(usable[1].contains("extra"));
    EXPECT_EQ(dropped.size(), 5u);
    // A list that is not an array gives an empty array, and the callback may be left out.
    EXPECT_EQ(usableBundles(nlohmann::json::object()), nlohmann::json::array());
}

// A downloaded picture is stored under its title: a title that is not its own category's
// would write over the player's photos, a picture of the game or another bundle's picture.
TEST(ContentNames, BundlesWhoseTitlesTakeOtherPicturesNamesAreRefusedWhole) {
    auto images = [](const std::string& prefix) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= 5; ++i) list.push_back({{"title", prefix + "0" + std::to_string(i)}});
        return list;
    };
    // Builds an otherwise sound bundle with one title replaced. The index counts from 0, so index
    // 1 replaces the title ending in 02.
    auto with = [&](const std::string& category, int index, const std::string& title) {
        nlohmann::json list = images(category);
        list[std::size_t(index)]["title"] = title;
        return nlohmann::json{{"category", category}, {"images", list}};
    };
    // The "Animals" pair shows that the titles decide, not the category: 01 to 05 are refused, 06
    // to 10 are accepted, so numbering need not begin at 01.
    const std::pair<nlohmann::json, bool> cases[] = {
        {nlohmann::json{{"category", "Sea Life"}, {"images", images("Sea Life")}}, true},
        {with("Sea Life", 1, "My Custom Puzzles02"), false},     // the player's own photo
        {with("Sea Life", 4, "Birds03"), false},                 // another category's picture
        {with("Sea Life", 2, "Sea Life01"), false},              // one title twice
        {with("Sea Life", 0, "Sea Lif01"), false},               // read back as another category
        {{{"category", "Animals"}, {"images", images("Animals")}}, false},  // the game's own pictures
        {{{"category", "Animals"}, {"images", nlohmann::json::array({{{"title", "Animals06"}}, {{"title", "Animals07"}},
                                                                     {{"title", "Animals08"}}, {{"title", "Animals09"}},
                                                                     {{"title", "Animals10"}}})}},
         true},  // more pictures for a category of the game, none of its own taken
        {{{"category", "My Custom Puzzles"}, {"images", images("My Custom Puzzles")}}, false},
        {{{"category", "."}, {"images", images(".")}}, false},
        {{{"category", " "}, {"images", images(" ")}}, false},
    };
    // Each bundle is tried in a list of its own; together, the repeated "Sea Life" entries would
    // run into the rule for duplicate categories tested below.
    for (const auto& [bundle, kept] : cases)
        EXPECT_EQ(usableBundles(nlohmann::json::array({bundle})).size(), kept ? 1u : 0u) << bundle.dump();

    // A category listed twice shows one tile: the first entry.
    nlohmann::json twice = nlohmann::json::array({{{"category", "Reef"}, {"images", images("Reef")}},
                                                  {{"category", "Reef"}, {"images", images("Reef")}}});
    // Marks the later entry, so the empty description in the result shows that the first one was
    // kept.
    twice[1]["images"][0]["description"] = "second";
    const nlohmann::json usable = usableBundles(twice);
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0]["images"][0]["description"], "");
}

}  // namespace
}  // namespace tilsora
