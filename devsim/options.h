#pragma once
#include "devsim/simulator.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

struct DevsimOptions {
    std::filesystem::path link;
    std::optional<std::filesystem::path> dump_dir;
    bool watch_stdin = true;
    bool trace = false;
    bool help = false;
    bool version = false;
    int baud_index = 8;
    SimulatorOptions sim;
    // --limits: print what the wire model allows for this image, then end.
    std::optional<std::filesystem::path> limits;
    std::uint32_t limits_at = 0x8000;
};

struct ParsedOptions {
    DevsimOptions options;
    std::string error; // empty when the command line was taken
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string help_text();

} // namespace devsim
