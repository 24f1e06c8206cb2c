#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One serial port a user can pick.
struct SerialPortInfo {
    std::string name;    // the system's name: "ttyUSB0", "ttyACM0", "ttyS0"
    std::string by_id;   // its stable link, "/dev/serial/by-id/usb-FTDI_…-if00-port0"; empty when none
    std::string product; // the USB device's product name, "FT232R USB UART"; empty when none
    bool usb = false;    // a USB serial converter (ttyUSB*, ttyACM*)

    // What to open and to remember: the stable link where there is one, so
    // the same converter is found again on another USB socket.
    std::string open_name() const { return by_id.empty() ? name : by_id; }
};

// The serial ports a user can pick: USB serial converters first (ttyACM*,
// ttyUSB*), then the board's UARTs (ttyS*), each group in natural order
// (ttyS2 before ttyS10).
//
// On Linux a name counts when /sys/class/tty/<name>/device exists (a real
// device stands behind it, not a virtual console or a pty) and the name is
// one of ttyUSB*, ttyACM*, ttyS*. The kernel keeps a ttyS entry for every
// possible UART even where no chip answers, so a ttyS port counts only when
// the driver reports a known UART type for it.
std::vector<SerialPortInfo> list_serial_ports();

// The same rule over given folders, for tests: sys_class_tty in place of
// /sys/class/tty, by_id in place of /dev/serial/by-id, and uart_present
// deciding about ttyS names (given the name, e.g. "ttyS0").
std::vector<SerialPortInfo> list_serial_ports_in(const std::filesystem::path& sys_class_tty,
                                                 const std::filesystem::path& by_id,
                                                 const std::function<bool(const std::string&)>& uart_present);

// The names alone, in the same order.
std::vector<std::string> EnumPorts();
std::vector<std::string> enum_ports_in(const std::filesystem::path& sys_class_tty,
                                       const std::function<bool(const std::string&)>& uart_present);

// The CAN adapters a window may offer beside the serial ports, each as the
// update tool's PORT item names it: "slcan:/dev/ttyACM0" for every ttyACM*
// in dev (a possible SLCAN adapter), "socketcan:can0" for every network
// interface in net whose type is 280 (a CAN interface); sorted by name.
std::vector<std::string> can_adapter_ports(const std::filesystem::path& dev = "/dev",
                                           const std::filesystem::path& net = "/sys/class/net");

// How to fix a port that refused this user ("Permission denied"), in a few
// lines for a message box.
std::string port_permission_advice(const std::string& port);
