#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_database.h"

// What Orchestor.xml stores.
struct ConfSettings {
    std::string projectname;
    std::string ipaddress = "192.168.2.205";
    std::string language = "English";
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;
    // The projects opened or created lately, the last one first (at most
    // kRecentProjects); the Open window offers them.
    std::vector<std::string> recent_projects;
};

inline constexpr std::size_t kRecentProjects = 5;

// Puts `name` first among the recent projects: once only (names compared
// without regard to case), at most kRecentProjects kept. An empty name is
// not remembered.
void remember_project(ConfSettings& settings, const std::string& name);

// The configurator's program-wide state: made once in main() and handed to
// the windows by reference. Tests make as many as they need.
struct AppState {
    static constexpr const char* SW_Code = "SW40918";
    static constexpr const char* SW_Desc = "NMEA 2000 / PROFIBUS Slave - Converter";
    static constexpr const char* Win_Title = "Vantrel - Configurator SW40918 - NMEA 2000 / PROFIBUS Slave ";

    std::filesystem::path Path_Exe;      // the workspace: program folder or --workspace
    // The folder of the configurator's own executable, where the update tool
    // is delivered beside it; empty means the same as Path_Exe.
    std::filesystem::path Path_Program;
    std::filesystem::path Path_Master;
    std::filesystem::path Path_Projects;
    std::filesystem::path Path_Language;

    std::filesystem::path Proj_Path;     // empty: no project open
    std::filesystem::path File_ParGen;
    std::filesystem::path File_Receive;
    std::filesystem::path File_Transmit;

    ConfSettings Conf_Settings;
    LangTable Lang_Table;

    // canboat's PGN database beside the program, read once at start; without
    // it the windows show no PGN names and say why.
    PgnDatabaseLoad Pgn_Database;

    // Row clipboard of the frame tables, shared by both lists for the whole run.
    std::vector<std::string> SL_Copy_Row;

    bool project_open() const { return !Proj_Path.empty(); }
    const std::filesystem::path& program_folder() const { return Path_Program.empty() ? Path_Exe : Path_Program; }
    // Where language files and flags are looked for, first match first: the
    // workspace's LANGUAGE, then the one shipped in the program's folder (a
    // read-only install keeps its shipped languages there).
    std::vector<std::filesystem::path> language_folders() const;
    const std::string& text(Txt entry) const { return Lang_Table.text(entry); }
    // A message index handed on as a number (the new-project checks).
    const std::string& text(int index) const { return Lang_Table.text(index); }

    // Recomputes the three project file paths from Proj_Path.
    void Set_Files();
};
