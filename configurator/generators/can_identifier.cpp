/*
 * Packs priority, PGN and source address into one 32-bit identifier and takes it apart again, with
 * the source in bits 0-7, the PGN from bit 8 and the priority from bit 26. Receive and transmit
 * words are split differently, so each needs the function for its own table.
 */
#include "configurator/generators/can_identifier.h"

#include <vector>

namespace {

constexpr std::uint32_t kPriorityShift = 26;
constexpr std::uint32_t kPgnShift = 8;
constexpr std::uint32_t kEditorPgnBits = 0x1FFFF;
// Bits a receive Frame_ID from a PGN of at most 0x1FFFF never sets.
constexpr std::uint32_t kReceiveForeign = ~((kEditorPgnBits << kPgnShift) | 0xFFu);
// The same for a transmit one, whose priority (bits 26-28) is at most 7.
constexpr std::uint32_t kTransmitForeign = kReceiveForeign & ~(kCanPriorityMax << kPriorityShift);

} // namespace

std::uint32_t encode_can_identifier(std::uint32_t priority, std::uint32_t pgn_field, std::uint32_t source)
{
    // Nothing is masked, so a value too large for its field carries into the next one; callers
    // check ranges first. Priority 6, PGN 0x1F801 and source 1 give 0x19F80101.
    return priority * (1u << kPriorityShift) + pgn_field * (1u << kPgnShift) + source;
}

CanIdentifier decode_can_identifier(std::uint32_t id)
{
    CanIdentifier c;
    c.priority = (id >> kPriorityShift) & kCanPriorityMax;
    c.pgn_field = (id >> kPgnShift) & kCanPgnFieldMax;
    c.source = id & 0xFFu;
    c.above = id >> 29;
    return c;
}

FrameIdValues receive_frame_id_values(std::uint32_t frame_id)
{
    // Everything above the source counts as PGN, so stray high bits show up as a larger PGN
    // instead of vanishing.
    return {0, frame_id >> kPgnShift, frame_id & 0xFFu};
}

FrameIdValues transmit_frame_id_values(std::uint32_t frame_id)
{
    // The priority is not cut to 0-7 as in decode_can_identifier: a word with bit 29 set gives 8
    // or more.
    return {frame_id >> kPriorityShift, (frame_id >> kPgnShift) & kCanPgnFieldMax, frame_id & 0xFFu};
}

std::uint32_t receive_frame_id(std::uint32_t pgn, std::uint32_t source)
{
    return encode_can_identifier(0, pgn, source);
}

std::uint32_t receive_frame_id_foreign_bits(std::uint32_t frame_id)
{
    return frame_id & kReceiveForeign;
}

std::uint32_t transmit_frame_id_foreign_bits(std::uint32_t frame_id)
{
    return frame_id & kTransmitForeign;
}

std::string bit_list_text(std::uint32_t mask)
{
    std::vector<int> bits;
    for (int b = 0; b < 32; ++b)
        if (mask & (1u << b)) bits.push_back(b);
    if (bits.empty()) return "no bits";
    std::string text = bits.size() == 1 ? "bit " : "bits ";
    // The last bit is joined by "and", the others by commas: 0x80000006 gives "bits 1, 2 and 31".
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0) text += i + 1 == bits.size() ? " and " : ", ";
        text += std::to_string(bits[i]);
    }
    return text;
}
