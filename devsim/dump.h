#pragma once
#include "devsim/counters.h"
#include "devsim/sparse_memory.h"

#include <filesystem>
#include <string>

namespace devsim {

// The dump files, by name and content:
//   firmware.bin   from 0x8000 up to the highest written byte below 0x67800
//   config.bin     the 4096 bytes of the project area at 0x67800
//   fw_record.bin  the 12 bytes at 0x78100
//   protection.bin the 4 bytes at 0x78000
//   counters.txt   Counters::to_text
// Unwritten bytes read as FF. Each file is written atomically. Returns an
// empty text on success, else what went wrong.
std::string write_dumps(const std::filesystem::path& folder, const SparseMemory& memory, const Counters& counters);

std::string firmware_image(const SparseMemory& memory);

} // namespace devsim
