#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "cantool/boot/command/command_line.h"
#include "cantool/boot/procedures/device_start.h" // protection_accepted
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/procedures/image_step.h" // Mismatch
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/link/timing.h"

class StopRequest;
class TUSB_CAN;

// What the automatic sequence is asked to do (from the command line).
struct AutoRequest {
    std::string Com_Port;
    int CAN_Baud = 0;
    bool PFirm = false, PRFirm = false, PProj = false, PRProj = false;
    std::filesystem::path Firm_File;
    std::filesystem::path Proj_File;
    std::uint32_t protection_key = 0;   // accepted besides 0
    // A search (CAN_Baud 0) tries this bit-rate index first, then the one
    // remembered in rate_memory for the port (empty path: none), see
    // search_order.h; the rate found is remembered there.
    std::optional<int> try_first;
    std::filesystem::path rate_memory;
    Timing timing;
};

// The request the command line asks for, at the given pacing.
AutoRequest auto_request_from(const ToolCommandLine& command_line, const Timing& timing);

// How the sequence talks to whoever runs it. Every member may be left empty.
struct AutoHooks {
    // AggiornaLabel(Init, Firm, Proj): the three status codes.
    std::function<void(int init, int firm, int proj)> show;
    // Pauses; a window keeps answering meanwhile. Empty: sleep.
    PauseFn pause;
    // Called at every poll while a transfer runs.
    std::function<void(const TUSB_CAN& worker)> progress;
    // A failure of the serial line, in the system's words; the sequence ends.
    std::function<void(const std::string& text)> port_error;
    // Time stamp of the read-back names. Empty: now.
    std::function<std::string()> stamp;
    // The device was found: the search's index (Found_In_Bootloader when it
    // was in its bootloader already); search_words() says it.
    std::function<void(int search_index)> found;
    // The protection word was read (once the device was found): the word,
    // how many reads, and the MAC address the same reads brought.
    std::function<void(const ProtectionRead& read)> protection;
    // A read-back differs from its image (section 0 firmware, 1 configuration): where first.
    std::function<void(int section, const Mismatch& first)> difference;
    // The worker was created (before it starts: set its observer and trace
    // here); the caller may keep it for later.
    std::function<void(TUSB_CAN& worker)> connected;
    // Something the user should know that does not stop the sequence (a
    // read-back file that could not be written, where a read-back first
    // differs, a device left in its bootloader), in words.
    std::function<void(const std::string& text)> notice;
    // A stop request (from another thread, or a signal handler) that the
    // sequence and its worker obey: the running step ends after its current
    // block and no further step begins. It must outlive the sequence.
    StopRequest* stop = nullptr;
};

struct AutoResult {
    int init = 0, firm = 0, proj = 0;    // last codes shown
    bool went_to_application = false;
    int search_index = -1;               // as RequestResult::search_index
    bool left_in_bootloader = false;     // an image step failed or was stopped after blocks were sent
    bool stopped = false;                // a stop request ended the sequence before its end
    std::string stopped_state;           // then: what the device was left doing, in words
    bool image_refused = false;          // an image was empty or too large: nothing was sent
    bool line_spoils = false;            // reads kept changing: the line spoils the data
    std::string mismatch;                // "first difference at …" of a read-back that differs
    bool port_failed = false;
    std::string error;                   // the port's words when port_failed
    ToolExit exit = ToolExit::Ok;
};

// An image file read whole; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& file);

// The image as named, or, when that does not exist, the same path with each
// folder and the file found whatever its case ("master" finds "MASTER").
std::filesystem::path find_image(const std::filesystem::path& file);

// Download_Auto: connect, find the device, check its protection word, write
// (and read back and compare) the firmware and then the configuration, and
// tell the device to start its application where the rules say so. The
// worker lives in `worker` (created here) and stays there afterwards.
AutoResult Download_Auto(const AutoRequest& request, const AutoHooks& hooks, std::unique_ptr<TUSB_CAN>& worker);

// The exit status for a finished sequence: 0 only when every requested step
// ended OK; otherwise the first failure in the order of the steps. A stopped
// sequence gives Write_Error: what was asked was not (all) written.
ToolExit auto_exit_code(const AutoResult& r, bool firmware_requested, bool project_requested);
