// Whatever the serial line pours out, splitting reports and reading the
// bootloader's answers stays bounded and never crashes.
#include "cantool/boot/protocol/answers.h"
#include "cantool/link/reports.h"

#include <array>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reports = split_reports(text);
    for (const Report& r : reports)
        if (r.id.size() > 8 || r.data.size() > 16) __builtin_trap();
    const auto frames = converter_frames(text);
    if (frames.size() > reports.size()) __builtin_trap();
    std::array<std::uint8_t, 16> bytes{};
    (void)read_answer_bytes(frames, bytes);
    (void)is_in_boot_answer(frames);
    (void)write_answer_ok(frames);
    return 0;
}
