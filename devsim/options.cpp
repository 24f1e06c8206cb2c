/*
 * Turns the command-line words into one options structure and holds the help text. A single pass
 * walks the words, and each option that needs a value takes the next word and checks it at once.
 * Rules that tie options to each other wait until the pass is over, so the order of options on the
 * line does not matter for them. The first problem found ends parsing with a message; nothing is
 * printed here and no file is touched.
 */
#include "devsim/options.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>

namespace devsim {

namespace {
// Accepts only a number that fills the whole text and is at most max; out is written on success
// alone. Signs and spaces are refused, because from_chars takes neither for an unsigned type.
bool parse_unsigned(std::string_view text, int base, std::uint64_t max, std::uint64_t& out)
{
    // from_chars does not know the 0x prefix: it would read the 0 and stop at the x, failing the
    // end check below. A bare "0x" becomes empty here and is refused.
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A number too large for 64 bits shows up in ec, so the limit also holds when max is
    // UINT64_MAX and value > max can never be true.
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
    out = value;
    return true;
}
// "3" or "3,7,12": answer numbers counted from 1.
bool parse_list(std::string_view text, std::set<std::uint64_t>& into)
{
    // Numbers gather in a set of their own, so a list with a bad entry adds nothing to the
    // caller's. Duplicates collapse: "3,3" is the same as "3".
    std::set<std::uint64_t> numbers;
    for (;;) {
        const auto comma = text.find(',');
        std::uint64_t n = 0;
        // Without a comma, find gives npos and substr takes the whole rest. For "3,7,12" the
        // rounds see 3, 7 and 12. An empty piece, as in "3,,7" or "3,", fails as a number.
        if (!parse_unsigned(text.substr(0, comma), 10, 1000000000, n) || n == 0) return false;
        numbers.insert(n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Merging instead of assigning is what makes the option repeatable: "3" and later "7,12"
    // together give 3, 7 and 12.
    into.insert(numbers.begin(), numbers.end());
    return true;
}

// Bounds, both inclusive, and the setter of one numeric wire setting. The setter is a plain
// function pointer, so the lambdas used for it must capture nothing.
struct WireOption {
    std::uint64_t min, max;
    void (*set)(WireOptions&, std::uint64_t);
};

// The wire model's settings with their bounds: a queue or FIFO holds at
// least one frame; times reach up to ten seconds.
std::optional<WireOption> wire_option(std::string_view name)
{
    using us = std::chrono::microseconds;
    // Times are given in microseconds, so this is the ten-second limit. The setters cast without
    // checking and count on the caller having applied the bounds first; the largest serial bit
    // rate, 100000000, fits its 32 bits.
    constexpr std::uint64_t kMaxUs = 10000000;
    if (name == "--serial-bit-rate")
        return WireOption{300, 100000000, [](WireOptions& w, std::uint64_t n) { w.serial_bit_rate = static_cast<std::uint32_t>(n); }};
    if (name == "--tx-queue")
        return WireOption{1, 100000, [](WireOptions& w, std::uint64_t n) { w.tx_queue = static_cast<std::size_t>(n); }};
    if (name == "--rx-fifo")
        return WireOption{1, 100000, [](WireOptions& w, std::uint64_t n) { w.rx_fifo = static_cast<std::size_t>(n); }};
    if (name == "--frame-us")
        return WireOption{0, kMaxUs, [](WireOptions& w, std::uint64_t n) { w.frame_time = us(n); }};
    if (name == "--flash-us")
        return WireOption{0, kMaxUs, [](WireOptions& w, std::uint64_t n) { w.flash_time = us(n); }};
    if (name == "--usb-latency-us")
        return WireOption{0, kMaxUs, [](WireOptions& w, std::uint64_t n) { w.usb_latency = us(n); }};
    // An empty result is no error here: it tells the parser that the name is not a wire option,
    // and the parser then reports it as unknown.
    return std::nullopt;
}
} // namespace

// Returns either a filled options structure with an empty error, or an error text with whatever
// had been parsed until then. Callers must therefore look at the error before using the options.
ParsedOptions parse_options(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    // Both references point into parsed, so everything set through them is already part of the
    // result that is returned.
    DevsimOptions& o = parsed.options;
    AnswerFaults& faults = o.sim.answer_faults;
    // Names of options that depend on another one. They are only remembered during the pass,
    // because the option they need may come later on the line, as in "--tx-queue 4 --wire".
    std::vector<std::string> wire_options_given;
    std::vector<std::string> slcan_options_given;
    bool traffic_seed_given = false, traffic_given = false;
    std::size_t i = 0;
    // Used as "return fail(...)": it stores the message and hands back a copy of the result, which
    // ends the parsing at the first error.
    auto fail = [&](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    // Takes the next word as the value and moves i onto it, so the loop does not read it as an
    // option afterwards. It returns false when the line ends too early. The word is not inspected:
    // "--link --trace" makes "--trace" the path.
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) return false;
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        // This reference stays on the option's own word even after value() has moved i, which is
        // why the messages and comparisons below can still use it as the name.
        const std::string& a = args[i];
        // Both are made anew for each word, so no value from an earlier option can leak into a
        // later one.
        std::string v;
        std::uint64_t n = 0;
        // Help does not stop the pass: an error in a later word is still found and takes
        // precedence over the help text.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--no-device") {
            o.sim.device_present = false;
        } else if (a == "--no-stdin") {
            o.watch_stdin = false;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--adapter") {
            if (!value(v) || (v != "converter" && v != "slcan")) return fail("--adapter needs converter or slcan");
            o.sim.slcan = v == "slcan";
        } else if (a == "--slcan-ack") {
            if (!value(v) || (v != "Z" && v != "z" && v != "cr")) return fail("--slcan-ack needs Z, z or cr");
            // The check above leaves just three possible words, so the last arm of this chain can
            // only mean "cr".
            o.sim.slcan_options.ack = v == "Z" ? SlcanAck::Upper_Z : v == "z" ? SlcanAck::Lower_Z : SlcanAck::Bare_Cr;
            slcan_options_given.push_back(a);
        } else if (a == "--slcan-refuse") {
            o.sim.slcan_options.refuse_all = true;
            slcan_options_given.push_back(a);
        } else if (a == "--n2k-traffic") {
            traffic_given = true;
            // A seed given earlier on the line is kept: "--n2k-seed 7 --n2k-traffic" runs with 7,
            // while "--n2k-traffic" alone gets the default of 1.
            if (!o.sim.n2k_traffic) o.sim.n2k_traffic = 1;
        } else if (a == "--n2k-seed") {
            // The seed may use the full 64 bits. It overwrites the default set by an earlier
            // --n2k-traffic, so the two options work in either order; the seed alone is refused at
            // the end.
            if (!value(v) || !parse_unsigned(v, 10, UINT64_MAX, n)) return fail("--n2k-seed needs a whole number");
            o.sim.n2k_traffic = n;
            traffic_seed_given = true;
        } else if (a == "--wire") {
            o.sim.wire.enabled = true;
        } else if (a == "--interleave") {
            faults.interleave = true;
        } else if (a == "--corrupt-silent") {
            faults.corrupt_silent = true;
        } else if (a == "--link" || a == "--dump-dir" || a == "--limits") {
            // An empty word is refused as a path. For the two optional paths emplace() creates the
            // value and returns a reference to it, so one assignment serves all three options;
            // when an option is repeated, the last path stays.
            if (!value(v) || v.empty()) return fail(a + " needs a path");
            (a == "--link" ? o.link : a == "--limits" ? o.limits.emplace() : o.dump_dir.emplace()) = v;
        } else if (a == "--protection" || a == "--corrupt-byte" || a == "--limits-at") {
            // These values are hexadecimal with or without 0x: "--limits-at 8000" means 32768. The
            // limit of 0xFFFFFFFF ensures that the casts to 32 bits lose nothing.
            if (!value(v) || !parse_unsigned(v, 16, 0xFFFFFFFFu, n)) return fail(a + " needs a hexadecimal value");
            if (a == "--protection")
                o.sim.protection = static_cast<std::uint32_t>(n);
            else if (a == "--limits-at")
                o.limits_at = static_cast<std::uint32_t>(n);
            else
                o.sim.device_faults.corrupt_byte = static_cast<std::uint32_t>(n);
        } else if (a == "--mac") {
            // The length is checked on the text because the number cannot show it: FF and
            // 0000000000FF both parse to 255, but only the second has the full 12 characters.
            if (!value(v) || v.size() != 12 || !parse_unsigned(v, 16, 0xFFFFFFFFFFFFu, n))
                return fail("--mac needs 12 hexadecimal digits");
            o.sim.mac = n;
        } else if (a == "--baud-index") {
            // The range 1 to 11 is exactly what bit_rate_of_index knows, so its result can be
            // dereferenced below without a test. Index 8, for instance, sets 250000. Widening the
            // range here needs a longer rate table there.
            if (!value(v) || !parse_unsigned(v, 10, 11, n) || n < 1)
                return fail("--baud-index needs a bit-rate index from 1 to 11");
            o.baud_index = static_cast<int>(n);
            o.sim.device_bit_rate = *bit_rate_of_index(o.baud_index);
        } else if (a == "--drop-answer" || a == "--corrupt-answer") {
            // The option name picks the set that parse_list fills. On a bad list the set stays as
            // it was and parsing ends.
            if (!value(v) || !parse_list(v, a == "--drop-answer" ? faults.drop_answers : faults.corrupt_answers))
                return fail(a + " needs answer numbers above 0, separated by commas");
        } else if (a == "--drop-every" || a == "--corrupt-every" || a == "--delay-ms" || a == "--boot-start-ms" || a == "--stop-after"
                   || a == "--close-after" || a == "--split-boot-answer" || a == "--answer-tail" || a == "--answer-tail-ms"
                   || a == "--strict-pacing") {
            // For "every Nth answer" a zero would name no answer, so these two options refuse it;
            // the others in this group accept 0.
            const bool positive = a == "--drop-every" || a == "--corrupt-every";
            // The tail has a far lower limit, since it counts extra reports after each read
            // answer. For the options in milliseconds the general limit is about eleven and a half
            // days.
            const std::uint64_t max = a == "--answer-tail" ? 1000 : 1000000000;
            if (!value(v) || !parse_unsigned(v, 10, max, n) || (positive && n == 0))
                return fail(a + " needs a whole number" + (positive ? " above 0" : ""));
            // The name matches exactly one of these lines. The list in the branch condition and
            // this block must stay in step: a name added only above would have its value checked
            // and then silently dropped.
            if (a == "--drop-every") faults.drop_every = n;
            if (a == "--corrupt-every") faults.corrupt_every = n;
            if (a == "--delay-ms") faults.delay = std::chrono::milliseconds(n);
            if (a == "--boot-start-ms") o.sim.boot_start = std::chrono::milliseconds(n);
            if (a == "--stop-after") o.sim.device_faults.stop_after = n;
            if (a == "--close-after") faults.close_after = n;
            if (a == "--split-boot-answer") faults.split_boot_answer = std::chrono::milliseconds(n);
            if (a == "--answer-tail") faults.answer_tail = n;
            if (a == "--answer-tail-ms") faults.answer_tail_delay = std::chrono::milliseconds(n);
            if (a == "--strict-pacing") o.sim.strict_pacing = std::chrono::milliseconds(n);
        } else if (const auto wire = wire_option(a)) {
            // parse_unsigned knows only an upper limit, so the lower one is tested separately:
            // "--tx-queue 0" parses as a number but falls below the minimum of 1. The message
            // quotes the bounds from the table, so it follows when they change.
            if (!value(v) || !parse_unsigned(v, 10, wire->max, n) || n < wire->min)
                return fail(a + " needs a whole number from " + std::to_string(wire->min) + " to " + std::to_string(wire->max));
            wire->set(o.sim.wire, n);
            wire_options_given.push_back(a);
        } else {
            // Words that do not start with a dash end up here too, as no option is taken by
            // position: a path without --link before it is reported as unknown.
            return fail("unknown option " + a);
        }
    }
    // This must come before the next check: the limits are computed from the wire model, so
    // "--limits FILE --tx-queue 4" is valid without --wire.
    if (o.limits) o.sim.wire.enabled = true;
    // Without the model these settings would have no effect, so they are refused rather than
    // ignored. The message names the first one given.
    if (!wire_options_given.empty() && !o.sim.wire.enabled) return fail(wire_options_given.front() + " needs --wire");
    // Tested against the final adapter choice: with "--adapter slcan --slcan-refuse --adapter
    // converter" the last adapter counts, and the line is refused.
    if (!slcan_options_given.empty() && !o.sim.slcan) return fail(slcan_options_given.front() + " needs --adapter slcan");
    if (traffic_seed_given && !traffic_given) return fail("--n2k-seed needs --n2k-traffic");
    // The link is needed only when the server will run; help, version and the limits calculation
    // end without a terminal. Being the last check, it lets more specific errors be reported
    // first.
    if (!o.help && !o.version && !o.limits && o.link.empty()) return fail("--link PATH is required");
    return parsed;
}

// Returns the text ready to print, with its final line break included, so the caller adds none.
std::string help_text()
{
    // The text is a raw string, printed exactly as it stands, and a closing parenthesis directly
    // followed by a double quote would end it early. Nothing links its numbers to the code, so
    // defaults, limits and the bit-rate table must be updated here by hand. The traffic rate, for
    // example, follows from the stream list: 10 + 10 + 4 + 7 frames from the single sources and 20
    // + 16 from the two engines make 67 a second.
    return R"(Usage: devsim --link PATH [options]
       devsim --limits FILE [--limits-at HEX] [wire options]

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
  --mac HEX12         the MAC address at 0x78004, 12 hexadecimal digits, first
                      byte first (default: unwritten, FF FF FF FF FF FF)
  --no-device         the converter alone, nothing answers on the bus
  --boot-start-ms N   the bootloader hears nothing for N ms after the boot
                      request, as a restarting device (default 0)
  --strict-pacing MS  the bootloader misses a frame that comes less than MS
                      ms after the last frame it took (frames_too_close),
                      as a device that needs slower frames (default 0: none)

Adapter:
  --adapter KIND      converter (default): the USB-to-CAN converter's ASCII
                      lines; slcan: an SLCAN adapter (the Lawicel ASCII
                      protocol, see below)
  --slcan-ack K       how the SLCAN adapter acknowledges a sent frame: Z
                      ("Z" CR, default), z ("z" CR) or cr (a bare CR)
  --slcan-refuse      the SLCAN adapter answers BEL to every line

Bus traffic:
  --n2k-traffic       other nodes' NMEA 2000 traffic on the bus at the
                      device's bit rate, reported as any frame heard (by the
                      converter as "PR=" reports, by the SLCAN adapter as "T"
                      lines), from devsim's start: 127250 heading and 130306
                      wind every 100 ms from source 105; 129026 COG/SOG every
                      250 ms and 129029 GNSS position (fast packet, 43 bytes,
                      7 frames) every 1000 ms from source 35; 127488 engine
                      rapid every 100 ms and 127489 engine dynamic (fast
                      packet, 26 bytes, 4 frames) every 500 ms from sources 0
                      and 1, at the same moments, so the two engines' frames
                      interleave. The frames of a fast-packet message go 1 ms
                      apart. About 67 frames a second.
  --n2k-seed N        where each PGN's first message falls within its
                      interval, and the values carried, follow from N
                      (default 1): the same N gives the same traffic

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
                                        frames_while_starting, frames_too_close,
                                        ignored_lines, setup_lines, frames_sent,
                                        frames_not_sent, reports,
                                        answers_dropped, answers_corrupted
                      Unwritten memory reads as FF.
  --no-stdin          do not end when standard input closes
  --trace             tell on standard error what the device does: boot
                      requests, each command text and its answer, faults
                      applied, lines the converter ignored; with --wire
                      each line begins with the model's time in seconds
                      since the tool's first byte, and tells frames dropped
  --help              this text
  --version           the program's name and version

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
  --drop-answer N[,N] leave out only these answers (repeatable; with
                      --drop-every too)
  --corrupt-answer N[,N]
                      spoil only these answers, as --corrupt-every does
  --corrupt-silent    spoiled answers stay valid: in a spoiled read answer
                      one hex digit of its data becomes another hex digit
                      (which one moves with the answer's number), the memory
                      stays as it is; other answers pass unchanged
  --split-boot-answer MS
                      the in-boot answer's second frame comes MS ms after
                      its first
  --answer-tail N     after each read answer, N stray reports "A5A5A5A5"
                      from 220559FF (at most 1000) ...
  --answer-tail-ms MS ... MS ms later (default 30)

Line protocol: lines end in CR LF (CR or LF alone also end a line); lines
longer than 1024 characters or not understood are ignored and counted.
Reports have the form "PR=" + 8 identifier digits + " " + 16 data digits +
CR LF. Until "DISABLE INFO MESSAGE", each command line taken is answered
with "OK" CR LF. Frames go on the bus only after "ENABLE CAN RXTX" and a
"BAUDRATE_CAN=" line.

SLCAN (--adapter slcan): lines end in CR. "Sn" (S0 10000 ... S8 1000000
bit/s) while the channel is closed, "O" opens it, "L" opens it
listen-only (it sends no frame then), "C" closes it: each CR, or BEL when
refused. "V" answers "V1013", "N" "NA123". "T" + 8 identifier
digits + "8" + 16 data digits sends a frame while open, answered as
--slcan-ack says (BEL while closed). Frames heard while open come as "T"
lines in the same form, with CR. setup_lines counts the commands taken,
ignored_lines those refused.

Wire model (off unless --wire is given: then every step takes its time):
  --wire              characters take their time on the serial line, frames
                      their exact bit count on the bus (stuff bits computed
                      from the real identifier, data and CRC), the device
                      its time per frame and per programmed block; answers
                      travel back on the same bus, then through the USB
                      latency. A full queue or FIFO drops the frame and
                      counts it.
  --serial-bit-rate N the port's side, bit/s, 10 bits a character
                      (default 3000000)
  --tx-queue N        frames the converter holds for the bus, the one being
                      sent included (default 16)
  --rx-fifo N         frames the device holds until it has taken each
                      (default 2)
  --frame-us N        the device's time to take one frame (default 50)
  --flash-us N        programming one written block; the device takes no
                      frame meanwhile and answers after it (default 2000)
  --usb-latency-us N  from the converter's last character out until the
                      host can read it (default 1000)
  --limits FILE       print what the model allows for FILE written block by
                      block and read back as the update tool does it, then
                      end (no terminal is made; --wire is implied): lines
                      "write ..." and "read ..." with bytes, blocks, bare_us
                      (the bus time of the frames alone), best_us (the model's
                      time for a host that takes no time itself), and both
                      as bytes per second (bare_Bps, best_Bps)
  --limits-at HEX     where FILE goes (default 8000; bank.bin goes to 67800);
                      with --adapter slcan the host's lines are an SLCAN
                      adapter's
  counters.txt then tells tx_queue_drops, rx_fifo_drops, bus_frames,
  bus_time_us, bus_span_us (first frame's start to last frame's end) and
  bus_load_percent (bus time in that span); and, in either mode, per command
  code CC: exchange_CC_count, exchange_CC_repeated (same address and code as
  the command before: a retry), and where the time went, in microseconds:
  exchange_CC_send_us (first to last frame line of the command in the
  converter), exchange_CC_answer_us (from there to its answer's last report
  readable by the host), exchange_CC_host_us (from that answer to the next
  command's first line), exchange_CC_unanswered_us (from the last line of a
  command that got no answer to the next command); answers_late_us: how
  late devsim itself handed answers to the terminal (a busy machine), which
  the host times include.

Exit status: 0 after a clean end, 1 when a dump at exit failed or the
terminal could not be made (with --limits: FILE could not be read), 2 for
a wrong command line.
)";
}

} // namespace devsim
