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
    const char* what = "a value"; // the value in words: "a time", "a source address"
};

// The value a text gives `field`.
//  - A text that is no number at all gives `fallback`, as the generators have
//    always read such texts.
//  - A number the field cannot hold (negative, above its max, or with more
//    digits than any whole number read here) gives nothing, and `why` says
//    what the text reads as and the range accepted: the field's own, cut to
//    what the number reader can give (2147483647 at most):
//    OnReq_Time "$FFFFFFFF" reads as -1; a time must be 0 to 2147483647 ms
std::optional<std::uint32_t> image_number(std::string_view text, std::int32_t fallback, const ImageField& field,
                                          std::string& why);

// The frame identifier's parts: a receive identifier is PGN × 256 + source
// address, a transmit one adds the priority × 2^26; each part has its bits.
inline constexpr ImageField kSourceAddressField{"SourceAddress", 0xFF, "", "a source address"};
inline constexpr ImageField kReceivePgnField{"PGN", 0xFFFFFF, "", "a PGN"};
inline constexpr ImageField kTransmitPgnField{"PGN", 0x3FFFF, "", "a PGN"};
inline constexpr ImageField kPriorityField{"Priority", 63, "", "a priority"};
// 16-bit places of a frame record, and its 32-bit times.
inline constexpr std::uint32_t kImageWordMax = 0xFFFF;
inline constexpr std::uint32_t kImageLongMax = 0xFFFFFFFF;
inline constexpr ImageField kStartByteField{"StartByte", kImageWordMax, "", "a start byte"};
inline constexpr ImageField kNumBytesField{"NumBytes", kImageWordMax, "", "a byte count"};
inline constexpr ImageField kRequestTimeField{"OnReq_Time", kImageLongMax, " ms", "a time"};
inline constexpr ImageField kTimerTimeField{"OnTimer_Time", kImageLongMax, " ms", "a time"};
// Seconds, stored as milliseconds in 32 bits.
inline constexpr ImageField kTimeoutField{"NMEA2000_TIMEOUT", kImageLongMax / 1000, " s", "a time-out"};
