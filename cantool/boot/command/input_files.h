#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "cantool/boot/command/command_line.h"

// A file the tool was asked to write that it cannot read.
struct InputFileProblem {
    bool firmware = true;            // else the configuration image
    std::filesystem::path path;      // the full path looked for
    std::string why;                 // "not found", "it is a folder", the system's words
    // "Firmware image not found: /full/path" or "Configuration image cannot be read: /full/path: why".
    std::string text() const;
};

// Checks one image file as the transfer will read it (found whatever the
// case of its folders): nothing when it can be read whole.
std::optional<InputFileProblem> check_input_file(const std::filesystem::path& file, bool firmware);

// Every file the command line asks to write (FW: the firmware image, PW: the
// configuration image), in that order, before the port is opened: the first
// problem, or nothing. The run then ends at once (exit 4) and nothing is sent.
std::optional<InputFileProblem> check_input_files(const ToolCommandLine& command_line);
