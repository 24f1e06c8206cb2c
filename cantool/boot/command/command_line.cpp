/*
 * Turns the program's arguments into a ToolCommandLine and writes the help and version texts. A
 * first pass hands items beginning with "--" to read_option, which may also take the next item as
 * a value, and keeps the rest to be read by position. Checks that need the whole line, such as
 * options that exclude each other or a rate the named port cannot be set to, follow that pass,
 * because options may stand before or after the port. Problems gather as sentences in
 * options.errors while reading goes on, so the caller must look there before using the rest.
 */
#include "cantool/boot/command/command_line.h"

#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/worker/pace.h"
#include "cantool/boot/worker/search_order.h"
#include "cantool/boot/command/timing_options.h"
#include "cantool/link/bit_rates.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>

namespace {

std::string upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix is compared whole and comes out unequal, so "-" against "--"
    // gives false and does not throw.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Hexadecimal key: up to 8 digits, optionally behind "0x", "0X" or "$".
bool parse_key(std::string text, std::uint32_t& out)
{
    // The prefix has to go first, since std::from_chars does not accept "0x" even in base 16. One
    // prefix is removed: "0x1A2B" leaves "1A2B", which reads as 6699.
    if (starts_with(text, "0x") || starts_with(text, "0X")) text.erase(0, 2);
    else if (starts_with(text, "$")) text.erase(0, 1);
    // Eight hexadecimal digits are exactly 32 bits, so the conversion below cannot overflow. The
    // limit counts leading zeros too: nine digits are refused even when the value would fit.
    if (text.empty() || text.size() > 8) return false;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end pointer must reach the end of the text, so "12G4" is refused instead of being read
    // as 0x12. The caller's `out` is written only after this test and keeps its old value on
    // failure.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parse_ms(const std::string& text, int& out)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing text such as "20ms" stops the conversion early and is refused, and so is a number
    // too big for an int. A minus sign does parse, hence the separate test for values below 0; 0
    // itself is accepted.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return false;
    out = value;
    return true;
}

// "--name VALUE" or "--name=VALUE": true when args[i] is the option; the
// value (possibly missing) in `value`.
bool option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  std::optional<std::string>& value)
{
    const std::string& a = args[i];
    if (a == name) {
        // The next item is taken as the value whatever it looks like, even if it begins with "--".
        // Moving i on keeps the caller's loop from reading it again. With no item left, `value`
        // stays empty but the result is still true, so the caller can report the missing value and
        // not an unknown option.
        if (i + 1 < args.size()) value = args[++i];
        return true;
    }
    // With the "=" in the prefix, "--out" does not match a longer name that merely begins the same
    // way. "--out=" gives an empty text, not a missing value, so callers that need text test for
    // both.
    if (starts_with(a, name + "=")) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

// "60", "2.5": seconds above 0 and at most a week, to the millisecond.
std::optional<std::chrono::milliseconds> read_seconds(const std::string& text)
{
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // Written as a negated >= so that a NaN, for which every comparison is false, is refused as
    // well; infinity fails the upper limit. The fixed format leaves an exponent unread, so "1e3"
    // fails the end test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 604800)
        return std::nullopt;
    // Adding 0.5 before the cast cuts off the fraction rounds to the nearest millisecond: 1.2346
    // becomes 1235.1 and then 1235. The lower limit of 0.001 keeps the result at 1 ms or more.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

// --listen and its own options.
bool read_listen_option(const std::vector<std::string>& args, std::size_t& i, ToolOptions& o)
{
    std::optional<std::string> value;
    // Both options store plain text, so one loop serves them through pointers to the ToolOptions
    // fields. An empty value is refused, which lets an empty field mean "not given" elsewhere, as
    // in listens(). Given twice, the later good value replaces the earlier one.
    for (const auto& [name, field] : {std::pair{"--listen", &ToolOptions::listen}, std::pair{"--out", &ToolOptions::out_file}}) {
        if (!option_value(args, i, name, value)) continue;
        if (!value || value->empty())
            o.errors.push_back(field == &ToolOptions::listen
                                   ? "--listen needs a port (e.g. slcan:/dev/ttyACM0, socketcan:can0, ttyUSB0)"
                                   : "--out needs a file name");
        else o.*field = *value;
        return true;
    }
    // Only the form of the number is judged here. Whether the adapter can be set to it depends on
    // the port, which may come later on the line, so check_listen decides that. A refused text is
    // added to the message when there was one.
    if (option_value(args, i, "--bitrate", value)) {
        std::uint32_t rate = 0;
        if (value && !value->empty() &&
            std::from_chars(value->data(), value->data() + value->size(), rate).ptr == value->data() + value->size())
            o.bitrate = rate;
        else
            o.errors.push_back("--bitrate needs the bus's bit rate in bit/s, e.g. 250000" +
                               (value ? ": " + *value : std::string()));
        return true;
    }
    if (option_value(args, i, "--seconds", value)) {
        if (const auto d = value ? read_seconds(*value) : std::nullopt) o.seconds = d;
        else
            o.errors.push_back("--seconds needs the capture's length in seconds, above 0 and at most 604800 (a week)" +
                               (value ? ": " + *value : std::string()));
        return true;
    }
    // True is returned above even for a bad value, because the option was recognised and its error
    // recorded; false lets read_option go on to its own names.
    return false;
}

// --listen stands alone: no items, no update options; and it needs its own.
void check_listen(ToolCommandLine& c)
{
    ToolOptions& o = c.options;
    if (!c.listens()) {
        // An unusable --listen leaves the field empty, so the line looks as if the option were
        // absent. Its message begins with "--listen ", and finding that suppresses a second
        // complaint about the options that go with it.
        const bool port_said = std::any_of(o.errors.begin(), o.errors.end(),
                                           [](const std::string& e) { return e.starts_with("--listen "); });
        if ((o.bitrate || o.seconds || !o.out_file.empty()) && !port_said)
            o.errors.push_back("--bitrate, --seconds and --out go with --listen PORT");
        return;
    }
    if (c.PCount > 0) o.errors.push_back("--listen records the bus only: leave the items PORT BAUD ... out");
    if (c.reads_config()) o.errors.push_back("--listen records the bus only: leave --read-config out");
    // An option given with a bad value has said so already.
    auto missing = [&](bool absent, const std::string& option, const std::string& why) {
        // Earlier messages are recognised by their opening words, so an error text about an option
        // must begin with its name and a space. For "--seconds abc" the message "--seconds needs
        // ..." is already there, and the option is not also called missing.
        const bool said = std::any_of(o.errors.begin(), o.errors.end(),
                                      [&](const std::string& e) { return e.starts_with(option + " "); });
        if (absent && !said) o.errors.push_back("--listen needs " + option + why);
    };
    missing(!o.bitrate, "--bitrate", ", the bus's bit rate in bit/s (NMEA 2000: 250000)");
    missing(!o.seconds, "--seconds", ", the capture's length");
    missing(o.out_file.empty(), "--out", " FILE, where the capture goes");
    // Done after the missing checks, because the reset below empties bitrate and would otherwise
    // make a rate that was given look absent. The optional then never holds a rate this port's
    // adapter cannot be set to.
    const AdapterRates& rates = port_rates(o.listen);
    if (o.bitrate && !rate_index_of(*o.bitrate, rates)) {
        o.errors.push_back("--bitrate " + std::to_string(*o.bitrate) + ": " + rates_owner(o.listen) +
                           " cannot be set to this bit rate; it can be set to " + settable_rates_text(rates) + " bit/s");
        o.bitrate.reset();
    }
}

// Reads one "--" option at args[i]; may consume the following item as its value.
void read_option(const std::vector<std::string>& args, std::size_t& i, ToolOptions& o)
{
    // Each group below returns as soon as it recognises its option, so at most one handler acts on
    // an item, and what none of them knows ends as "unknown option".
    if (read_listen_option(args, i, o)) return;
    std::optional<std::string> value;
    if (option_value(args, i, "--pace", value)) {
        // The pace is parsed into a throwaway Timing just to see whether it is valid. The option
        // keeps the text, not the parsed result.
        Timing probe;
        if (!value || !read_pace(*value, probe))
            o.errors.push_back("--pace needs standard, adaptive or a gap in microseconds from 0 to 1000000" +
                               (value ? ": " + *value : std::string()));
        else o.pace = *value;
        return;
    }
    if (option_value(args, i, "--try-first", value)) {
        std::uint32_t rate = 0;
        // Comparing the end pointer with the end of the text demands digits throughout: "250k"
        // stops at the k and is refused. The test for an empty text comes first.
        const bool number = value && !value->empty() &&
                            std::from_chars(value->data(), value->data() + value->size(), rate).ptr ==
                                value->data() + value->size();
        if (!number) {
            o.errors.push_back("--try-first needs a bit rate in bit/s, e.g. 250000" +
                               (value ? ": " + *value : std::string()));
        } else if (const auto index = rate_index_of(rate)) {
            // The index in the rate table is stored, not the rate. This lookup does not know the
            // port yet; read_command_line later checks the index against the adapter that the port
            // names.
            o.try_first = *index;
        } else {
            o.errors.push_back("--try-first " + *value + ": the converter cannot be set to this bit rate; it can be set to " +
                               settable_rates_text() + " bit/s");
        }
        return;
    }
    // These options differ in name and target field alone, so a new one that takes text needs just
    // another pair here and its field. The field pointer also picks the wording of the error. As
    // above, empty values are refused, so an empty field means that the option was not given.
    for (const auto& [name, field] : {std::pair{"--trace", &ToolOptions::trace_file},
                                      std::pair{"--read-config", &ToolOptions::read_config},
                                      std::pair{"--language", &ToolOptions::language},
                                      std::pair{"--workspace", &ToolOptions::workspace},
                                      std::pair{"--jsonl", &ToolOptions::jsonl},
                                      std::pair{"--batch", &ToolOptions::batch},
                                      std::pair{"--results", &ToolOptions::results}}) {
        if (!option_value(args, i, name, value)) continue;
        if (!value || value->empty())
            o.errors.push_back(std::string(name) + (field == &ToolOptions::language ? " needs a language name"
                                                                                     : " needs a file name"));
        else o.*field = *value;
        return;
    }
    const std::string& a = args[i];
    const std::string key_opt = "--protection-key";
    const std::string timing_opt = "--timing-";
    if (a == "--no-window") o.no_window = true;
    else if (a == "--help") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--fast") o.fast = true;
    else if (a == key_opt || starts_with(a, key_opt + "=")) {
        std::string value;
        // The two spellings are taken apart by hand here. In the form with a space the next item
        // is consumed even if it begins with "--"; in the form with "=" an empty value reaches
        // parse_key, which refuses it. On an error protection_key keeps its previous value.
        if (a == key_opt) {
            if (i + 1 >= args.size()) {
                o.errors.push_back("--protection-key needs a hexadecimal value");
                return;
            }
            value = args[++i];
        } else {
            value = a.substr(key_opt.size() + 1);
        }
        if (!parse_key(value, o.protection_key))
            o.errors.push_back("--protection-key: not a hexadecimal 32-bit value: " + value);
    } else if (starts_with(a, timing_opt)) {
        const auto eq = a.find('=');
        int ms = 0;
        // The "=" is required and the name before it must not be empty. For "--timing-X=20" the
        // prefix takes 9 characters and "=" stands at index 10, so the name is the one character
        // from index 9 and the value is 20. The name itself is not looked up here.
        if (eq == std::string::npos || eq == timing_opt.size() || !parse_ms(a.substr(eq + 1), ms))
            o.errors.push_back("expected --timing-NAME=MS: " + a);
        else
            o.timing.emplace_back(a.substr(timing_opt.size(), eq - timing_opt.size()), ms);
    } else {
        o.errors.push_back("unknown option: " + a);
    }
}

bool holds_index(const std::vector<int>& indices, int index)
{
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

} // namespace

int read_baud_index(const std::string& text)
{
    std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // Covers an empty text and a sign alone, and also makes the look at text[0] further down
    // valid.
    if (start == text.size()) return -1;
    for (std::size_t k = start; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return -1;
    int value = 0;
    // std::from_chars takes a leading "-" but not a "+", so the plus is stepped over: "+3" gives 3
    // and "-5" gives -5. A caller therefore cannot take every negative result for a text that
    // failed to parse.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value, 10);
    // The characters are known to be digits by now, so what is left to fail is a number too large
    // for an int, which also gives -1.
    if (ec != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

// Works in three stages: split the arguments, read the positional items, then check the
// combinations. It always returns a full structure, even when errors were recorded.
ToolCommandLine read_command_line(const std::vector<std::string>& args)
{
    ToolCommandLine c;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // i goes in by reference, so an option that takes the following item moves the loop past
        // it. For "--out a.log can0" just "can0" becomes a positional item.
        if (starts_with(args[i], "--")) read_option(args, i, c.options);
        else items.push_back(args[i]);
    }
    // Counted before the list is padded, so that PCount tells how many items were really given.
    c.PCount = static_cast<int>(items.size());
    // Padding with empty texts makes items[0] to items[7] valid on a short line: a missing FW
    // simply compares unequal and a missing BAUD reads as -1. Items past the eighth are counted
    // but not read.
    items.resize(std::max<std::size_t>(items.size(), 8));

    c.Com_Port = items[0];
    c.CAN_Baud = read_baud_index(items[1]);
    c.PFirm = upper(items[2]) == "FW";
    // Depends on PFirm from the line above, as PRProj does on PProj: a read-back asked for without
    // its write becomes false and records no error.
    c.PRFirm = upper(items[3]) == "FR" && c.PFirm;
    c.PProj = upper(items[4]) == "PW";
    c.PRProj = upper(items[5]) == "PR" && c.PProj;
    c.Firm_File = items[6];
    c.Proj_File = items[7];
    // A batch runs its jobs from its manifest; each job is a run without a window with its own events.
    if (!c.options.batch.empty()) {
        if (c.PCount > 0) c.options.errors.push_back("--batch takes its ports and images from the manifest: leave out PORT BAUD FW FR PW PR FIRMWARE CONFIGURATION");
        for (const auto& [given, name] : {std::pair{!c.options.jsonl.empty(), "--jsonl"},
                                          std::pair{!c.options.read_config.empty(), "--read-config"},
                                          std::pair{!c.options.trace_file.empty(), "--trace (give it to each job in the manifest's options)"},
                                          std::pair{c.options.no_window, "--no-window"},
                                          std::pair{c.listens(), "--listen"}})
            if (given) c.options.errors.push_back(std::string(name) + " cannot be given with --batch");
        // Skipped when --listen was given, because that conflict is already recorded above and
        // check_listen would add demands for options that cannot be used here anyway.
        if (!c.listens()) check_listen(c); // --bitrate, --seconds, --out without --listen
        return c;
    }
    if (!c.options.results.empty()) c.options.errors.push_back("--results needs --batch");
    if (!c.options.jsonl.empty() && !c.options.no_window) c.options.errors.push_back("--jsonl needs --no-window");
    // The adapter the port names decides which rates can be set.
    const AdapterRates& rates = port_rates(c.Com_Port);
    // read_option accepted the index without knowing the port; now the adapter's own list decides.
    // If the index is not in it, the message names the rate from the table and try_first is
    // emptied.
    if (c.options.try_first && !holds_index(rates.settable, *c.options.try_first)) {
        c.options.errors.push_back("--try-first " + std::to_string(bit_rate_table().at(static_cast<std::size_t>(*c.options.try_first)).rate) +
                                   ": " + rates_owner(c.Com_Port) + " cannot be set to this bit rate; it can be set to " +
                                   settable_rates_text(rates) + " bit/s");
        c.options.try_first.reset();
    }
    // The two bounds keep at() within the table. Index 0, which asks for a search, is let through,
    // and so are -1 and numbers beyond the table: no error is recorded for them here.
    if (c.CAN_Baud > 0 && c.CAN_Baud < static_cast<int>(bit_rate_table().size()) && !holds_index(rates.settable, c.CAN_Baud))
        c.options.errors.push_back("BAUD " + std::to_string(c.CAN_Baud) + ": " + rates_owner(c.Com_Port) +
                                   " cannot be set to " + std::to_string(bit_rate_table().at(static_cast<std::size_t>(c.CAN_Baud)).rate) +
                                   " bit/s; it can be set to " + settable_rates_text(rates) + " bit/s");
    check_listen(c);
    return c;
}

std::string command_line_help()
{
    // The options and the exit statuses of --listen are literal text and have to be changed by
    // hand together with the code above. The pause names and the other exit statuses are drawn
    // from their tables and follow them by themselves.
    std::ostringstream s;
    s << "Usage: CAN_40918_Update [PORT BAUD FW FR PW PR FIRMWARE CONFIGURATION] [options]\n"
         "       CAN_40918_Update --no-window PORT BAUD --read-config OUT.bin [options]\n"
         "       CAN_40918_Update --listen PORT --bitrate BITRATE --seconds S --out FILE\n"
         "       CAN_40918_Update --batch MANIFEST.json [--results FILE.json] [options]\n"
         "\n"
         "Without items the window opens for work by hand. With items:\n"
         "  PORT           the converter's serial port: a system name (ttyUSB0) or an absolute path;\n"
         "                 slcan:DEVICE for an SLCAN adapter (slcan:/dev/ttyACM0, 10000 .. 1000000\n"
         "                 bit/s but not 62500), socketcan:INTERFACE for SocketCAN (socketcan:can0)\n"
         "  BAUD           CAN bit-rate index, 0 = search, 1..11 = 5000 .. 1000000 bit/s\n"
         "  FW FR PW PR    write firmware, read it back, write configuration, read it back\n"
         "                 (any other text, e.g. NO, leaves the step out; case does not matter;\n"
         "                 a read-back without its write is dropped)\n"
         "  FIRMWARE       firmware image (sim40918.sim), written at 0x8000\n"
         "  CONFIGURATION  configuration image (bank.bin), written at 0x67800\n"
         "When FW or PW is given the automatic sequence runs 300 ms after start.\n"
         "\n"
         "Options (anywhere on the line):\n"
         "  --no-window             run the automatic sequence without a window; one line per\n"
         "                          status change on standard output\n"
         "  --protection-key HEX    the accepted protection word besides 0 (default 0x00000000)\n"
         "  --pace standard|adaptive|MICROSECONDS\n"
         "                          gap between the frame lines of a command: standard (default,\n"
         "                          10 ms), adaptive (from one CAN frame time, widened by refused,\n"
         "                          missing or late answers), or a fixed gap (0 to 1000000 us)\n"
         "  --try-first BITRATE     when BAUD is 0: try this bit rate (bit/s, e.g. 250000) first; then\n"
         "                          the rate last found on this port, 250000, and the others from\n"
         "                          20000 up (without either: 20000 up to 1000000)\n"
         "  --trace FILE            write every line sent and received (microsecond stamps) and\n"
         "                          every request with its outcome to FILE\n"
         "  --read-config OUT.bin   with --no-window PORT BAUD: find the device, read its 4096-byte\n"
         "                          configuration into OUT.bin and check its checksum; writes\n"
         "                          nothing to the device\n"
         "  --listen PORT           record the bus into a file instead of updating (no window, no\n"
         "                          device needed); PORT as above: an SLCAN adapter is opened\n"
         "                          listen-only (\"L\"), a SocketCAN interface is set to the rate only\n"
         "                          when it runs at another, the converter reports what it hears with\n"
         "                          eight data bytes a frame (it has no length in its reports)\n"
         "  --bitrate BITRATE       with --listen: the bus's bit rate in bit/s (NMEA 2000: 250000)\n"
         "  --seconds S             with --listen: how long to record (above 0, at most 604800);\n"
         "                          SIGINT or SIGTERM (Ctrl+C) end it sooner, with the file complete\n"
         "  --out FILE              with --listen: the capture in candump -l form, one frame a line,\n"
         "                          \"(1702465234.123456) can0 09F80102#0102030405060708\" (the time is\n"
         "                          this computer's when the frame was read; the interface field is\n"
         "                          slcan0 for SLCAN, the interface's name for SocketCAN, can0 for the\n"
         "                          converter); written as it comes, flushed every 0.2 s, so a crash\n"
         "                          leaves the frames up to the last flush, whole lines only. The\n"
         "                          count of frames is shown while it runs and at the end\n"
         "  --jsonl FILE|-          with --no-window: every event of the run as one JSON object a line\n"
         "                          (start, found, protection, step, progress, retries, result,\n"
         "                          difference, message, end) appended to FILE, or on standard output\n"
         "                          for -, the status lines then going to standard error\n"
         "  --batch MANIFEST.json   update many devices at once: the manifest's jobs, one worker per\n"
         "                          port in parallel, the jobs of one port one after another; one\n"
         "                          line per port while they run, a table at the end. The other\n"
         "                          options given go to every job. A bad manifest starts nothing\n"
         "  --results FILE.json     with --batch: one record per job in FILE.json and FILE.csv\n"
         "  --language NAME         the windows' language: LANGUAGE/NAME.lng of the workspace or of the\n"
         "                          program's folder (default: the language saved in the workspace)\n"
         "  --workspace DIR         the configurator's workspace: its MASTER/ holds the firmware image\n"
         "                          offered by hand, its Orchestor.xml the language (default: the\n"
         "                          program's folder, or the user's data folder when that is read-only)\n"
         "  --fast                  short pauses, for the device simulator\n"
         "  --timing-NAME=VALUE     set one pause (milliseconds) or poll limit (count); NAME is one of:\n";
    for (const auto& name : timing_option_names()) s << "                            " << name << "\n";
    s << "  --help                  this text\n"
         "  --version               the program's name and version\n"
         "\n"
         "Exit status with --no-window (and --batch):\n";
    for (const auto& e : exit_code_table())
        s << "  " << e.code << "  " << e.meaning << "\n";
    // Stopped_In_Window is not in exit_code_table, so its number and words are added here, with
    // the number taken from the enum.
    s << "\n"
         "Exit status with a window: the automatic run's, as above, or\n"
         "  " << static_cast<int>(ToolExit::Stopped_In_Window)
      << "  the user stopped the run in the window (Stop, or Yes when closing it); 0 by hand\n"
         "\n"
         "Exit status with --listen:\n"
         "  0  the time ran out, or SIGINT/SIGTERM ended the capture (the file is complete)\n"
         "  5  the file could not be written to its end (e.g. a full disk)\n"
         "  7  the port did not open, or the line failed during the capture (the file keeps\n"
         "     the frames that came before)\n"
         "  64 bad command line: also a bit rate the adapter cannot be set to (the rates it\n"
         "     can are named) and an --out that cannot be written\n";
    return s.str();
}

std::string version_line()
{
    return std::string("CAN_40918_Update ") + Tool_Version + "\n";
}
