/*
 * Drives an SLCAN adapter over a serial port with text lines ended by a carriage return, where BEL
 * means a refusal. Construction checks that the adapter answers; start() then closes, sets the
 * rate and opens, in that order. All input passes through take(), which cuts it into tokens, and
 * token() sorts each one: the reply a command() waits for, a refused send, or a received frame.
 * Half a line stays in pending_ until the next take().
 */
#include "cantool/can/slcan_channel.h"

#include <algorithm>
#include <array>

#include "cantool/link/trace.h"
#include "common/bytes.h"
#include "common/hex_digits.h"

namespace {
constexpr char kBel = '\a';

bool read_hex(std::string_view digits, std::uint32_t& value)
{
    const auto v = hex_value(digits);
    if (v) value = *v;
    return v.has_value();
}

// A received frame line: "T" + 8 identifier digits or "t" + 3, the length
// digit, two digits per data byte (a time stamp may follow).
CanFrame frame_of(std::string_view line)
{
    CanFrame frame;
    // The line must not be empty; token() passes on only text that starts with "T" or "t".
    const std::size_t id_digits = line.front() == 'T' ? 8 : 3;
    std::uint32_t id = 0, length = 0;
    // The checks build on each other: the length digit is read before the last one uses it.
    // "t1232AABB" has identifier 123 and length 2, and needs 2 + 3 + 4 = 9 characters.
    if (line.size() < 1 + id_digits + 1 || !read_hex(line.substr(1, id_digits), id) ||
        !read_hex(line.substr(1 + id_digits, 1), length) || length > 8 ||
        line.size() < 2 + id_digits + 2 * length) {
        frame.damaged = true;
        return frame;
    }
    // Eight hex digits can hold 32 bits and three can hold 12, so the surplus is masked off:
    // "tFFF" gives 0x7FF.
    frame.id = id & (id_digits == 8 ? kExtendedIdMask : 0x7FFu);
    frame.extended = id_digits == 8;
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint32_t byte = 0;
        if (!read_hex(line.substr(2 + id_digits + 2 * i, 2), byte)) {
            // The identifier and earlier bytes are already filled in here, so `damaged` has to be
            // checked before they are used.
            frame.damaged = true;
            return frame;
        }
        frame.data[i] = static_cast<std::uint8_t>(byte);
    }
    frame.length = static_cast<std::uint8_t>(length);
    return frame;
}
} // namespace

std::optional<std::string> slcan_rate_code(std::uint32_t bit_rate)
{
    // The position is the code, so the order must stay: 500000 at index 6 gives "S6".
    static constexpr std::array<std::uint32_t, 9> kRates = {10000,  20000,  50000,  100000, 125000,
                                                            250000, 500000, 800000, 1000000};
    for (std::size_t n = 0; n < kRates.size(); ++n)
        if (kRates[n] == bit_rate) return "S" + std::to_string(n);
    return std::nullopt;
}

std::string slcan_frame_text(const CanFrame& frame)
{
    // Identifier 0x123 becomes "T000001238" and 16 data digits, 26 characters in all; write_line()
    // adds the carriage return.
    std::string text = "T" + hex_upper(frame.id & kExtendedIdMask, 8) + "8";
    for (std::uint8_t b : frame.data) text += hex_upper(b, 2);
    return text;
}

SlcanChannel::SlcanChannel(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock,
                           std::string port_name)
    : CanChannel(timing, cancel, clock), port_(port), port_name_(std::move(port_name))
{
    // A BEL is good enough here, as it still shows that something answers; only silence fails.
    if (command("C") == Reply::None)
        throw LinkError(describe() + " does not answer: no reply to the SLCAN close command \"C\" within " +
                        std::to_string(kReplyLimit.count()) + " ms (is it an SLCAN adapter?)");
    std::string said;
    // The version is optional. More than one character is required because describe() cuts off the
    // first: "V1013" is shown as 1013.
    if (command("V", &said) == Reply::Taken && said.size() > 1) version_ = said;
    if (command("S8") != Reply::Taken)
        throw LinkError(describe() + " refuses the SLCAN bit-rate command \"S8\" (it answers BEL or nothing): " +
                        "not an SLCAN adapter, or it is held open by another program");
}

std::string SlcanChannel::describe() const
{
    std::string text = "the SLCAN adapter on " + port_name_;
    if (!version_.empty()) text += " (version " + version_.substr(1) + ")";
    return text;
}

void SlcanChannel::write_line(std::string_view text)
{
    check_cancel();
    if (trace_) trace_->sent(text);
    std::string bytes(text);
    bytes += '\r';
    if (port_.write(bytes.data(), bytes.size()) < 0) throw LinkError("write: the serial line does not take data");
}

SlcanChannel::Reply SlcanChannel::command(std::string_view text, std::string* said)
{
    using namespace std::chrono;
    // Runs before waiting_reply_ is set, so an old BEL read here counts as a refused frame and not
    // as this command's answer.
    discard();
    reply_.reset();
    reply_text_.clear();
    waiting_reply_ = true;
    write_line(text);
    const auto deadline = clock_.now() + kReplyLimit;
    std::vector<CanFrame> heard; // frames on the bus meanwhile: nobody asked for them
    while (!reply_) {
        check_cancel();
        const auto now = clock_.now();
        if (now >= deadline) break;
        // take() hands each token to token(), which sets reply_ and so ends the loop.
        if (wait_readable(ceil<microseconds>(deadline - now))) take(heard);
    }
    waiting_reply_ = false;
    if (said) *said = reply_text_;
    return reply_.value_or(Reply::None);
}

void SlcanChannel::open(std::uint32_t bit_rate)
{
    start(bit_rate, false);
}

void SlcanChannel::open_listen_only(std::uint32_t bit_rate)
{
    start(bit_rate, true);
}

void SlcanChannel::start(std::uint32_t bit_rate, bool listen_only)
{
    // Looked up first, so that a rate without a code leaves an open channel as it was.
    const auto code = slcan_rate_code(bit_rate);
    if (!code)
        throw LinkError(describe() + " cannot be set to " + std::to_string(bit_rate) +
                        " bit/s: SLCAN has codes for 10000 … 1000000 bit/s only (S0 … S8)");
    // A rate is set only while the channel is closed.
    if (open_ && command("C") != Reply::Taken) throw LinkError(describe() + " refused to close the channel (\"C\")");
    // Cleared before the next commands: if one fails, a later start() or close() does not send
    // another "C".
    open_ = false;
    if (command(*code) != Reply::Taken)
        throw LinkError(describe() + " refused the bit-rate command \"" + *code + "\"");
    if (listen_only && command("L") != Reply::Taken)
        throw LinkError(describe() + " refused to open the channel listen-only (\"L\"; not every adapter has that mode)");
    if (!listen_only && command("O") != Reply::Taken) throw LinkError(describe() + " refused to open the channel (\"O\")");
    open_ = true;
}

void SlcanChannel::send(const CanFrame& frame)
{
    // Does not wait for the acknowledgement. A refusal is noticed when take() reads the BEL, and
    // take_send_failure() reports it afterwards.
    write_line(slcan_frame_text(frame));
}

std::string SlcanChannel::take_send_failure()
{
    if (refused_ == 0) return {};
    const std::string text = describe() + " refused " + std::to_string(refused_) +
                             (refused_ == 1 ? " frame" : " frames") + " (BEL)";
    refused_ = 0;
    return text;
}

void SlcanChannel::close()
{
    if (!open_) return;
    // Cleared before the write, so a second close() does nothing even if this one fails.
    open_ = false;
    try {
        // Only written, without command()'s wait for a reply. When a stop was asked, write_line()
        // throws first and nothing is sent.
        write_line("C");
    } catch (const std::exception&) {
        // The adapter is gone or the owner stops: nothing to close any more.
    }
}

void SlcanChannel::token(std::string_view text, bool bel, std::vector<CanFrame>* frames)
{
    if (waiting_reply_) {
        // A frame's "z" / "Z" is a late acknowledgement, not the command's answer.
        if (bel)
            reply_ = Reply::Refused;
        else if (text.empty() || (text.front() != 'z' && text.front() != 'Z' && text.front() != 'T' &&
                                  text.front() != 't')) {
            // A bare carriage return arrives as empty text and means accepted; the text is kept
            // for commands such as "V" that answer with words.
            reply_ = Reply::Taken;
            reply_text_ = std::string(text);
        }
    } else if (bel) {
        ++refused_;
    }
    if (!text.empty() && (text.front() == 'T' || text.front() == 't') && frames) frames->push_back(frame_of(text));
}

std::size_t SlcanChannel::take(std::vector<CanFrame>& out)
{
    const std::size_t waiting = port_.bytes_waiting();
    if (waiting == 0) return 0;
    std::string text;
    std::array<char, 4096> chunk;
    // Limited to what was waiting at the start and to 64 KiB, so steady traffic cannot hold the
    // loop.
    for (std::size_t left = std::min<std::size_t>(waiting, 65536); left > 0;) {
        const std::size_t n = port_.read(chunk.data(), std::min(left, chunk.size()));
        if (n == 0) break;
        text.append(chunk.data(), n);
        left -= std::min(n, left);
    }
    if (trace_ && !text.empty()) trace_->received(text);
    // Only frames count as input: an acknowledgement says nothing about an answer.
    std::size_t frame_bytes = 0;
    // For "z", CR, "t1232AABB", CR the result is 10: nine characters and the CR of the frame line.
    // With acknowledgements alone it is 0, though bytes were read.
    for (char c : text) {
        if (c == kBel) {
            token({}, true, &out);
            pending_.clear();
        } else if (c == '\r') {
            if (!pending_.empty() && (pending_.front() == 'T' || pending_.front() == 't'))
                frame_bytes += pending_.size() + 1;
            // The token is a view into pending_, so clearing has to come after the call.
            token(pending_, false, &out);
            pending_.clear();
        } else if (c != '\n' && pending_.size() < 64) {
            // The 64-character cap keeps noise without line ends from growing the buffer; a full
            // frame line takes 26 before any time stamp.
            pending_ += c;
        }
    }
    return frame_bytes;
}

bool SlcanChannel::wait_readable(std::chrono::microseconds limit)
{
    // Also true for an acknowledgement or half a line, so a take() after it may still return 0.
    return port_.wait_readable(limit);
}

void SlcanChannel::drop_pending()
{
    port_.discard_output();
    port_.discard_input();
    // Half a line left here would be joined to the first bytes of later input.
    pending_.clear();
}
