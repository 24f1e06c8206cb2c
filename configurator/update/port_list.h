#pragma once
#include <string>
#include <vector>

// The serial ports a user may pick, by their system names (ttyUSB0 …, COM3 on
// Windows), in the system's order.
std::vector<std::string> list_serial_ports();
