/*
 * Derives the project's file paths and the language folders from the application state, and keeps
 * the list of recent projects. Set_Files works from Proj_Path as it is at the time of the call, so
 * it has to run again after that path changes.
 */
#include "configurator/shell/app_state.h"

#include "common/path_ci.h"
#include "common/text.h"

#include <system_error>

void AppState::Set_Files()
{
    // With no project open the paths stay empty, so nothing can touch a file
    // in whatever folder the program happens to run in.
    if (Proj_Path.empty()) {
        File_ParGen.clear();
        File_Receive.clear();
        File_Transmit.clear();
        return;
    }
    File_ParGen = Proj_Path / "ParGen.xml";
    File_Receive = Proj_Path / "Receive_NMEA_2000_Frames.xml";
    File_Transmit = Proj_Path / "Transmit_NMEA_2000_Frames.xml";
}

std::vector<std::filesystem::path> AppState::language_folders() const
{
    namespace fs = std::filesystem;
    std::vector<fs::path> folders{Path_Language};
    const fs::path shipped = find_entry_ci(program_folder(), "LANGUAGE").value_or(program_folder() / "LANGUAGE");
    std::error_code ec;
    // equivalent sees through different spellings of one folder but fails if a folder doesn't
    // exist; it then yields false, and the plain path comparison below still drops an identical
    // path.
    const bool same = Path_Language.empty() ? false : fs::equivalent(Path_Language, shipped, ec);
    if (!same && shipped != Path_Language) folders.push_back(shipped);
    return folders;
}

void remember_project(ConfSettings& settings, const std::string& name)
{
    if (name.empty()) return;
    auto& recent = settings.recent_projects;
    // Removing the old entry first moves a reopened project to the front: opening "boat" with
    // "Yacht, Boat" stored gives "boat, Yacht", in the new spelling.
    std::erase_if(recent, [&](const std::string& other) { return equals_ignore_case(other, name); });
    recent.insert(recent.begin(), name);
    if (recent.size() > kRecentProjects) recent.resize(kRecentProjects);
}
