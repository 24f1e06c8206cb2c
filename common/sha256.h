#pragma once
#include <cstdint>
#include <span>
#include <string>

// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hex digits: the
// images a run writes are named by it in the update tool's event lines and
// result files, so a record can be matched with the file it came from.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(const std::string& bytes);
