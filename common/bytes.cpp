/*
 * Converts 16- and 32-bit numbers to and from little-endian bytes by shifting, so the result does
 * not depend on the host's byte order. The string overloads first pass through place(), which
 * checks the range, and then use the raw-pointer versions, which check nothing themselves.
 */
#include "common/bytes.h"

#include <stdexcept>

namespace {

std::uint8_t* place(std::string& bytes, std::size_t at, std::size_t width)
{
    // Testing `at` first keeps the subtraction from wrapping, and at + width is never formed, so
    // it cannot overflow. With 4 bytes, at 3 and width 2, 1 < 2 throws.
    if (at > bytes.size() || bytes.size() - at < width) throw std::out_of_range("byte offset outside the data");
    return reinterpret_cast<std::uint8_t*>(bytes.data() + at);
}

const std::uint8_t* place(std::string_view bytes, std::size_t at, std::size_t width)
{
    if (at > bytes.size() || bytes.size() - at < width) throw std::out_of_range("byte offset outside the data");
    return reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
}

} // namespace

void store_le16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void store_le32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

std::uint16_t load_le16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t load_le32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    // Starts at the highest byte: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

void store_le16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    store_le16(place(bytes, at, 2), value);
}

void store_le32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    store_le32(place(bytes, at, 4), value);
}

std::uint16_t load_le16(std::string_view bytes, std::size_t at)
{
    return load_le16(place(bytes, at, 2));
}

std::uint32_t load_le32(std::string_view bytes, std::size_t at)
{
    return load_le32(place(bytes, at, 4));
}

std::string hex_upper(std::uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits > 0 ? digits : 0), '0');
    // Fills from the right: 0x2F in 4 digits writes F, 2, 0, 0, giving "002F".
    for (auto i = out.size(); i-- > 0; value >>= 4) out[i] = kDigits[value & 0xF];
    return out;
}
