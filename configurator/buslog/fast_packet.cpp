#include "configurator/buslog/fast_packet.h"

#include <algorithm>
#include <cstring>

namespace {

// The frame counter of the last frame of a message of `length` bytes.
unsigned last_frame(int length)
{
    return length <= 6 ? 0u : static_cast<unsigned>((length - 6 + 6) / 7);
}

std::uint32_t frames_mask(int length)
{
    const unsigned last = last_frame(length);
    return last >= 31 ? 0xFFFFFFFFu : (2u << last) - 1u;
}

} // namespace

void FastPacketAssembler::drop(std::unordered_map<std::uint32_t, Open>::iterator it)
{
    const std::uint32_t k = it->first;
    open_.erase(it);
    if (on_incomplete_) on_incomplete_(k >> 11, static_cast<std::uint8_t>((k >> 3) & 0xFF));
}

FastPacketAssembler::Outcome FastPacketAssembler::add(std::uint32_t pgn, std::uint8_t source,
                                                      std::span<const std::uint8_t> frame, double time)
{
    if (frame.empty()) return Outcome::TooShort;
    const unsigned counter = frame[0] & 0x1F;
    const unsigned sequence = frame[0] >> 5;
    if (counter == 0) {
        if (frame.size() < 2) return Outcome::TooShort;
        if (frame[1] == 0 || frame[1] > kFastPacketMaxBytes) return Outcome::BadLength;
    }
    const std::uint32_t k = key(pgn, source, sequence);
    auto it = open_.find(k);
    // A frame counter that came already belongs to a newer message with the
    // same sequence counter: the earlier one will never complete.
    if (it != open_.end() && (it->second.got & (1u << counter))) {
        drop(it);
        it = open_.end();
    }
    if (counter == 0 && it != open_.end() && (it->second.got & ~frames_mask(frame[1]))) {
        // Frames already held lie past the length frame 0 names: they were of another message.
        drop(it);
        it = open_.end();
    }
    if (it != open_.end() && it->second.length >= 0 && counter > last_frame(it->second.length))
        return Outcome::PastEnd;
    if (it == open_.end()) it = open_.try_emplace(k).first;
    Open& m = it->second;
    m.last_time = time;
    m.got |= 1u << counter;
    if (counter == 0) {
        m.length = frame[1];
        std::memcpy(m.data.data(), frame.data() + 2, std::min<std::size_t>(6, frame.size() - 2));
    } else {
        const std::size_t at = 6 + (counter - 1) * 7;
        const std::size_t n = std::min<std::size_t>({7, frame.size() - 1, kFastPacketMaxBytes - at});
        std::memcpy(m.data.data() + at, frame.data() + 1, n);
    }
    if (m.length < 0 || (m.got & frames_mask(m.length)) != frames_mask(m.length)) return Outcome::Pending;
    done_length_ = static_cast<std::size_t>(m.length);
    std::memcpy(done_.data(), m.data.data(), done_length_);
    open_.erase(it);
    return Outcome::Complete;
}

void FastPacketAssembler::expire(double now, double idle)
{
    for (auto it = open_.begin(); it != open_.end();) {
        auto next = std::next(it);
        if (now - it->second.last_time > idle) drop(it);
        it = next;
    }
}

void FastPacketAssembler::finish()
{
    while (!open_.empty()) drop(open_.begin());
}
