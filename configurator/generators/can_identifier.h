#pragma once
#include <cstdint>
#include <string>

// The 29-bit NMEA 2000 CAN identifier, the one rule for it: the compiler
// writes it, the import, the data map, the report and the bus-log reader read
// it back.
//
//   bits 26-28  priority (0 highest, 7 lowest)
//   bit  25     extended data page
//   bit  24     data page
//   bits 16-23  PDU format (PF)
//   bits  8-15  PDU specific (PS)
//   bits  0-7   source address
//
// Bits 8-25 are the PGN with its data page. A PF below 240 (PDU1) makes PS a
// destination address, so the PGN itself has a zero low byte; a PF of 240 or
// more (PDU2) makes PS part of the PGN and the frame goes to every node.
//
// The configuration image holds the identifier in each frame record's
// Frame_ID: a transmit record as priority × 2^26 + PGN × 256 + source
// address, a receive record without the priority, as PGN × 256 + source
// address. A project's "PGN" is bits 8-25 as they stand (for PDU1 its low
// byte is the destination).

inline constexpr std::uint32_t kCanIdentifierMask = 0x1FFFFFFF; // bits 0-28
inline constexpr std::uint32_t kCanPriorityMax = 7;
inline constexpr std::uint32_t kCanPgnFieldMax = 0x3FFFF;       // bits 8-25 as a number
inline constexpr std::uint32_t kCanPdu2First = 240;             // the first PDU2 PF

// An identifier taken apart. `pgn_field` is bits 8-25 as they stand.
struct CanIdentifier {
    std::uint32_t priority = 0;  // bits 26-28
    std::uint32_t pgn_field = 0; // bits 8-25: data pages, PF and PS
    std::uint32_t source = 0;    // bits 0-7
    std::uint32_t above = 0;     // bits 29-31 as a number 0-7; 0 in any CAN identifier

    std::uint32_t extended_data_page() const { return (pgn_field >> 17) & 1u; }
    std::uint32_t data_page() const { return (pgn_field >> 16) & 1u; }
    std::uint32_t pdu_format() const { return (pgn_field >> 8) & 0xFFu; }
    std::uint32_t pdu_specific() const { return pgn_field & 0xFFu; }
    bool pdu1() const { return pdu_format() < kCanPdu2First; }
    // The PGN as canboat and the standard number it: PDU1 without its destination byte.
    std::uint32_t pgn() const { return pdu1() ? pgn_field & ~0xFFu : pgn_field; }
    // PDU1: the destination address; PDU2: 255, every node.
    std::uint32_t destination() const { return pdu1() ? pdu_specific() : 0xFFu; }
    bool operator==(const CanIdentifier&) const = default;
};

// Priority × 2^26 + pgn_field × 256 + source, in 32-bit arithmetic: the
// compiler's own sum. Parts beyond their bits run into the next part (a
// priority of 8 sets bit 29); the check refuses such rows before a file is
// written, and --force writes exactly this.
std::uint32_t encode_can_identifier(std::uint32_t priority, std::uint32_t pgn_field, std::uint32_t source);

// Every bit of `id` into its part, nothing dropped (bits 29-31 in `above`).
CanIdentifier decode_can_identifier(std::uint32_t id);

// A project row's three values back from an image's Frame_ID: the inverse of
// the compiler for every identifier it writes (a transmit priority is bits
// 26-31, so priority 15 comes back as 15, not 7).
struct FrameIdValues {
    std::uint32_t priority = 0; // transmit only
    std::uint32_t pgn = 0;
    std::uint32_t source = 0;
    bool operator==(const FrameIdValues&) const = default;
};
FrameIdValues receive_frame_id_values(std::uint32_t frame_id);  // pgn = bits 8-31
FrameIdValues transmit_frame_id_values(std::uint32_t frame_id); // priority = bits 26-31, pgn = bits 8-25
std::uint32_t receive_frame_id(std::uint32_t pgn, std::uint32_t source);

// The bits of a Frame_ID that no row the editors accept compiles to:
// a receive row's PGN is at most 0x1FFFF, so bits 25-31; a transmit row's
// priority is at most 7 and its PGN at most 0x1FFFF, so bits 25 and 29-31.
std::uint32_t receive_frame_id_foreign_bits(std::uint32_t frame_id);
std::uint32_t transmit_frame_id_foreign_bits(std::uint32_t frame_id);

// "bit 29", "bits 29 and 31", "bits 25, 29 and 30" for the set bits of a mask.
std::string bit_list_text(std::uint32_t mask);
