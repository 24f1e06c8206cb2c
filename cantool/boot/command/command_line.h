#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The expected protection word, unless --protection-key says otherwise: an
// unprotected device answers 0, which is accepted anyway, so by default only
// unprotected devices are accepted.
inline constexpr std::uint32_t Default_Protection_Key = 0x00000000u;

// The tool's own version, as its window and --version show it.
inline constexpr const char* Tool_Version = "1.001";

// Our own options: they begin with "--", may stand anywhere and are removed
// before the eight positional items are read.
struct ToolOptions {
    bool no_window = false;
    bool help = false;
    bool version = false;                                 // --version: name and version, nothing else
    bool fast = false;                                    // short simulator pacing
    std::vector<std::pair<std::string, int>> timing;      // --timing-NAME=MS, in order given
    std::uint32_t protection_key = Default_Protection_Key;
    std::string pace;                                     // --pace: standard, adaptive or microseconds
    std::string trace_file;                               // --trace FILE
    std::string read_config;                              // --read-config OUT.bin
    std::optional<int> try_first;                         // --try-first BITRATE, as its bit-rate index
    std::string language;                                 // --language NAME: the windows' language
    std::string workspace;                                // --workspace DIR: the configurator's workspace
    std::string listen;                                   // --listen PORT: record the bus (candump -l)
    std::optional<std::uint32_t> bitrate;                 // --bitrate BITRATE (bit/s), with --listen
    std::optional<std::chrono::milliseconds> seconds;     // --seconds S, with --listen
    std::string out_file;                                 // --out FILE, with --listen
    std::string jsonl;                                    // --jsonl FILE|-: the run's events, one JSON object a line
    std::string batch;                                    // --batch MANIFEST.json: many devices at once
    std::string results;                                  // --results FILE.json: with --batch, one record a job
    std::vector<std::string> errors;                      // unknown options, bad values
};

// The tool's command line as the configurator's CAN update window builds it:
// port, bit-rate index, FW, FR, PW, PR, firmware image, configuration image.
struct ToolCommandLine {
    int PCount = 0;              // positional items given
    std::string Com_Port;
    int CAN_Baud = -1;           // -1 when the item is not a decimal number
    bool PFirm = false;
    bool PRFirm = false;         // only together with PFirm
    bool PProj = false;
    bool PRProj = false;         // only together with PProj
    std::string Firm_File;
    std::string Proj_File;
    ToolOptions options;

    // The automatic sequence runs only when something is to be written.
    bool automatic() const { return PFirm || PProj; }
    // --read-config: find the device and read its configuration, nothing else.
    bool reads_config() const { return !options.read_config.empty(); }
    // --listen: record the bus into a file, nothing else.
    bool listens() const { return !options.listen.empty(); }
};

// `args` are the program's arguments without the program name.
ToolCommandLine read_command_line(const std::vector<std::string>& args);

// The bit-rate item: plain decimal digits with an optional sign that fit an
// int; anything else (also an empty text) gives -1.
int read_baud_index(const std::string& text);

// Text for --help: the positional items, our options and the exit codes.
std::string command_line_help();

// Text for --version: the program's name and version, one line.
std::string version_line();
