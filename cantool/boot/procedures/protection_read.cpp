/*
 * Asks the worker for the protection word until two consecutive answers carry the same one. Each
 * round posts a request, waits through await_request, then tests for line failure, stop and a
 * missing or short answer in that order; these end the run at once, while a disagreement leads to
 * another round.
 */
#include "cantool/boot/procedures/protection_read.h"

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/tusb_can.h"

#include <algorithm>
#include <optional>

ProtectionRead read_protection_word(TUSB_CAN& w, const PauseFn& pause, int reads)
{
    ProtectionRead r;
    std::optional<std::uint32_t> before;
    std::array<std::uint8_t, 6> mac_before{};
    // Only neighbouring reads are compared: words A, B, B end as Read with r.reads at 3, while A,
    // B, A, B use up the default four.
    for (r.reads = 1; r.reads <= reads; ++r.reads) {
        if (w.read_protection() != 1) {
            r.outcome = ProtectionRead::Outcome::LineFailed;
            r.error = "the connection was closed";
            return r;
        }
        const AwaitedRequest a = await_request(w, single_request_limit(w.timing()), pause);
        if (a.line_failed) {
            r.outcome = ProtectionRead::Outcome::LineFailed;
            r.error = a.error;
            return r;
        }
        if (a.stopped()) {
            r.outcome = ProtectionRead::Outcome::Stopped;
            return r;
        }
        // The size test also guards the copy of bytes 4 to 9 below.
        if (!a.ok() || a.result.bytes.size() < device_map::Internal_Read_Size) {
            r.outcome = ProtectionRead::Outcome::NoAnswer;
            return r;
        }
        r.word = protection_word_of(a.result.bytes);
        std::array<std::uint8_t, 6> mac{};
        std::copy_n(a.result.bytes.begin() + 4, mac.size(), mac.begin());
        if (before && *before == r.word) {
            r.outcome = ProtectionRead::Outcome::Read;
            // The MAC address only when both reads brought the same.
            if (mac == mac_before) r.mac = mac;
            return r;
        }
        before = r.word;
        mac_before = mac;
    }
    // The loop ends with the counter one past the limit, 5 for four reads.
    r.reads = reads;
    r.outcome = ProtectionRead::Outcome::Unsteady;
    return r;
}
