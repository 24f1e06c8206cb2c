/*
 * Works out how fast an image could be written and read back by running the whole transfer through
 * the simulator in simulated time. transfer_limits sends the set-up lines and the boot request,
 * lets the model settle, then makes a write pass and a read pass over the same blocks. Each block
 * becomes a command text and then adapter lines, and IdealHost moves its clock from one due event
 * to the next until enough reports have come. That clock gives the best time and the simulator's
 * bus counter the bare time; limits_text prints both with their rates.
 */
#include "devsim/wire_limits.h"

#include "devsim/simulator.h"

#include <sstream>

namespace devsim {

namespace {
constexpr std::uint32_t kBlock = 64;

// The host's lines for one command text: its data frames, then the length
// frame; as the converter's SEND_PACKET lines or an SLCAN adapter's T lines.
std::string command_lines(const std::string& text, bool slcan)
{
    std::string padded = text;
    // Rounds up to whole frames of eight characters: a read command of 14 becomes 16, a write
    // command of 144 stays as it is. The unpadded length goes out in the length frame.
    padded.resize((text.size() + 7) / 8 * 8, '0');
    std::string lines;
    auto line = [&](std::uint32_t id, const std::string& eight) {
        if (slcan)
            lines += "T" + hex_upper(id & 0x1FFFFFFF, 8) + "8" + data_digits(pack_text(eight)) + "\r";
        else
            lines += "SEND_PACKET=" + hex_upper(id, 8) + data_digits(pack_text(eight)) + "08\r\n";
    };
    for (std::size_t k = 0; k < padded.size() / 8; ++k)
        line(kFirstDataFrameId + 8 * static_cast<std::uint32_t>(k), padded.substr(8 * k, 8));
    const std::string length = std::to_string(text.size());
    // Three digits and five zeros fill one frame, so a length of 14 gives "01400000". The text
    // must stay below 1000 characters, or 3 - length.size() would wrap.
    line(kLengthFrameId, std::string(3 - length.size(), '0') + length + "00000");
    return lines;
}

std::string block_text(std::uint32_t address, std::uint8_t code, const std::string& bytes)
{
    // The header is 14 characters: address 0x67800 gives "00067800", followed by two digits of
    // code and "0040" for 64 bytes. A read command is the header alone.
    std::string text = "00" + hex_upper(address, 6) + hex_upper(code, 2) + hex_upper(kBlock, 4);
    if (code != kCodeWrite) return text;
    // XOR over the data bytes only; the header does not enter it.
    std::uint8_t check = 0;
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        text += hex_upper(b, 2);
        check ^= b;
    }
    return text + hex_upper(check, 2);
}

// Frames reported in the adapter's output: the converter's "PR=" reports, an
// SLCAN adapter's lines that begin with "T" (its acknowledgements do not).
std::size_t frame_reports(const std::string& out)
{
    std::size_t n = 0;
    for (auto at = out.find("PR="); at != std::string::npos; at = out.find("PR=", at + 3)) ++n;
    // Looks at the first character of each line, so a "T" further along is not counted.
    for (std::size_t at = 0; at < out.size();) {
        if (out[at] == 'T') ++n;
        const auto end = out.find('\r', at);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return n;
}

// The simulator driven by a host that takes no time of its own.
class IdealHost {
public:
    explicit IdealHost(const SimulatorOptions& options) : sim_(options) {}

    // Writes the lines now; true once `reports` reports can be read, false
    // when the model went quiet before.
    bool exchange(const std::string& lines, std::size_t reports)
    {
        sim_.receive(lines, now_);
        std::string out;
        std::size_t seen = 0;
        while (seen < reports) {
            const auto due = sim_.next_due();
            if (!due) return false;
            // An event may have been due before now_, and the clock must not run backwards.
            now_ = std::max(now_, *due);
            out += sim_.take_output(now_);
            // Counts over all the output gathered for this exchange, so a "PR=" split between two
            // outputs is still found.
            seen = frame_reports(out);
        }
        return true;
    }

    // Runs the model until nothing more is due, so the time of the set-up is spent before the
    // first measurement begins.
    void settle()
    {
        while (const auto due = sim_.next_due()) sim_.take_output(now_ = std::max(now_, *due));
    }

    Simulator::Clock::time_point now() const { return now_; }
    const Simulator& sim() const { return sim_; }

private:
    Simulator sim_;
    // Simulated time, starting at the clock's epoch and moved only by due events.
    Simulator::Clock::time_point now_{};
};
} // namespace

TransferLimits transfer_limits(const std::string& image, std::uint32_t address, const WireOptions& wire, bool slcan)
{
    TransferLimits limits;
    limits.bytes = image.size();
    // 128 bytes give three blocks, the last all zeros, and an empty image still gives one.
    limits.blocks = image.size() / kBlock + 1;
    SimulatorOptions options;
    options.wire = wire;
    options.wire.enabled = true;
    options.device_bit_rate = kBootBitRate; // the boot request goes out at the bootloader's rate
    options.slcan = slcan;
    IdealHost host(options);
    if (slcan)
        host.exchange("S8\rO\rT" + hex_upper(kBootRequestId & 0x1FFFFFFF, 8) + "8" + data_digits(kBootRequestData) + "\r", 0);
    else
        host.exchange("DISABLE BIN MODE\r\nDISABLE INFO MESSAGE\r\nBAUDRATE_CAN=" + hex_upper(kBootBitRate, 8)
                      + "\r\nENABLE CAN RXTX\r\nSEND_PACKET=" + hex_upper(kBootRequestId, 8) + data_digits(kBootRequestData)
                      + "08\r\n",
                  0);
    host.settle();

    std::string padded = image;
    padded.resize(limits.blocks * kBlock, '\0');
    for (std::uint8_t code : {kCodeWrite, kCodeRead}) {
        const auto started = host.now();
        // The bus counter runs on through the set-up and both passes, so each pass is measured as
        // a difference.
        const auto bus_before = host.sim().counters().bus_time;
        for (std::uint64_t b = 0; b < limits.blocks; ++b) {
            const auto at = address + static_cast<std::uint32_t>(b * kBlock);
            const std::string text = block_text(at, code, padded.substr(b * kBlock, kBlock));
            // A write waits for one report, a read for 64 / 4 = 16.
            if (!host.exchange(command_lines(text, slcan), code == kCodeWrite ? 1 : kBlock / 4)) {
                // The first 14 characters are the header, enough to name the block without its
                // data. The times of the pass that failed stay zero.
                limits.error = "no answer in the model to the command " + text.substr(0, 14);
                return limits;
            }
        }
        const auto best = host.now() - started;
        const auto bare = host.sim().counters().bus_time - bus_before;
        (code == kCodeWrite ? limits.write_best : limits.read_best) = best;
        (code == kCodeWrite ? limits.write_bare : limits.read_bare) = bare;
    }
    return limits;
}

std::string limits_text(const TransferLimits& limits)
{
    if (!limits.error.empty()) return limits.error + "\n";
    std::ostringstream out;
    auto line = [&](const char* what, std::chrono::nanoseconds bare, std::chrono::nanoseconds best) {
        auto us = [](std::chrono::nanoseconds t) { return std::chrono::duration_cast<std::chrono::microseconds>(t).count(); };
        // The rate uses the image's own size without padding: 1000 bytes in 2000000 ns give 500000
        // a second. A zero time gives 0 instead of a division by zero.
        auto rate = [&](std::chrono::nanoseconds t) { return t.count() > 0 ? limits.bytes * 1000000000ull / static_cast<std::uint64_t>(t.count()) : 0; };
        out << what << " bytes=" << limits.bytes << " blocks=" << limits.blocks << " bare_us=" << us(bare)
            << " best_us=" << us(best) << " bare_Bps=" << rate(bare) << " best_Bps=" << rate(best) << '\n';
    };
    line("write", limits.write_bare, limits.write_best);
    line("read", limits.read_bare, limits.read_best);
    return out.str();
}

} // namespace devsim
