/*
 * Checks how a print function made by newPrint turns mixed arguments into one line of text, which
 * goes to the given sink or, without one, to standard error.
 */
#include "app/library-debugger.hpp"

#include <gtest/gtest.h>

namespace tilsora {
namespace {

TEST(DebuggerTest, ArgumentsJoinedByTabsOneLinePerCall) {
    std::vector<std::string> lines;
    Print print = newPrint(7, [&](const std::string& line) { lines.push_back(line); });
    print("download", 3, "of", 5);
    // A JSON string prints bare, without quotes, while a JSON object prints as its compact text.
    print(2.5, true, nlohmann::json{{"a", 1}}, nlohmann::json("text"), std::string("s"), nullptr);
    print();
    print(1e20, -0.125, 42u, 7.0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "download\t3\tof\t5\n");  // the tag is not printed
    EXPECT_EQ(lines[1], "2.5\ttrue\t{\"a\":1}\ttext\ts\tnil\n");
    EXPECT_EQ(lines[2], "\n");
    EXPECT_EQ(lines[3], "1e+20\t-0.125\t42\t7\n");
}

TEST(DebuggerTest, DefaultPrintGoesToStandardError) {
    testing::internal::CaptureStderr();
    newPrint()("network", "timeout", 3000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "network\ttimeout\t3000\n");
}

}  // namespace
}  // namespace tilsora
