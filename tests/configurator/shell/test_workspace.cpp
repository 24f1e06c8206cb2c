/*
 * Starts the program's workspace in temporary folders and checks the state that comes out of it.
 * start_workspace covers the whole way: folders, settings, language table and the remembered
 * project. The table of remembered names calls prepare_workspace and decide_open_project itself,
 * so that it can set the name between the two steps. The last test needs no folder and covers only
 * the switches for the update check.
 */
#include "configurator/shell/workspace.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(Workspace, FirstRunInAnEmptyFolder)
{
    TempDir dir;
    AppState state;
    const SettingsLoadResult loaded = start_workspace(state, dir.path());
    EXPECT_EQ(loaded.status, SettingsLoadStatus::Missing);
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    EXPECT_EQ(state.Path_Exe, dir.path());
    EXPECT_EQ(state.Path_Projects, dir / "PROJECTS");
    EXPECT_FALSE(state.project_open());
    EXPECT_TRUE(state.File_ParGen.empty());
    EXPECT_EQ(state.Lang_Table.Lang_Count(), LangTable::kLangCount);
    EXPECT_EQ(state.text(19), "Project not valid");
    EXPECT_EQ(state.Conf_Settings.language, "English");
    EXPECT_FALSE(fs::exists(dir / "Orchestor.xml")) << "written at the first save, not at start";
}

TEST(Workspace, ExistingFoldersInAnotherCaseAreUsed)
{
    TempDir dir;
    fs::create_directories(dir / "projects" / "Boat");
    spit(dir / "Orchestor.xml", "<C><lastproj><projectname>BOAT</projectname></lastproj></C>");
    AppState state;
    start_workspace(state, dir.path());
    EXPECT_EQ(state.Path_Projects, dir / "projects");
    // On a file system that ignores case, PROJECTS exists here as another spelling of projects,
    // and equivalent() lets that pass. The check fails only if a second, separate folder was made.
    EXPECT_FALSE(fs::exists(dir / "PROJECTS") && !fs::equivalent(dir / "PROJECTS", dir / "projects"));
    // The path takes the spelling found on disk, Boat, while the setting keeps BOAT.
    EXPECT_EQ(state.Proj_Path, dir / "projects" / "Boat");
    EXPECT_EQ(state.File_Receive, dir / "projects" / "Boat" / "Receive_NMEA_2000_Frames.xml");
    EXPECT_EQ(state.Conf_Settings.projectname, "BOAT") << "the name is kept as stored";
}

TEST(Workspace, AWorkspaceFileInPlaceOfAFolderIsNoObstacle)
{
    TempDir dir;
    spit(dir / "MASTER", "not a folder");
    AppState state;
    start_workspace(state, dir.path());
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS"));
    EXPECT_TRUE(fs::is_regular_file(dir / "MASTER"));
}

struct RememberedCase {
    const char* name;
    std::string projectname;
    bool opens;
};

class RememberedProject : public testing::TestWithParam<RememberedCase> {};

// The settings file is outside input: only a folder directly inside PROJECTS opens.
TEST_P(RememberedProject, OpensOnlyAFolderInsideProjects)
{
    TempDir dir;
    fs::create_directories(dir / "PROJECTS" / "Alpha");
    // This folder really exists, so "../outside" must be refused for where it lies and not because
    // nothing is there.
    fs::create_directories(dir / "outside");
    spit(dir / "PROJECTS" / "afile", "x");
    AppState state;
    // Has to come first, as it sets Path_Projects, in which decide_open_project looks for the
    // name.
    prepare_workspace(state, dir.path());
    state.Conf_Settings.projectname = GetParam().projectname;
    decide_open_project(state);
    EXPECT_EQ(state.project_open(), GetParam().opens);
    // A refused name stays in the settings unchanged; only the open project is left unset.
    EXPECT_EQ(state.Conf_Settings.projectname, GetParam().projectname);
    if (state.project_open()) EXPECT_EQ(state.Proj_Path.parent_path(), state.Path_Projects);
    else EXPECT_TRUE(state.File_ParGen.empty());
}

// "." and ".." name existing folders, but neither lies directly inside PROJECTS. Joining an
// absolute path such as "/tmp" to a folder with the path operator discards the folder, so a mere
// test for existence would open it. A backslash separates folders on Windows only; elsewhere it is
// an ordinary character in a name.
INSTANTIATE_TEST_SUITE_P(Names, RememberedProject,
                         testing::Values(RememberedCase{"Exact", "Alpha", true},
                                         RememberedCase{"OtherCase", "aLPHA", true},
                                         RememberedCase{"Gone", "Deleted", false},
                                         RememberedCase{"Empty", "", false},
                                         RememberedCase{"AFile", "afile", false},
                                         RememberedCase{"Dot", ".", false},
                                         RememberedCase{"Parent", "..", false},
                                         RememberedCase{"Escape", "../outside", false},
                                         RememberedCase{"Absolute", "/tmp", false},
                                         RememberedCase{"Backslash", "..\\outside", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Workspace, MissingLanguageFileFallsBackToEnglish)
{
    TempDir dir;
    spit(dir / "Orchestor.xml", "<C><lastlang><language>Klingon</language></lastlang></C>");
    AppState state;
    start_workspace(state, dir.path());
    // The setting itself is changed to the language in use, so it agrees with the table that was
    // loaded.
    EXPECT_EQ(state.Conf_Settings.language, "English");
    EXPECT_EQ(state.text(12), "New Configuration");
}

TEST(Workspace, DamagedSettingsStartWithDefaultsAndTheParsersWords)
{
    TempDir dir;
    spit(dir / "Orchestor.xml", "<Conf_Settings><lastproj>");
    AppState state;
    const SettingsLoadResult loaded = start_workspace(state, dir.path());
    EXPECT_EQ(loaded.status, SettingsLoadStatus::Damaged);
    // The message names the file, so that the user knows which one is damaged.
    EXPECT_NE(loaded.message.find("Orchestor.xml"), std::string::npos) << loaded.message;
    EXPECT_EQ(state.Conf_Settings.ipaddress, "192.168.2.205");
    EXPECT_EQ(state.Lang_Table.Lang_Count(), LangTable::kLangCount);
}

TEST(Workspace, UpdateCheckNeedsBothSwitches)
{
    for (const bool internet : {false, true})
        for (const bool update : {false, true}) {
            ConfSettings settings;
            settings.enable_internet = internet;
            settings.enable_update = update;
            EXPECT_EQ(update_check_wanted(settings), internet && update);
        }
}

} // namespace
