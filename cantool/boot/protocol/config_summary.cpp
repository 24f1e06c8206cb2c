/*
 * Decodes a configuration image into a ConfigSummary and words it as one line.
 * decode_config_summary fills the fields even if the checksum fails; config_summary_text is what
 * holds them back, showing them only for an image that is neither erased nor wrong in its sum.
 */
#include "cantool/boot/protocol/config_summary.h"

#include "cantool/boot/protocol/device_map.h"
#include "common/bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

// Fields of the parameter section, by their offsets in the image.
constexpr std::size_t kBitRate = 0x800;
constexpr std::size_t kProfibusAddress = 0x828;
constexpr std::size_t kReceiveCount = 0x8B4;
constexpr std::size_t kTransmitCount = 0x8B8;

std::string rate_text(std::uint32_t bits)
{
    // 1000000 gives "1 Mbit/s", 1500000 "1500 kbit/s" and 33333 "33.3 kbit/s".
    if (bits >= 1000000 && bits % 1000000 == 0) return std::to_string(bits / 1000000) + " Mbit/s";
    if (bits % 1000 == 0) return std::to_string(bits / 1000) + " kbit/s";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kbit/s", bits / 1000.0);
    return text;
}

} // namespace

std::optional<ConfigSummary> decode_config_summary(const std::vector<std::uint8_t>& image)
{
    const auto checksum = config_checksum(image);
    // The size test has to precede the loads below, which index the image unchecked up to offset
    // 0x8BB.
    if (!checksum || image.size() < device_map::Config_Size) return std::nullopt;
    ConfigSummary s;
    s.erased = std::all_of(image.begin(), image.begin() + device_map::Config_Size,
                           [](std::uint8_t b) { return b == 0xFF; });
    s.checksum_computed = checksum->computed;
    s.checksum_stored = checksum->stored;
    // An erased image never counts as good, whatever its sum gives.
    s.checksum_ok = !s.erased && checksum->holds();
    s.bit_rate = load_le32(&image[kBitRate]);
    s.profibus_address = load_le32(&image[kProfibusAddress]);
    s.receive_count = load_le32(&image[kReceiveCount]);
    s.transmit_count = load_le32(&image[kTransmitCount]);
    return s;
}

std::string config_summary_text(const ConfigSummary& s)
{
    // Tested first, because checksum_ok is false for an erased image too and would report it as a
    // wrong checksum.
    if (s.erased) return "No configuration: the area is erased";
    if (!s.checksum_ok)
        return "Checksum wrong (stored " + hex_upper(s.checksum_stored, 8) + ", sum " + hex_upper(s.checksum_computed, 8) +
               "): not a valid configuration";
    return "Checksum OK \u00B7 " + rate_text(s.bit_rate) + " \u00B7 PROFIBUS address " +
           std::to_string(s.profibus_address) + " \u00B7 " + std::to_string(s.receive_count) + " receive, " +
           std::to_string(s.transmit_count) + " transmit frames";
}
