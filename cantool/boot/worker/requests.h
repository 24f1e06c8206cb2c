#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a request of the worker gives back, and what it tells while it runs.

// The search's answer for a device that answered before any boot request was
// sent: it was already in its bootloader (a stopped or failed update left it
// there), at a bit rate the search did not learn. Past every bit-rate index,
// so that "found" stays "greater than 0".
inline constexpr int Found_In_Bootloader = 12;

enum class RequestOutcome {
    None,             // nothing finished yet
    Done,             // the request did what it was asked
    AnswerFailed,     // a single command got no good answer, also after its retries
    RetriesExhausted, // a block kept failing; the transfer gave up
    PortError,        // the serial line failed (or never opened); see error
    FileError,        // kept for callers that write files; the worker writes none
    Cancelled,        // the worker was stopped during the request
    Stopped,          // a stop request ended it after its current block (or before its first)
};

struct RequestResult {
    RequestOutcome outcome = RequestOutcome::None;
    std::string error;                 // the system's words, or which block failed
    std::vector<std::uint8_t> bytes;   // what a read brought back (whole blocks)
    int search_index = -1;             // the bit-rate index whose boot request was answered,
                                       // Found_In_Bootloader, or -1 (not found)
    std::uint32_t first_address = 0;   // of the request
    std::uint32_t end_address = 0;     // first address + byte count
    std::uint32_t byte_sum = 0;        // of the bytes written (the image)
    int commands_done = 0;             // blocks or single commands that went through
    int retries = 0;                   // commands sent again after a failed answer
    long stray_reports = 0;            // reports that came outside an answer, so far
    std::string pace;                  // the pace at the end of the request, in words

    bool ok() const { return outcome == RequestOutcome::Done; }
    bool device_found() const { return search_index > 0; }
    bool found_in_bootloader() const { return search_index == Found_In_Bootloader; }
};

// Progress of the running request.
struct WorkerProgress {
    enum class Kind { Transfer, Search } kind = Kind::Transfer;
    std::size_t done = 0, total = 0; // bytes of a transfer
    int baud_index = 0;              // search: the bit rate being tried
    int try_number = 0, tries = 0;   // search: k of n
};

// Both are called on the worker's thread, with no lock of the worker held;
// a window turns them into signals. finished() comes after the worker is idle
// again, so it may post the next request.
struct WorkerObserver {
    std::function<void(const WorkerProgress&)> progress;
    std::function<void(const RequestResult&)> finished;
};
