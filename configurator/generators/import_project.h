#pragma once
#include <filesystem>
#include <string>
#include <vector>

// import-bank: a configuration image read from a device (or a bank.bin whose
// project is lost) becomes a new project in a workspace's PROJECTS folder.
struct ImportOutcome {
    enum Status {
        Done,
        Refused,    // the image: wrong size, bad checksum, or values no project compiles to (without force)
        NameRefused,// the project name is refused or taken
        FileError   // the image cannot be read, or the project cannot be written
    } status = FileError;
    std::string message;               // why, in one line, when not Done
    // Refused for what the image holds: every reason, one line each, by list,
    // row, PROFIBUS bytes or identifier bits (`message` is the first).
    std::vector<std::string> reasons;
    int name_message = 0;              // NameRefused: the string-table entry of the name check
    std::filesystem::path project;     // the new project folder, when Done
    std::vector<std::string> warnings; // what --force let through, and what the project holds instead
};

// Builds the whole project in a hidden folder beside its place, checks that it
// compiles back to the image byte for byte, then renames it into place: the
// project appears complete or not at all. `projects` is the workspace's
// PROJECTS folder; the name is checked as the New Configuration window checks it.
ImportOutcome import_bank(const std::filesystem::path& image, const std::filesystem::path& projects,
                          const std::string& name, bool force);
