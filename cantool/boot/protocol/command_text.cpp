/*
 * Turns bootloader commands into hexadecimal text and that text into CAN frames. A write text is a
 * read text with data and check byte added; command_frames cuts either into eights, boot_frame
 * packs each piece, and the length frame closes the sequence. frame_chars goes the other way, for
 * frames received.
 */
#include "cantool/boot/protocol/command_text.h"

#include "cantool/link/converter_text.h"
#include "cantool/link/reports.h"
#include "common/bytes.h"

std::string read_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                              std::uint16_t count)
{
    // Type 1, address 0x78000, code 3 and count 16 give "01078000030010".
    return hex_upper(type, 2) + hex_upper(address, 6) + hex_upper(code, 2) + hex_upper(count, 4);
}

std::string write_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                               std::span<const std::uint8_t> data)
{
    std::string text = read_command_text(type, address, code, static_cast<std::uint16_t>(data.size()));
    // The check covers the data bytes alone, not the 14 characters before them: 12 and 34 give 26,
    // and no data gives 00.
    std::uint8_t check = 0;
    for (std::uint8_t b : data) {
        text += hex_upper(b, 2);
        check ^= b;
    }
    text += hex_upper(check, 2);
    return text;
}

std::string length_text(std::size_t n)
{
    // 58 gives "05800000". Only three digits are kept, so 1000 would read as 000.
    return std::to_string(n / 100 % 10) + std::to_string(n / 10 % 10)
         + std::to_string(n % 10) + "00000";
}

std::array<std::uint8_t, 8> pack_frame_chars(std::string_view text8)
{
    std::array<char, 8> t;
    t.fill('0');
    for (std::size_t i = 0; i < 8 && i < text8.size(); ++i) t[i] = text8[i];
    // Reverses each half: "ABCDEFGH" is sent as "DCBAHGFE". The order is its own inverse, so the
    // table in frame_chars has to stay equal to this one.
    static constexpr std::array<std::size_t, 8> kOrder = {3, 2, 1, 0, 7, 6, 5, 4};
    std::array<std::uint8_t, 8> data{};
    for (std::size_t p = 0; p < 8; ++p) data[p] = static_cast<std::uint8_t>(t[kOrder[p]]);
    return data;
}

std::string frame_chars(const CanFrame& frame)
{
    // Byte p of the data holds character kWhere[p].
    static constexpr std::array<std::size_t, 8> kWhere = {3, 2, 1, 0, 7, 6, 5, 4};
    std::string text(8, '\0');
    for (std::size_t p = 0; p < 8; ++p) text[kWhere[p]] = static_cast<char>(frame.data[p]);
    return text;
}

CanFrame boot_frame(std::uint32_t id, std::string_view text8)
{
    return CanFrame{id, pack_frame_chars(text8)};
}

std::vector<CanFrame> command_frames(std::string_view text, std::size_t n)
{
    std::vector<CanFrame> frames;
    // Rounds up: 30 characters take 4 data frames, with identifiers at offsets 0, 8, 16 and 24.
    // The last frame is filled from the text beyond n if there is any, and the length frame tells
    // how many characters count.
    const std::size_t count = (n + 7) / 8;
    for (std::size_t k = 0; k < count; ++k) {
        // Characters past the text are the '0' fill of the command buffer.
        std::string chars(8, '0');
        for (std::size_t i = 0; i < 8 && 8 * k + i < text.size(); ++i) chars[i] = text[8 * k + i];
        frames.push_back(boot_frame(kDataFrameId + static_cast<std::uint32_t>(8 * k), chars));
    }
    frames.push_back(boot_frame(kLengthFrameId, length_text(n)));
    return frames;
}

std::vector<std::string> command_frame_lines(std::string_view text, std::size_t n)
{
    std::vector<std::string> lines;
    for (const CanFrame& f : command_frames(text, n)) {
        std::string data;
        for (std::uint8_t b : f.data) data += hex_upper(b, 2);
        lines.push_back(frame_line(converter_id(f), data));
    }
    return lines;
}
