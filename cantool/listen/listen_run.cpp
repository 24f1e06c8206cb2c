/*
 * Carries out one bus recording from the request to the exit status. run_listen() reads the port
 * choice, opens the output file, then the adapter, and only after that empties the file. From
 * there capture_bus() does the work and calls back into the count printer. Opening and capture
 * watch the same stop flag. The count and the summary go to `out`, errors and the converter's note
 * to `err`, and the way the capture ended decides the status.
 */
#include "cantool/listen/listen_run.h"

#include <cstdio>
#include <memory>

#include "cantool/boot/command/command_line.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/can/socketcan_channel.h"
#include "cantool/link/link_clock.h"
#include "cantool/link/serial_port.h"
#include "cantool/listen/capture.h"

namespace {

int status(ToolExit e)
{
    return static_cast<int>(e);
}

std::string seconds_text(std::chrono::milliseconds d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(d.count()) / 1000.0);
    return text;
}

// What the capture listens through, open and set to the rate.
struct Listener {
    // Stays null for SocketCAN, which needs no serial port. Declared before channel because
    // members are destroyed in reverse order: the channel built on the port goes first.
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<CanChannel> channel;
};

// Throws what the opening calls throw; the local Listener then releases whatever was already open.
// Moving the result out is fine for the channel, since the port object itself stays at its place
// on the heap.
Listener open_listener(const PortChoice& choice, const ListenRequest& rq, const std::atomic<bool>* cancel)
{
    Listener l;
    if (choice.kind == AdapterKind::SocketCan) {
        l.channel = open_socketcan(choice.device, rq.timing, cancel, steady_link_clock(), true);
    } else {
        l.port = open_serial_port(choice.device, rq.timing);
        l.channel = serial_channel(choice.kind, *l.port, choice.device, rq.timing, cancel, steady_link_clock());
    }
    l.channel->open_listen_only(rq.bit_rate);
    return l;
}

// Shows the running count in one of two ways: on a terminal one line is rewritten at every call,
// elsewhere separate lines appear, spaced by the capture's own elapsed time.
class CountPrinter {
public:
    CountPrinter(std::ostream& out, bool terminal, std::chrono::milliseconds every)
        : out_(out), terminal_(terminal), every_(every)
    {
    }

    void show(const CaptureCount& c)
    {
        if (terminal_) {
            // The carriage return goes back over the old text. The count never falls, so the new
            // text is never shorter and no old digits stay behind.
            out_ << "\rFrames: " << c.frames << std::flush;
            rewritten_ = true;
            return;
        }
        // Into a pipe or a file: a line now and then.
        if (c.elapsed - last_line_ < every_) return;
        // Measured from the line just printed, not from a fixed grid: with 5 s spacing, a line at
        // 5.1 s puts the next at 10.1 s or later.
        last_line_ = c.elapsed;
        out_ << "Frames: " << c.frames << " after " << seconds_text(c.elapsed) << std::endl;
    }

    // The count's line is finished before anything else is said.
    void end_line()
    {
        // Only a rewritten line lacks its line end; clearing the flag makes a second call
        // harmless.
        if (rewritten_) out_ << '\n';
        rewritten_ = false;
    }

private:
    std::ostream& out_;
    bool terminal_;
    std::chrono::milliseconds every_;
    bool rewritten_ = false;
    std::chrono::milliseconds last_line_{0};
};

} // namespace

// Options not given fall back to the defaults ListenRequest itself declares, so those values stand
// in one place.
ListenRequest listen_request(const ToolCommandLine& cl, const Timing& timing)
{
    ListenRequest rq;
    rq.port = cl.options.listen;
    rq.bit_rate = cl.options.bitrate.value_or(rq.bit_rate);
    rq.duration = cl.options.seconds.value_or(rq.duration);
    rq.out_file = cl.options.out_file;
    rq.timing = timing;
    return rq;
}

std::string capture_interface(const PortChoice& choice)
{
    switch (choice.kind) {
    case AdapterKind::SocketCan: return choice.device;
    case AdapterKind::Slcan: return "slcan0";
    case AdapterKind::Converter: break;
    }
    return "can0";
}

int run_listen(const ListenRequest& rq, std::ostream& out, std::ostream& err, StopRequest* stop, bool terminal)
{
    const PortChoice choice = read_port(rq.port);
    if (!choice.error.empty()) {
        err << "Port error: " << choice.error << '\n';
        return status(ToolExit::Port_Error);
    }
    // The file must be writable before the bus is touched; an old file stays whole until the port is open.
    CaptureFile file;
    if (std::string why = file.open(rq.out_file); !why.empty()) {
        err << "--out: " << why << '\n';
        return status(ToolExit::Usage);
    }
    // Null when the caller has no stop request; then neither the opening nor the capture can be
    // cancelled.
    const std::atomic<bool>* cancel = stop ? &stop->flag() : nullptr;
    Listener listener;
    try {
        listener = open_listener(choice, rq, cancel);
    } catch (const LinkCancelled&) {
        // A stop during opening is a normal end, hence status Ok. The file was not emptied yet, so
        // abandon() can leave an old one whole and remove a new one.
        file.abandon();
        err << "Stopped before the capture began; " << rq.out_file << " is as it was\n";
        return status(ToolExit::Ok);
    } catch (const LinkError& e) {
        file.abandon();
        err << "Port error: " << e.what() << '\n';
        return status(ToolExit::Port_Error);
    }
    // From here on the old contents are gone, so this waits until the adapter has opened and taken
    // the bit rate.
    if (std::string why = file.begin(); !why.empty()) {
        err << "--out: " << why << '\n';
        return status(ToolExit::Usage);
    }
    const std::string interface = capture_interface(choice);
    out << "Listening to " << listener.channel->describe() << " at " << rq.bit_rate << " bit/s"
        << (choice.kind == AdapterKind::Slcan ? " (listen-only)" : "") << " for " << seconds_text(rq.duration)
        << "; writing candump -l lines (interface " << interface << ") to " << rq.out_file << std::endl;
    if (choice.kind == AdapterKind::Converter)
        err << "Note: the converter's reports carry eight data bytes and no length, so a frame of fewer bytes is "
               "recorded with eight; it takes part in the bus as any node does (it acknowledges frames).\n";

    CaptureSettings settings;
    settings.duration = rq.duration;
    settings.interface = interface;
    CountPrinter printer(out, terminal, rq.count_every);
    // The callback runs inside capture_bus() on this same thread, so the printer needs no lock.
    const CaptureResult r = capture_bus(*listener.channel, file, settings, cancel,
                                        [&](const CaptureCount& c) { printer.show(c); });
    printer.end_line();
    // The channel closes before the serial port it works through.
    listener.channel->close();
    if (listener.port) listener.port->close();

    // The summary is printed for every kind of end, failures included, since the file keeps what
    // was captured: "1 frame in 2.5 s to x.log", but "0 frames".
    const std::string counted = std::to_string(r.count.frames) + (r.count.frames == 1 ? " frame" : " frames") +
                                " in " + seconds_text(r.count.elapsed) + " to " + rq.out_file;
    out << (r.end == CaptureEnd::Stopped ? "Stopped: captured " : "Captured ") << counted << '\n';
    if (r.count.unreadable > 0)
        out << r.count.unreadable << " frames the adapter garbled were left out\n";
    out.flush();
    switch (r.end) {
    case CaptureEnd::TimeUp:
    case CaptureEnd::Stopped: return status(ToolExit::Ok);
    case CaptureEnd::LineFailed:
        err << "Port error: " << r.error << " (the file holds the frames captured before)\n";
        return status(ToolExit::Port_Error);
    case CaptureEnd::WriteFailed:
        err << "--out: " << r.error << " (the file holds the frames up to there)\n";
        return status(ToolExit::Write_Error);
    }
    // Each CaptureEnd value returns above; this covers the path the language still allows for a
    // value outside the list.
    return status(ToolExit::Ok);
}
