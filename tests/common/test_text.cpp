/*
 * Fixes the ASCII rules of the text helpers: control characters count as blanks, letters match in
 * either case, and bytes from 0x80 up stay as they are.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimTakesBlanksAndControlCharactersFromBothEnds)
{
    EXPECT_EQ(trim("  a b \t\r\n"), "a b");
    // Neither 0x01 nor 0x7F is white space to isspace, yet both are trimmed.
    EXPECT_EQ(trim(std::string_view("\x01x\x7F", 3)), "x");
    EXPECT_EQ(trim("\xC2\xB6 x \xC2\xB6"), "\xC2\xB6 x \xC2\xB6"); // UTF-8 bytes are no blanks
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim(""), "");
}

TEST(Text, BlankMeansNothingButBlanks)
{
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\x7F"));
    EXPECT_FALSE(is_blank(" 0 "));
}

TEST(Text, CaseIsIgnoredForAsciiLettersOnly)
{
    EXPECT_TRUE(equals_ignore_case("Master", "mASTER"));
    EXPECT_FALSE(equals_ignore_case("Master", "Maste"));
    EXPECT_FALSE(equals_ignore_case("\xC3\xA9", "\xC3\x89")); // é and É stay apart
    EXPECT_TRUE(starts_with_ignore_case("content-length: 5", "Content-Length:"));
    // A text shorter than the prefix simply does not match; the same goes for the suffix below.
    EXPECT_FALSE(starts_with_ignore_case("Content", "Content-Length:"));
    EXPECT_TRUE(ends_with_ignore_case("plant.GSD", ".gsd"));
    EXPECT_FALSE(ends_with_ignore_case("gsd", ".gsd"));
    EXPECT_EQ(to_upper_ascii("ver. 1.0\xC3\xA9"), "VER. 1.0\xC3\xA9");
}

} // namespace
