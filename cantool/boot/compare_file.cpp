/*
 * Compares an image with its read-back in pieces of up to 200 bytes, then deletes the read-back.
 */
#include "cantool/boot/compare_file.h"

#include <array>
#include <fstream>
#include <system_error>

namespace {

bool same_prefix(const std::filesystem::path& image, const std::filesystem::path& read_back)
{
    std::ifstream a(image, std::ios::binary);
    std::ifstream b(read_back, std::ios::binary);
    if (!a || !b) return false;
    std::array<char, 200> ba{}, bb{};
    for (;;) {
        a.read(ba.data(), ba.size());
        const std::streamsize n = a.gcount();
        // The image ran out without a difference. A 450-byte image takes reads of 200, 200 and 50
        // before this one returns nothing, and a read error here counts as different.
        if (n == 0) return !a.bad();
        b.read(bb.data(), n);
        if (b.gcount() != n) return false;
        for (std::streamsize k = 0; k < n; ++k)
            if (ba[static_cast<std::size_t>(k)] != bb[static_cast<std::size_t>(k)]) return false;
    }
}

} // namespace

bool Confronta_File(const std::filesystem::path& image, const std::filesystem::path& read_back)
{
    // Both streams are closed when this returns, which matters on systems that refuse to delete an
    // open file.
    const bool same = same_prefix(image, read_back);
    std::error_code ec;
    std::filesystem::remove(read_back, ec);
    return same;
}
