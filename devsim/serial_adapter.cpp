/*
 * Cuts the serial bytes into lines for the derived adapter and hands out the text it gathers.
 * line_ and overlong_ last between calls, so a line may arrive in pieces.
 */
#include "devsim/serial_adapter.h"

namespace devsim {

void SerialAdapter::receive(std::string_view bytes)
{
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (overlong_) {
                drop_overlong("a line longer than " + std::to_string(longest_line_) + " characters");
                overlong_ = false;
            } else if (!line_.empty()) {
                take_line(line_);
            }
            line_.clear();
            continue;
        }
        if (overlong_) continue;
        // With a longest line of 10, ten characters are taken; an eleventh discards everything up
        // to the line end.
        if (line_.size() >= longest_line_) {
            overlong_ = true;
            line_.clear();
            continue;
        }
        line_ += c;
    }
}

std::string SerialAdapter::take_info_text()
{
    std::string out;
    out.swap(out_);
    return out;
}

std::optional<std::string> SerialAdapter::report(const CanFrame& frame, std::uint32_t bit_rate) const
{
    if (!listening_at(bit_rate)) return std::nullopt;
    return report_text(frame);
}

} // namespace devsim
