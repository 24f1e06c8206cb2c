#pragma once
#include "devsim/can_frame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace devsim {

// One message stream of a boat's NMEA 2000 bus: a PGN from one source
// address, sent every `interval` (canboat's TransmissionInterval).
struct TrafficStream {
    std::uint32_t pgn;
    std::uint8_t source;
    std::uint8_t priority;
    std::chrono::milliseconds interval;
    std::size_t length;  // message bytes; over 8 goes as a fast-packet message
    bool fast_packet() const { return length > 8; }
};

// A frame of the traffic and when it goes on the bus, counted from the
// traffic's start. The identifier is in the converter's notation (bit 29
// set: a 29-bit identifier).
struct TrafficFrame {
    std::chrono::nanoseconds at{0};
    CanFrame frame;
    std::size_t stream = 0;
    std::uint64_t message = 0; // the stream's message number, from 0
};

// A handful of PGNs from four source addresses at their canboat rates:
// heading and wind from an instrument (105), COG/SOG and the GNSS position
// (fast packet, 43 bytes) from a receiver (35), engine rapid and dynamic
// (fast packet, 26 bytes) from two engines (0 and 1) whose messages go out
// at the same moments, so their fast-packet frames interleave.
//
// Everything follows from the seed: message n of stream k goes at
// offset(k) + n * interval(k), where offset(k) lies in [0, interval) and is
// the same for the streams of one PGN; the frames of a fast-packet message
// follow each other 1 ms apart; frames of the same moment go in stream
// order. The values in a message are simple functions of the seed and n
// (see message()), so a test can recompute them.
class N2kTraffic {
public:
    explicit N2kTraffic(std::uint64_t seed);

    static const std::vector<TrafficStream>& streams();

    // The frames due by `until`, in the order they go on the bus, each once.
    std::vector<TrafficFrame> take_until(std::chrono::nanoseconds until);
    // When the next frame is due.
    std::chrono::nanoseconds next_at() const;

    // Where stream k's first message goes.
    std::chrono::nanoseconds offset(std::size_t stream) const;
    // The bytes of message n of stream k.
    std::vector<std::uint8_t> message(std::size_t stream, std::uint64_t n) const;
    // The frames of message n of stream k, with their times.
    std::vector<TrafficFrame> frames_of(std::size_t stream, std::uint64_t n) const;
    // Every frame due in [0, until), in bus order: the whole schedule.
    std::vector<TrafficFrame> schedule(std::chrono::nanoseconds until) const;

private:
    std::uint64_t seed_;
    std::vector<std::uint64_t> next_message_; // per stream
    std::vector<TrafficFrame> waiting_;       // frames planned but not yet taken, in bus order
    void plan(std::chrono::nanoseconds until);
};

// The 29-bit identifier of a PDU2 message (PGN with a PDU-specific
// group-extension byte): priority, PGN, source.
std::uint32_t n2k_identifier(std::uint8_t priority, std::uint32_t pgn, std::uint8_t source);

} // namespace devsim
