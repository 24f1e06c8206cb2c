#pragma once
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "cantool/can/open_channel.h"
#include "cantool/link/timing.h"

class StopRequest;
struct ToolCommandLine;

// --listen PORT --bitrate RATE --seconds S --out FILE, checked.
struct ListenRequest {
    std::string port;
    std::uint32_t bit_rate = 250000;
    std::chrono::milliseconds duration{60000};
    std::string out_file;
    Timing timing;
    // Off a terminal the count gets a line of its own this often.
    std::chrono::milliseconds count_every{5000};
};

// The request of a command line whose --listen options were taken.
ListenRequest listen_request(const ToolCommandLine& cl, const Timing& timing);

// candump's interface field for what the capture listens through: a
// SocketCAN interface's own name, "slcan0" for an SLCAN adapter (the name
// slcand gives the first one), "can0" for the converter.
std::string capture_interface(const PortChoice& choice);

// Records the bus into out_file as candump -l lines: the file is opened
// (not yet emptied) first, then the port; the adapter is set to the rate,
// listen-only where it can be; the frames are counted on `out` while it
// runs (rewritten in place when `terminal`, else a line every count_every) and at
// the end. Returns the exit status: 0 when the time ran out or a stop
// (SIGINT, SIGTERM) ended it, 7 when the port did not open or the line
// failed (the file keeps what came before), 5 when the file could not be
// written to its end, 64 when out_file cannot be written.
int run_listen(const ListenRequest& request, std::ostream& out, std::ostream& err, StopRequest* stop, bool terminal);
