/*
 * Tests two lookups: the language named in a workspace's Orchestor.xml, with English wherever the
 * file yields none, and the search for that language's .lng file through a list of folders. The
 * first is a table of file contents, the second a pair of folders in one TempDir.
 */
#include "common/lang_file.h"
#include "common/workspace_rule.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct LanguageCase {
    const char* name;
    const char* settings; // nullptr: no Orchestor.xml
    const char* language;
};

class WorkspaceLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(WorkspaceLanguage, IsReadFromTheSettingsFile)
{
    TempDir dir;
    if (GetParam().settings) spit(dir / "Orchestor.xml", GetParam().settings);
    EXPECT_EQ(workspace_language(dir.path()), GetParam().language);
}

// The last argument names each case after its row, so row names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkspaceLanguage,
    ::testing::Values(
        LanguageCase{"Saved", "<Setting><lastlang><language>Italiano</language></lastlang></Setting>", "Italiano"},
        LanguageCase{"NoFile", nullptr, "English"},
        LanguageCase{"NoElement", "<Setting><lastproj/></Setting>", "English"},
        LanguageCase{"Empty", "<Setting><lastlang><language></language></lastlang></Setting>", "English"},
        LanguageCase{"Damaged", "<Setting><lastlang>", "English"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFiles, FirstFolderWinsAndOnlyPlainNames)
{
    TempDir dir;
    fs::create_directories(dir / "work" / "LANGUAGE");
    fs::create_directories(dir / "program" / "language");
    spit(dir / "work" / "LANGUAGE" / "Italiano.lng", "");
    spit(dir / "program" / "language" / "ITALIANO.LNG", "");
    spit(dir / "program" / "language" / "English.lng", "");
    const std::vector<fs::path> folders{dir / "work" / "LANGUAGE", dir / "program" / "language"};
    // Both folders have a match that differs only in case, and the earlier folder decides.
    // "english" is absent there, so the search goes on to the second.
    EXPECT_EQ(find_language_file(folders, "Italiano"), dir / "work" / "LANGUAGE" / "Italiano.lng");
    EXPECT_EQ(find_language_file(folders, "english"), dir / "program" / "language" / "English.lng");
    EXPECT_FALSE(find_language_file(folders, "Deutsch"));
    // Slashes and dots would let a name lead out of the listed folders, so it gives no result.
    EXPECT_FALSE(find_language_file(folders, "../program/language/English"));
    EXPECT_FALSE(find_language_file(folders, ""));
}

} // namespace
