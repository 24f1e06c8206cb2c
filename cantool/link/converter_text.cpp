/*
 * Builds the converter's command and frame lines from fixed-width hex fields, and packs characters
 * into such a field and back. A bit-rate index becomes a rate through the table before any line is
 * built. Only frame_line adds CR LF; the other lines leave that to the sender.
 */
#include "cantool/link/converter_text.h"

#include "cantool/link/bit_rates.h"
#include "common/bytes.h"

std::uint32_t baud_rate_for_index(int index)
{
    if (index < 0 || index >= static_cast<int>(bit_rate_table().size())) return 250000;
    return bit_rate_table()[static_cast<std::size_t>(index)].rate;
}

std::string baudrate_line(std::uint32_t bits_per_second)
{
    return "BAUDRATE_CAN=" + hex_upper(bits_per_second, 8);
}

std::vector<std::string> converter_setup_lines(int index)
{
    return converter_setup_lines_at(baud_rate_for_index(index));
}

std::vector<std::string> converter_setup_lines_at(std::uint32_t bits_per_second)
{
    std::string map29 = "MAPPA29=01000000";
    // The 4 bytes written out and 252 of FF make 256 bytes, as in the second map. Each map line is
    // thus 8 + 512 = 520 characters, within kMaxLineChars.
    for (int i = 0; i < 252; ++i) map29 += "FF";
    std::string map11 = "MAPPA11=";
    for (int i = 0; i < 256; ++i) map11 += "00";
    return {
        "DISABLE BIN MODE",
        "DISABLE INFO MESSAGE",
        baudrate_line(bits_per_second),
        "ENABLE CAN RXTX",
        std::move(map29),
        std::move(map11),
    };
}

std::string frame_text(std::uint32_t identifier, std::string_view data16)
{
    std::string line = "SEND_PACKET=";
    line += hex_upper(identifier, 8);
    // Appended unchecked: the caller must pass exactly 16 digits, or the closing "08" moves out of
    // its place.
    line += data16;
    line += "08";
    return line;
}

std::string frame_line(std::uint32_t identifier, std::string_view data16)
{
    return frame_text(identifier, data16) + "\r\n";
}

std::string pack_chars(std::string_view text8)
{
    std::array<char, 8> t;
    t.fill('0');
    for (std::size_t i = 0; i < 8 && i < text8.size(); ++i) t[i] = text8[i];
    static constexpr std::array<std::size_t, 8> kOrder = {3, 2, 1, 0, 7, 6, 5, 4};
    std::string out;
    out.reserve(16);
    // "ABCDEFGH" becomes 4443424148474645. The cast keeps characters above 7F from turning
    // negative where char is signed.
    for (std::size_t i : kOrder) out += hex_upper(static_cast<unsigned char>(t[i]), 2);
    return out;
}

std::optional<std::string> unpack_chars(std::string_view data16)
{
    if (data16.size() < 16) return std::nullopt;
    // Digit pair p (0..7) of the field holds character kWhere[p].
    static constexpr std::array<std::size_t, 8> kWhere = {3, 2, 1, 0, 7, 6, 5, 4};
    std::string text(8, '\0');
    for (std::size_t p = 0; p < 8; ++p) {
        const auto byte = hex_byte(data16[2 * p], data16[2 * p + 1]);
        if (!byte) return std::nullopt;
        // The order is its own inverse, so this table equals the one in pack_chars.
        text[kWhere[p]] = static_cast<char>(*byte);
    }
    return text;
}
