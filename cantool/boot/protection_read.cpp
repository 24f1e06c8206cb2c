/*
 * Reads the protection word until two consecutive answers agree or the limit is reached. Each
 * round posts a request and lets the caller's wait finish it; the worker's fields hold that
 * round's result only once wait has returned true.
 */
#include "cantool/boot/protection_read.h"

#include "cantool/boot/tusb_can.h"

#include <optional>

ProtectionRead read_protection_word(TUSB_CAN& w, const std::function<bool()>& wait, int reads)
{
    ProtectionRead r;
    std::optional<std::uint32_t> before;
    for (r.reads = 1; r.reads <= reads; ++r.reads) {
        if (w.read_protection() != 1 || !wait()) {
            r.outcome = ProtectionRead::Outcome::LineFailed;
            return r;
        }
        if (w.fErrorLastCommand || w.last_outcome != TUSB_CAN::Outcome::Done) {
            r.outcome = ProtectionRead::Outcome::NoAnswer;
            return r;
        }
        r.word = w.Protection;
        if (before && *before == r.word) {
            r.outcome = ProtectionRead::Outcome::Read;
            return r;
        }
        before = r.word;
    }
    // Takes back the loop's last increment.
    r.reads = reads;
    r.outcome = ProtectionRead::Outcome::Unsteady;
    return r;
}
