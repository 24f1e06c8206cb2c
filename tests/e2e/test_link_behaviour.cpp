// One behaviour suite of the converter link and the bootloader protocol,
// run over three ports:
//  - Scripted: an in-memory port whose far side is devsim's simulator, on a
//    hand-moved clock with the default pauses (exact, and no real waiting);
//  - DevsimPty: the devsim program on a pseudo-terminal, real time;
//  - RealPort: the converter named by ORCH_TEST_PORT (skipped when unset),
//    with a device on its bus. ORCH_TEST_BAUD_INDEX gives the device's
//    bit-rate index (else it is searched). Nothing is written to a real
//    device's memory: the write case runs on the two simulated ports only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cantool/boot/worker/bootloader.h"
#include "cantool/boot/protocol/command_text.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/link/converter_link.h"
#include "devsim/simulator.h"
#include "support/devsim_process.h"
#include "support/link/scripted_port.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace device_map;

enum class PortKind { Scripted, DevsimPty, RealPort };

// devsim's simulator as the far side of a scripted port.
class SimulatedConverter : public ScriptedPort::FarSide {
public:
    explicit SimulatedConverter(const devsim::SimulatorOptions& options) : sim_(options) {}
    void hear(std::string_view bytes, ScriptedPort::time_point now) override { sim_.receive(bytes, now); }
    std::string said_by(ScriptedPort::time_point now) override { return sim_.take_output(now); }
    std::optional<ScriptedPort::time_point> next_due() const override { return sim_.next_due(); }

private:
    devsim::Simulator sim_;
};

constexpr int kSimulatedIndex = 8; // 250 kbit/s, devsim's default device

class LinkBehaviour : public ::testing::TestWithParam<PortKind> {
protected:
    void SetUp() override
    {
        switch (GetParam()) {
        case PortKind::Scripted: {
            devsim::SimulatorOptions options;
            options.protection = 0x0000ABCD;
            far_ = std::make_unique<SimulatedConverter>(options);
            port_ = std::make_unique<ScriptedPort>(manual_clock_, far_.get());
            clock_ = &manual_clock_;
            break; // the default timing: on this clock it costs nothing
        }
        case PortKind::DevsimPty: {
            if (!std::filesystem::exists(devsim_exe())) GTEST_SKIP() << "devsim is not built";
            timing_ = Timing::fast();
            timing_.settle_empty_poll_limit = timing_.settle_poll_limit = 250; // a loaded machine answers late
            timing_.silence_empty_poll_limit = 250;
            timing_.silence_poll_limit = 500;
            std::filesystem::create_directories(dir_ / "dump");
            devsim_.start({devsim_exe(), dir_ / "link", dir_ / "dump", {"--protection", "0000ABCD"}});
            port_ = open_serial_port(devsim_.link().string(), timing_);
            break;
        }
        case PortKind::RealPort: {
            const char* name = std::getenv("ORCH_TEST_PORT");
            if (!name || !*name) GTEST_SKIP() << "ORCH_TEST_PORT names no converter";
            port_ = open_serial_port(name, timing_);
            break;
        }
        }
        link_ = std::make_unique<ConverterLink>(*port_, timing_, nullptr, *clock_);
        boot_ = std::make_unique<Bootloader>(*link_);
    }

    void TearDown() override
    {
        // A real device runs its application again after every case.
        if (in_boot_ && boot_) boot_->GO_TO_APP();
    }

    bool simulated() const { return GetParam() != PortKind::RealPort; }

    // The index to ask for: known on the simulated ports, given or searched (0) on a real one.
    static int index_to_ask()
    {
        if (GetParam() != PortKind::RealPort) return kSimulatedIndex;
        const char* given = std::getenv("ORCH_TEST_BAUD_INDEX");
        return given ? std::atoi(given) : 0;
    }

    void enter_boot()
    {
        const int asked = index_to_ask();
        const int found = boot_->Search_Slave(asked);
        ASSERT_NE(found, -1) << "no device answered";
        if (asked != 0 && found != Found_In_Bootloader) EXPECT_EQ(found, asked);
        in_boot_ = true;
    }

    std::optional<std::vector<std::uint8_t>> read(std::uint32_t address, std::uint16_t count)
    {
        boot_->Write_Read_Command(0, address, kCmdReadMemory, count);
        if (!boot_->Wait_Responce_Read_CMD(count)) return std::nullopt;
        return std::vector<std::uint8_t>(boot_->buf_rd.begin(), boot_->buf_rd.begin() + count);
    }

    void send_in_boot_query()
    {
        boot_->Buff_Ser.assign(kBuffSerSize, '0');
        boot_->Buff_Ser.replace(0, 14, "00000000500000");
        boot_->Send_CAN_Frames(14);
    }

    Timing timing_;
    ManualClock manual_clock_;
    LinkClock* clock_ = &steady_link_clock();
    TempDir dir_;
    DevsimProcess devsim_;
    std::unique_ptr<SimulatedConverter> far_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<ConverterLink> link_;
    std::unique_ptr<Bootloader> boot_;
    bool in_boot_ = false;
};

TEST_P(LinkBehaviour, FindsTheDeviceAndItsBootloaderAnswers)
{
    enter_boot();
    send_in_boot_query();
    EXPECT_TRUE(boot_->wait_responce_Is_in_Boot());
}

TEST_P(LinkBehaviour, ReadsTheSameBytesTwice)
{
    enter_boot();
    const auto first = read(Firmware_Address, 64);
    const auto second = read(Firmware_Address, 64);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(boot_->buf_count, 64);
    const auto protection = read(Protection_Address, 16);
    ASSERT_TRUE(protection);
    if (simulated()) EXPECT_EQ(protection_word_of(std::span(protection->data(), 4)), 0x0000ABCDu);
}

// An answer nobody read (here: to a query sent without waiting) is gone
// before the next command goes out, so it cannot be taken for that one's.
TEST_P(LinkBehaviour, AnUnreadAnswerIsNotTakenForTheNextOne)
{
    enter_boot();
    const auto clean = read(Protection_Address, 16);
    ASSERT_TRUE(clean);
    send_in_boot_query();
    link_->pause(timing_.line_pause * 20); // the in-boot answer arrives meanwhile
    EXPECT_EQ(read(Protection_Address, 16), clean);
}

// With nothing asked, the read/write answer wait ends empty, and not before
// its bound of empty polls (exactly at it, on the hand-moved clock).
TEST_P(LinkBehaviour, WithNothingAskedTheWaitEndsEmptyAtItsBound)
{
    enter_boot();
    link_->drain();
    const auto begin = clock_->now();
    EXPECT_EQ(link_->silence_wait(), "");
    const auto took = clock_->now() - begin;
    const auto bound = timing_.silence_empty_poll_limit * timing_.poll_pause;
    EXPECT_GE(took, bound);
    if (GetParam() == PortKind::Scripted) EXPECT_EQ(took, bound);
}

TEST_P(LinkBehaviour, AWrittenBlockReadsBack)
{
    if (!simulated()) GTEST_SKIP() << "no writes to a real device's memory";
    enter_boot();
    for (std::size_t i = 0; i < 64; ++i) boot_->buf_rd[i] = static_cast<std::uint8_t>(0x40 + i * 3);
    const std::vector<std::uint8_t> block(boot_->buf_rd.begin(), boot_->buf_rd.begin() + 64);
    boot_->Write_Write_Command(0, Project_Address, kCmdWriteMemory, 64);
    ASSERT_TRUE(boot_->Wait_Responce_Write_CMD());
    EXPECT_EQ(read(Project_Address, 64), block);
}

TEST_P(LinkBehaviour, AfterGoToAppTheBootloaderIsSilent)
{
    enter_boot();
    boot_->GO_TO_APP();
    in_boot_ = false;
    link_->pause(timing_.baud_change_pause);
    send_in_boot_query();
    EXPECT_FALSE(boot_->wait_responce_Is_in_Boot());
}

INSTANTIATE_TEST_SUITE_P(Ports, LinkBehaviour,
                         ::testing::Values(PortKind::Scripted, PortKind::DevsimPty, PortKind::RealPort),
                         [](const auto& info) {
                             switch (info.param) {
                             case PortKind::Scripted: return std::string("Scripted");
                             case PortKind::DevsimPty: return std::string("DevsimPty");
                             case PortKind::RealPort: break;
                             }
                             return std::string("RealPort");
                         });

} // namespace
