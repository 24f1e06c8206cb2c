#include "common/text_to_number.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    int expected;
};

class TextToNumber : public ::testing::TestWithParam<Case> {};

TEST_P(TextToNumber, ConvertsOrGivesDefault)
{
    const Case& c = GetParam();
    EXPECT_EQ(Text_To_Number(c.text, -7), c.expected) << "text: [" << c.text << "]";
    // -7 marks "not a number" in the table; no case converts to -7 itself.
    const auto tried = Try_Text_To_Number(c.text);
    if (c.expected == -7) EXPECT_FALSE(tried.has_value()) << c.text;
    else EXPECT_EQ(tried, c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextToNumber,
    ::testing::Values(
        Case{"0", 0}, Case{"123", 123}, Case{"+5", 5}, Case{"-5", -5}, Case{"   42", 42},
        Case{"007", 7},
        // hex prefixes, either case of digits
        Case{"$186A0", 100000}, Case{"0x1f", 31}, Case{"0X1F", 31}, Case{"x10", 16}, Case{"X10", 16},
        Case{"-$10", -16}, Case{" $ff", 255},
        // 32-bit patterns
        Case{"$FFFFFFFF", -1}, Case{"$80000000", INT32_MIN}, Case{"$000000001", 1},
        Case{"$100000000", -7},
        // decimal range
        Case{"2147483647", INT32_MAX}, Case{"-2147483648", INT32_MIN}, Case{"2147483648", -7},
        Case{"99999999999999999999", -7},
        // refused shapes
        Case{"", -7}, Case{" ", -7}, Case{"12 ", -7}, Case{"1 2", -7}, Case{"+", -7}, Case{"-", -7},
        Case{"$", -7}, Case{"0x", -7}, Case{"12a", -7}, Case{"$G", -7}, Case{"--1", -7},
        Case{"- 1", -7}, Case{"\t1", -7}, Case{"1.5", -7}, Case{"abc", -7}));

} // namespace

// Numbers too large to read keep their shape, so a reader can refuse them
// instead of taking its default.
TEST(NumberShape, TellsLargeNumbersFromOtherTexts)
{
    const struct {
        const char* text;
        bool shape;
    } cases[] = {
        {"0", true}, {"  -12", true}, {"+7", true}, {"99999999999999999999999999", true}, {"$FFFFFFFFFFFF", true},
        {"0x1FFFFFFFF", true}, {"-0x10", true}, {"X00000000000001", true},
        {"", false}, {" ", false}, {"-", false}, {"0x", false}, {"$", false}, {"12 ", false}, {"1 2", false},
        {"1.5", false}, {"0x1G", false}, {"12a", false}, {"abc", false}, {"--1", false}, {"\t1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Has_Number_Shape(c.text), c.shape) << "[" << c.text << "]";
        // Every text that converts has the shape.
        if (Try_Text_To_Number(c.text)) EXPECT_TRUE(c.shape) << c.text;
    }
}
