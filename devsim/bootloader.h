#pragma once
#include "devsim/can_frame.h"
#include "devsim/counters.h"
#include "devsim/sparse_memory.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Device memory map.
constexpr std::uint32_t kFirmwareStart = 0x8000;
constexpr std::uint32_t kProjectStart = 0x67800;
constexpr std::uint32_t kProjectSize = 4096;
constexpr std::uint32_t kProtectionAddress = 0x78000;
constexpr std::uint32_t kFirmwareRecordAddress = 0x78100;
constexpr std::uint32_t kInternalDataEnd = 0x78200;

// Answer texts of the bootloader (eight characters, one frame each).
constexpr std::string_view kAnswerOk = "O.K.0000";
constexpr std::string_view kAnswerBadCheck = "ERRCHECK";
constexpr std::string_view kAnswerBadCommand = "ERRCMD00";
constexpr std::string_view kAnswerBadAddress = "ERRADDR0";
constexpr std::string_view kInBootAnswer[2] = {"BOOT0001", "READY000"};

constexpr std::uint8_t kCodeWrite = 0x02;
constexpr std::uint8_t kCodeRead = 0x03;
constexpr std::uint8_t kCodeWriteInternal = 0x0B;
constexpr std::uint8_t kCodeGoToApp = 0x41;
constexpr std::uint8_t kCodeInBoot = 0x50;

// One command text taken from the frames, and what came of it.
struct CommandOutcome {
    int code = -1;                 // command code, -1 when the text was malformed
    std::vector<CanFrame> answer;  // frames the bootloader sends back (all from 220559FF)
    bool go_to_app = false;
    bool programmed = false;       // a block went into memory (the device spent its programming time)
    std::string note;              // the command text, or why there was none
    bool answered() const { return !answer.empty(); }
};

struct BootloaderFaults {
    std::optional<std::uint64_t> stop_after;    // commands carried out before it goes silent
    std::optional<std::uint32_t> corrupt_byte;  // flipped after every write that covers it
};

// The bootloader's command layer: collects the data frames of a command
// text, takes it when the length frame arrives, and carries it out on memory.
class Bootloader {
public:
    Bootloader(SparseMemory& memory, Counters& counters, BootloaderFaults faults = {});

    // A frame heard at 1 Mbit/s; an outcome when the frame closed a command.
    std::optional<CommandOutcome> on_frame(const CanFrame& frame);

    // Starts a new command text (after a restart of the bootloader).
    void reset();

    // Runs one complete command text; public so tests can feed texts directly.
    CommandOutcome execute(std::string_view text);

private:
    static constexpr std::size_t kMaxFrames = 125; // enough for 999 characters
    static constexpr std::size_t kMaxReadCount = 1024;

    CommandOutcome carry_out(std::string_view text);
    CommandOutcome read_memory(std::uint32_t address, std::uint32_t count);
    CommandOutcome write_memory(std::uint8_t code, std::uint32_t address, std::uint32_t count,
                                std::string_view text);
    std::optional<CommandOutcome> close_text(const CanFrame& length_frame);

    SparseMemory& memory_;
    Counters& counters_;
    BootloaderFaults faults_;
    std::uint64_t carried_out_ = 0;
    std::string text_;
    std::bitset<kMaxFrames> received_;
};

// A frame from the bootloader carrying eight text characters.
CanFrame answer_frame(std::string_view eight_chars);

} // namespace devsim
