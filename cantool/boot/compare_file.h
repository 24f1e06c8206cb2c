#pragma once
#include <filesystem>

// Whether the first N bytes of `image` (N = its size) equal the bytes at the
// same positions of `read_back`; the read-back may be longer (it is written in
// whole blocks). A missing or short read-back counts as different. The
// read-back is deleted in every case.
bool Confronta_File(const std::filesystem::path& image, const std::filesystem::path& read_back);
