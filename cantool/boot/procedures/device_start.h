#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cantool/boot/procedures/protection_read.h"
#include "cantool/boot/worker/worker_wait.h"

class TUSB_CAN;

// The start every run with the device shares — the automatic sequence,
// --read-config and the window's Search Device: the port open, the device
// found (searched, or asked at one bit rate), its protection word believed
// when two reads agree, and the outcome in one word.

struct DeviceStartRequest {
    std::string port;                  // the rate memory's key
    int baud = 0;                      // bit-rate index; 0 searches
    std::optional<int> try_first;      // a search tries it first (search_order.h)
    std::filesystem::path rate_memory; // empty: nothing recalled or remembered
    std::uint32_t protection_key = 0;  // accepted besides 0
};

struct DeviceStart {
    enum class Outcome {
        Ready,             // found, and its protection word lets it be written
        PortFailed,        // the port did not open, or the line failed; see error
        NotFound,          // no answer at any bit rate tried
        ProtectionRefused, // a word that is neither 0 nor the key, or no good answer to its read
        LineSpoils,        // the protection word's reads never agreed
        Stopped,           // a stop request ended it (device_found() tells when)
    };
    Outcome outcome = Outcome::PortFailed;
    int search_index = -1;      // as RequestResult::search_index
    ProtectionRead protection;  // when the word was read
    std::string error;          // PortFailed: the port's or the worker's words

    bool device_found() const { return search_index > 0; }
    bool ready() const { return outcome == Outcome::Ready; }
};

// Runs the start on a worker that has been started (its observer, trace and
// stop request set by the caller): waits for its port to open, then finds
// the device and reads its protection word, waiting on the worker through
// `pause`. `found` is called as soon as the device answered, before its
// protection word is read. The device is never told anything else here: a
// refused word leaves it to the caller to send it back to its application.
DeviceStart start_device(TUSB_CAN& worker, const DeviceStartRequest& request, const PauseFn& pause,
                         const std::function<void(int search_index)>& found = {});

// Whether a protection word lets the device be written: 0 or the key.
bool protection_accepted(std::uint32_t word, std::uint32_t key);
