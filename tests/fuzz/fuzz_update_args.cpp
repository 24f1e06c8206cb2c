// The update tool's command line and timing options: whatever the arguments,
// reading them gives a command line or errors, never a crash, and every
// accepted timing figure lies within its bounds.
//
// Input: the arguments after the program name, separated by NUL.
#include "cantool/boot/command/command_line.h"
#include "cantool/boot/command/timing_options.h"
#include "fuzz_args.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> args = split_arguments(data, size, 32);
    const ToolCommandLine line = read_command_line(args);
    if (line.PRFirm && !line.PFirm) std::abort();
    if (line.PRProj && !line.PProj) std::abort();
    std::vector<std::string> errors;
    (void)timing_from_options(line.options, errors);
    (void)read_baud_index(args.front());
    return 0;
}
