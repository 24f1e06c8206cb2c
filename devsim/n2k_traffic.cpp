#include "devsim/n2k_traffic.h"

#include <algorithm>
#include <tuple>

namespace devsim {

namespace {
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr std::uint32_t kConverterExtended = 0x20000000;
constexpr nanoseconds kFastPacketGap = milliseconds(1);

std::uint64_t mix(std::uint64_t x)
{
    // splitmix64's finaliser: a fixed, portable scramble of the seed.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}
    Bytes& u8(std::uint64_t v) { return put(v, 1); }
    Bytes& u16(std::uint64_t v) { return put(v, 2); }
    Bytes& u32(std::uint64_t v) { return put(v, 4); }
    Bytes& u64(std::uint64_t v) { return put(v, 8); }

private:
    Bytes& put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t>& out_;
};

std::size_t frame_count(std::size_t length)
{
    // Frame 0 carries 6 bytes, every later frame 7.
    return length <= 8 ? 1 : 1 + (length - 6 + 6) / 7;
}
} // namespace

std::uint32_t n2k_identifier(std::uint8_t priority, std::uint32_t pgn, std::uint8_t source)
{
    return (static_cast<std::uint32_t>(priority & 7) << 26) | ((pgn & 0x3FFFF) << 8) | source;
}

const std::vector<TrafficStream>& N2kTraffic::streams()
{
    static const std::vector<TrafficStream> list = {
        {127250, 105, 2, milliseconds(100), 8},  // vessel heading
        {130306, 105, 2, milliseconds(100), 8},  // wind data
        {129026, 35, 2, milliseconds(250), 8},   // COG & SOG, rapid update
        {129029, 35, 3, milliseconds(1000), 43}, // GNSS position data
        {127488, 0, 2, milliseconds(100), 8},    // engine parameters, rapid update
        {127488, 1, 2, milliseconds(100), 8},
        {127489, 0, 2, milliseconds(500), 26},   // engine parameters, dynamic
        {127489, 1, 2, milliseconds(500), 26},
    };
    return list;
}

N2kTraffic::N2kTraffic(std::uint64_t seed) : seed_(seed), next_message_(streams().size(), 0) {}

nanoseconds N2kTraffic::offset(std::size_t stream) const
{
    const TrafficStream& s = streams().at(stream);
    return milliseconds(mix(seed_ ^ s.pgn) % static_cast<std::uint64_t>(s.interval.count()));
}

std::vector<std::uint8_t> N2kTraffic::message(std::size_t stream, std::uint64_t n) const
{
    const TrafficStream& s = streams().at(stream);
    const std::uint64_t k = seed_ % 1000; // moves every value with the seed
    std::vector<std::uint8_t> m;
    Bytes b(m);
    const std::uint64_t sid = n % 250;
    switch (s.pgn) {
    case 127250: // SID, heading (0.0001 rad), deviation, variation (no data), reference magnetic
        b.u8(sid).u16((k * 31 + n * 17) % 62832).u16(0x7FFF).u16(0x7FFF).u8(0xFD);
        break;
    case 130306: // SID, wind speed (0.01 m/s), angle (0.0001 rad), reference apparent
        b.u8(sid).u16(500 + (k + n) % 300).u16((k * 7 + n * 113) % 62832).u8(0xFA).u16(0xFFFF);
        break;
    case 129026: // SID, COG reference true, COG (0.0001 rad), SOG (0.01 m/s)
        b.u8(sid).u8(0xFC).u16((k * 11 + n * 29) % 62832).u16(300 + (k + n) % 200).u16(0xFFFF);
        break;
    case 129029: // 43 bytes: SID, date, time, lat, lon, alt, type/method, integrity, SVs, HDOP, PDOP, geoid, stations
        b.u8(sid).u16(20437).u32((n * 10000) % 864000000).u64(437000000000000000ull + (k + n) * 1000000000ull);
        b.u64(104000000000000000ull + n * 1000000000ull).u64(2500000).u8(0x10).u8(0xFC).u8(9);
        b.u16(80).u16(150).u32(4700).u8(0);
        break;
    case 127488: // instance, speed (0.25 rpm), boost (no data), trim (no data), reserved
        b.u8(s.source).u16((2000 + 100 * s.source + (k + n) % 100) * 4).u16(0xFFFF).u8(0x7F).u16(0xFFFF);
        break;
    case 127489: // 26 bytes: instance, oil pressure, oil temp, temp, alternator, fuel rate, hours, ...
        b.u8(s.source).u16(3000).u16(0xFFFF).u16(35315 + (k + n) % 50).u16(1420).u16(120 + n % 10);
        b.u32(3600000 + n / 2).u16(0xFFFF).u16(0xFFFF).u8(0xFF).u16(0).u16(0).u8(50).u8(0x7F);
        break;
    }
    m.resize(s.length, 0xFF);
    return m;
}

std::vector<TrafficFrame> N2kTraffic::frames_of(std::size_t stream, std::uint64_t n) const
{
    const TrafficStream& s = streams().at(stream);
    const std::vector<std::uint8_t> m = message(stream, n);
    const nanoseconds start = offset(stream) + static_cast<std::int64_t>(n) * nanoseconds(s.interval);
    const std::uint32_t id = n2k_identifier(s.priority, s.pgn, s.source) | kConverterExtended;
    std::vector<TrafficFrame> frames;
    if (!s.fast_packet()) {
        TrafficFrame f{start, {id, {}}, stream, n};
        std::copy(m.begin(), m.end(), f.frame.data.begin());
        frames.push_back(f);
        return frames;
    }
    // Fast packet: byte 0 holds the 3-bit sequence counter and the frame
    // number; frame 0 brings the length and 6 bytes, the others 7 each; the
    // last frame is padded with FF.
    const std::uint8_t sequence = static_cast<std::uint8_t>((n % 8) << 5);
    std::size_t at = 0;
    for (std::size_t i = 0; i < frame_count(s.length); ++i) {
        TrafficFrame f{start + static_cast<long>(i) * kFastPacketGap, {id, {}}, stream, n};
        f.frame.data.fill(0xFF);
        f.frame.data[0] = static_cast<std::uint8_t>(sequence | i);
        std::size_t to = 1;
        if (i == 0) f.frame.data[to++] = static_cast<std::uint8_t>(s.length);
        for (; to < 8 && at < m.size(); ++to) f.frame.data[to] = m[at++];
        frames.push_back(f);
    }
    return frames;
}

void N2kTraffic::plan(nanoseconds until)
{
    // Every message that starts by `until` is planned, so every frame due
    // by then is known.
    bool added = false;
    for (std::size_t k = 0; k < streams().size(); ++k) {
        const nanoseconds interval = streams()[k].interval;
        for (std::uint64_t& n = next_message_[k]; offset(k) + static_cast<std::int64_t>(n) * interval <= until; ++n) {
            for (const TrafficFrame& f : frames_of(k, n)) waiting_.push_back(f);
            added = true;
        }
    }
    if (added)
        std::sort(waiting_.begin(), waiting_.end(), [](const TrafficFrame& a, const TrafficFrame& b) {
            return std::tie(a.at, a.stream, a.message) < std::tie(b.at, b.stream, b.message);
        });
}

std::vector<TrafficFrame> N2kTraffic::take_until(nanoseconds until)
{
    plan(until);
    const auto end = std::find_if(waiting_.begin(), waiting_.end(), [&](const TrafficFrame& f) { return f.at > until; });
    std::vector<TrafficFrame> due(waiting_.begin(), end);
    waiting_.erase(waiting_.begin(), end);
    return due;
}

nanoseconds N2kTraffic::next_at() const
{
    nanoseconds next = nanoseconds::max();
    if (!waiting_.empty()) next = waiting_.front().at;
    for (std::size_t k = 0; k < streams().size(); ++k)
        next = std::min(next, offset(k) + static_cast<std::int64_t>(next_message_[k]) * nanoseconds(streams()[k].interval));
    return next;
}

std::vector<TrafficFrame> N2kTraffic::schedule(nanoseconds until) const
{
    N2kTraffic fresh(seed_);
    return fresh.take_until(until - nanoseconds(1));
}

} // namespace devsim
