/*
 * Holds bytes in pages made on first write, with one bit per byte to tell written from unwritten.
 * The range calls go through the single-byte ones, so they need no handling of page borders. Only
 * write creates pages; the lookups use find and leave the map as it is.
 */
#include "devsim/sparse_memory.h"

std::uint8_t SparseMemory::read(std::uint32_t address) const
{
    const auto it = pages_.find(address / kPageSize);
    if (it == pages_.end() || !it->second.used[address % kPageSize]) return 0xFF;
    return it->second.bytes[address % kPageSize];
}

std::string SparseMemory::read_range(std::uint32_t address, std::size_t count) const
{
    std::string out(count, '\xFF');
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>(read(address + static_cast<std::uint32_t>(i)));
    return out;
}

void SparseMemory::write(std::uint32_t address, std::uint8_t value)
{
    Page& page = pages_[address / kPageSize];
    page.bytes[address % kPageSize] = value;
    page.used.set(address % kPageSize);
}

void SparseMemory::write_range(std::uint32_t address, const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        write(address + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(bytes[i]));
}

bool SparseMemory::written(std::uint32_t address) const
{
    const auto it = pages_.find(address / kPageSize);
    return it != pages_.end() && it->second.used[address % kPageSize];
}

std::optional<std::uint32_t> SparseMemory::highest_written(std::uint32_t from, std::uint32_t below) const
{
    // An empty range ends here, which also keeps below - 1 from wrapping when below is 0.
    if (below <= from) return std::nullopt;
    // Walk pages downwards from the one holding below - 1.
    auto it = pages_.upper_bound((below - 1) / kPageSize);
    // upper_bound gives the first page after the wanted one, so the step back lands on that page
    // or, if it was never written, on the nearest lower one.
    while (it != pages_.begin()) {
        --it;
        const std::uint32_t base = it->first * kPageSize;
        if (base + kPageSize <= from) break;
        for (int i = static_cast<int>(kPageSize) - 1; i >= 0; --i) {
            const std::uint32_t address = base + static_cast<std::uint32_t>(i);
            // The pages at either end may lie partly outside the range: with from = 0x110, address
            // 0x10F is passed over.
            if (address >= below || address < from) continue;
            if (it->second.used[static_cast<std::size_t>(i)]) return address;
        }
    }
    return std::nullopt;
}
