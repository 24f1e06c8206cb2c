/*
 * Runs one configuration read from the search to the exit code. start_device finds the device and
 * checks its protection word, the worker then reads the configuration, and the bytes go to the
 * output file before their checksum is judged. The lambdas at the top share the worker and the two
 * streams, and turn the ways a run can end early into a message and a code. Once the device has
 * been found, the endings other than a failed line also send it the go-to-application command.
 */
#include "cantool/boot/procedures/read_config.h"

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/procedures/device_start.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/procedures/image_step.h"
#include "cantool/boot/procedures/rate_memory.h"
#include "cantool/boot/worker/search_order.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/link/converter_text.h"
#include "common/atomic_file.h"
#include "common/bytes.h"

#include <ostream>

namespace {

int code(ToolExit e)
{
    return static_cast<int>(e);
}

} // namespace

int run_read_config(const ToolCommandLine& cl, const Timing& timing, Trace* trace, std::ostream& out,
                    std::ostream& err, StopRequest* stop)
{
    TUSB_CAN w(cl.Com_Port, timing);
    // The trace and the stop request are set before start, so the worker has both from its first
    // request on.
    w.set_trace(trace);
    w.set_stop_request(stop);
    w.start();
    auto port_error = [&](const std::string& why) {
        err << "Port error: " << why << '\n';
        return code(ToolExit::Port_Error);
    };
    // Go-to-application, waited for; false when the device did not take it.
    auto go_to_application = [&] {
        // Without an accepted post there is no request to wait for.
        if (w.start_go_to_app() != 1) return false;
        const AwaitedRequest a = await_request(w, single_request_limit(timing), plain_pause);
        if (a.line_failed) err << "Port error: " << a.error << '\n';
        return a.ok();
    };
    // Go-to-application is sent only when the device was found; during the search there is no
    // partner yet to send it to. The code is Write_Error although nothing was written.
    auto stopped = [&](const char* during, bool found) {
        err << "Stopped on request " << during << ": nothing was written; ";
        if (!found)
            err << "the device was not found yet (one that heard a boot request waits in its bootloader)\n";
        else if (go_to_application())
            err << "the device was told to start its application\n";
        else
            err << "the device did not take the go-to-application and may wait in its bootloader\n";
        return code(ToolExit::Write_Error);
    };
    // Reading stopped the device in its bootloader; nothing is ever written
    // here, so it goes back to work however the run ends.
    auto restart = [&] {
        // The result doesn't change the exit code: the callers return their own, whether or not
        // the device took the command.
        if (go_to_application()) out << "Device told to start its application\n";
    };

    const DeviceStartRequest request{cl.Com_Port, cl.CAN_Baud, cl.options.try_first, RateMemory::default_file(),
                                     cl.options.protection_key};
    const DeviceStart s = start_device(w, request, plain_pause, [&](int search_index) {
        std::string found = search_words(search_index);
        // Overwrites the first letter to begin the line with a capital, so search_words must
        // return a text that is not empty.
        found[0] = 'D';
        out << found << '\n';
        out.flush(); // said while the configuration is read, not at the end
    });
    // Only Ready goes on to the read. A failed port or a device not found returns without a
    // restart, whereas a spoiled or refused protection word means the device did answer and has to
    // be sent back to its application.
    switch (s.outcome) {
    case DeviceStart::Outcome::Ready: break;
    case DeviceStart::Outcome::PortFailed: return port_error(s.error);
    case DeviceStart::Outcome::NotFound: err << "Device not found\n"; return code(ToolExit::Device_Not_Found);
    case DeviceStart::Outcome::Stopped:
        return s.device_found() ? stopped("before the configuration was read", true)
                                : stopped("during the device search", false);
    case DeviceStart::Outcome::LineSpoils:
        err << "Protection word: " << Line_Spoils_Text << " (" << s.protection.reads << " reads, no two alike)\n";
        restart();
        return code(ToolExit::Write_Error);
    case DeviceStart::Outcome::ProtectionRefused:
        // The word is shown only if two reads agreed on it; otherwise the field may hold its
        // preset FFFFFFFF or a single unconfirmed answer.
        err << "Protection word refused"
            << (s.protection.outcome == ProtectionRead::Outcome::Read ? ": " + hex_upper(s.protection.word, 8) : "")
            << '\n';
        restart();
        return code(ToolExit::Protection_Refused);
    }

    if (w.read_mem_prg(1, static_cast<int>(device_map::Config_Size)) != 1) return port_error("the connection was closed");
    const AwaitedRequest read = await_request(w, stall_limit(timing), plain_pause);
    // Line failure and stop are sorted out first, so what remains below is a read that the device
    // itself failed to answer in full.
    if (read.line_failed) return port_error(read.error);
    if (read.stopped()) return stopped("while the configuration was read", true);
    const RequestResult& r = read.result;
    if (!r.ok() || r.bytes.size() < device_map::Config_Size) {
        err << "Configuration could not be read: " << r.error << '\n';
        restart();
        return code(ToolExit::Write_Error);
    }
    // Cuts the answer to exactly Config_Size bytes, as it may be longer.
    const std::vector<std::uint8_t> image(r.bytes.begin(), r.bytes.begin() + device_map::Config_Size);
    const WriteResult written = write_file_atomic(
        cl.options.read_config, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    // Comes before the test of the file result, so that the device is restarted even when the file
    // could not be written.
    restart();

    if (!written) {
        err << "Cannot write " << cl.options.read_config << ": " << written.error << '\n';
        return code(ToolExit::Write_Error);
    }
    out << "Configuration read into " << cl.options.read_config << '\n';
    // Dereferenced without a test: this relies on config_checksum giving a value for an image of
    // exactly Config_Size bytes, which the cut above provides.
    const ConfigChecksum sum = *config_checksum(image);
    if (!sum.holds()) {
        err << "Configuration checksum does not hold: stored 0x" << hex_upper(sum.stored, 8) << ", computed 0x"
            << hex_upper(sum.computed, 8) << '\n';
        return code(ToolExit::Config_Checksum_Bad);
    }
    out << "Configuration checksum holds (0x" << hex_upper(sum.computed, 8) << ")\n";
    return code(ToolExit::Ok);
}
