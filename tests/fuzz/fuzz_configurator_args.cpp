// The configurator's command line: whatever the arguments, a sub-command ends
// with one of its exit statuses and nothing crashes.
//
// Input: the arguments after the program name, separated by NUL. The run
// happens in a temporary folder holding a valid project "p"; every argument is
// kept a plain name inside that folder (no '/', no "." or ".."), so a fuzzed
// path never reaches outside it.
#include "configurator/app/command_line.h"
#include "fuzz_args.h"
#include "project_seeds.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include <QStringList>

namespace fs = std::filesystem;

namespace {

std::string plain_name(std::string arg)
{
    std::erase(arg, '/');
    if (arg == "." || arg == "..") return "x";
    return arg;
}

void fresh_project(const fs::path& root)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
    const ProjectSeedSet& set = project_seed_sets()[0];
    fs::create_directory(root / "p");
    spit(root / "p" / "ParGen.xml", set.par_gen);
    spit(root / "p" / "Receive_NMEA_2000_Frames.xml", set.receive);
    spit(root / "p" / "Transmit_NMEA_2000_Frames.xml", set.transmit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    static const bool entered = ::chdir(dir.path().c_str()) == 0;
    if (!entered) std::abort();
    static std::ostringstream sink;
    static auto* const out = std::cout.rdbuf(sink.rdbuf());
    static auto* const err = std::cerr.rdbuf(sink.rdbuf());
    (void)out;
    (void)err;
    sink.str({});

    fresh_project(dir.path());
    std::vector<std::string> args = split_arguments(data, size, 8);
    for (std::string& arg : args) arg = plain_name(arg);
    QStringList arguments{QStringLiteral("Orchestor_NMEA2000_DOZODEZEZarar")};
    for (const std::string& arg : args) arguments << QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));

    const std::optional<int> status = run_command_line(parse_command_line(arguments));
    if (status && (*status < 0 || *status > 3)) std::abort();
    return 0;
}
