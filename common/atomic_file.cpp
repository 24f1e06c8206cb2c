#include "common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

WriteResult failure(const fs::path& target, const std::string& what, int err)
{
    return {false, "Cannot write \"" + target.string() + "\": " + what + ": " + std::strerror(err)};
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// ".NAME." : what every temporary file of NAME begins with.
std::string temp_prefix(const fs::path& target)
{
    return "." + target.filename().string() + ".";
}

// The writer's process id in a leftover's name ".NAME.PID-RANDOM.tmp"; 0 when
// the name is not of that form (older leftovers ".NAME.RANDOM.tmp" hold none).
pid_t writer_of(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return -1;
    name = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const auto dash = name.find('-');
    if (dash == std::string_view::npos)
        return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos ? 0 : -1;
    pid_t pid = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 400000000) return -1;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 ? pid : -1;
}

// A leftover nobody holds: its writer is gone and its lock is free. (Both are
// asked: a process id can be reused, and a lock is not taken at once.)
bool abandoned(const fs::path& file, pid_t writer)
{
    if (writer > 0 && !(::kill(writer, 0) != 0 && errno == ESRCH)) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool free = plain && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Removes the temporary files of `prefix` that kills or crashes left in `folder`.
// Older leftovers without a process id are removed once they are an hour old.
void remove_leftovers(const fs::path& folder, const std::string& prefix)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t writer = writer_of(name, prefix);
        if (writer < 0) continue;
        if (writer == 0) {
            std::error_code time_ec;
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(it->path(), time_ec);
            if (time_ec || age < std::chrono::hours(1)) continue;
        }
        if (abandoned(it->path(), writer)) ::unlink(it->path().c_str());
    }
}

} // namespace

WriteResult write_file_atomic(const fs::path& target, std::string_view bytes)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A new file is created 0644 and the kernel applies the umask; a replaced
    // file keeps its permissions. (Reading the umask would mean setting it,
    // which races with other threads creating files.)
    struct stat old_stat {};
    const bool replacing = ::stat(target.c_str(), &old_stat) == 0;
    std::string temp;
    int fd = -1;
    std::random_device random;
    const std::string prefix = temp_prefix(target);
    const std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / (prefix + pid + "-" + std::to_string(random()) + ".tmp")).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failure(target, "cannot create a temporary file", errno);
    // Held until the file is closed: tells a later cleaner this one is in use.
    ::flock(fd, LOCK_EX | LOCK_NB);

    const bool mode_kept = !replacing || ::fchmod(fd, old_stat.st_mode & 07777) == 0;
    if (!mode_kept || !write_all(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(target, "write failed", err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(target, "write failed", err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(target, "cannot replace the file", err);
    }
    // Make the rename itself durable.
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    remove_leftovers(folder, prefix);
    return {true, {}};
}

namespace {

std::string size_text(std::size_t bytes)
{
    constexpr std::size_t kMiB = 1024u * 1024u;
    std::string text = std::to_string(bytes) + " bytes";
    if (bytes >= kMiB && bytes % kMiB == 0) text = std::to_string(bytes / kMiB) + " MiB (" + text + ")";
    return text;
}

ReadResult too_large(std::size_t max_bytes)
{
    return {ReadResult::TooLarge, "the file is larger than the limit of " + size_text(max_bytes)};
}

} // namespace

ReadResult read_file_checked(const fs::path& path, std::string& out, std::size_t max_bytes)
{
    out.clear();
    // Non-blocking, so a FIFO in the file's place is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat link {};
        // Only no entry at all is a missing file: a link that loops or leads
        // nowhere is there, and cannot be read.
        if ((err == ENOENT || err == ENOTDIR) && ::lstat(path.c_str(), &link) != 0)
            return {ReadResult::Missing, {}};
        if (err == ENOENT) return {ReadResult::Failed, "it is a symbolic link that leads nowhere"};
        return {ReadResult::Failed, std::strerror(err)};
    }
    struct stat info {};
    ReadResult result{ReadResult::Ok, {}};
    if (::fstat(fd, &info) != 0) result = {ReadResult::Failed, std::strerror(errno)};
    else if (S_ISDIR(info.st_mode)) result = {ReadResult::Failed, "it is a folder"};
    else if (!S_ISREG(info.st_mode)) result = {ReadResult::Failed, "it is not a regular file"};
    else if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) result = too_large(max_bytes);
    char buffer[65536];
    while (result) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result = {ReadResult::Failed, std::strerror(errno)};
        } else if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            result = too_large(max_bytes); // grew while being read
        } else {
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!result) out.clear();
    return result;
}

bool read_file(const fs::path& path, std::string& out, std::size_t max_bytes)
{
    return static_cast<bool>(read_file_checked(path, out, max_bytes));
}
