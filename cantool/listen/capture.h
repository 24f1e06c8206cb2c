#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "cantool/can/can_channel.h"
#include "cantool/listen/capture_file.h"

// What a capture has done so far.
struct CaptureCount {
    std::uint64_t frames = 0;     // written to the file
    std::uint64_t unreadable = 0; // garbled by the adapter: left out
    std::chrono::milliseconds elapsed{0};
};

enum class CaptureEnd {
    TimeUp,      // the duration ran out
    Stopped,     // the stop flag (SIGINT, SIGTERM)
    LineFailed,  // the adapter or its line went away
    WriteFailed, // the file could not take more
};

struct CaptureResult {
    CaptureEnd end = CaptureEnd::TimeUp;
    CaptureCount count;
    std::string error; // LineFailed, WriteFailed: in words
};

struct CaptureSettings {
    std::chrono::milliseconds duration{60000};
    std::string interface = "can0"; // candump's interface field
    // Lines go to the file at least this often.
    std::chrono::milliseconds flush_every{200};
    // progress is called at most this often.
    std::chrono::milliseconds progress_every{250};
    // The time written with each frame: when it was taken from the adapter.
    std::function<std::chrono::system_clock::time_point()> wall = [] { return std::chrono::system_clock::now(); };
};

// Records every frame the channel hears, as candump -l lines, until the
// duration ran out, *stop became true, the line failed or the file could
// not be written; the file is finished (flushed, synced, closed) in every
// case. The channel is open already (listen-only where the adapter can).
CaptureResult capture_bus(CanChannel& channel, CaptureFile& file, const CaptureSettings& settings,
                          const std::atomic<bool>* stop, const std::function<void(const CaptureCount&)>& progress);
