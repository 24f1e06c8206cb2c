#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The device's flash as a sparse map: bytes never written read as FF, as
// erased flash does. Kept in 256-byte pages so a whole firmware image stays cheap.
class SparseMemory {
public:
    std::uint8_t read(std::uint32_t address) const;
    std::string read_range(std::uint32_t address, std::size_t count) const;
    void write(std::uint32_t address, std::uint8_t value);
    void write_range(std::uint32_t address, const std::string& bytes);
    bool written(std::uint32_t address) const;

    // Highest written address in [from, below), if any.
    std::optional<std::uint32_t> highest_written(std::uint32_t from, std::uint32_t below) const;

private:
    static constexpr std::uint32_t kPageSize = 256;
    struct Page {
        std::array<std::uint8_t, kPageSize> bytes{};
        std::bitset<kPageSize> used;
    };
    std::map<std::uint32_t, Page> pages_; // keyed by address / kPageSize
};
