/*
 * Reads and writes the settings record through a real Orchestor.xml in a temporary folder that
 * each test makes for itself. Load_Setting fills a ConfSettings and reports Loaded, Missing or
 * Damaged; a table of file texts checks the record it leaves, field by field. Save_Setting is
 * checked against exact bytes, by reading back what it wrote, and with a target it cannot write.
 * The last test takes the list of recent projects from remember_project through the file and back.
 */
#include "configurator/shell/settings_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A Damaged row has an expected record too, because a failed read must leave defaults behind and
// not the values the caller had before.
struct SettingsCase {
    const char* name;
    std::string file; // contents of Orchestor.xml
    SettingsLoadStatus status;
    ConfSettings expected;
};

// The initialisation goes by position, so the arguments must keep the member order of
// ConfSettings: two swapped switches would still compile. The list of recent projects is not set
// and stays empty.
ConfSettings with(std::string project, std::string ip, std::string language, bool internet,
                  bool update, bool jump, bool autosize)
{
    return ConfSettings{std::move(project), std::move(ip), std::move(language), internet, update, jump, autosize};
}

// Only enable_update is 0, so a reader that takes it for another switch gives a wrong record. The
// start tag of the root must stay 15 characters long, since a later test cuts it off by that
// length.
const std::string kFull =
    "<Conf_Settings><lastproj><projectname>Boat</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
    "<lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

// Closes as many elements as it opens, so the text is well formed at a depth of 1 or more. Depth 2
// gives 14 characters; the 100000 used in the table gives 700000, enough nesting to exhaust the
// stack of a reader that recurses once per level.
std::string deep_nesting(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

class SettingsRead : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsRead, FillsEverySettingOnItsOwn)
{
    TempDir dir;
    spit(dir / "Orchestor.xml", GetParam().file);
    // A loader that touches only the elements it finds would leave "stale" or true where the row
    // wants a default.
    ConfSettings settings = with("stale", "stale", "stale", true, true, true, true);
    const SettingsLoadResult result = Load_Setting(dir / "Orchestor.xml", settings);
    EXPECT_EQ(result.status, GetParam().status);
    if (result.status == SettingsLoadStatus::Damaged) EXPECT_FALSE(result.message.empty());
    const ConfSettings& e = GetParam().expected;
    EXPECT_EQ(settings.projectname, e.projectname);
    EXPECT_EQ(settings.ipaddress, e.ipaddress);
    EXPECT_EQ(settings.language, e.language);
    EXPECT_EQ(settings.enable_internet, e.enable_internet);
    EXPECT_EQ(settings.enable_update, e.enable_update);
    EXPECT_EQ(settings.enable_jump_field_tables, e.enable_jump_field_tables);
    EXPECT_EQ(settings.Double_Click_Auto_Size, e.Double_Click_Auto_Size);
}

// A missing element falls back to its own default while the others keep what the file says. A
// switch is on for the exact text 1 alone: "1 ", " 1", "01", "yes" and "true" all read as off. The
// Binary row passes its length, 6, because the text begins with a zero byte, where a plain C
// string would end and merely repeat the EmptyFile row. The names become parts of the test names,
// so they must be unique and without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    testing::Values(
        SettingsCase{"Full", kFull, SettingsLoadStatus::Loaded,
                     with("Boat", "10.0.0.7", "Italiano", true, false, true, true)},
        SettingsCase{"CommentAndDeclarationBeforeRootAndOtherRootName",
                     "<?xml version=\"1.0\"?><!-- hand edited --><Whatever><lastproj><projectname>X</projectname>"
                     "</lastproj></Whatever>",
                     SettingsLoadStatus::Loaded, with("X", "192.168.2.205", "English", false, false, false, false)},
        SettingsCase{"SwitchesAreOnOnlyForExactlyOne",
                     "<C><lastinternet><enable_internet>1 </enable_internet><enable_update>yes</enable_update>"
                     "<enable_jump_field_tables>01</enable_jump_field_tables>"
                     "<Double_Click_Auto_Size> 1</Double_Click_Auto_Size></lastinternet></C>",
                     SettingsLoadStatus::Loaded, with("", "192.168.2.205", "English", false, false, false, false)},
        SettingsCase{"TrueIsOff",
                     "<C><lastinternet><enable_internet>true</enable_internet><enable_update>1</enable_update>"
                     "</lastinternet></C>",
                     SettingsLoadStatus::Loaded, with("", "192.168.2.205", "English", false, true, false, false)},
        SettingsCase{"NoLastInternetKeepsTheOthers",
                     "<C><lastproj><projectname>P</projectname></lastproj><lastipadd><ipaddress>1.2.3.4</ipaddress>"
                     "</lastipadd><lastlang><language>Deutsch</language></lastlang></C>",
                     SettingsLoadStatus::Loaded, with("P", "1.2.3.4", "Deutsch", false, false, false, false)},
        SettingsCase{"TextsAreNotTrimmed",
                     "<C><lastproj><projectname> My Boat </projectname></lastproj></C>", SettingsLoadStatus::Loaded,
                     with(" My Boat ", "192.168.2.205", "English", false, false, false, false)},
        SettingsCase{"OrderDoesNotMatterAndExtrasAreIgnored",
                     "<C><junk>1</junk><lastinternet><x/><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
                     "</lastinternet><lastlang><language>Fr</language></lastlang></C>",
                     SettingsLoadStatus::Loaded, with("", "192.168.2.205", "Fr", false, false, false, true)},
        SettingsCase{"ElementInWrongParentIsMissing", "<C><projectname>Lost</projectname></C>",
                     SettingsLoadStatus::Loaded, ConfSettings{}},
        SettingsCase{"NotWellFormed", "<Conf_Settings><lastproj>", SettingsLoadStatus::Damaged, ConfSettings{}},
        SettingsCase{"Binary", std::string("\x00\xff\xfe<\x01\x02", 6), SettingsLoadStatus::Damaged,
                     ConfSettings{}},
        SettingsCase{"EmptyFile", "", SettingsLoadStatus::Damaged, ConfSettings{}},
        SettingsCase{"DeepNesting", deep_nesting(100000), SettingsLoadStatus::Loaded, ConfSettings{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, MissingFileGivesDefaultsSilently)
{
    TempDir dir;
    ConfSettings settings = with("x", "x", "x", true, true, true, true);
    const SettingsLoadResult result = Load_Setting(dir / "Orchestor.xml", settings);
    EXPECT_EQ(result.status, SettingsLoadStatus::Missing);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(settings.projectname, "");
    EXPECT_EQ(settings.ipaddress, "192.168.2.205");
    EXPECT_EQ(settings.language, "English");
    EXPECT_FALSE(settings.enable_internet || settings.enable_update || settings.enable_jump_field_tables ||
                 settings.Double_Click_Auto_Size);
}

TEST(SettingsFile, AFolderInPlaceOfTheFileIsDamagedNotFatal)
{
    TempDir dir;
    fs::create_directory(dir / "Orchestor.xml");
    ConfSettings settings;
    // The path exists but is no readable file, which counts as Damaged and not as Missing.
    EXPECT_EQ(Load_Setting(dir / "Orchestor.xml", settings).status, SettingsLoadStatus::Damaged);
    EXPECT_EQ(settings.language, "English");
}

TEST(SettingsFile, FirstRunFileBytes)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(Save_Setting(dir / "Orchestor.xml", ConfSettings{}, error)) << error;
    // Compared byte for byte: no line breaks, an empty project name as a self-closing element, and
    // nothing at all for the empty list of recent projects.
    EXPECT_EQ(slurp(dir / "Orchestor.xml"),
              "<Conf_Settings><lastproj><projectname/></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(SettingsFile, WriteThenReadGivesTheSameRecordAndDropsExtras)
{
    TempDir dir;
    // substr(15) drops the root's start tag from kFull, so that the extra element can stand
    // between a new start tag and the old content.
    spit(dir / "Orchestor.xml", "<Conf_Settings><extra>keep?</extra>" + kFull.substr(15));
    ConfSettings settings;
    ASSERT_EQ(Load_Setting(dir / "Orchestor.xml", settings).status, SettingsLoadStatus::Loaded);
    // The ampersand and the angle brackets must be escaped on writing, or the second load could
    // not give this name back.
    settings.projectname = "A & <B>";
    std::string error;
    ASSERT_TRUE(Save_Setting(dir / "Orchestor.xml", settings, error)) << error;
    const std::string written = slurp(dir / "Orchestor.xml");
    EXPECT_EQ(written.find("extra"), std::string::npos);
    EXPECT_EQ(written.rfind("<Conf_Settings>", 0), 0u) << "no declaration, root first";
    ConfSettings again;
    ASSERT_EQ(Load_Setting(dir / "Orchestor.xml", again).status, SettingsLoadStatus::Loaded);
    EXPECT_EQ(again.projectname, "A & <B>");
    EXPECT_EQ(again.ipaddress, "10.0.0.7");
    EXPECT_EQ(again.language, "Italiano");
    EXPECT_TRUE(again.enable_internet);
    EXPECT_FALSE(again.enable_update);
    EXPECT_TRUE(again.enable_jump_field_tables);
    EXPECT_TRUE(again.Double_Click_Auto_Size);
}

TEST(SettingsFile, WriteFailureReportsTheSystemsWordsAndKeepsNothingHalfWritten)
{
    TempDir dir;
    fs::create_directory(dir / "Orchestor.xml"); // a folder where the file must go
    std::string error;
    EXPECT_FALSE(Save_Setting(dir / "Orchestor.xml", ConfSettings{}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "Orchestor.xml"));
}

} // namespace

TEST(SettingsFile, RecentProjectsComeFirstOnceAndAtMostFive)
{
    ConfSettings settings;
    // The newest name goes to the front and a repeat, compared without regard to case, replaces
    // its old entry: c, b, a becomes B, c, a. The empty name is skipped. With d, e and f there
    // would be six entries, so a drops off the end.
    for (const char* name : {"a", "b", "c", "B", "", "d", "e", "f"}) remember_project(settings, name);
    EXPECT_EQ(settings.recent_projects, (std::vector<std::string>{"f", "e", "d", "B", "c"}));

    TempDir dir;
    std::string error;
    ASSERT_TRUE(Save_Setting(dir / "Orchestor.xml", settings, error)) << error;
    ConfSettings read;
    ASSERT_EQ(Load_Setting(dir / "Orchestor.xml", read).status, SettingsLoadStatus::Loaded);
    EXPECT_EQ(read.recent_projects, settings.recent_projects);
}
