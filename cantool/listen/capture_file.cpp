/*
 * Collects lines in memory and writes them to a POSIX file descriptor in whole batches. open()
 * comes first, then either begin() to empty the file or abandon() to back out; flush() may follow
 * any number of times and finish() closes. written_ counts the bytes of whole lines in the file
 * and is the offset a failed write is cut back to.
 */
#include "cantool/listen/capture_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CaptureFile::~CaptureFile()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string CaptureFile::failure(const char* what, int error) const
{
    return std::string(what) + " " + path_.string() + ": " + std::strerror(error);
}

std::string CaptureFile::open(const std::filesystem::path& path)
{
    path_ = path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return failure("cannot write", EISDIR);
    // Must be asked before the open below, which creates the file; abandon() removes only a file
    // that was not there.
    made_ = !std::filesystem::exists(path, ec);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return failure("cannot write", errno);
    return {};
}

std::string CaptureFile::begin()
{
    if (::ftruncate(fd_, 0) != 0) return failure("cannot empty", errno);
    return {};
}

void CaptureFile::abandon()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (made_) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

std::string CaptureFile::flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        // A signal interrupted the write before any byte went out: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            // A full disk took part of a line: the file ends at the last whole one.
            const std::size_t last = done == 0 ? std::string::npos : buffer_.rfind('\n', done - 1);
            // Example: the buffer holds "aaa\nbbb\n" and 6 bytes went out. The last LF among them
            // is at 3, so keep is 4: the file is cut after "aaa\n", and "bbb\n" stays in the
            // buffer for the next flush.
            const std::size_t keep = last == std::string::npos ? 0 : last + 1;
            [[maybe_unused]] const int r = ::ftruncate(fd_, static_cast<off_t>(written_ + keep));
            ::lseek(fd_, static_cast<off_t>(written_ + keep), SEEK_SET);
            written_ += keep;
            buffer_.erase(0, keep);
            return failure("cannot write", error);
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += done;
    buffer_.clear();
    return {};
}

std::string CaptureFile::finish()
{
    std::string error = flush();
    // EINVAL means the target, a pipe for instance, has no fsync; that is no failure of the
    // capture.
    if (error.empty() && ::fsync(fd_) != 0 && errno != EINVAL) error = failure("cannot write", errno);
    if (::close(fd_) != 0 && error.empty()) error = failure("cannot write", errno);
    // Keeps the destructor from closing the same descriptor number a second time.
    fd_ = -1;
    return error;
}
