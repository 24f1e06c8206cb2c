#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "configurator/shell/app_state.h"

// Message indices of the new-project checks (string table entries).
enum ProjectNameMessage : int {
    Project_Name_Ok = 0,
    Project_Name_Refused = index_of(Txt::NewConfNameNotValid), // separator, refused character, or the folder cannot be made
    Project_Name_Exists = index_of(Txt::NewConfNameExists),    // a folder of that name exists, in any case
    Project_Name_Empty = index_of(Txt::NewConfNameEmpty),
};

// A single folder name that stays inside its parent: not empty, no "/" or
// "\", not "." or "..", no NUL.
bool is_plain_folder_name(const std::string& name);

// The checks of a typed project name, in order: empty (107), a folder of that
// name already in `projects` ignoring case (106), then a name no project may
// have (105). Looks at `projects` but changes nothing.
//
// Refused besides the separators: control characters; a leading "." (the
// project would be hidden from the open list, and "..." style names are
// confusing); a trailing blank or "." and the characters < > : " | ? *
// (the system the device's tools were first made for cannot hold such
// folders, so such a project could not be carried over), and for the same
// reason that system's device names CON, PRN, AUX, NUL, COM0-9 and LPT0-9
// in any case and with any extension ("nul.txt"). "." and ".." are refused
// (105), not reported as existing.
int check_new_project_name(const std::filesystem::path& projects, const std::string& name);

// Why a name is refused with Project_Name_Refused: the string-table entry of
// the rule, with "%1" standing for `detail` (the refused character, or the
// reserved name as typed).
struct NameRefusal {
    int entry = 0;
    std::string detail;
};
enum NameRefusalEntry : int {
    Name_Refused_Character = index_of(Txt::NameRefusedCharacter),     // "A name cannot contain '%1'"
    Name_Refused_Control = index_of(Txt::NameRefusedControl),         // control characters
    Name_Refused_Leading_Dot = index_of(Txt::NameRefusedLeadingDot),
    Name_Refused_Trailing_Blank = index_of(Txt::NameRefusedTrailingBlank),
    Name_Refused_Trailing_Dot = index_of(Txt::NameRefusedTrailingDot),
    Name_Refused_Device = index_of(Txt::NameRefusedDevice),           // a device name of the device tools' home system
    Name_Refused_Dots = index_of(Txt::NameRefusedDots),               // "." or ".."
    Name_Refused_Not_Created = index_of(Txt::NameRefusedNotCreated),  // the folder itself could not be made
};
// The first rule that refuses `name`, in the order the check applies them;
// nothing for a name no rule refuses.
std::optional<NameRefusal> project_name_refusal(const std::string& name);

// Checks, then creates the project folder (one level) and its bin folder;
// on success opens the new project in `state` (projectname, Proj_Path,
// Set_Files). Returns the message index, Project_Name_Ok on success. A bin
// folder that cannot be made does not undo the project.
int create_new_project(AppState& state, const std::string& name);
