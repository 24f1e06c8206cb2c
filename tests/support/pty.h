#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// One end of a pseudo-terminal as a test holds it. Either a fresh pair,
// where the test plays the far side and the code under test opens path()
// as its serial port; or an existing terminal (devsim's link) opened raw,
// the way a port would open it. Every read and write is bounded.
class Pty {
public:
    using ms = std::chrono::milliseconds;

    // A fresh pair; this object holds the controlling side. Throws
    // std::runtime_error when the system gives no pty.
    Pty();
    // Opens `terminal` raw and non-blocking; ok() says whether it opened.
    explicit Pty(const std::filesystem::path& terminal);
    ~Pty() { close(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The terminal the code under test opens (fresh pair), or the one opened.
    const std::string& path() const { return path_; }

    // Hangs up: whoever holds the other end finds the line dead.
    void close();

    // Writes every byte, waiting while the terminal is full; false on a
    // failure or when `limit` passed first.
    [[nodiscard]] bool write(std::string_view bytes, ms limit = ms(15000));
    // Reads what arrives until nothing came for `quiet`, or `limit` passed.
    std::string read_for(ms quiet, ms limit = ms(10000));
    // Reads until at least n bytes arrived or `limit` passed.
    std::string read_bytes(std::size_t n, ms limit = ms(10000));
    // Appends what comes within `wait`; false on silence or a closed line
    // (then hung_up() holds).
    bool read_some(std::string& into, ms wait);
    bool hung_up() const { return hung_up_; }

private:
    int fd_ = -1;
    std::string path_;
    bool hung_up_ = false;
};
