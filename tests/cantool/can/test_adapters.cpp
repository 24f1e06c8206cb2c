/*
 * Checks the way from a port text to a working CAN channel without hardware: the choice of
 * adapter, the candidate ports, a SocketCAN interface's state and the SLCAN wire text. The port
 * listing and interface checks read folders built in a TempDir in place of the system's own. Two
 * SLCAN tests put a Bootloader on an SlcanChannel on a ScriptedPort: written bytes reach
 * SlcanFarSide::hear, which queues each reply 200 us ahead, and said_by hands it over once it is
 * due. Set answer and refuse before sending a command, since hear reads them as each line ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "cantool/boot/worker/bootloader.h"
#include "cantool/can/open_channel.h"
#include "cantool/can/slcan_channel.h"
#include "cantool/can/socketcan_channel.h"
#include "common/bytes.h"
#include "support/link/scripted_port.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

struct PortCase {
    const char* name;
    std::string port;
    // Rows with an error_part compare neither kind nor device: the test returns before it reaches
    // them.
    AdapterKind kind;
    std::string device;
    std::string error_part; // empty: no error
};

class PortItem : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortItem, NamesItsAdapter)
{
    const PortCase& c = GetParam();
    const PortChoice choice = read_port(c.port);
    if (!c.error_part.empty()) {
        EXPECT_NE(choice.error.find(c.error_part), std::string::npos) << choice.error;
        return;
    }
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.device, c.device);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortItem,
    ::testing::Values(PortCase{"BareName", "ttyUSB0", AdapterKind::Converter, "ttyUSB0", ""},
                      PortCase{"Path", "/dev/ttyUSB0", AdapterKind::Converter, "/dev/ttyUSB0", ""},
                      PortCase{"PathWithColons", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0",
                               AdapterKind::Converter, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0", ""},
                      PortCase{"Slcan", "slcan:/dev/ttyACM0", AdapterKind::Slcan, "/dev/ttyACM0", ""},
                      PortCase{"SlcanUpperCase", "SLCAN:ttyACM1", AdapterKind::Slcan, "ttyACM1", ""},
                      PortCase{"SocketCan", "socketcan:can0", AdapterKind::SocketCan, "can0", ""},
                      PortCase{"UnknownPrefix", "pcan:usb1", AdapterKind::Converter, "", "unknown adapter \"pcan:\""},
                      PortCase{"NothingAfterThePrefix", "socketcan:", AdapterKind::SocketCan, "", "names no interface"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortCandidates, TtyAcmAsSlcanTtyUsbAsTheConverterCanInterfacesAsSocketCan)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "dev");
    // Empty ordinary files stand in for device nodes; ttyS0 and null must not appear in the
    // result.
    for (const char* name : {"ttyACM0", "ttyUSB0", "ttyS0", "null"}) std::ofstream(dir / "dev" / name);
    for (auto [name, type] : {std::pair{"can0", "280\n"}, std::pair{"eth0", "1\n"}, std::pair{"vcan1", "280\n"}}) {
        std::filesystem::create_directories(dir / "net" / name);
        std::ofstream(dir / "net" / name / "type") << type;
    }
    std::filesystem::create_directories(dir / "net" / "lo"); // no type file
    // Keyed by port text, so the order of the listing does not matter; a port listed twice would
    // count once.
    std::map<std::string, AdapterKind> got;
    for (const auto& c : candidate_ports(dir / "dev", dir / "net")) got[c.port] = c.kind;
    const std::map<std::string, AdapterKind> expected = {
        {"slcan:" + (dir / "dev" / "ttyACM0").string(), AdapterKind::Slcan},
        {(dir / "dev" / "ttyUSB0").string(), AdapterKind::Converter},
        {"socketcan:can0", AdapterKind::SocketCan},
        {"socketcan:vcan1", AdapterKind::SocketCan},
    };
    EXPECT_EQ(got, expected);
    // Folders that do not exist give an empty list, not an exception.
    EXPECT_TRUE(candidate_ports(dir / "none", dir / "none").empty());
}

// A SocketCAN interface named by PORT, read from a folder built like
// /sys/class/net: whether it is up (IFF_UP in its flags), and the words when
// this program may not set its rate (no CAP_NET_ADMIN): a down interface
// says so before the capability and the `ip link` commands.
TEST(SocketCanInterface, DownIsToldBeforeTheCapabilityAndTheCommands)
{
    struct Case {
        const char* flags; // nullptr: no flags file
        // Empty when the state cannot be told: no flags file, an empty one, or one without a
        // number.
        std::optional<bool> up;
    };
    const Case cases[] = {
        {"0x1003\n", true},  // up, running
        {"0x1\n", true},
        {"0x1002\n", false}, // IFF_UP clear: down
        {"0x0\n", false},
        {"garbage\n", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the nullptr case finds no flags file left from the one
        // before.
        TempDir dir;
        std::filesystem::create_directories(dir / "can0");
        if (c.flags) std::ofstream(dir / "can0" / "flags") << c.flags;
        const std::string what = c.flags ? c.flags : "(no flags file)";
        EXPECT_EQ(interface_up("can0", dir.path()), c.up) << what;
        const std::string words = rate_refusal_words("can0", 250000, dir.path());
        // An optional equals false only when it contains false. An unknown state (nullopt)
        // compares unequal, so there the words must not claim that the interface is down.
        EXPECT_EQ(words.starts_with("can0 is down; "), c.up == false) << what << words;
        for (const char* part : {"CAP_NET_ADMIN", "sudo ip link set can0 down", "type can bitrate 250000",
                                 "sudo ip link set can0 up"})
            EXPECT_NE(words.find(part), std::string::npos) << what << ": " << part;
    }
    EXPECT_EQ(interface_up("can9", "/nonexistent-net"), std::nullopt);
}

// An SLCAN adapter on the far side of a scripted port: it takes the
// commands, acknowledges frames with "z" CR (or refuses those whose line
// holds `refuse`, with BEL) and answers each length frame with `answer`.
class SlcanFarSide final : public ScriptedPort::FarSide {
public:
    // Empty refuses nothing. hear has to test for that first, because find with an empty string
    // matches at 0 and would refuse every frame.
    std::string refuse;
    std::string answer;

    void hear(std::string_view bytes, LinkClock::time_point now) override
    {
        // A write may end in the middle of a line, so bytes gather here; only what a CR closes is
        // taken out and answered.
        heard_ += bytes;
        for (auto end = heard_.find('\r'); end != std::string::npos; end = heard_.find('\r')) {
            const std::string line = heard_.substr(0, end);
            heard_.erase(0, end + 1);
            std::string out;
            if (line == "V") out = "V1013\r";
            else if (line.starts_with("T")) out = !refuse.empty() && line.find(refuse) != std::string::npos ? "\a" : "z\r";
            else out = "\r";
            // Added even when the frame itself was refused, so a command can lose a frame and
            // still get its answer.
            if (line.starts_with("T020559FE")) out += answer;
            // Lines heard in one call share a due time. A multimap keeps equal keys in insertion
            // order, so replies leave in the order of the commands.
            said_.emplace(now + 200us, out);
        }
    }
    std::string said_by(LinkClock::time_point now) override
    {
        std::string out;
        // erase returns the next entry, and the sorted keys let the loop stop at the first reply
        // not yet due.
        for (auto it = said_.begin(); it != said_.end() && it->first <= now; it = said_.erase(it)) out += it->second;
        return out;
    }
    std::optional<LinkClock::time_point> next_due() const override
    {
        if (said_.empty()) return std::nullopt;
        return said_.begin()->first;
    }

private:
    std::string heard_;
    std::multimap<LinkClock::time_point, std::string> said_;
};

std::string slcan_answer(const std::string& chars8)
{
    return slcan_frame_text(boot_frame(kBootId, chars8)) + "\r";
}

TEST(SlcanChannel, AFrameTheAdapterRefusesFailsItsCommandThoughAnAnswerCame)
{
    ManualClock clock;
    SlcanFarSide adapter;
    ScriptedPort port{clock, &adapter};
    SlcanChannel channel(port, Timing{}, nullptr, clock, "/dev/ttyACM0");
    EXPECT_EQ(channel.describe(), "the SLCAN adapter on /dev/ttyACM0 (version 1013)");
    EXPECT_EQ(port.written(), "C\rV\rS8\r");
    channel.open(250000);
    // written() keeps the three commands from the constructor; open adds S5, the code for 250000,
    // and then O.
    EXPECT_EQ(port.written(), "C\rV\rS8\rS5\rO\r");

    Bootloader boot(channel);
    adapter.answer = slcan_answer("O.K.0000");
    adapter.refuse = "T020550088"; // the second data frame
    boot.buf_rd.fill(0x11);
    boot.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 8);
    // The adapter sent BEL for one data frame, yet the O.K. to the length frame was sent too; the
    // wait must still report failure.
    EXPECT_FALSE(boot.Wait_Responce_Write_CMD());
    EXPECT_FALSE(boot.last_answer_complete);

    // The same command on the same channel now succeeds, so a refusal must not carry over to the
    // next command.
    adapter.refuse.clear();
    boot.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 8);
    EXPECT_TRUE(boot.Wait_Responce_Write_CMD());
}

TEST(SlcanChannel, ReadsTheBootloadersFramesAmongOthers)
{
    ManualClock clock;
    SlcanFarSide adapter;
    ScriptedPort port{clock, &adapter};
    SlcanChannel channel(port, Timing{}, nullptr, clock, "ttyACM0");
    channel.open(1000000);
    Bootloader boot(channel);
    // A standard frame, another node's extended frame, a frame with a time
    // stamp, then the answer's four bytes.
    adapter.answer = "t1238AABBCCDDEEFF0011\r" + slcan_frame_text(CanFrame{0x18FF0001, {}}) + "\r" +
                     slcan_frame_text(boot_frame(kBootId, "0A0B0C0D")) + "1234\r";
    boot.Write_Read_Command(0, 0x78000, kCmdReadMemory, 4);
    ASSERT_TRUE(boot.Wait_Responce_Read_CMD(4));
    // The answer's characters are hex digits, two to a byte: 0A0B0C0D fills buf_rd[0] to
    // buf_rd[3], and checking both ends shows the order.
    EXPECT_EQ(boot.buf_rd[0], 0x0A);
    EXPECT_EQ(boot.buf_rd[3], 0x0D);
}

TEST(SlcanChannel, RatesHaveTheirCodesAndTwoHaveNone)
{
    EXPECT_EQ(slcan_rate_code(10000), "S0");
    EXPECT_EQ(slcan_rate_code(250000), "S5");
    EXPECT_EQ(slcan_rate_code(1000000), "S8");
    // The converter's rate table has both of these (indexes 1 and 5), but here the result is
    // empty.
    EXPECT_FALSE(slcan_rate_code(5000));
    EXPECT_FALSE(slcan_rate_code(62500));
    // T, the id in eight hex digits, one digit for the byte count, then two digits per byte; the
    // closing CR is not included.
    EXPECT_EQ(slcan_frame_text(CanFrame{kBootId, {0x03, 0x2B, 0x2D, 0x38, 0x85, 0x9D, 0x8D, 0x06}}),
              "T020559FF8032B2D38859D8D06");
}

} // namespace
