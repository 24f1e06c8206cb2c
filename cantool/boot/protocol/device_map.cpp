/*
 * Decides whether an image fits a memory section, and converts small records between values and
 * their stored bytes. image_refusal ties the address part together: it takes the start from
 * section_address, the limit from section_end and the bytes a transfer covers from transfer_span.
 * The other functions keep no state and work on buffers the caller has sized.
 */
#include "cantool/boot/protocol/device_map.h"
#include "common/bytes.h"

using namespace device_map;

std::optional<std::uint32_t> section_address(int section)
{
    static constexpr std::uint32_t kFirst[] = {Firmware_Address, Project_Address, Section2_Address, Section3_Address};
    if (section < 0 || section > 3) return std::nullopt;
    return kFirst[section];
}

std::size_t transfer_span(std::size_t size)
{
    // Size 100 gives 64 * (1 + 1) = 128; size 64 gives 128 too.
    return Block_Size * (size / Block_Size + 1);
}

namespace {
// Where each section's area ends: the next thing in memory that must not be
// overwritten by it.
std::uint32_t section_end(int section)
{
    // Sections 2 and 3 lie inside section 0's area, so a firmware image may run across both.
    static constexpr std::uint32_t kEnd[] = {Project_Address, Protection_Address, Section3_Address, Project_Address};
    return kEnd[section];
}

std::string hex(std::uint32_t v)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v);
    return "0x" + s;
}
} // namespace

std::string image_refusal(int section, std::size_t size)
{
    const auto first = section_address(section);
    if (!first) return "section " + std::to_string(section) + " does not exist";
    if (size == 0) return "the image is empty";
    const std::size_t room = section_end(section) - *first;
    // Section 2 has 0x8000 = 32768 bytes of room: 32767 bytes span exactly 32768 and fit, 32768
    // span 32832 and do not, hence room - 1 in the message.
    if (transfer_span(size) > room)
        return "the image has " + std::to_string(size) + " bytes; its area " + hex(*first) + " to " +
               hex(section_end(section)) + " takes at most " + std::to_string(room - 1) + " bytes";
    return {};
}

std::array<std::uint8_t, 4> protection_word_bytes(std::uint32_t word)
{
    return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

std::uint32_t protection_word_of(std::span<const std::uint8_t> b)
{
    // Needs at least 4 bytes. The shifted bytes are widened first, so a leading byte of 0x80 or
    // more does not run into the sign bit of an int.
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::array<std::uint8_t, 12> encode_firmware_record(const FirmwareRecord& r)
{
    std::array<std::uint8_t, 12> out{};
    store_le32(&out[0], r.first);
    store_le32(&out[4], r.end);
    store_le32(&out[8], r.byte_sum);
    return out;
}

std::uint32_t byte_sum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    return sum;
}

std::array<std::uint8_t, 16> encode_project_header(const ProjectHeader& h)
{
    std::array<std::uint8_t, 16> out{};
    store_le32(&out[0], h.can0);
    store_le32(&out[4], h.can1);
    store_le32(&out[8], h.board_id);
    return out;
}

ProjectHeader decode_project_header(std::span<const std::uint8_t> b)
{
    return {load_le32(&b[0]), load_le32(&b[4]), load_le32(&b[8])};
}

std::optional<ConfigChecksum> config_checksum(std::span<const std::uint8_t> image)
{
    // A longer image is accepted and its tail ignored.
    if (image.size() < Config_Size) return std::nullopt;
    ConfigChecksum c;
    c.computed = byte_sum(image.subspan(Config_Param_Offset, Config_Checksum_Offset - Config_Param_Offset));
    c.stored = load_le32(&image[Config_Checksum_Offset]);
    return c;
}
