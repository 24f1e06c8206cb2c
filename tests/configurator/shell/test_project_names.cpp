/*
 * Checks the naming, creating, listing and opening of projects in a temporary workspace. A new
 * name passes check_new_project_name, which answers with a message number, and create_new_project
 * then makes the folders and records the paths in AppState. project_name_refusal explains a
 * refused name in more detail. Listing, searching and opening work on the PROJECTS folder and the
 * same state. The tests count or inspect what is on disk, so a refused name that left something
 * behind would be noticed.
 */
#include "configurator/shell/project_list.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/workspace.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

struct NameCase {
    const char* label;
    std::string name;
    int message;
    // -1 can mean "same as message" because the message numbers are zero or above. The 300-letter
    // name sets it: the check answers 0, and creating it answers 105.
    int created = -1; // when creating answers other than the check: the file system refuses
    int expected_created() const { return created < 0 ? message : created; }
};

class NewProjectName : public testing::TestWithParam<NameCase> {
protected:
    // prepare_workspace must run first, because create_directory does not make a missing PROJECTS
    // parent. TEST and notes.txt are there for the names that already exist; one is a file, since
    // a file blocks a project folder just as well.
    void SetUp() override
    {
        prepare_workspace(state, dir.path());
        fs::create_directory(dir / "PROJECTS" / "TEST");
        spit(dir / "PROJECTS" / "notes.txt", "x");
    }
    // Every entry of the workspace, so that nothing made anywhere goes unseen.
    std::size_t entries_in_workspace() const
    {
        std::size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(dir.path()); it != fs::recursive_directory_iterator(); ++it) ++n;
        return n;
    }
    TempDir dir;
    AppState state;
};

TEST_P(NewProjectName, ChecksInOrderAndCreatesOnlyAGoodName)
{
    // Taken before both calls, so the same number serves to show that checking and refusing leave
    // the disk alone.
    const std::size_t before = entries_in_workspace();
    EXPECT_EQ(check_new_project_name(state.Path_Projects, GetParam().name), GetParam().message);
    EXPECT_EQ(entries_in_workspace(), before) << "a check never changes the disk";

    const int created = create_new_project(state, GetParam().name);
    EXPECT_EQ(created, GetParam().expected_created());
    if (created == Project_Name_Ok) {
        EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / GetParam().name / "bin"));
        EXPECT_EQ(state.Proj_Path, dir / "PROJECTS" / GetParam().name);
        EXPECT_EQ(state.Conf_Settings.projectname, GetParam().name);
        EXPECT_EQ(state.File_ParGen, state.Proj_Path / "ParGen.xml");
        // The two new entries are the project folder and its bin folder.
        EXPECT_EQ(entries_in_workspace(), before + 2);
    } else {
        EXPECT_FALSE(state.project_open());
        EXPECT_EQ(entries_in_workspace(), before) << "nothing created";
    }
}

// An empty name gives 107, a name already there 106 and a forbidden one 105. Existing names match
// regardless of case. For Windows device names the part before the first dot counts, without
// trailing blanks: "prn.tar.gz" and "CON .x" are refused, "boat.nul" and "COM10" are not. A blank
// is allowed in front but not at the end. The name with a NUL passes its length of 5, or the
// string would stop at "Bo".
INSTANTIATE_TEST_SUITE_P(
    Names, NewProjectName,
    testing::Values(NameCase{"Empty", "", 107},
                    NameCase{"ExistsSameCase", "TEST", 106},
                    NameCase{"ExistsOtherCase", "Test", 106},
                    NameCase{"ExistsAsFile", "NOTES.TXT", 106},
                    NameCase{"Dot", ".", 105},
                    NameCase{"DotDot", "..", 105},
                    NameCase{"WindowsCon", "con", 105},
                    NameCase{"WindowsNulUpper", "NUL", 105},
                    NameCase{"WindowsAuxWithExtension", "Aux.txt", 105},
                    NameCase{"WindowsPrnTwoExtensions", "prn.tar.gz", 105},
                    NameCase{"WindowsCom1", "com1", 105},
                    NameCase{"WindowsLpt9Mixed", "lPt9.Boat", 105},
                    NameCase{"WindowsComSuperscript", "COM\xC2\xB2", 105},
                    NameCase{"WindowsConBlankBeforeDot", "CON .x", 105},
                    NameCase{"Slash", "a/b", 105},
                    NameCase{"Backslash", "a\\b", 105},
                    NameCase{"EscapeUp", "../evil", 105},
                    NameCase{"Absolute", "/tmp/evil", 105},
                    NameCase{"ThreeDots", "...", 105},
                    NameCase{"Hidden", ".boat", 105},
                    NameCase{"BlanksOnly", "   ", 105},
                    NameCase{"TrailingBlank", "Boat ", 105},
                    NameCase{"TrailingDot", "Boat.", 105},
                    NameCase{"Newline", "Bo\nat", 105},
                    NameCase{"Tab", "Bo\tat", 105},
                    NameCase{"Nul", std::string("Bo\0at", 5), 105},
                    NameCase{"Quote", "Bo\"at", 105},
                    NameCase{"Colon", "C:Boat", 105},
                    NameCase{"Star", "Boat*", 105},
                    NameCase{"TooLongForTheFileSystem", std::string(300, 'a'), 0, 105},
                    NameCase{"Good", "Boat", 0},
                    NameCase{"GoodWithBlanksAndAccents", " Nave à vela 2", 0},
                    NameCase{"GoodDotInside", "v1.2-rc", 0},
                    NameCase{"GoodDeviceNameInside", "console", 0},
                    NameCase{"GoodCom10", "COM10", 0},
                    NameCase{"GoodNulAfterDot", "boat.nul", 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NewProject, WithoutProjectsFolderTheFolderCannotBeMade)
{
    TempDir dir;
    AppState state;
    prepare_workspace(state, dir.path());
    // This removal works on an empty folder only, so nothing may be put into PROJECTS before it.
    // The file then takes its place and makes creating the project fail in the file system.
    fs::remove(dir / "PROJECTS");
    spit(dir / "PROJECTS", "a file where the folder should be");
    EXPECT_EQ(create_new_project(state, "Boat"), Project_Name_Refused);
    EXPECT_FALSE(state.project_open());
}

TEST(OpenList, ListsFoldersOnlyWithoutHiddenOnes)
{
    TempDir dir;
    fs::create_directories(dir / "PROJECTS" / "Alpha");
    fs::create_directories(dir / "PROJECTS" / "beta");
    fs::create_directories(dir / "PROJECTS" / ".git");
    spit(dir / "PROJECTS" / "file.xml", "x");
    std::vector<std::string> SL = Load_Existing_Configuration(dir / "PROJECTS");
    // Sorted here, so the test does not depend on the order in which the folder is read.
    std::sort(SL.begin(), SL.end());
    EXPECT_EQ(SL, (std::vector<std::string>{"Alpha", "beta"}));
}

TEST(OpenList, MissingOrFileOnlyFolderGivesAnEmptyList)
{
    TempDir dir;
    EXPECT_TRUE(Load_Existing_Configuration(dir / "PROJECTS").empty());
    fs::create_directories(dir / "PROJECTS");
    spit(dir / "PROJECTS" / "a", "x");
    EXPECT_TRUE(Load_Existing_Configuration(dir / "PROJECTS").empty());
}

TEST(OpenList, SearchIgnoresCaseAndTakesTheFirst)
{
    const std::vector<std::string> SL = {"beta", "Alpha", "ALPHA"};
    // The result is an index from 0. Both "Alpha" at 1 and "ALPHA" at 2 match, and the first wins;
    // -1 means no match, which is also the answer to an empty search text.
    EXPECT_EQ(Search_Open_Conf(SL, "alpha"), 1);
    EXPECT_EQ(Search_Open_Conf(SL, "BETA"), 0);
    EXPECT_EQ(Search_Open_Conf(SL, "gamma"), -1);
    EXPECT_EQ(Search_Open_Conf(SL, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "alpha"), -1);
}

TEST(OpenList, ChosenNameOpensOrLeavesNoneOpen)
{
    TempDir dir;
    AppState state;
    prepare_workspace(state, dir.path());
    // The test makes no Alpha folder: opening fills in the state's paths from the name.
    open_chosen_project(state, "Alpha");
    EXPECT_EQ(state.Proj_Path, dir / "PROJECTS" / "Alpha");
    EXPECT_EQ(open_project_name(state), "Alpha");
    EXPECT_EQ(state.File_Transmit, state.Proj_Path / "Transmit_NMEA_2000_Frames.xml");
    // An empty choice has to clear what the previous call set, so this step comes after a project
    // was opened.
    open_chosen_project(state, "");
    EXPECT_FALSE(state.project_open());
    EXPECT_EQ(open_project_name(state), "");
    EXPECT_TRUE(state.File_Transmit.empty());
}

} // namespace

// detail holds the offending text where there is something to show, such as ":" for "C:Boat"; for
// control characters, leading dots and trailing blanks it is empty.
struct RefusalCase {
    const char* label;
    std::string name;
    int entry; // 0: no rule refuses it
    std::string detail;
};

class ProjectNameRefusal : public testing::TestWithParam<RefusalCase> {};

// The rule named in the refusal's second line is the first one that applies.
TEST_P(ProjectNameRefusal, NamesTheRuleAndTheCharacter)
{
    const std::optional<NameRefusal> why = project_name_refusal(GetParam().name);
    if (GetParam().entry == 0) {
        EXPECT_FALSE(why.has_value());
        return;
    }
    // Has to stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->entry, GetParam().entry);
    EXPECT_EQ(why->detail, GetParam().detail);
}

// Several names break more than one rule and fix the order. "../evil" reports the slash before its
// leading dot, "..." the leading dot before the trailing one, and "." alone has its own entry. An
// empty name is not refused here; check_new_project_name answers it with 107.
INSTANTIATE_TEST_SUITE_P(
    Names, ProjectNameRefusal,
    testing::Values(RefusalCase{"Colon", "C:Boat", Name_Refused_Character, ":"},
                    RefusalCase{"SlashBeforeLeadingDot", "../evil", Name_Refused_Character, "/"},
                    RefusalCase{"Backslash", "a\\b", Name_Refused_Character, "\\"},
                    RefusalCase{"Star", "Boat*", Name_Refused_Character, "*"},
                    RefusalCase{"Tab", "Bo\tat", Name_Refused_Control, ""},
                    RefusalCase{"Nul", std::string("Bo\0at", 5), Name_Refused_Control, ""},
                    RefusalCase{"Hidden", ".boat", Name_Refused_Leading_Dot, ""},
                    RefusalCase{"ThreeDots", "...", Name_Refused_Leading_Dot, ""},
                    RefusalCase{"BlanksOnly", "   ", Name_Refused_Trailing_Blank, ""},
                    RefusalCase{"TrailingDot", "Boat.", Name_Refused_Trailing_Dot, ""},
                    RefusalCase{"Dot", ".", Name_Refused_Dots, "."},
                    RefusalCase{"Good", " Nave à vela 2", 0, ""},
                    RefusalCase{"Empty", "", 0, ""}),
    [](const auto& info) { return std::string(info.param.label); });
