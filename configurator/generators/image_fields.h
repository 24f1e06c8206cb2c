#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a place of the configuration image can hold. The compiler reads each
// number of a project into one of these before it writes the image, so no
// value is written wrapped: a timeout of 2147483647 s does not become
// 0xFFFFFC18 ms, a negative number does not become 0xFFFFFFFF.
struct ImageField {
    const char* name;  // as the project file names it
    std::uint32_t max; // the largest value the place holds; the least is 0
    const char* unit = "";
};

// The value a text gives `field`.
//  - A text that is no number at all gives `fallback`, as the generators have
//    always read such texts.
//  - A number the field cannot hold (negative, above its max, or with more
//    digits than any whole number read here) gives nothing, and `why` tells,
//    naming the field and its range.
std::optional<std::uint32_t> image_number(std::string_view text, std::int32_t fallback, const ImageField& field,
                                          std::string& why);

// The frame identifier's parts: a receive identifier is PGN × 256 + source
// address, a transmit one adds the priority × 2^26; each part has its bits.
inline constexpr ImageField kSourceAddressField{"SourceAddress", 0xFF};
inline constexpr ImageField kReceivePgnField{"PGN", 0xFFFFFF};
inline constexpr ImageField kTransmitPgnField{"PGN", 0x3FFFF};
inline constexpr ImageField kPriorityField{"Priority", 63};
// 16-bit places of a frame record, and its 32-bit times.
inline constexpr std::uint32_t kImageWordMax = 0xFFFF;
inline constexpr std::uint32_t kImageLongMax = 0xFFFFFFFF;
// Seconds, stored as milliseconds in 32 bits.
inline constexpr ImageField kTimeoutField{"NMEA2000_TIMEOUT", kImageLongMax / 1000, " s"};
