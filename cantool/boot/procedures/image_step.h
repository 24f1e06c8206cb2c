#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cantool/boot/worker/requests.h"
#include "cantool/boot/worker/worker_wait.h"

class TUSB_CAN;

// The one image step: write → firmware record → read back → compare. The
// automatic sequence and the manual window both run it; where they differ
// (pauses, whether a record or a read-back follows) it is told so.

enum class ImagePhase { Writing, Record, Reading, Comparing };

struct ImageStepOptions {
    bool with_record = false;                        // firmware: the record at 0x78100 after the write
    bool read_back = false;
    std::chrono::milliseconds pause_after_write{0};  // before the record or the read-back
    std::chrono::milliseconds record_pause{0};       // after the record is posted, record_pauses times
    int record_pauses = 0;
    // Where the read-back is also written as a file (atomically) and removed
    // after the comparison; empty: nowhere. The comparison is made in memory
    // whether the file could be written or not.
    std::filesystem::path read_back_file;
    std::function<void(ImagePhase)> on_phase;        // a phase begins
    std::function<void()> tick;                      // at every poll while waiting
};

// Where a read-back first differs from the image.
struct Mismatch {
    std::uint32_t address = 0;                       // in the device
    std::uint8_t wrote = 0, read = 0;
};
// "first difference at 0x8A40: wrote 3C, read 00"
std::string mismatch_text(const Mismatch& m);
// The words for a read-back whose reads keep changing.
inline constexpr const char* Line_Spoils_Text = "the line spoils the data";
// Compares the image with the first image.size() bytes read at first_address;
// a read-back that is too short differs where it ends (read as 00).
std::optional<Mismatch> first_difference(std::span<const std::uint8_t> image, std::span<const std::uint8_t> read,
                                         std::uint32_t first_address);

struct ImageStepResult {
    bool ok = false;
    ImagePhase phase = ImagePhase::Writing;          // where it ended
    bool blocks_sent = false;                        // a block went to the device: it may hold part of the image
    bool port_failed = false;                        // the line failed, or the worker outlived its bound
    bool stopped = false;                            // a stop request ended it (after a whole block)
    std::string error;                               // words for a failure
    std::optional<Mismatch> difference;              // phase Comparing, !ok: a difference read twice
    bool line_spoils = false;                        // phase Comparing, !ok: reads of a block kept changing
    int rereads = 0;                                 // blocks read again while comparing
    std::string read_back_file_error;                // path and the system's words; the step went on
    RequestResult last;                              // of the last request
};

// Runs the step on a connected worker with the device in its bootloader,
// waiting through `pause` (a window keeps answering meanwhile). The image
// must fit its section (image_refusal); one that does not is refused here
// without anything sent. A stop request made of the worker ends the step
// after the current block; no further phase begins.
ImageStepResult run_image_step(TUSB_CAN& worker, const std::vector<std::uint8_t>& image, std::uint8_t section,
                               const ImageStepOptions& options, const PauseFn& pause);
