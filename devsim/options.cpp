#include "devsim/options.h"

#include <charconv>

namespace devsim {

namespace {
bool parse_unsigned(std::string_view text, int base, std::uint64_t max, std::uint64_t& out)
{
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
    out = value;
    return true;
}
} // namespace

ParsedOptions parse_options(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    DevsimOptions& o = parsed.options;
    AnswerFaults& faults = o.sim.answer_faults;
    std::size_t i = 0;
    auto fail = [&](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) return false;
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        std::uint64_t n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--no-device") {
            o.sim.device_present = false;
        } else if (a == "--no-stdin") {
            o.watch_stdin = false;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--interleave") {
            faults.interleave = true;
        } else if (a == "--link" || a == "--dump-dir") {
            if (!value(v) || v.empty()) return fail(a + " needs a path");
            (a == "--link" ? o.link : o.dump_dir.emplace()) = v;
        } else if (a == "--protection" || a == "--corrupt-byte") {
            if (!value(v) || !parse_unsigned(v, 16, 0xFFFFFFFFu, n)) return fail(a + " needs a hexadecimal value");
            if (a == "--protection")
                o.sim.protection = static_cast<std::uint32_t>(n);
            else
                o.sim.device_faults.corrupt_byte = static_cast<std::uint32_t>(n);
        } else if (a == "--baud-index") {
            if (!value(v) || !parse_unsigned(v, 10, 11, n) || n < 1)
                return fail("--baud-index needs a bit-rate index from 1 to 11");
            o.baud_index = static_cast<int>(n);
            o.sim.device_bit_rate = *bit_rate_of_index(o.baud_index);
        } else if (a == "--drop-every" || a == "--corrupt-every" || a == "--delay-ms" || a == "--boot-start-ms" || a == "--stop-after"
                   || a == "--close-after") {
            const bool positive = a == "--drop-every" || a == "--corrupt-every";
            if (!value(v) || !parse_unsigned(v, 10, 1000000000, n) || (positive && n == 0))
                return fail(a + " needs a whole number" + (positive ? " above 0" : ""));
            if (a == "--drop-every") faults.drop_every = n;
            if (a == "--corrupt-every") faults.corrupt_every = n;
            if (a == "--delay-ms") faults.delay = std::chrono::milliseconds(n);
            if (a == "--boot-start-ms") o.sim.boot_start = std::chrono::milliseconds(n);
            if (a == "--stop-after") o.sim.device_faults.stop_after = n;
            if (a == "--close-after") faults.close_after = n;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (!o.help && o.link.empty()) return fail("--link PATH is required");
    return parsed;
}

std::string help_text()
{
    return R"(Usage: devsim --link PATH [options]

Simulates the USB-to-CAN converter and the device with its CAN bootloader on
a pseudo-terminal. PATH becomes a symbolic link to the terminal; point the
update tool at PATH as its port. When ready, devsim prints one line
"devsim ready PATH". It serves until SIGTERM or SIGINT, or until its standard
input closes (when that is a pipe, or the terminal it runs in the foreground
of), then removes the link.
SIGHUP ends it as SIGTERM does.

Device:
  --baud-index N      the device application's bit-rate index (default 8):
                      1=5000 2=10000 3=20000 4=50000 5=62500 6=100000
                      7=125000 8=250000 9=500000 10=800000 11=1000000
  --protection HEX    protection word at 0x78000, most significant byte
                      first (default 0)
  --no-device         the converter alone, nothing answers on the bus
  --boot-start-ms N   the bootloader hears nothing for N ms after the boot
                      request, as a restarting device (default 0)

Program:
  --dump-dir DIR      write the dumps at exit and on SIGUSR1 (then print
                      "devsim dumped", or "devsim dump failed: ..."):
                        firmware.bin    0x8000 up to the highest written byte
                                        below 0x67800
                        config.bin      4096 bytes at 0x67800
                        fw_record.bin   12 bytes at 0x78100
                        protection.bin  4 bytes at 0x78000
                        counters.txt    key=value lines: command_02, command_03,
                                        command_0B, command_41, command_50 (and
                                        any other code seen), commands_total,
                                        bad_check, bad_commands, refused_writes,
                                        unanswered_commands, boot_requests,
                                        boot_requests_missed, go_to_app,
                                        frames_while_starting,
                                        ignored_lines, setup_lines, frames_sent,
                                        frames_not_sent, reports,
                                        answers_dropped, answers_corrupted
                      Unwritten memory reads as FF.
  --no-stdin          do not end when standard input closes
  --trace             tell on standard error what the device does: boot
                      requests, each command text and its answer, faults
                      applied, lines the converter ignored
  --help              this text

Faults (answers are counted from 1; a command is one complete command text):
  --drop-every N      leave out every Nth answer of the bootloader
  --corrupt-every N   spoil every Nth answer: its first frame carries a 'Z'
                      as third character (no longer hex text nor "O.K.")
  --interleave        surround every answer with frames of other identifiers,
                      also between the frames of read and write answers
  --delay-ms N        send every answer N ms late
  --stop-after N      the device carries out N commands, then hangs: it does
                      nothing and answers nothing
  --close-after N     close the terminal after the Nth command's answer
                      (the port sees a hang-up; devsim keeps running until
                      told to end, so the dumps still come)
  --corrupt-byte ADDR after every write covering ADDR (hex), flip all bits of
                      that byte, so a read-back differs

Line protocol: lines end in CR LF (CR or LF alone also end a line); lines
longer than 1024 characters or not understood are ignored and counted.
Reports have the form "PR=" + 8 identifier digits + " " + 16 data digits +
CR LF. Until "DISABLE INFO MESSAGE", each command line taken is answered
with "OK" CR LF. Frames go on the bus only after "ENABLE CAN RXTX" and a
"BAUDRATE_CAN=" line.

Exit status: 0 after a clean end, 1 when a dump at exit failed or the
terminal could not be made, 2 for a wrong command line.
)";
}

} // namespace devsim
