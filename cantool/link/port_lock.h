#pragma once
#include <memory>
#include <string>

// The lock file serial programs on this system leave in the lock folder
// ("LCK..ttyUSB0" holding the owner's process id), so that a terminal
// program or a second update tool keeps off a port we use, and we off theirs.
// A lock whose owner no longer runs is stale and taken over.
class PortLock {
public:
    // Takes the lock for the device at `path` (symbolic links followed, so
    // two names of one port share it). Throws LinkError (EBUSY, "port in
    // use") when a running program holds it. Where no lock folder can be
    // written (an unprivileged user on some systems) nothing is locked:
    // the exclusive open still keeps a second program off.
    static std::unique_ptr<PortLock> take(const std::string& path);
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // The lock file's name for a device path: "/dev/ttyUSB0" → "LCK..ttyUSB0", "/dev/pts/3" → "LCK..pts_3".
    static std::string file_name(const std::string& device_path);

private:
    explicit PortLock(std::string file) : file_(std::move(file)) {}
    std::string file_;
};
