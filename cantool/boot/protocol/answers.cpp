/*
 * Judges received frames in two stages: the functions ending in _complete tell a wait when enough
 * frames are in, the others then check what they say. Completeness counts damaged bootloader
 * frames too, so a complete answer can still be a bad one.
 */
#include "cantool/boot/protocol/answers.h"

#include "cantool/boot/protocol/command_text.h"
#include "cantool/link/converter_text.h"

namespace {
bool from_bootloader(const CanFrame& f)
{
    return f.extended && f.id == kBootId;
}

// A garbled frame, or one of fewer than its eight bytes.
bool unusable(const CanFrame& f)
{
    return f.damaged || f.length != 8;
}
} // namespace

bool is_in_boot_answer(std::span<const CanFrame> frames)
{
    return frames.size() >= 2 && from_bootloader(frames[1]);
}

bool read_answer_bytes(std::span<const CanFrame> frames, std::span<std::uint8_t> out)
{
    std::size_t stored = 0;
    // The loop stores before it compares, so an empty out would be overrun.
    if (out.empty()) return true;
    for (const CanFrame& f : frames) {
        if (!from_bootloader(f)) continue;
        if (unusable(f)) return false;
        const std::string chars = frame_chars(f);
        for (std::size_t i = 0; i < 8; i += 2) {
            const auto byte = hex_byte(chars[i], chars[i + 1]);
            if (!byte) return false;
            out[stored++] = *byte;
            // Characters after the last wanted byte stay unchecked: for 6 bytes, the second frame
            // is left after two of its four pairs.
            if (stored == out.size()) return true;
        }
    }
    return false;
}

bool write_answer_ok(std::span<const CanFrame> frames)
{
    for (const CanFrame& f : frames) {
        if (!from_bootloader(f)) continue;
        if (unusable(f)) return false;
        if (frame_chars(f).find("O.K.") != std::string::npos) return true;
    }
    return false;
}

std::size_t complete_answer_reports(std::span<const CanFrame> frames)
{
    std::size_t n = 0;
    for (const CanFrame& f : frames) n += from_bootloader(f) ? 1 : 0;
    return n;
}

bool boot_answer_complete(std::span<const CanFrame> frames)
{
    // Identifiers don't matter here; is_in_boot_answer decides by the second frame.
    return frames.size() >= 2;
}

bool write_answer_complete(std::span<const CanFrame> frames)
{
    return complete_answer_reports(frames) >= 1;
}

bool read_answer_complete(std::span<const CanFrame> frames, std::size_t count)
{
    // Rounds up: 16 bytes need 4 frames, 6 bytes need 2.
    return complete_answer_reports(frames) >= (count + 3) / 4;
}
