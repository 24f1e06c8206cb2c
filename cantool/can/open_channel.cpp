/*
 * Turns the text of a port setting into an adapter kind and a device name, builds the channel for
 * an adapter on a serial port, and lists the ports on offer. candidate_ports() passes prefixed
 * names back through read_port(), so a listed port gets the same kind as when it is typed in.
 */
#include "cantool/can/open_channel.h"

#include <algorithm>
#include <cctype>

#include "cantool/can/slcan_channel.h"
#include "cantool/link/converter_link.h"
#include "common/serial_ports.h"

PortChoice read_port(const std::string& port)
{
    PortChoice choice;
    const std::size_t colon = port.find(':');
    // A colon in first place or after anything but letters makes no prefix, so ":can0" stays a
    // plain device name.
    const bool prefixed = colon != std::string::npos && colon > 0 &&
                          std::all_of(port.begin(), port.begin() + static_cast<long>(colon),
                                      [](unsigned char c) { return std::isalpha(c) != 0; });
    if (!prefixed) {
        choice.device = port;
        return choice;
    }
    std::string prefix = port.substr(0, colon);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
    choice.device = port.substr(colon + 1);
    if (prefix == "slcan")
        choice.kind = AdapterKind::Slcan;
    else if (prefix == "socketcan")
        choice.kind = AdapterKind::SocketCan;
    else
        choice.error = "unknown adapter \"" + port.substr(0, colon + 1) + "\" in the port " + port +
                       ": use slcan:DEVICE for an SLCAN adapter, socketcan:INTERFACE for a SocketCAN interface, "
                       "or the converter's port as it stands";
    // An unknown prefix keeps its own message. It also leaves the kind at Converter, so `error`
    // has to be looked at before `kind`.
    if (choice.error.empty() && choice.device.empty())
        choice.error = "the port " + port + " names no " +
                       (choice.kind == AdapterKind::Slcan ? "device after \"slcan:\"" : "interface after \"socketcan:\"");
    return choice;
}

const char* adapter_word(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::Slcan: return "slcan";
    case AdapterKind::SocketCan: return "socketcan";
    case AdapterKind::Converter: break;
    }
    return "converter";
}

std::unique_ptr<CanChannel> serial_channel(AdapterKind kind, SerialPort& port, const std::string& device,
                                           const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock)
{
    // Building the SLCAN channel already exchanges commands with the adapter, so the port must be
    // open and LinkError can come from here.
    if (kind == AdapterKind::Slcan) return std::make_unique<SlcanChannel>(port, timing, cancel, clock, device);
    return std::make_unique<ConverterLink>(port, timing, cancel, clock, device);
}

std::vector<PortCandidate> candidate_ports(const std::filesystem::path& dev, const std::filesystem::path& net)
{
    std::vector<PortCandidate> ports;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dev, ec))
        if (entry.path().filename().string().starts_with("ttyUSB"))
            ports.push_back({entry.path().string(), AdapterKind::Converter});
    for (const std::string& port : can_adapter_ports(dev, net)) ports.push_back({port, read_port(port).kind});
    // Directory order is unspecified. The comparison is by character, so ttyUSB10 comes before
    // ttyUSB2.
    std::sort(ports.begin(), ports.end(), [](const PortCandidate& a, const PortCandidate& b) { return a.port < b.port; });
    return ports;
}
