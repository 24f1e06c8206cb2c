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

bool read_answer_bytes(std::string_view text, std::span<std::uint8_t> out)
{
    std::size_t stored = 0;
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
