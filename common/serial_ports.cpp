/*
 * Lists the serial ports and CAN adapters of a Linux system from its sysfs and /dev folders. The
 * listing takes its folders and its UART check as parameters; the public calls without parameters
 * supply the system's own, and the name lists are drawn from the same result. For each tty entry
 * the name is tested first, then the device behind it, then the UART check, and only a USB port
 * gets a product name and a stable link. Folders that cannot be opened for listing simply
 * contribute nothing.
 */
#include "common/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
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
    // Searching backwards from position 0 can match only at the start, so the rest of the name is
    // never scanned.
    return name.rfind(prefix, 0) == 0;
}

// "ttyS10" after "ttyS2": same stem, then the number.
bool natural_less(const std::string& a, const std::string& b)
{
    // Cuts a name into its stem and trailing number: "ttyS10" becomes ("ttyS", 10) and sorts after
    // ("ttyS", 2).
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        const std::string digits = s.substr(i);
        // A name without a number gets -1 and so precedes number 0. Nine digits at most are
        // converted, which fits even a 32-bit long, so std::stol cannot throw for its range.
        return std::make_pair(s.substr(0, i), digits.empty() ? -1L : std::stol(digits.substr(0, 9)));
    };
    return split(a) < split(b);
}

// The 8250 driver registers every possible UART; only those where a chip
// answered report a type other than "unknown".
bool uart_answers(const std::string& name)
{
#if defined(__linux__)
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming this process's controlling terminal.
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

// The USB device's product name: the device folder of a USB serial port
// lies below its USB interface, which lies below the USB device that holds
// "product". Climbs a few levels only, so nothing outside the device's own
// branch is read.
std::string usb_product(const fs::path& device)
{
    std::error_code ec;
    // The links must be resolved first: parent_path only shortens the text, so on the unresolved
    // path the climb would go through the class folder instead of the device tree.
    fs::path at = fs::canonical(device, ec);
    if (ec) return {};
    // Looks in the device folder and up to three parents. For a ttyUSB port these are the port,
    // its interface, then the USB device, where "product" is found at level 2.
    for (int level = 0; level < 4 && !at.empty() && at != at.root_path(); ++level, at = at.parent_path()) {
        std::ifstream in(at / "product");
        std::string line;
        if (in && std::getline(in, line)) {
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
            return line;
        }
    }
    return {};
}

// The stable link of every port in by_id, by the port's name.
std::map<std::string, std::string> stable_links(const fs::path& by_id)
{
    std::map<std::string, std::string> links;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(by_id, ec)) entries.push_back(entry.path());
    // Directory order is unspecified; sorting makes the link kept for a port with several links
    // the same on every run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& link : entries) {
        std::error_code e2;
        const fs::path target = fs::read_symlink(link, e2);
        if (e2) continue;
        // A target such as "../../ttyUSB0" is reduced to "ttyUSB0", the key under which the
        // listing looks it up.
        links.emplace(target.filename().string(), link.string()); // the first link of a port stays
    }
    return links;
}

bool is_usb_name(const std::string& name)
{
    return has_prefix(name, "ttyUSB") || has_prefix(name, "ttyACM");
}

} // namespace

std::vector<SerialPortInfo> list_serial_ports_in(const fs::path& sys_class_tty, const fs::path& by_id,
                                                 const std::function<bool(const std::string&)>& uart_present)
{
    std::vector<SerialPortInfo> ports;
    std::error_code ec;
    const auto links = stable_links(by_id);
    for (const auto& entry : fs::directory_iterator(sys_class_tty, ec)) {
        SerialPortInfo port;
        port.name = entry.path().filename().string();
        port.usb = is_usb_name(port.name);
        const bool uart = has_prefix(port.name, "ttyS");
        if (!port.usb && !uart) continue;
        std::error_code e2;
        if (!fs::exists(entry.path() / "device", e2)) continue;
        // Asked last, and for ttyS names only, because the system's check has to open the port.
        if (uart && !uart_present(port.name)) continue;
        if (port.usb) {
            port.product = usb_product(entry.path() / "device");
            if (const auto link = links.find(port.name); link != links.end()) port.by_id = link->second;
        }
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        // When just one of the two is USB, that one comes first; the natural order decides only
        // within a group.
        if (a.usb != b.usb) return a.usb;
        return natural_less(a.name, b.name);
    });
    return ports;
}

std::vector<SerialPortInfo> list_serial_ports()
{
    return list_serial_ports_in("/sys/class/tty", "/dev/serial/by-id", uart_answers);
}

std::vector<std::string> enum_ports_in(const fs::path& sys_class_tty,
                                       const std::function<bool(const std::string&)>& uart_present)
{
    std::vector<std::string> names;
    // The empty folder yields no stable links, which the names do not need.
    for (const SerialPortInfo& port : list_serial_ports_in(sys_class_tty, {}, uart_present))
        names.push_back(port.name);
    return names;
}

std::vector<std::string> EnumPorts()
{
    std::vector<std::string> names;
    for (const SerialPortInfo& port : list_serial_ports()) names.push_back(port.name);
    return names;
}

std::vector<std::string> can_adapter_ports(const fs::path& dev, const fs::path& net)
{
    std::vector<std::string> ports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dev, ec))
        if (has_prefix(entry.path().filename().string(), "ttyACM")) ports.push_back("slcan:" + entry.path().string());
    for (const auto& entry : fs::directory_iterator(net, ec)) {
        std::ifstream type(entry.path() / "type");
        int value = 0;
        // ARPHRD_CAN
        if (type >> value && value == 280) ports.push_back("socketcan:" + entry.path().filename().string());
    }
    // This is plain text order, not the natural order of the serial list: "slcan:" entries precede
    // "socketcan:" ones, and "can10" precedes "can2".
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::string port_permission_advice(const std::string& port)
{
    return "This user may not open " + port + ".\n"
           "On Linux, serial ports belong to the group \"dialout\": add yourself with\n"
           "    sudo usermod -aG dialout $USER\n"
           "then log out and in again. Or give the converter a udev rule, e.g. in\n"
           "/etc/udev/rules.d/99-can-converter.rules:\n"
           "    SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", MODE=\"0666\"\n"
           "(with your converter's vendor id, from lsusb), then unplug it and plug it in again.";
}
