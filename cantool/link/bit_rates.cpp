/*
 * Holds one constant table, built at compile time and handed out by reference; a row's position is
 * its bit-rate index, so reordering the rows changes the rate that an index sends.
 */
#include "cantool/link/bit_rates.h"

const std::array<BitRateEntry, 12>& bit_rate_table()
{
    // 1 and 2 carry what their selector names say.
    static constexpr std::array<BitRateEntry, 12> table = {{
        {250000, "Search Baudrate", ""},
        {5000, "5000", "5 Kbit/s"},
        {10000, "10000", "10 Kbit/s"},
        {20000, "20000", "20 Kbit/s"},
        {50000, "50000", "50 Kbit/s"},
        {62500, "62500", "62.5 Kbit/s"},
        {100000, "100000", "100 Kbit/s"},
        {125000, "125000", "125 Kbit/s"},
        {250000, "250000", "250 Kbit/s"},
        {500000, "500000", "500 Kbit/s"},
        {800000, "800000", "800 Kbit/s"},
        {1000000, "1000000", "1 Mbit/s"},
    }};
    return table;
}
