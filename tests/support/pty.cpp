/*
 * Does bounded input and output on a non-blocking terminal descriptor. poll() does the waiting,
 * and the loops work out the time left to a single deadline before each wait. read_for() and
 * read_bytes() both build on read_some(), which appends one chunk and notes a dead line in
 * hung_up_.
 */
#include "support/pty.h"
#include "support/deadline.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

Pty::Pty()
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || ::grantpt(fd_) < 0 || ::unlockpt(fd_) < 0) throw std::runtime_error("no pty");
    char name[128];
    if (::ptsname_r(fd_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
    path_ = name;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Pty::Pty(const std::filesystem::path& terminal) : path_(terminal.string())
{
    // A failed open does not throw; it leaves fd_ negative, which ok() reports.
    fd_ = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    // Raw mode switches off echo, line editing and character translation, so bytes pass through
    // unchanged.
    if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
}

void Pty::close()
{
    if (fd_ >= 0) ::close(fd_);
    // With -1 stored, a second close() or the destructor does nothing.
    fd_ = -1;
}

bool Pty::write(std::string_view bytes, ms limit)
{
    const auto end = Clock::now() + limit;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            if (Clock::now() >= end) return false;
            // Sleeps until there is room, for 100 ms at most, or for 30 when only 30 are left. The
            // result of poll() is not needed, as the next write shows whether there is room.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, std::min(100, static_cast<int>(left_until(end).count())));
        }
    }
    return true;
}

bool Pty::read_some(std::string& into, ms wait)
{
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
        // EAGAIN and EINTR only mean nothing was read this time; end of file or another error
        // marks the line as hung up.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) hung_up_ = true;
        return false;
    }
    into.append(buf, static_cast<std::size_t>(n));
    return true;
}

std::string Pty::read_for(ms quiet, ms limit)
{
    std::string out;
    const auto end = Clock::now() + limit;
    // Each chunk starts the quiet time again: with quiet at 50 ms and bytes every 40 ms, reading
    // goes on until the limit.
    while (Clock::now() < end && read_some(out, std::min(quiet, left_until(end)))) {
    }
    return out;
}

std::string Pty::read_bytes(std::size_t n, ms limit)
{
    std::string out;
    const auto end = Clock::now() + limit;
    while (out.size() < n && Clock::now() < end) read_some(out, std::min(ms(20), left_until(end)));
    return out;
}
