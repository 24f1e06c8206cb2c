#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "cantool/link/timing.h"

// A failure of the serial line (open, read or write) with the system's words.
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
    // The system's error number where there is one (EBUSY: the port is in use), else 0.
    int code() const { return code_; }

private:
    int code_;
};

// The few operations the converter link needs of a serial port. One
// implementation per operating system; the link and the bootloader above it
// know only this.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // Writes all bytes; returns the count, or -1 when the write limit passed
    // first. Throws LinkError on an I/O failure.
    virtual long write(const char* data, std::size_t count) = 0;
    // Reads up to count bytes that are already waiting; returns the count
    // read. Throws LinkError on an I/O failure.
    virtual std::size_t read(char* data, std::size_t count) = 0;
    // Number of received bytes waiting. Throws LinkError when the line is gone.
    virtual std::size_t bytes_waiting() = 0;
    // Waits until input is waiting or `limit` passed; true when input is
    // waiting. Lets an answer be taken the moment it arrives.
    virtual bool wait_readable(std::chrono::microseconds limit) = 0;
    virtual void discard_input() = 0;
    virtual void discard_output() = 0;
};

// The device path of a port name on this system: on POSIX an absolute path
// as it stands, a bare name "X" as "/dev/X", the Windows form "\\.\X" as "/dev/X".
std::string device_path(const std::string& name);

// Opens the port the way this system names it (on POSIX: an absolute path
// as it stands, a bare name "X" as "/dev/X"), with the converter's settings:
// 3,000,000 bit/s where the device supports it, 8N1, no flow control, and the
// read and write limits of timing. The port is held exclusively (see
// port_lock.h): a port another program holds throws LinkError with EBUSY and
// the words "port in use". Throws LinkError with the system's words.
std::unique_ptr<SerialPort> open_serial_port(const std::string& name, const Timing& timing);
