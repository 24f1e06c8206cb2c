/*
 * Reads the device's configuration into a file and reports how that went through its exit code.
 * The steps depend on each other: open the port, search for the device, read and check the
 * protection word, read the image, write the file, restart the device, and last test the image's
 * checksum. One worker object carries out the device requests, and its last outcome is examined
 * after each wait. Once the device has been found, the exits that do not come from a failed line
 * try to send it back to its application.
 */
#include "cantool/boot/read_config.h"

#include "cantool/boot/auto_sequence.h"
#include "cantool/boot/device_map.h"
#include "cantool/boot/exit_codes.h"
#include "cantool/boot/rate_memory.h"
#include "cantool/boot/search_order.h"
#include "cantool/boot/image_step.h"
#include "cantool/boot/protection_read.h"
#include "cantool/boot/status_lines.h"
#include "cantool/boot/tusb_can.h"
#include "cantool/boot/worker_wait.h"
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
    // Its destructor stops and joins the worker, so the early returns below need no clean-up of
    // their own.
    TUSB_CAN w(cl.Com_Port, timing);
    w.set_trace(trace);
    w.set_stop_request(stop);
    w.start();
    wait_connected(w, timing.open_delay + timing.connect_pause, plain_pause);
    if (w.res_connessione() != 1) {
        err << "Port error: " << (w.open_error().empty() ? "the port could not be opened" : w.open_error()) << '\n';
        return code(ToolExit::Port_Error);
    }
    auto failed_on_line = [&] {
        // A worker that is still busy counts as a failed line too, because its results may not be
        // read yet.
        if (w.last_outcome != TUSB_CAN::Outcome::PortError && !w.busy()) return false;
        err << "Port error: " << (w.last_error.empty() ? "the converter did not finish in time" : w.last_error) << '\n';
        return true;
    };

    const RateMemory memory(RateMemory::default_file());
    std::vector<int> order;
    // An order is worked out only when no bit rate was given; otherwise the list stays empty.
    if (cl.CAN_Baud == 0) order = search_order(cl.options.try_first, memory.recall(cl.Com_Port), port_rates(cl.Com_Port));
    if (w.start_search(cl.CAN_Baud, order) != 1 || !wait_worker(w, search_limit(timing), plain_pause) ||
        failed_on_line())
        return code(ToolExit::Port_Error);
    // Reports a requested stop and returns true when there was one. With found set it tries the
    // go-to-application itself, so callers return without calling restart().
    auto stopped = [&](const char* during, bool found) {
        if (w.last_outcome != TUSB_CAN::Outcome::Stopped) return false;
        err << "Stopped on request " << during << ": nothing was written; ";
        if (!found)
            err << "the device was not found yet (one that heard a boot request waits in its bootloader)\n";
        else if (w.start_go_to_app() == 1 && wait_worker(w, single_request_limit(timing), plain_pause) &&
                 w.last_outcome == TUSB_CAN::Outcome::Done)
            err << "the device was told to start its application\n";
        else
            err << "the device did not take the go-to-application and may wait in its bootloader\n";
        return true;
    };
    if (stopped("during the device search", false)) return code(ToolExit::Write_Error);
    if (w.search_result <= 0) {
        err << "Device not found\n";
        return code(ToolExit::Device_Not_Found);
    }
    std::string found = search_words(w.search_result);
    found[0] = 'D';
    out << found << '\n';
    out.flush(); // said while the configuration is read, not at the end
    // Remembered before the protection check, so the rate is kept even when the device is refused
    // afterwards.
    memory.remember(cl.Com_Port, w.search_result);

    // Reading stopped the device in its bootloader; nothing is ever written
    // here, so it goes back to work however the run ends.
    auto restart = [&] {
        // A failure here does not change the exit code; the run's own result decides that.
        if (w.start_go_to_app() == 1 && wait_worker(w, single_request_limit(timing), plain_pause) && !failed_on_line())
            out << "Device told to start its application\n";
    };

    const ProtectionRead pr = read_protection_word(
        w, [&] { return wait_worker(w, single_request_limit(timing), plain_pause) && !failed_on_line(); });
    if (pr.outcome == ProtectionRead::Outcome::LineFailed) return code(ToolExit::Port_Error);
    // Tested before the other outcomes, so that a stop is not reported as an unsteady or refused
    // protection word.
    if (stopped("before the configuration was read", true)) return code(ToolExit::Write_Error);
    if (pr.outcome == ProtectionRead::Outcome::Unsteady) {
        err << "Protection word: " << Line_Spoils_Text << " (" << pr.reads << " reads, no two alike)\n";
        restart();
        return code(ToolExit::Write_Error);
    }
    // Any outcome other than Read is refused as well, but then there is no word to print.
    if (pr.outcome != ProtectionRead::Outcome::Read || !protection_accepted(pr.word, cl.options.protection_key)) {
        err << "Protection word refused"
            << (pr.outcome == ProtectionRead::Outcome::Read ? ": " + hex_upper(pr.word, 8) : "") << '\n';
        restart();
        return code(ToolExit::Protection_Refused);
    }

    if (w.read_mem_prg(1, static_cast<int>(device_map::Config_Size)) != 1 ||
        !wait_worker(w, stall_limit(timing), plain_pause) || failed_on_line())
        return code(ToolExit::Port_Error);
    if (stopped("while the configuration was read", true)) return code(ToolExit::Write_Error);
    const RequestResult r = w.result();
    // A short answer is refused too, since the copy below takes a full 4096 bytes.
    if (!r.ok() || r.bytes.size() < device_map::Config_Size) {
        err << "Configuration could not be read: " << r.error << '\n';
        restart();
        return code(ToolExit::Write_Error);
    }
    // A transfer of 4096 bytes covers 65 blocks, 4160 bytes, so the surplus is cut off here.
    const std::vector<std::uint8_t> image(r.bytes.begin(), r.bytes.begin() + device_map::Config_Size);
    const WriteResult written = write_file_atomic(
        cl.options.read_config, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    // Comes before the file result is examined, so the device restarts even when the file could
    // not be written.
    restart();

    if (!written) {
        err << "Cannot write " << cl.options.read_config << ": " << written.error << '\n';
        return code(ToolExit::Write_Error);
    }
    out << "Configuration read into " << cl.options.read_config << '\n';
    // The image is exactly Config_Size long, so the optional holds a value. The file is already in
    // place and stays there when the checksum fails.
    const ConfigChecksum sum = *config_checksum(image);
    if (!sum.holds()) {
        err << "Configuration checksum does not hold: stored 0x" << hex_upper(sum.stored, 8) << ", computed 0x"
            << hex_upper(sum.computed, 8) << '\n';
        return code(ToolExit::Config_Checksum_Bad);
    }
    out << "Configuration checksum holds (0x" << hex_upper(sum.computed, 8) << ")\n";
    return code(ToolExit::Ok);
}
