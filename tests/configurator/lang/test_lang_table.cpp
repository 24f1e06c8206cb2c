/*
 * Tests the table of user-interface texts, which is addressed by number from 0 to 1299.
 * Default_Lang_Table fills it with the English texts, then the lines of a .lng file replace single
 * entries, whether given directly through apply_lines or read by Load_Lang_File. Load_Language
 * joins the steps: it starts again from the defaults, looks for the file of the wanted language
 * and writes back the name it settled on. Whatever a file holds, the table keeps its 1300 entries,
 * and a line that breaks the rules leaves the earlier text in place.
 */
#include "configurator/lang/lang_table.h"
#include "common/text_decoding.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// A new table is empty until the defaults are loaded. After that an unused number inside the table
// gives a single blank, while a number past the end, such as 1300, gives an empty string.
TEST(LangDefaults, HoldTheEnglishTextsAndBlanksElsewhere)
{
    LangTable t;
    EXPECT_EQ(t.Lang_Count(), 0);
    t.Default_Lang_Table();
    ASSERT_EQ(t.Lang_Count(), 1300);
    // Counts the entries that differ from the blank filler. A text added to or removed from the
    // defaults changes this total, so the sum below has to be updated with it.
    int texts = 0;
    for (int i = 0; i < t.Lang_Count(); ++i)
        if (t.text(i) != " ") ++texts;
    // 209 of the main windows, 40 of the data map and the PGN hints, 5 of the
    // CAN update window's pace (1026–1030), 9 of the refused names' reasons
    // (111–118), the question about rows after the list (903), the 100 texts
    // of the update windows (1100–1199), the 19 of the bus log window (1280–1298)
    // and the 56 of the configurator windows' later texts (1200–1255).
    EXPECT_EQ(texts, 249 + 5 + 9 + 100 + 19 + 56);
    EXPECT_EQ(t.text(0), "Begin");
    EXPECT_EQ(t.text(9), "None Configuration Opened ");
    EXPECT_EQ(t.text(11), "Opened Configuration of the Converter : ");
    EXPECT_EQ(t.text(306), " / ");
    EXPECT_EQ(t.text(506), "N\xC2\xB0");
    EXPECT_EQ(t.text(1025), "Error! Select the COM port to use for the Update");
    EXPECT_EQ(t.text(111), "A name cannot contain '%1'");
    EXPECT_EQ(t.text(903), "Rows after row %1 are not part of the list and will be discarded. Continue?");
    EXPECT_EQ(t.text(33), " ");
    EXPECT_EQ(t.text(699), " ");
    EXPECT_EQ(t.text(899), " ");
    EXPECT_EQ(t.text(1099), " ");
    EXPECT_EQ(t.text(1299), " ");
    EXPECT_EQ(t.text(1100), " UPDATE "); // the update windows' block, 1100–1199
    EXPECT_EQ(t.text(1199), "every requested step ended OK");
    EXPECT_EQ(t.text(1300), "");
    // The names are the indices.
    EXPECT_EQ(index_of(Txt::ProjectNotValid), 19);
    EXPECT_EQ(t.text(Txt::ProjectNotValid), "Project not valid");
    EXPECT_EQ(t.text(Txt::ReceiveRowNumberHeader), "N\xC2\xB0");
    EXPECT_EQ(t.text(txt_after(Txt::BootCanBaudSearch, 11)), "1000000");
}

struct LineCase {
    const char* line;
    int index;            // entry to look at
    const char* expected; // its text after the line
};

class LangFileLine : public ::testing::TestWithParam<LineCase> {};

// Each case begins with fresh defaults and applies one line, so an expected default text means
// that the line was ignored.
TEST_P(LangFileLine, AppliesTheRules)
{
    LangTable t;
    t.Default_Lang_Table();
    t.apply_lines({GetParam().line});
    EXPECT_EQ(t.text(GetParam().index), GetParam().expected) << GetParam().line;
}

// The index is the text between STR and "=" without its last character, normally the blank, which
// is why "STR12=abc" changes entry 1 and not 12. The value is trimmed, "/#/" starts a note, and
// pilcrows (bytes C2 B6) mark the ends of a text whose blanks must be kept. An empty value leaves
// the entry alone, whereas two pilcrows with nothing between them do make it empty. The literal
// before "def" is split because d, e and f are hex digits and would be read into the \xB6 escape.
INSTANTIATE_TEST_SUITE_P(
    Table, LangFileLine,
    ::testing::Values(
        LineCase{"STR0012 = New Configuration", 12, "New Configuration"},
        LineCase{"STR0012 = Nuova /#/ button of step 1", 12, "Nuova"},
        LineCase{"STR12 = abc", 12, "abc"},
        LineCase{"STR12=abc", 1, "abc"},          // index read from "1" alone
        LineCase{"STR12=abc", 12, "New Configuration"},
        LineCase{"   STR0005 = five", 5, "five"}, // leading blanks, leading zeros
        LineCase{"str0005 = five", 5, "Step 5"},  // lower case is not an entry
        LineCase{"STR1300 = x", 1299, " "},
        LineCase{"STR1299 = x", 1299, "x"},
        LineCase{"STR1099 = x", 1099, "x"},
        LineCase{"STR-001 = x", 1, "Step 1"},
        LineCase{"STRabc = x", 0, "Begin"},
        LineCase{"STR0306 = \xC2\xB6 / \xC2\xB6", 306, " / "},
        LineCase{"STR0009 = \xC2\xB6\xC2\xB6", 9, ""},
        LineCase{"STR0009 =", 9, "None Configuration Opened "},
        LineCase{"STR0009 =    ", 9, "None Configuration Opened "},
        LineCase{"STR0009 = /#/ only a note", 9, "None Configuration Opened "},
        LineCase{"STR0010 = abc\xC2\xB6" "def", 10, "abc"},
        LineCase{"STR0010 = \xC2\xB6  padded  \xC2\xB6 /#/ n", 10, "  padded  "},
        LineCase{"Menu texts", 0, "Begin"},
        LineCase{"STR0012 New Configuration", 12, "New Configuration"},
        LineCase{"STR = x", 0, "Begin"}));

// Within one file the later line for a number wins. Between languages nothing is carried over:
// entry 12, set by the Italian file and absent from the German one, must return to its English
// default.
TEST(LangFile, LaterLineWinsAndSwitchingLanguageStartsFromDefaults)
{
    TempDir dir;
    spit(dir / "Italiano.lng", "; heading\r\nSTR0012 = Prima\r\nSTR0012 = Nuova\r\n");
    spit(dir / "Deutsch.lng", "STR0013 = Offnen\n");
    LangTable t;
    std::string language = "Italiano";
    Load_Language(t, language, dir.path());
    EXPECT_EQ(t.text(12), "Nuova");
    // The name comes back as the caller spelled it, not as the file is spelled.
    language = "deutsch"; // file names ignore case
    Load_Language(t, language, dir.path());
    EXPECT_EQ(t.text(12), "New Configuration");
    EXPECT_EQ(t.text(13), "Offnen");
    EXPECT_EQ(language, "deutsch");
}

// A missing language is not an error: the name is changed to English, and the texts come from
// English.lng if there is one, else from the built-in defaults.
TEST(LangFile, MissingLanguageFallsBackToEnglishFileWhenPresent)
{
    TempDir dir;
    LangTable t;
    std::string language = "Klingon";
    Load_Language(t, language, dir.path());
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t.text(12), "New Configuration");

    spit(dir / "English.lng", "STR0012 = New Config\n");
    // Must be set again before each call, because the previous one overwrote it with "English".
    language = "Klingon";
    Load_Language(t, language, dir.path());
    EXPECT_EQ(t.text(12), "New Config");

    // Seen from "sub", this name would lead to the English.lng written above. The name comes back
    // as "English" and not unchanged, so it was handled as a missing language.
    language = "../English"; // a path is never followed
    Load_Language(t, language, dir.path() / "sub");
    EXPECT_EQ(language, "English");
}

// The decoder has to recognise the encoding from the bytes alone: a byte order mark decides for
// UTF-8 and both UTF-16 orders, and without one 0xE0 is read as Windows-1252 and stored as the
// UTF-8 bytes C3 A0. The first file also ends its lines with a lone carriage return.
TEST(LangFile, EncodingsAndLineEnds)
{
    TempDir dir;
    LangTable t;
    t.Default_Lang_Table();
    // Windows-1252 without a BOM: 0xB6 is the pilcrow, 0xE0 is a-grave.
    spit(dir / "a.lng", "STR0306 = \xB6 - \xB6\rSTR0012 = Novit\xE0\r");
    ASSERT_TRUE(t.Load_Lang_File(dir / "a.lng"));
    EXPECT_EQ(t.text(306), " - ");
    EXPECT_EQ(t.text(12), "Novit\xC3\xA0");

    spit(dir / "b.lng", "\xEF\xBB\xBFSTR0013 = \xC3\xA0pri\n");
    t.Load_Lang_File(dir / "b.lng");
    EXPECT_EQ(t.text(13), "\xC3\xA0pri");

    // Builds UTF-16 by hand: the byte order mark, then two bytes per character with a zero high
    // byte. That is correct for ASCII input alone.
    auto utf16 = [](const std::string& ascii, bool le) {
        std::string out = le ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
        for (char c : ascii) {
            if (le) { out += c; out += '\0'; } else { out += '\0'; out += c; }
        }
        return out;
    };
    spit(dir / "le.lng", utf16("STR0014 = le\r\n", true));
    spit(dir / "be.lng", utf16("STR0015 = be\r\n", false));
    t.Load_Lang_File(dir / "le.lng");
    // Load_Lang_File adds to the table without resetting it, so entry 14 from the file before must
    // still be there afterwards.
    t.Load_Lang_File(dir / "be.lng");
    EXPECT_EQ(t.text(14), "le");
    EXPECT_EQ(t.text(15), "be");
}

TEST(LangFile, GarbageAndUnreadableFilesKeepTheTable)
{
    TempDir dir;
    LangTable t;
    t.Default_Lang_Table();
    EXPECT_FALSE(t.Load_Lang_File(dir / "missing.lng"));
    std::string garbage;
    // 7919 is odd, so its multiples modulo 256 run through all byte values, line ends and zero
    // bytes included, and the noise is the same in each run.
    for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
    // The line break ends the noise, so a valid line with a text of one mebibyte follows it and
    // must still be applied.
    garbage += "\nSTR0012 = " + std::string(1 << 20, 'x') + "\n";
    spit(dir / "g.lng", garbage);
    // Unusable content still counts as loaded; false is for a file that cannot be read, like the
    // missing one above.
    EXPECT_TRUE(t.Load_Lang_File(dir / "g.lng"));
    EXPECT_EQ(t.Lang_Count(), 1300);
    EXPECT_EQ(t.text(12).size(), 1u << 20);
    // broken UTF-8 and a lone UTF-16 byte decode to replacement characters, not crashes
    EXPECT_FALSE(decode_text_file("\xEF\xBB\xBF\xE2\x82").empty());
    // The literal is split because A is a hex digit and would otherwise be read into the \xFE
    // escape.
    EXPECT_FALSE(decode_text_file("\xFF\xFE" "A").empty());
}

} // namespace
