#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The serial ports a user can pick, by the system's names ("ttyUSB0",
// "ttyACM0", "ttyS0"), in natural order (ttyS2 before ttyS10).
//
// On Linux a name counts when /sys/class/tty/<name>/device exists (a real
// device stands behind it, not a virtual console or a pty) and the name is
// one of ttyUSB*, ttyACM*, ttyS*. The kernel keeps a ttyS entry for every
// possible UART even where no chip answers, so a ttyS port counts only when
// the driver reports a known UART type for it.
std::vector<std::string> EnumPorts();

// The same rule over given folders, for tests: sys_class_tty in place of
// /sys/class/tty, and uart_present deciding about ttyS names (given the
// name, e.g. "ttyS0").
std::vector<std::string> enum_ports_in(const std::filesystem::path& sys_class_tty,
                                       const std::function<bool(const std::string&)>& uart_present);
