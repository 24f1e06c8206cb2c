// A canboat.json dropped into PGN/ may be anything: it reads as a database or
// as a one-line reason, and nothing crashes.
#include "configurator/pgn/pgn_database.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PgnDatabaseLoad load = parse_pgn_database(text, "fuzz");
    if (load.available == load.database.empty()) std::abort();
    if (!load.available && load.why.find('\n') != std::string::npos) std::abort();
    return 0;
}
