#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cantool/can/can_channel.h"
#include "cantool/link/serial_port.h"

// Which adapter the PORT item names: "slcan:/dev/ttyACM0" an SLCAN adapter,
// "socketcan:can0" a SocketCAN interface, a plain name or path the converter.
enum class AdapterKind { Converter, Slcan, SocketCan };

struct PortChoice {
    AdapterKind kind = AdapterKind::Converter;
    std::string device; // the port or interface without the prefix
    std::string error;  // an unknown prefix or an empty name, in words
};

// A prefix is a word of letters before the first ':' ("pci-0000:00:14.0"
// and paths stay plain names).
PortChoice read_port(const std::string& port);
// "converter", "slcan", "socketcan".
const char* adapter_word(AdapterKind kind);

// The channel for a port already opened (the converter, SLCAN). Throws
// LinkError when the adapter does not answer as its kind should.
std::unique_ptr<CanChannel> serial_channel(AdapterKind kind, SerialPort& port, const std::string& device,
                                           const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock);

// The ports a window may offer, with the adapter each may be: ttyUSB* as
// the converter, ttyACM* as SLCAN adapters, and the CAN network interfaces
// (type 280 in /sys/class/net/*/type) as SocketCAN, each as the PORT item
// says it ("slcan:/dev/ttyACM0", "socketcan:can0"), sorted by name.
struct PortCandidate {
    std::string port;
    AdapterKind kind;
};
std::vector<PortCandidate> candidate_ports(const std::filesystem::path& dev = "/dev",
                                           const std::filesystem::path& net = "/sys/class/net");
