#pragma once
#include <memory>

#include "cantool/link/serial_port.h"

// A port the worker may own and close while the test keeps the one behind
// it (a ScriptedPort), to read what its far side heard once the worker is idle.
class BorrowedPort final : public SerialPort {
public:
    explicit BorrowedPort(SerialPort& port) : port_(port) {}

    static std::unique_ptr<SerialPort> of(SerialPort& port) { return std::make_unique<BorrowedPort>(port); }

    void close() override { port_.close(); }
    bool is_open() const override { return port_.is_open(); }
    long write(const char* data, std::size_t count) override { return port_.write(data, count); }
    std::size_t read(char* data, std::size_t count) override { return port_.read(data, count); }
    std::size_t bytes_waiting() override { return port_.bytes_waiting(); }
    bool wait_readable(std::chrono::microseconds limit) override { return port_.wait_readable(limit); }
    void discard_input() override { port_.discard_input(); }
    void discard_output() override { port_.discard_output(); }

private:
    SerialPort& port_;
};
