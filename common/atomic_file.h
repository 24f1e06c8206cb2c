#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Every file the programs write goes through here: a temporary file in the
// target's folder, flushed and synced, then renamed over the target. A crash
// or a full disk leaves the old file or the new one, never a torn one.
struct WriteResult {
    bool ok = false;
    std::string error; // the system's words when !ok
    explicit operator bool() const { return ok; }
};

WriteResult write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or is larger than max_bytes.
bool read_file(const std::filesystem::path& path, std::string& out,
               std::size_t max_bytes = 64u * 1024u * 1024u);
