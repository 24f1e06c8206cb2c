/*
 * Turns generated messages into CAN frames and prints them as log text, while keeping a separate
 * tally to compare a scan with. Messages enter through add(), which splits them, stamps the frames
 * and updates the tally under the pair of PGN and source. After that text() sorts a copy of the
 * frames and prints them in one format, and log_time() moves a tallied time onto that format's
 * clock. Messages of one pair must be added in time order, because the tally takes its first and
 * last times from the order of the calls.
 */
#pragma once
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "configurator/buslog/log_formats.h"

// Writes bus logs from known messages, in every format, and works out on its
// own what a scan of them must find. It shares nothing with the scan but the
// format names.

struct GenMessage {
    double time = 0; // of its first frame, whole milliseconds
    std::uint8_t priority = 2;
    std::uint32_t pgn = 0;
    std::uint8_t source = 0;
    std::uint8_t destination = 255;
    std::vector<std::uint8_t> bytes;
    bool fast = false;         // split into fast-packet frames
    bool reversed = false;     // its frames written last first
    bool drop_last = false;    // its last frame never written: it never completes
};

struct GenFrame {
    double time = 0;
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;
    std::uint8_t source = 0, destination = 255;
    std::vector<std::uint8_t> data;
};

// Tally for one PGN and source. The times are those of the frame that completes a message, on the
// generator's own clock; length and last_bytes belong to the message completed last.
struct GenExpected {
    std::uint64_t count = 0, incomplete = 0;
    double first = 0, last = 0;
    std::size_t length = 0;
    std::vector<std::uint8_t> last_bytes;
};

// Packs the 29-bit identifier: PGN 129026 (0x1F802) with priority 2 and source 3 gives 0x09F80203.
inline std::uint32_t gen_can_id(const GenFrame& f)
{
    const std::uint32_t pf = (f.pgn >> 8) & 0xFF;
    // Below 240 the low byte is the destination, so 60928 (0xEE00) sent to 255 puts 0xFF there.
    // From 240 up it belongs to the PGN and the destination is not sent at all.
    const std::uint32_t low = pf < 240 ? f.destination : (f.pgn & 0xFF);
    return (std::uint32_t{f.priority} << 26) | (((f.pgn >> 8) & 0x1FF) << 16) | (low << 8) | f.source;
}

class BusLogWriter {
public:
    // Frames of the messages, interleaved by time; a message's frames are 1 ms apart.
    void add(const GenMessage& m)
    {
        // Makes the entry even when the message never completes, so such a pair still appears in
        // expected().
        auto& e = expected_[{m.pgn, m.source}];
        std::vector<GenFrame> frames;
        if (!m.fast) {
            frames.push_back(frame(m, m.bytes));
        } else {
            // Counts per PGN and source and wraps after 7, since the frame counter below it takes
            // five of the byte's eight bits.
            const unsigned seq = sequence_[{m.pgn, m.source}]++ & 7;
            std::vector<std::uint8_t> first{static_cast<std::uint8_t>(seq << 5), static_cast<std::uint8_t>(m.bytes.size())};
            std::size_t at = 0;
            // Frame 0 holds six payload bytes and later frames seven, padded with 0xFF: 43 bytes
            // take seven frames, the last with five bytes of padding. The five-bit counter ends at
            // 31, so a message can have at most 223 bytes.
            for (; at < 6; ++at) first.push_back(at < m.bytes.size() ? m.bytes[at] : 0xFF);
            frames.push_back(frame(m, first));
            for (unsigned counter = 1; at < m.bytes.size(); ++counter) {
                std::vector<std::uint8_t> d{static_cast<std::uint8_t>((seq << 5) | counter)};
                for (int k = 0; k < 7; ++k, ++at) d.push_back(at < m.bytes.size() ? m.bytes[at] : 0xFF);
                frames.push_back(frame(m, d));
            }
            // Reversal comes before the drop, so a message with both flags loses its frame 0.
            if (m.reversed) std::reverse(frames.begin(), frames.end());
            if (m.drop_last) frames.pop_back();
        }
        // Times are given after the reversal; the sort in text() therefore keeps the reversed
        // order.
        for (std::size_t k = 0; k < frames.size(); ++k) {
            frames[k].time = m.time + 0.001 * static_cast<double>(k);
            frames_.push_back(frames[k]);
        }
        // Leaves before back() is called, as a fast message of one frame has no frames left once
        // that one is dropped.
        if (m.drop_last) {
            ++e.incomplete;
            return;
        }
        const double done = frames.back().time;
        if (e.count == 0) e.first = done;
        e.last = done;
        ++e.count;
        e.length = m.bytes.size();
        e.last_bytes = m.bytes;
    }

    std::string text(LogFormat format) const
    {
        std::vector<GenFrame> sorted = frames_;
        // Stable, so frames with equal times stay in the order they were added.
        std::stable_sort(sorted.begin(), sorted.end(), [](const GenFrame& a, const GenFrame& b) { return a.time < b.time; });
        std::string out;
        for (const GenFrame& f : sorted) out += line(format, f) + "\n";
        return out;
    }

    static std::string line(LogFormat format, const GenFrame& f)
    {
        char buf[128];
        std::string bytes;
        switch (format) {
        case LogFormat::CandumpLog:
            for (std::uint8_t b : f.data) bytes += hex2(b);
            std::snprintf(buf, sizeof buf, "(%.6f) can0 %08X#", 1436509052.0 + f.time, gen_can_id(f));
            return buf + bytes;
        case LogFormat::CandumpScreen:
            for (std::uint8_t b : f.data) bytes += " " + hex2(b);
            std::snprintf(buf, sizeof buf, "  can0  %08X   [%zu] ", gen_can_id(f), f.data.size());
            return buf + bytes;
        case LogFormat::CanboatPlain:
            for (std::uint8_t b : f.data) bytes += "," + lower(hex2(b));
            // The date is fixed while clock() wraps at midnight, so generated times must stay
            // below 4680 s, the 1 h 18 min left after 22:42.
            std::snprintf(buf, sizeof buf, "2011-11-24-%s,%u,%u,%u,%u,%zu", clock(22 * 3600.0 + 42 * 60, f.time).c_str(), f.priority, f.pgn,
                          f.source, f.destination, f.data.size());
            return buf + bytes;
        case LogFormat::YachtRaw:
            for (std::uint8_t b : f.data) bytes += " " + hex2(b);
            std::snprintf(buf, sizeof buf, "%s R %08X", clock(19 * 3600.0 + 7 * 60, f.time).c_str(), gen_can_id(f));
            return buf + bytes;
        }
        return {};
    }

    // The log's clock of a generated time, as the scan should report it.
    static double log_time(LogFormat format, double t)
    {
        switch (format) {
        case LogFormat::CandumpLog: return 1436509052.0 + t;
        case LogFormat::CanboatPlain: return 1322092800.0 + 22 * 3600.0 + 42 * 60 + t; // 2011-11-24 22:42:00 UTC
        case LogFormat::YachtRaw: return 19 * 3600.0 + 7 * 60 + t;
        case LogFormat::CandumpScreen: break;
        }
        return 0;
    }

    const std::map<std::pair<std::uint32_t, std::uint8_t>, GenExpected>& expected() const { return expected_; }
    std::size_t frame_count() const { return frames_.size(); }

private:
    static GenFrame frame(const GenMessage& m, std::vector<std::uint8_t> data)
    {
        return GenFrame{m.time, m.priority, m.pgn, m.source, m.destination, std::move(data)};
    }
    static std::string hex2(std::uint8_t b)
    {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", b);
        return buf;
    }
    static std::string lower(std::string s)
    {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // Whole milliseconds after 22:42:00 (canboat) or 19:07:00 (Yacht Devices) give the same text shape.
    static std::string clock(double base, double t)
    {
        // Rounded, not truncated: a time such as 0.003 has no exact binary form and could
        // otherwise print one millisecond short.
        const long long ms = std::llround((base + t) * 1000.0);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60,
                      ms % 1000);
        return buf;
    }

    std::vector<GenFrame> frames_;
    std::map<std::pair<std::uint32_t, std::uint8_t>, unsigned> sequence_;
    std::map<std::pair<std::uint32_t, std::uint8_t>, GenExpected> expected_;
};
