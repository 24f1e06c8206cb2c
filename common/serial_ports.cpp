#include "common/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace fs = std::filesystem;

namespace {

bool has_prefix(const std::string& name, const char* prefix)
{
    return name.rfind(prefix, 0) == 0;
}

// "ttyS10" after "ttyS2": same stem, then the number.
bool natural_less(const std::string& a, const std::string& b)
{
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        const std::string digits = s.substr(i);
        return std::make_pair(s.substr(0, i), digits.empty() ? -1L : std::stol(digits.substr(0, 9)));
    };
    return split(a) < split(b);
}

// The 8250 driver registers every possible UART; only those where a chip
// answered report a type other than "unknown".
bool uart_answers(const std::string& name)
{
#if defined(__linux__)
    const int fd = ::open(("/dev/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
#else
    (void)name;
    return false;
#endif
}

} // namespace

std::vector<std::string> enum_ports_in(const fs::path& sys_class_tty,
                                       const std::function<bool(const std::string&)>& uart_present)
{
    std::vector<std::string> ports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sys_class_tty, ec)) {
        const std::string name = entry.path().filename().string();
        const bool usb = has_prefix(name, "ttyUSB") || has_prefix(name, "ttyACM");
        const bool uart = has_prefix(name, "ttyS");
        if (!usb && !uart) continue;
        std::error_code e2;
        if (!fs::exists(entry.path() / "device", e2)) continue;
        if (uart && !uart_present(name)) continue;
        ports.push_back(name);
    }
    std::sort(ports.begin(), ports.end(), natural_less);
    return ports;
}

std::vector<std::string> EnumPorts()
{
    return enum_ports_in("/sys/class/tty", uart_answers);
}
