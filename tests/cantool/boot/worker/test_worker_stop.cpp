// A stop request: the running request ends after its current block, a
// search at its next pause, and nothing more is sent until it is cleared.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/converter_text.h"
#include "support/link/borrowed_port.h"
#include "support/link/scripted_port.h"

namespace {

using namespace std::chrono_literals;
using Duration = ManualClock::duration;

const std::string kLengthFrame = "SEND_PACKET=220559FE";

// A bootloader that takes every write: one "O.K." frame 1 ms after each
// command's length frame. It tells the test how many commands it heard.
class AcceptingDevice : public ScriptedPort::FarSide {
public:
    std::function<void(int commands)> on_command;

    void hear(std::string_view bytes, ScriptedPort::time_point now) override
    {
        heard_ += bytes;
        for (auto at = heard_.find(kLengthFrame); at != std::string::npos; at = heard_.find(kLengthFrame)) {
            heard_.erase(0, at + kLengthFrame.size());
            due_.push_back(now + 1ms);
            ++commands_;
            if (on_command) on_command(commands_);
        }
    }
    std::string said_by(ScriptedPort::time_point now) override
    {
        std::string out;
        for (; !due_.empty() && due_.front() <= now; due_.pop_front())
            out += "PR=220559FF " + pack_chars("O.K.0000") + "\r\n";
        return out;
    }
    std::optional<ScriptedPort::time_point> next_due() const override
    {
        if (due_.empty()) return std::nullopt;
        return due_.front();
    }

private:
    std::string heard_;
    std::deque<ScriptedPort::time_point> due_;
    int commands_ = 0;
};

// The worker on a scripted port and a hand-moved clock, at the product's
// own timing (it costs no real time here). Until the worker is idle again
// the port and the clock are its thread's alone.
class WorkerStop : public ::testing::Test {
protected:
    void start(StopRequest* external = nullptr)
    {
        worker_ = std::make_unique<TUSB_CAN>(
            "scripted", timing_, [this](const std::string&, const Timing&) { return BorrowedPort::of(port_); },
            clock_);
        worker_->set_stop_request(external);
        worker_->start();
        ASSERT_TRUE(worker_->wait_open(10s));
        ASSERT_EQ(worker_->res_connessione(), 1);
        opened_at_ = clock_.elapsed();
    }
    RequestResult finished()
    {
        EXPECT_TRUE(worker_->wait_idle(30s));
        return worker_->result();
    }
    std::size_t heard(const std::string& what) const
    {
        std::size_t n = 0;
        for (auto at = port_.written().find(what); at != std::string::npos; at = port_.written().find(what, at + 1))
            ++n;
        return n;
    }

    Timing timing_;
    ManualClock clock_;
    AcceptingDevice device_;
    ScriptedPort port_{clock_, &device_};
    Duration opened_at_{};
    std::unique_ptr<TUSB_CAN> worker_; // last: it goes before the port and the clock
};

TEST_F(WorkerStop, TransferEndsAfterTheBlockInFlight)
{
    start();
    // Asked while the third block's answer is on its way: that block ends, no fourth begins.
    device_.on_command = [this](int n) {
        if (n == 3) worker_->request_stop();
    };
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(640, 0x5A)), 1);
    const RequestResult r = finished();
    EXPECT_EQ(r.outcome, RequestOutcome::Stopped);
    EXPECT_EQ(r.error, "after 3 of 11 blocks");
    EXPECT_EQ(r.commands_done, 3);
    EXPECT_EQ(heard(kLengthFrame), 3u);
    EXPECT_EQ(worker_->position(), 0x8000u + 3 * 64);
    EXPECT_FALSE(worker_->result().ok());
    EXPECT_TRUE(worker_->stop_requested()); // it stands until cleared
}

struct HeldRequest {
    const char* name;
    std::function<int(TUSB_CAN&)> post;
    RequestOutcome outcome;
    bool sends;
};

class WorkerStopStanding : public WorkerStop, public ::testing::WithParamInterface<HeldRequest> {};

// While the request stands every request but go-to-application ends before
// its first command; once cleared, the same request runs.
TEST_P(WorkerStopStanding, HoldsEveryRequestButGoToApplication)
{
    StopRequest stop; // the caller's own, as a window or a signal handler holds it
    start(&stop);
    stop.request();
    EXPECT_TRUE(worker_->stop_requested());
    ASSERT_EQ(GetParam().post(*worker_), 1);
    RequestResult r = finished();
    EXPECT_EQ(r.outcome, GetParam().outcome);
    EXPECT_EQ(!port_.written().empty(), GetParam().sends) << port_.written();
    if (GetParam().outcome == RequestOutcome::Stopped) EXPECT_FALSE(worker_->result().ok());

    worker_->clear_stop_request();
    EXPECT_FALSE(stop.requested());
    ASSERT_EQ(GetParam().post(*worker_), 1);
    r = finished();
    EXPECT_NE(r.outcome, RequestOutcome::Stopped);
    EXPECT_FALSE(port_.written().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WorkerStopStanding,
    ::testing::Values(
        HeldRequest{"BlockWrite", [](TUSB_CAN& w) { return w.write_mem_prg(1, std::vector<std::uint8_t>(100, 1)); },
                    RequestOutcome::Stopped, false},
        HeldRequest{"BlockRead", [](TUSB_CAN& w) { return w.read_mem_prg(1, 100); }, RequestOutcome::Stopped, false},
        HeldRequest{"ProtectionRead", [](TUSB_CAN& w) { return w.read_protection(); }, RequestOutcome::Stopped, false},
        HeldRequest{"Record", [](TUSB_CAN& w) { return w.Write_Internal_Data(12, 0, 2); }, RequestOutcome::Stopped,
                    false},
        HeldRequest{"Search", [](TUSB_CAN& w) { return w.start_search(8); }, RequestOutcome::Stopped, false},
        HeldRequest{"GoToApplication", [](TUSB_CAN& w) { return w.start_go_to_app(); }, RequestOutcome::Done,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is written in a search, so it ends at the pause it is in, not
// after its try; afterwards the link's pauses no longer end at the flag.
TEST_F(WorkerStop, SearchEndsAtItsNextPause)
{
    device_.on_command = nullptr;
    start();
    // Within the first try's 3 s wait for the bootloader to start (after the
    // six set-up lines, the in-boot query asked first, the bit-rate line and
    // the boot request).
    const Duration asked = opened_at_ + 2s;
    clock_.at(asked, [this] { worker_->request_stop(); });
    ASSERT_EQ(worker_->start_search(0), 1);
    const RequestResult r = finished();
    EXPECT_EQ(r.outcome, RequestOutcome::Stopped);
    EXPECT_EQ(r.error, "during the device search");
    EXPECT_EQ(r.search_index, -1);
    EXPECT_EQ(worker_->result().search_index, -1);
    EXPECT_GE(clock_.elapsed(), asked);
    EXPECT_LE(clock_.elapsed(), asked + 10ms); // one slice of a pause
    EXPECT_EQ(heard("SEND_PACKET=220559FF032B2D38859D8D06"), 1u);
    EXPECT_EQ(heard(kLengthFrame), 1u); // the query before the boot request only

    worker_->clear_stop_request();
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(64, 7)), 1);
    EXPECT_EQ(finished().outcome, RequestOutcome::Done);
}

} // namespace
