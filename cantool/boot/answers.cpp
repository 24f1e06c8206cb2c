/*
 * Reads the bootloader's replies out of collected converter text, in which each report starts with
 * "PR=". One group of functions takes the content out of the reports; the other only judges
 * whether enough has arrived, so a wait can end early. Complete does not mean good: the content
 * still has to be read afterwards.
 */
#include "cantool/boot/answers.h"

#include "cantool/boot/command_text.h"
#include "cantool/link/converter_text.h"
#include "cantool/link/reports.h"

bool is_in_boot_answer(std::string_view text)
{
    const std::size_t first = text.find("PR=");
    if (first == std::string_view::npos) return false;
    const std::size_t second = text.find("PR=", first + 3);
    if (second == std::string_view::npos) return false;
    return text.substr(second + 3).starts_with(kAnswerId);
}

// Each report's eight characters are four hex pairs. For six bytes, two reports are used and the
// last two pairs of the second are not looked at. On false, out may already be partly filled.
bool read_answer_bytes(std::string_view text, std::span<std::uint8_t> out)
{
    std::size_t stored = 0;
    // Without this, the loop would store a byte before comparing with the size.
    if (out.empty()) return true;
    for (const Report& r : split_reports(text)) {
        if (r.id != kAnswerId) continue;
        const auto chars = unpack_chars(r.data);
        if (!chars) return false;
        for (std::size_t i = 0; i < 8; i += 2) {
            const auto byte = hex_byte((*chars)[i], (*chars)[i + 1]);
            if (!byte) return false;
            out[stored++] = *byte;
            if (stored == out.size()) return true;
        }
    }
    return false;
}

bool write_answer_ok(std::string_view text)
{
    for (const Report& r : split_reports(text)) {
        if (r.id != kAnswerId) continue;
        const auto chars = unpack_chars(r.data);
        if (!chars) return false;
        if (chars->find("O.K.") != std::string::npos) return true;
    }
    return false;
}

namespace {
constexpr std::string_view kMarker = "PR=";

bool blank_or_control(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

// Calls f(id, complete) for every report in the text.
template <typename F>
void for_each_report(std::string_view text, F f)
{
    for (std::size_t at = text.find(kMarker); at != std::string_view::npos;) {
        const std::size_t next = text.find(kMarker, at + kMarker.size());
        std::string_view body = text.substr(at + kMarker.size(), next == std::string_view::npos ? next : next - at - 3);
        while (!body.empty() && blank_or_control(body.front())) body.remove_prefix(1);
        // 25 characters are 8 of identifier, 1 separator and 16 of data. A report followed by
        // another marker counts as complete even when shorter, since nothing more can be added to
        // it.
        f(body.substr(0, 8), next != std::string_view::npos || body.size() >= 25);
        at = next;
    }
}
} // namespace

std::size_t complete_answer_reports(std::string_view text)
{
    std::size_t n = 0;
    for_each_report(text, [&](std::string_view id, bool complete) {
        if (complete && id == kAnswerId) ++n;
    });
    return n;
}

// Two complete reports settle the question whatever their identifiers, so a negative answer ends
// the wait too.
bool boot_answer_complete(std::string_view text)
{
    if (is_in_boot_answer(text)) return true;
    std::size_t complete_reports = 0;
    for_each_report(text, [&](std::string_view, bool complete) { complete_reports += complete ? 1 : 0; });
    return complete_reports >= 2;
}

bool write_answer_complete(std::string_view text)
{
    return complete_answer_reports(text) >= 1;
}

// Rounds up to whole reports of four bytes: 5 bytes need 2 reports, 8 also need 2, and 0 is
// complete at once.
bool read_answer_complete(std::string_view text, std::size_t count)
{
    return complete_answer_reports(text) >= (count + 3) / 4;
}
