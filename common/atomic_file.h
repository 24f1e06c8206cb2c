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

//
// The temporary file is named ".NAME.PID-RANDOM.tmp" and locked while it is
// written. A kill can leave one behind; the next successful write of NAME
// removes the leftovers of that name whose process is gone and whose lock
// nobody holds.
WriteResult write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or is larger than max_bytes.
bool read_file(const std::filesystem::path& path, std::string& out,
               std::size_t max_bytes = 64u * 1024u * 1024u);

// The same, saying why not: a missing file (no entry of that name), one larger
// than max_bytes, or anything else that keeps it from being read (a folder, a
// FIFO, a symbolic link that loops or leads nowhere, no rights).
struct ReadResult {
    enum Status { Ok, Missing, TooLarge, Failed } status = Failed;
    std::string reason; // for TooLarge and Failed: what to tell the user after the file's name
    explicit operator bool() const { return status == Ok; }
};
ReadResult read_file_checked(const std::filesystem::path& path, std::string& out,
                             std::size_t max_bytes = 64u * 1024u * 1024u);
