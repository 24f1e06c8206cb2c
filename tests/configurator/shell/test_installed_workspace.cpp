// The workspace of an install whose program folder is read-only, and the
// shipped languages read from the program folder beside the workspace's own.
#include "configurator/lang/lang_table.h"
#include "configurator/shell/language_list.h"
#include "configurator/shell/workspace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// Gives the write bit back, so TempDir can clear the folder.
struct ReadOnly {
    fs::path folder;
    explicit ReadOnly(fs::path f) : folder(std::move(f)) { fs::permissions(folder, kReadOnlyFolder); }
    ~ReadOnly() { fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add); }
};

TEST(InstalledWorkspace, ReadOnlyProgramFolderSendsTheWorkspaceToTheUsersDataFolder)
{
    TempDir dir;
    fs::create_directories(dir / "program");
    const fs::path data = dir / "data" / "Orchestor";
    EXPECT_TRUE(folder_writable(dir / "program"));
    EXPECT_EQ(default_workspace(dir / "program", data), dir / "program");
    {
        // The mode bits decide, as for language files: root too gets the data folder.
        ReadOnly read_only(dir / "program");
        EXPECT_FALSE(folder_writable(dir / "program"));
        EXPECT_EQ(default_workspace(dir / "program", data), data);
        // No data folder known (no HOME): the program folder, whose writes then fail where they are needed.
        EXPECT_EQ(default_workspace(dir / "program", {}), dir / "program");
    }
    // An installed folder that root (or its owner) could write is no workspace either.
    spit(dir / "program" / Installed_Marker, "installed");
    EXPECT_TRUE(folder_writable(dir / "program"));
    EXPECT_EQ(default_workspace(dir / "program", data), data);
    EXPECT_EQ(default_workspace(dir / "program", {}), dir / "program");
    EXPECT_FALSE(folder_writable(dir / "absent"));
    spit(dir / "file", "x");
    EXPECT_FALSE(folder_writable(dir / "file"));
}

TEST(InstalledWorkspace, WorkspaceInTheDataFolderGetsItsFoldersAndTheShippedLanguages)
{
    TempDir dir;
    const fs::path program = dir / "program";
    fs::create_directories(program / "LANGUAGE");
    spit(program / "LANGUAGE" / "Italiano.lng", "STR0019 = Progetto non valido\n");
    spit(program / "LANGUAGE" / "English.lng", "STR0019 = Project not valid\n");
    fs::create_directories(dir / "data");
    spit(dir / "data" / "Orchestor.xml", "<C><lastlang><language>Italiano</language></lastlang></C>");

    AppState state;
    state.Path_Program = program;
    start_workspace(state, dir / "data");
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(fs::is_directory(dir / "data" / folder));
    EXPECT_EQ(state.language_folders(), (std::vector<fs::path>{dir / "data" / "LANGUAGE", program / "LANGUAGE"}));
    EXPECT_EQ(state.Conf_Settings.language, "Italiano");
    EXPECT_EQ(state.text(19), "Progetto non valido");
    EXPECT_FALSE(fs::exists(dir / "data" / "LANGUAGE" / "Italiano.lng")) << "shipped files are read in place";
}

TEST(InstalledWorkspace, AFileInTheWorkspaceWinsOverTheShippedOne)
{
    TempDir dir;
    const fs::path mine = dir / "data" / "LANGUAGE", shipped = dir / "program" / "LANGUAGE";
    fs::create_directories(mine);
    fs::create_directories(shipped);
    spit(shipped / "Italiano.lng", "STR0019 = Progetto non valido\n");
    spit(shipped / "English.lng", "STR0019 = Project not valid\n");
    spit(shipped / "English.bmp", "BM");
    spit(shipped / "DefaultFlag.bmp", "BM");
    spit(mine / "italiano.LNG", "STR0019 = Progetto NON valido\n");
    spit(mine / "Deutsch.lng", "STR0019 = Projekt ungueltig\n");
    const std::vector<fs::path> folders{mine, shipped};

    EXPECT_EQ(list_language_files(folders), (std::vector<std::string>{"Deutsch.lng", "English.lng", "italiano.LNG"}));

    LangTable table;
    for (const auto& [language, text] : std::vector<std::pair<std::string, std::string>>{
             {"Italiano", "Progetto NON valido"}, {"Deutsch", "Projekt ungueltig"}, {"English", "Project not valid"}}) {
        std::string chosen = language;
        Load_Language(table, chosen, folders);
        EXPECT_EQ(chosen, language);
        EXPECT_EQ(table.text(19), text) << language;
    }

    // Flags: the language's own picture from any folder before a default one.
    EXPECT_EQ(flag_picture(folders, "English"), shipped / "English.bmp");
    EXPECT_EQ(flag_picture(folders, "Deutsch"), shipped / "DefaultFlag.bmp");
    spit(mine / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(flag_picture(folders, "Deutsch"), mine / "DefaultFlag.bmp");
    spit(mine / "English.bmp", "BM");
    EXPECT_EQ(flag_picture(folders, "English"), mine / "English.bmp");
}

} // namespace
