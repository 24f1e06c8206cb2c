#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "configurator/generators/bank_image.h"
#include "configurator/generators/project_lists.h"

// Compiles a project's three files into the configuration image. A missing
// file leaves its part at the defaults; a file that is not well-formed, or a
// row without one of the attributes that have no default, stops the
// compilation with a message and no image.
struct CompileResult {
    bool ok = false;
    GeneratorError error;  // when !ok: the first of `errors`
    // Every refusal, in file and row order: the compiler reads every row on,
    // so one run names them all (an unreadable file ends it).
    std::vector<GeneratorError> errors;
    BankImage image;       // when ok
    std::string bytes;     // the 4096 bytes, when ok
    explicit operator bool() const { return ok; }
};

CompileResult Compile_Bank(const ProjectFiles& files);

// NMEA 2000 bit rate for a settings-window list index; any other index gives 250000.
std::uint32_t nmea2000_baud_for_index(std::int32_t index);
// The list index of a bit rate, or nothing for a rate the list does not hold.
std::optional<std::int32_t> nmea2000_index_for_baud(std::uint32_t baud);

// Writes the compiled bytes to `target` atomically, replacing any earlier
// file whole; the earlier file stays as it was when the write fails.
WriteResult write_bank_file(const CompileResult& compiled, const std::filesystem::path& target);

// Writes the image to the project's bin/bank.bin, creating the bin folder when
// it has gone missing. Returns the system's words on failure.
WriteResult Save_Bank(const CompileResult& compiled, const std::filesystem::path& project);

// Where Save_Bank writes inside a project folder.
std::filesystem::path bank_path(const std::filesystem::path& project);
