// The serial port on POSIX systems (termios). Everything Linux-specific of
// the update tool's serial line lives in this file.
#include "cantool/link/serial_port.h"

#include "cantool/link/link_clock.h"
#include "cantool/link/port_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string system_words(const std::string& what, int err)
{
    return what + ": " + std::strerror(err) + " (" + std::to_string(err) + ")";
}

LinkError system_error(const std::string& what, int err)
{
    return LinkError(system_words(what, err), err);
}

class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort(const std::string& name, const Timing& timing)
        : path_(device_path(name)), limit_(timing.io_limit)
    {
        fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            const int err = errno;
            if (err == EBUSY) throw LinkError(path_ + ": port in use (" + std::strerror(err) + ")", err);
            throw system_error(path_, err);
        }
        try {
            configure();
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
    }

    ~PosixSerialPort() override { close(); }

    void close() override
    {
        if (fd_ >= 0) ::close(fd_); // also drops the flock
        fd_ = -1;
        lock_.reset();
    }

    bool is_open() const override { return fd_ >= 0; }

    long write(const char* data, std::size_t count) override
    {
        require_open();
        const auto deadline = std::chrono::steady_clock::now() + limit_;
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, data + done, count - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) throw LinkError(system_words("write " + path_, errno));
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !wait_for(POLLOUT, static_cast<int>(left.count()))) {
                stalled_ = true;
                return -1;
            }
        }
        return static_cast<long>(done);
    }

    std::size_t read(char* data, std::size_t count) override
    {
        require_open();
        if (count == 0) return 0;
        for (;;) {
            const ssize_t n = ::read(fd_, data, count);
            if (n > 0) return static_cast<std::size_t>(n);
            if (n == 0) throw LinkError("read " + path_ + ": the line was hung up");
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                if (!wait_for(POLLIN, static_cast<int>(limit_.count()))) return 0;
                continue;
            }
            throw LinkError(system_words("read " + path_, errno));
        }
    }

    std::size_t bytes_waiting() override
    {
        require_open();
        // A hung-up line (the converter unplugged, the far end of a pty
        // closed) shows as POLLHUP; treat it as the I/O error it is.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN))
            throw LinkError("read " + path_ + ": the line was hung up");
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) < 0) throw LinkError(system_words("read " + path_, errno));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    bool wait_readable(std::chrono::microseconds limit) override
    {
        require_open();
        precise_wake_ups();
        timespec ts{static_cast<time_t>(limit.count() / 1000000), static_cast<long>(limit.count() % 1000000) * 1000};
        pollfd p{fd_, POLLIN, 0};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno != EINTR) throw system_error("poll " + path_, errno);
        // A hang-up shows to the next bytes_waiting() as the error it is.
        return r > 0;
    }

    void discard_input() override
    {
        require_open();
        ::tcflush(fd_, TCIFLUSH);
    }

    // Our writes return only when the kernel has taken every byte, so in the
    // normal case nothing of ours is pending that should be thrown away: the
    // previous line must still reach the converter. On a pty TCOFLUSH would
    // even delete a line the far end has not read yet. Only the rest of a
    // write that hit its limit (a stuck line) is dropped, so it cannot come
    // out later glued to the next command.
    void discard_output() override
    {
        require_open();
        if (stalled_) {
            ::tcflush(fd_, TCOFLUSH);
            stalled_ = false;
        }
    }

private:
    void require_open() const
    {
        if (fd_ < 0) throw LinkError(path_ + ": the port is not open");
    }

    bool wait_for(short events, int timeout_ms)
    {
        pollfd p{fd_, events, 0};
        for (;;) {
            const int r = ::poll(&p, 1, timeout_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) throw LinkError(system_words("poll " + path_, errno));
            if (r == 0) return false;
            if (p.revents & (events)) return true;
            throw LinkError("read " + path_ + ": the line was hung up");
        }
    }

    void configure()
    {
        // One program at a time on a converter, as on systems whose ports
        // open exclusively. flock holds for root too (TIOCEXCL does not).
        if (::flock(fd_, LOCK_EX | LOCK_NB) < 0)
            throw LinkError(path_ + ": port in use (" + std::strerror(errno) + ")", EBUSY);
        // Keeps other programs from opening the line as long as we hold it
        // (root is not kept out; flock and the lock file cover that).
        ::ioctl(fd_, TIOCEXCL);
        lock_ = PortLock::take(path_);
        termios tio{};
        if (::tcgetattr(fd_, &tio) < 0) throw LinkError(system_words(path_ + " is not a serial port", errno));
        ::cfmakeraw(&tio);
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        // 3,000,000 bit/s where the driver knows it; a pty or an adapter
        // without it keeps its rate (the rate of a pty means nothing).
#ifdef B3000000
        termios fast = tio;
        if (::cfsetispeed(&fast, B3000000) == 0 && ::cfsetospeed(&fast, B3000000) == 0
            && ::tcsetattr(fd_, TCSANOW, &fast) == 0)
            return;
#endif
        if (::tcsetattr(fd_, TCSANOW, &tio) < 0) throw LinkError(system_words(path_ + " settings", errno));
    }

    std::string path_;
    std::unique_ptr<PortLock> lock_;
    std::chrono::milliseconds limit_;
    int fd_ = -1;
    bool stalled_ = false;
};

} // namespace

std::unique_ptr<SerialPort> open_serial_port(const std::string& name, const Timing& timing)
{
    return std::make_unique<PosixSerialPort>(name, timing);
}

std::string device_path(const std::string& port)
{
    std::string name = port;
    // A name in the Windows device form ("\\.\ttyUSB0") means the bare name here.
    if (name.rfind("\\\\.\\", 0) == 0) name.erase(0, 4);
    if (!name.empty() && name.front() == '/') return name;
    return "/dev/" + name;
}
