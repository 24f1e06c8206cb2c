/*
 * Turns the numeric codes of the three status lines into text and colour, and a bit-rate index
 * into its name. One table serves all three lines, with the code as row and the line as column, so
 * the same code can read differently on each.
 */
#include "cantool/boot/command/status_lines.h"

#include "cantool/link/bit_rates.h"

#include <array>

namespace {

using C = StatusColour;

struct Row {
    StatusText init, firm, proj;
};

const std::array<Row, 10>& rows()
{
    // The row order is the code itself, so a new row belongs at the end. Code 2 gives "Device Not
    // Found" for Init but "OK" for Firm and Proj.
    static const std::array<Row, 10> table = {{
        {{"Waiting...", C::Black}, {"Not Used", C::Grey}, {"Not Used", C::Grey}},
        {{"OK", C::Lime}, {"Waiting...", C::Black}, {"Waiting...", C::Black}},
        {{"Device Not Found", C::Red}, {"OK", C::Lime}, {"OK", C::Lime}},
        {{"PROTECTION", C::Red}, {"Write in Progress...", C::Green}, {"Write in Progress...", C::Green}},
        {{}, {"Read in Progress...", C::Blue}, {"Read in Progress...", C::Blue}},
        {{}, {"Error", C::Red}, {"Error", C::Red}},
        {{}, {"Error After Read", C::Red}, {"Error After Read", C::Red}},
        {{}, {"File Firmware not found", C::Red}, {"File Project not found", C::Red}},
        {{}, {"PROTECTION", C::Red}, {}},
        {{}, {}, {"PROTECTION", C::Red}},
    }};
    return table;
}

} // namespace

StatusText status_text(StatusLine line, int code)
{
    if (code < 0 || code >= static_cast<int>(rows().size())) return {};
    const Row& r = rows()[static_cast<std::size_t>(code)];
    switch (line) {
    case StatusLine::Init: return r.init;
    case StatusLine::Firm: return r.firm;
    case StatusLine::Proj: return r.proj;
    }
    return {};
}

const char* status_caption(StatusLine line)
{
    switch (line) {
    case StatusLine::Init: return "INIT :";
    case StatusLine::Firm: return "FIRMWARE :";
    case StatusLine::Proj: return "PROJECT :";
    }
    return "";
}

std::string STR_Baudrate(int baud)
{
    // Index 0 is refused although the table may hold an entry there.
    if (baud < 1 || baud >= static_cast<int>(bit_rate_table().size())) return "";
    return bit_rate_table()[static_cast<std::size_t>(baud)].name;
}
