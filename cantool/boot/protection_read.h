#pragma once
#include <cstdint>
#include <functional>

class TUSB_CAN;

// The protection word as the device holds it: read until two reads in a row
// give the same word, so that one answer spoiled on the way can neither
// refuse a device that is open nor open one that is not.
struct ProtectionRead {
    enum class Outcome {
        Read,      // two reads in a row agreed on `word`
        NoAnswer,  // a read got no good answer, also after its retries
        Unsteady,  // no two reads in a row agreed: the line spoils the data
        LineFailed // the wait said the line or the worker failed
    };
    Outcome outcome = Outcome::NoAnswer;
    std::uint32_t word = 0xFFFFFFFF;
    int reads = 0;
};

// Posts read_protection up to `reads` times on an idle worker; `wait` waits
// for each posted request and returns false when the line failed.
ProtectionRead read_protection_word(TUSB_CAN& worker, const std::function<bool()>& wait, int reads = 4);
