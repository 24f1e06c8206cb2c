#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

// NMEA 2000 fast-packet reassembly. A message is keyed by PGN, source and the
// 3-bit sequence counter (top bits of byte 0); the low 5 bits count the
// frame. Frame 0 carries the message length in byte 1 and 6 data bytes,
// every later frame 7. A message is complete when every frame up to its
// length has come, in any order.
inline constexpr std::uint32_t kFastPacketMaxBytes = 6 + 31 * 7; // 223

class FastPacketAssembler {
public:
    enum class Outcome {
        Pending,      // the frame joined a message still missing frames
        Complete,     // the frame completed a message: see message()
        BadLength,    // frame 0 names a length of 0 or over 223 bytes
        PastEnd,      // the frame counter jumps past the message's last frame
        TooShort,     // no bytes to read
    };

    // Called once for each message that will never complete (replaced by a
    // frame of a newer message with the same key, idle too long, or left at
    // the end): PGN and source.
    using IncompleteSink = std::function<void(std::uint32_t pgn, std::uint8_t source)>;
    explicit FastPacketAssembler(IncompleteSink on_incomplete) : on_incomplete_(std::move(on_incomplete)) {}

    Outcome add(std::uint32_t pgn, std::uint8_t source, std::span<const std::uint8_t> frame, double time);

    // The message the last Complete outcome finished.
    std::span<const std::uint8_t> message() const { return {done_.data(), done_length_}; }

    // Messages with no frame for `idle` seconds before `now` will not complete.
    void expire(double now, double idle);
    // The end of the log: every message still open is incomplete.
    void finish();
    std::size_t open_messages() const { return open_.size(); }

private:
    struct Open {
        std::array<std::uint8_t, kFastPacketMaxBytes> data{};
        std::uint32_t got = 0; // one bit per frame counter
        int length = -1;       // from frame 0
        double last_time = 0;
    };
    static std::uint32_t key(std::uint32_t pgn, std::uint8_t source, unsigned sequence)
    {
        return (pgn << 11) | (static_cast<std::uint32_t>(source) << 3) | sequence;
    }
    void drop(std::unordered_map<std::uint32_t, Open>::iterator it);

    IncompleteSink on_incomplete_;
    std::unordered_map<std::uint32_t, Open> open_;
    std::array<std::uint8_t, kFastPacketMaxBytes> done_{};
    std::size_t done_length_ = 0;
};
