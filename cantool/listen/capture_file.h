#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The capture's output file. A capture is a stream, not a document: it is
// written where it stands (not to a temporary file renamed at the end), so
// that whatever ends the program leaves the frames captured so far. Lines
// are collected and written whole, at every flush(): a crash or kill -9
// loses at most the lines since the last flush and never leaves half a
// line; a power cut may lose what the system had not yet put on the disk.
class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Opens the file for writing, creating it, without emptying it yet: an
    // existing file stays whole until begin(). Empty text when done, else
    // the path and the system's words.
    std::string open(const std::filesystem::path& path);
    // Empties the file: the capture starts.
    std::string begin();
    // The capture did not start (the port did not open): the file is left
    // as it was before open(); one that open() made is removed.
    void abandon();

    void add(std::string_view line) { buffer_ += line; }
    // Writes the lines added since the last flush.
    std::string flush();
    // flush(), then the data to the disk and the file closed.
    std::string finish();

    std::uint64_t bytes_written() const { return written_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::string failure(const char* what, int error) const;

    int fd_ = -1;
    bool made_ = false; // open() created the file
    std::filesystem::path path_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};
