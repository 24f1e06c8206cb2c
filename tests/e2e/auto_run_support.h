#pragma once
// Helpers of the automatic-sequence end-to-end tests. The simulator and the
// update tool run as real child processes (support/devsim_process.h,
// support/child_process.h), every wait bounded.
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/devsim_process.h"

namespace e2e {

inline std::string bin(const char* program)
{
    return std::string(ORCH_BIN_DIR) + "/" + program;
}

// Bytes of a little-endian 32-bit value.
inline std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}

inline std::string pattern_bytes(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

inline std::uint32_t byte_sum(const std::string& s)
{
    std::uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

// Files (not folders) in `folder` whose name ends in ".b79".
inline int read_back_files(const std::filesystem::path& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".b79" && e.is_regular_file()) ++n;
    return n;
}

} // namespace e2e
