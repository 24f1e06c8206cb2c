// --listen and its options on the command line: taken, or refused with one
// error each that says what is wrong (a rate the adapter cannot be set to
// names the rates it can).
#include "cantool/boot/command/command_line.h"
#include "cantool/can/open_channel.h"
#include "cantool/listen/listen_run.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ListenOptions, AreTakenInEitherSpelling)
{
    // Mixes the two spellings, --name=value and --name value, in one command line; 2.5 seconds
    // must come out as 2500 ms, so fractions are kept.
    const ToolCommandLine cl = read_command_line(
        {"--listen", "slcan:/dev/ttyACM0", "--bitrate=250000", "--seconds", "2.5", "--out=/tmp/bus.log"});
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(cl.options.errors.empty()) << cl.options.errors.front();
    EXPECT_TRUE(cl.listens());
    const ListenRequest rq = listen_request(cl, Timing{});
    EXPECT_EQ(rq.port, "slcan:/dev/ttyACM0");
    EXPECT_EQ(rq.bit_rate, 250000u);
    EXPECT_EQ(rq.duration, 2500ms);
    EXPECT_EQ(rq.out_file, "/tmp/bus.log");
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

// Each row breaks one thing in a command line that is otherwise right, so that exactly one error
// may come back, word for word. A missing or wrong option must not bring further complaints about
// the others.
TEST(ListenOptions, WrongOnesAreRefusedOneErrorEach)
{
    const std::vector<std::string> ok = {"--listen", "slcan:/dev/ttyACM0", "--bitrate", "250000", "--seconds", "60",
                                         "--out", "f.log"};
    // Builds a variant of ok from pairs of option and new value. A lone - as the value removes the
    // option together with its value, so the pair --bitrate and - leaves six of the eight
    // arguments, while -5 is put in as a value. The option must be one that ok contains, because
    // the search result is used without a check.
    auto with = [&](std::vector<std::string> changes) {
        std::vector<std::string> args = ok;
        for (std::size_t i = 0; i + 1 < changes.size(); i += 2) {
            const auto at = std::find(args.begin(), args.end(), changes[i]);
            if (changes[i + 1] == "-") args.erase(at, at + 2);
            else *(at + 1) = changes[i + 1];
        }
        return args;
    };
    // The list an SLCAN adapter can be set to. It lacks the 5000 and 62500 that the converter's
    // list below has, so whether 62500 is refused depends on the port given with --listen.
    const std::string slcan_rates = "10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000";
    const BadCase cases[] = {
        {with({"--bitrate", "-"}), "--listen needs --bitrate, the bus's bit rate in bit/s (NMEA 2000: 250000)"},
        {with({"--bitrate", "fast"}), "--bitrate needs the bus's bit rate in bit/s, e.g. 250000: fast"},
        {with({"--bitrate", "62500"}),
         "--bitrate 62500: the SLCAN adapter cannot be set to this bit rate; it can be set to " + slcan_rates + " bit/s"},
        {with({"--listen", "ttyUSB0", "--bitrate", "300000"}),
         "--bitrate 300000: the converter cannot be set to this bit rate; it can be set to 5000, 10000, 20000, 50000, "
         "62500, 100000, 125000, 250000, 500000, 800000, 1000000 bit/s"},
        {with({"--seconds", "-"}), "--listen needs --seconds, the capture's length"},
        {with({"--seconds", "0"}), "--seconds needs the capture's length in seconds, above 0 and at most 604800 (a week): 0"},
        {with({"--seconds", "-5"}), "--seconds needs the capture's length in seconds, above 0 and at most 604800 (a week): -5"},
        {with({"--seconds", "1e3"}), "--seconds needs the capture's length in seconds, above 0 and at most 604800 (a week): 1e3"},
        {with({"--seconds", "604801"}), "--seconds needs the capture's length in seconds, above 0 and at most 604800 (a week): 604801"},
        {with({"--out", "-"}), "--listen needs --out FILE, where the capture goes"},
        {with({"--out", ""}), "--out needs a file name"},
        {with({"--listen", ""}), "--listen needs a port (e.g. slcan:/dev/ttyACM0, socketcan:can0, ttyUSB0)"},
        {{"--bitrate", "250000", "--out", "f.log"}, "--bitrate, --seconds and --out go with --listen PORT"},
        {[&] { auto a = ok; a.insert(a.begin(), {"ttyUSB0", "8"}); return a; }(),
         "--listen records the bus only: leave the items PORT BAUD ... out"},
        {[&] { auto a = ok; a.insert(a.end(), {"--read-config", "x.bin"}); return a; }(),
         "--listen records the bus only: leave --read-config out"},
    };
    for (const auto& c : cases) {
        const ToolCommandLine cl = read_command_line(c.args);
        // Must stop on another count, since front() below needs an error to be there.
        ASSERT_EQ(cl.options.errors.size(), 1u) << c.error;
        EXPECT_EQ(cl.options.errors.front(), c.error);
    }
}

// The interface name written in the capture: a SocketCAN port keeps its own name, an SLCAN port
// becomes slcan0 whatever its device is called, and a plain serial port becomes can0.
TEST(ListenOptions, TheInterfaceFieldFollowsTheAdapter)
{
    EXPECT_EQ(capture_interface(read_port("socketcan:can1")), "can1");
    EXPECT_EQ(capture_interface(read_port("slcan:/dev/ttyACM0")), "slcan0");
    EXPECT_EQ(capture_interface(read_port("/dev/ttyUSB0")), "can0");
}

TEST(ListenOptions, HelpSaysThemAndTheirExitStatus)
{
    const std::string help = command_line_help();
    // Looks for a few phrases rather than the whole help, so its other wording may change without
    // breaking this test.
    for (const char* text : {"--listen PORT --bitrate BITRATE --seconds S --out FILE", "listen-only",
                             "(1702465234.123456) can0 09F80102#0102030405060708", "Exit status with --listen:",
                             "slcan0 for SLCAN"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

} // namespace
