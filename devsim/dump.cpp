/*
 * Writes the simulated device's memory areas and its counters as five files into one folder. The
 * contents are all built before the first write, then written in list order; the first failure
 * ends the run with its text, and files written before it stay.
 */
#include "devsim/dump.h"

#include "common/atomic_file.h"
#include "devsim/bootloader.h"

#include <system_error>
#include <utility>
#include <vector>

namespace devsim {

std::string firmware_image(const SparseMemory& memory)
{
    // The + 1 counts the highest written byte itself: if that is 0x8003, the image holds 4 bytes.
    // With nothing written in the range the image is empty.
    const auto last = memory.highest_written(kFirmwareStart, kProjectStart);
    if (!last) return {};
    return memory.read_range(kFirmwareStart, *last - kFirmwareStart + 1);
}

std::string write_dumps(const std::filesystem::path& folder, const SparseMemory& memory, const Counters& counters)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create " + folder.string() + ": " + ec.message();
    const std::vector<std::pair<const char*, std::string>> files = {
        {"firmware.bin", firmware_image(memory)},
        {"config.bin", memory.read_range(kProjectStart, kProjectSize)},
        {"fw_record.bin", memory.read_range(kFirmwareRecordAddress, 12)},
        {"protection.bin", memory.read_range(kProtectionAddress, 4)},
        {"counters.txt", counters.to_text()},
    };
    for (const auto& [name, bytes] : files) {
        const auto result = write_file_atomic(folder / name, bytes);
        if (!result) return "cannot write " + (folder / name).string() + ": " + result.error;
    }
    return {};
}

} // namespace devsim
