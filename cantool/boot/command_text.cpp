/*
 * Builds bootloader commands as hexadecimal text and cuts that text into CAN frame lines. A write
 * command is the read command's header with data and a check byte appended. The finished text then
 * goes through the frame splitter, which closes with the length frame.
 */
#include "cantool/boot/command_text.h"

#include "cantool/link/converter_text.h"
#include "common/bytes.h"

std::string read_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                              std::uint16_t count)
{
    return hex_upper(type, 2) + hex_upper(address, 6) + hex_upper(code, 2) + hex_upper(count, 4);
}

std::string write_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                               std::span<const std::uint8_t> data)
{
    std::string text = read_command_text(type, address, code, static_cast<std::uint16_t>(data.size()));
    std::uint8_t check = 0;
    for (std::uint8_t b : data) {
        text += hex_upper(b, 2);
        // Only the data bytes enter the check, not the header: 0x12 and 0x34 give 0x26.
        check ^= b;
    }
    text += hex_upper(check, 2);
    return text;
}

std::string length_text(std::size_t n)
{
    // Only three digits fit, so 30 becomes "03000000" and a thousands digit would be dropped.
    return std::to_string(n / 100 % 10) + std::to_string(n / 10 % 10)
         + std::to_string(n % 10) + "00000";
}

std::vector<std::string> command_frame_lines(std::string_view text, std::size_t n)
{
    std::vector<std::string> lines;
    // Rounds up: 14 characters need two frames, the second with six characters and two '0' as
    // fill.
    const std::size_t frames = (n + 7) / 8;
    for (std::size_t k = 0; k < frames; ++k) {
        // Characters past the text are the '0' fill of the command buffer.
        std::string chars(8, '0');
        for (std::size_t i = 0; i < 8 && 8 * k + i < text.size(); ++i) chars[i] = text[8 * k + i];
        lines.push_back(frame_line(kDataFrameId + static_cast<std::uint32_t>(8 * k), pack_chars(chars)));
    }
    lines.push_back(frame_line(kLengthFrameId, pack_chars(length_text(n))));
    return lines;
}
