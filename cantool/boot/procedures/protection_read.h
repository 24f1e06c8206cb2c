#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cantool/boot/worker/worker_wait.h"

class TUSB_CAN;

// The protection word as the device holds it: read until two reads in a row
// give the same word, so that one answer spoiled on the way can neither
// refuse a device that is open nor open one that is not.
struct ProtectionRead {
    enum class Outcome {
        Read,       // two reads in a row agreed on `word`
        NoAnswer,   // a read got no good answer, also after its retries
        Unsteady,   // no two reads in a row agreed: the line spoils the data
        LineFailed, // the line or the worker failed; see error
        Stopped,    // a stop request ended a read before its command was sent
    };
    Outcome outcome = Outcome::NoAnswer;
    std::uint32_t word = 0xFFFFFFFF;
    // The MAC address at 0x78004, which the same 16-byte read brings with
    // the word: only when the two reads that agreed on the word brought the
    // same MAC address too.
    std::optional<std::array<std::uint8_t, 6>> mac;
    int reads = 0;
    std::string error; // LineFailed: why
};

// Posts read_protection up to `reads` times on an idle worker and waits for
// each through `pause`.
ProtectionRead read_protection_word(TUSB_CAN& worker, const PauseFn& pause, int reads = 4);
