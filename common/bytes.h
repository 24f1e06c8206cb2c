#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Binary numbers as the device keeps them (unsigned little-endian), and the
// hexadecimal digits its protocols and files carry.

void store_le16(std::uint8_t* at, std::uint16_t value);
void store_le32(std::uint8_t* at, std::uint32_t value);
std::uint16_t load_le16(const std::uint8_t* at);
std::uint32_t load_le32(const std::uint8_t* at);

// The same on a byte string; `at` plus the width must lie inside it
// (std::out_of_range otherwise).
void store_le16(std::string& bytes, std::size_t at, std::uint16_t value);
void store_le32(std::string& bytes, std::size_t at, std::uint32_t value);
std::uint16_t load_le16(std::string_view bytes, std::size_t at);
std::uint32_t load_le32(std::string_view bytes, std::size_t at);

// `value` in `digits` upper-case hexadecimal digits, zero-filled on the left;
// higher digits are cut ("hex_upper(0x1AB, 2)" is "AB").
std::string hex_upper(std::uint32_t value, int digits);
