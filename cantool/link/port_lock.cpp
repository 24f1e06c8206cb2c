#include "cantool/link/port_lock.h"

#include "cantool/link/serial_port.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string lock_folder()
{
    for (const char* folder : {"/run/lock", "/var/lock"})
        if (::access(folder, W_OK | X_OK) == 0) return folder;
    return {};
}

// The process id in a lock file, or 0 when it holds none.
long owner_of(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return 0;
    long pid = 0;
    if (std::fscanf(f, "%ld", &pid) != 1) pid = 0;
    std::fclose(f);
    return pid;
}

bool running(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The program a process runs, by the system's own name for it; empty when
// the system does not tell.
std::string program_of(long pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string name;
    if (std::FILE* f = std::fopen((proc + "/comm").c_str(), "r")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, f)) name = text;
        std::fclose(f);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) return name;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) return {};
    name.assign(exe, static_cast<std::size_t>(n));
    return name.substr(name.find_last_of('/') + 1);
}

} // namespace

std::string PortLock::file_name(const std::string& device_path)
{
    std::string name = device_path;
    if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

std::unique_ptr<PortLock> PortLock::take(const std::string& path)
{
    const std::string folder = lock_folder();
    if (folder.empty()) return nullptr;
    char real[PATH_MAX];
    const std::string device = ::realpath(path.c_str(), real) ? std::string(real) : path;
    const std::string file = folder + "/" + file_name(device);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
            const bool written = ::write(fd, text, static_cast<std::size_t>(n)) == n;
            ::close(fd);
            if (!written) {
                ::unlink(file.c_str());
                return nullptr; // a full lock folder must not keep the user off the device
            }
            return std::unique_ptr<PortLock>(new PortLock(file));
        }
        if (errno != EEXIST) return nullptr;
        const long owner = owner_of(file);
        // Our own number in it can only be left from a process that is gone.
        if (owner != static_cast<long>(::getpid()) && running(owner)) {
            // A lock left by a killed program may name a number that another
            // program now has: the user is told which, and judges.
            const std::string program = program_of(owner);
            throw LinkError(path + ": port in use (process " + std::to_string(owner) +
                                (program.empty() ? "" : ", program \"" + program + "\"") + ", holds " + file + ")",
                            EBUSY);
        }
        ::unlink(file.c_str()); // stale: its owner is gone
    }
    throw LinkError(path + ": port in use (" + file + " cannot be taken over)", EBUSY);
}

PortLock::~PortLock()
{
    if (owner_of(file_) == static_cast<long>(::getpid())) ::unlink(file_.c_str());
}
