/*
 * Splits the identifier by shifts and masks: 0x09F8017F gives priority 2, PGN 129025 (0x1F801) and
 * source 127, while the destination keeps its default of 255.
 */
#include "configurator/buslog/n2k_id.h"

N2kId decode_n2k_id(std::uint32_t id)
{
    N2kId n;
    n.priority = static_cast<std::uint8_t>((id >> 26) & 7);
    n.extended_data_page = (id >> 25) & 1;
    n.source = static_cast<std::uint8_t>(id & 0xFF);
    const std::uint32_t pf = (id >> 16) & 0xFF;
    const std::uint32_t ps = (id >> 8) & 0xFF;
    const std::uint32_t dp = (id >> 24) & 1;
    if (pf < 240) {
        n.destination = static_cast<std::uint8_t>(ps);
        n.pgn = (dp << 16) | (pf << 8);
    } else {
        n.pgn = (dp << 16) | (pf << 8) | ps;
    }
    return n;
}
