/*
 * Checks how numbers are grouped for display and how the interface is scaled to the screen. Both
 * are plain functions, called with tables or single values.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ui/library-ui.hpp"

using tilsora::addComma;

// Digits are grouped from the right within the first run, after one optional minus; the rest is
// copied. So "12345abc678910" changes only in 12345, and "1,234" has the single digit 1 as its
// run.
TEST(AddComma, TextsGroupOnlyTheLeadingDigits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"-1234", "-1,234"},
        {"1234.5678", "1,234.5678"},
        {"1234567.1234567", "1,234,567.1234567"},  // decimals are never grouped
        {"+1234", "+1234"},                        // only a minus may lead
        {" 1234", " 1234"},
        {"--1234", "--1234"},
        {"12345abc678910", "12,345abc678910"},
        {"999", "999"},
        {"-999", "-999"},
        {"1000", "1,000"},
        {"100000", "100,000"},
        {"", ""},
        {"-", "-"},
        {"1,234", "1,234"},  // already grouped: nothing to add
    };
    for (const auto& c : cases) EXPECT_EQ(addComma(std::string(c.in)), c.out) << "input \"" << c.in << '"';
}

TEST(AddComma, NumbersAreWrittenAsShortDecimalsFirst) {
    EXPECT_EQ(addComma(1234567), "1,234,567");
    EXPECT_EQ(addComma(1000), "1,000");
    EXPECT_EQ(addComma(999), "999");
    EXPECT_EQ(addComma(0), "0");
    EXPECT_EQ(addComma(-1000), "-1,000");
    // The largest long long must keep its last digit; a detour through double would end in 808.
    EXPECT_EQ(addComma(LLONG_MAX), "9,223,372,036,854,775,807");
    EXPECT_EQ(addComma(1234567.0), "1,234,567");  // a whole double shows no fraction
    EXPECT_EQ(addComma(-1234.5), "-1,234.5");
    // Here the run before "e" is the single digit 1.
    EXPECT_EQ(addComma(1e20), "1e+20");
}

TEST(UiInterfaceScale, SmallerOfTheTwoRatiosToTheDesignScreen) {
    EXPECT_FLOAT_EQ(tilsora::interfaceScale(850, 500), 1.0f);
    EXPECT_FLOAT_EQ(tilsora::interfaceScale(480, 320), 480.0f / 850.0f);  // width limits
    EXPECT_FLOAT_EQ(tilsora::interfaceScale(568, 320), 320.0f / 500.0f);  // height limits
    // Width gives 2 and height gives 1, so extra width alone enlarges nothing.
    EXPECT_FLOAT_EQ(tilsora::interfaceScale(1700, 500), 1.0f);
}
