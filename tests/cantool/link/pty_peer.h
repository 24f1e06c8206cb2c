#pragma once
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

// The far side of a pseudo-terminal, played by a test: the code under test
// opens slave_path() as its serial port, the test writes and reads here.
class PtyPeer {
public:
    PtyPeer()
    {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ < 0 || ::grantpt(fd_) < 0 || ::unlockpt(fd_) < 0) throw std::runtime_error("no pty");
        char name[128];
        if (::ptsname_r(fd_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
        slave_ = name;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPeer() { close(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& slave_path() const { return slave_; }
    int fd() const { return fd_; }

    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Writes everything (waits while the pty is full).
    void write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                throw std::runtime_error("pty write failed");
            } else {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }

    // Reads what arrives until nothing came for `quiet`, or `limit` passed.
    std::string read_for(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0 || !(p.revents & POLLIN)) break;
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Reads until at least n bytes arrived or limit passed.
    std::string read_bytes(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (out.size() < n && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            char buf[4096];
            const ssize_t k = ::read(fd_, buf, sizeof buf);
            if (k > 0) out.append(buf, static_cast<std::size_t>(k));
        }
        return out;
    }

private:
    int fd_ = -1;
    std::string slave_;
};
