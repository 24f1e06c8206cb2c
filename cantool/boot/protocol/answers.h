#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "cantool/can/can_frame.h"

// The bootloader's answers, read from the frames received. Its frames carry
// the 29-bit identifier 020559FF (kBootId); frames of other identifiers are other
// traffic and skipped.

// True when at least two frames came and the second one is the bootloader's.
bool is_in_boot_answer(std::span<const CanFrame> frames);

// Four bytes per bootloader frame (its eight characters as hex pairs), in
// order, into out. True once out.size() bytes are filled; false when the
// frames run out first, or a wanted frame is damaged or not hex.
bool read_answer_bytes(std::span<const CanFrame> frames, std::span<std::uint8_t> out);

// True when a bootloader frame carries "O.K." in its characters, before any
// bootloader frame that is damaged.
bool write_answer_ok(std::span<const CanFrame> frames);

// When an answer is complete, judged by its content, so that a wait can end
// the moment the last frame is in.

// The bootloader's frames among them.
std::size_t complete_answer_reports(std::span<const CanFrame> frames);
// In-boot answer: decided once two frames came.
bool boot_answer_complete(std::span<const CanFrame> frames);
// Write or control answer: its one frame is there.
bool write_answer_complete(std::span<const CanFrame> frames);
// Read answer of count bytes: its count / 4 frames (rounded up).
bool read_answer_complete(std::span<const CanFrame> frames, std::size_t count);
