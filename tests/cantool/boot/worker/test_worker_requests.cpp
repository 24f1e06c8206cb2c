#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/link/converter_text.h"
#include "support/link/borrowed_port.h"
#include "support/link/scripted_port.h"
#include "support/pty.h"

namespace {

using namespace std::chrono_literals;
using Duration = ManualClock::duration;

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A worker whose far side hears everything and answers nothing: a scripted
// port on a hand-moved clock, so every wait of the worker is exact and takes
// no real time. Until the worker is idle again (wait_idle returned, or it was
// stopped) the port and the clock are its thread's alone; only then does the
// test read what the far side heard and how far the clock went.
class WorkerSilentLine : public ::testing::Test {
protected:
    WorkerSilentLine()
    {
        timing_.settle_empty_poll_limit = 30;
        timing_.settle_poll_limit = 30;
        timing_.silence_empty_poll_limit = 30;
        timing_.block_retry_limit = 3;
        // Longer than wait_open's limit: it passes on the worker's clock, not the wall's.
        timing_.open_delay = 30s;
        worker_ = std::make_unique<TUSB_CAN>(
            "scripted", timing_, [this](const std::string&, const Timing&) { return BorrowedPort::of(port_); },
            clock_);
        worker_->start();
        EXPECT_TRUE(worker_->wait_open(10s));
        EXPECT_EQ(worker_->res_connessione(), 1);
        opened_at_ = clock_.elapsed();
    }

    std::size_t heard_count(const std::string& what) const { return count_of(port_.written(), what); }
    std::size_t lines_heard() const { return heard_count("\r\n"); }
    // Clock time the requests took since the port opened.
    Duration since_open() const { return clock_.elapsed() - opened_at_; }
    // One try of a command of `lines` frame lines at the 10 ms line pace that
    // gets no answer: a line pause after each line, then the answer wait ends
    // at its (silence_empty_poll_limit + 1)th empty poll.
    Duration unanswered_try(int lines) const
    {
        return lines * timing_.line_pause + (timing_.silence_empty_poll_limit + 1) * timing_.poll_pause;
    }
    // The in-boot query (3 lines) sent boot_query_tries times, each waiting
    // its share of the settle bound: settle_poll_limit / tries polls.
    Duration unanswered_boot_queries() const
    {
        const int tries = timing_.boot_query_tries;
        return tries * (3 * timing_.line_pause + (timing_.settle_poll_limit / tries) * timing_.poll_pause);
    }
    // Before any boot request: the bit-rate line for 1 Mbit/s and its
    // pause, the in-boot query (3 lines) and its short unanswered wait.
    Duration unanswered_probe() const
    {
        return timing_.baud_change_pause + 3 * timing_.line_pause + timing_.boot_probe_wait;
    }
    // One bit rate tried: three dummy frames and the boot request, each
    // followed by a line pause, the pause after the request, the bit-rate
    // line and the bootloader's start, then the unanswered queries.
    Duration unanswered_boot_try(Duration after_request) const
    {
        return 4 * timing_.line_pause + after_request + timing_.baud_change_pause + timing_.boot_start_pause +
               unanswered_boot_queries();
    }

    Timing timing_ = Timing::fast();
    ManualClock clock_;
    ScriptedPort port_{clock_};
    Duration opened_at_{};
    std::unique_ptr<TUSB_CAN> worker_; // last: it goes before the port and the clock
};

TEST_F(WorkerSilentLine, PortOpensAfterTheOpenDelayOnTheWorkersClock)
{
    EXPECT_EQ(opened_at_, timing_.open_delay);
    EXPECT_TRUE(port_.written().empty());
}

TEST_F(WorkerSilentLine, FailingBlockIsTriedABoundedNumberOfTimes)
{
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(10, 'x')), 1);
    ASSERT_TRUE(worker_->wait_idle(60s));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_FALSE(worker_->result().ok());
    EXPECT_EQ(worker_->result().commands_done, 0);
    // The same block every time: first try plus block_retry_limit retries.
    const std::string length_frame = "SEND_PACKET=220559FE" + pack_chars("14400000");
    EXPECT_EQ(heard_count(length_frame), 4u);
    EXPECT_EQ(heard_count("SEND_PACKET=22055000" + pack_chars("00008000")), 4u);
    EXPECT_EQ(worker_->result().byte_sum, 10u * 'x'); // the retried block is not counted twice
    // 4 tries of the 19-line block, each waiting exactly 31 empty polls: 4 × 81 ms.
    EXPECT_EQ(lines_heard(), 4u * 19);
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
    EXPECT_EQ(since_open(), 4 * unanswered_try(19));
}

// A single command is retried within the same bound as a block, then ends once.
TEST_F(WorkerSilentLine, FailedSixteenByteReadIsRetriedThenEndsAndKeepsNoStaleValue)
{
    ASSERT_EQ(worker_->read_protection(), 1);
    ASSERT_TRUE(worker_->wait_idle(60s));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::AnswerFailed);
    EXPECT_FALSE(worker_->result().ok());
    EXPECT_TRUE(worker_->result().bytes.empty()); // no word at all, not a stale one
    EXPECT_EQ(heard_count("SEND_PACKET=220559FE"), 1u + static_cast<unsigned>(timing_.block_retry_limit));
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
    // 4 tries of the 3-line read, each waiting exactly 31 empty polls, with
    // the read-failure pause between them (none after the last): 263 ms.
    EXPECT_EQ(lines_heard(), 4u * 3);
    EXPECT_EQ(since_open(), 4 * unanswered_try(3) + 3 * timing_.read_failure_pause);
}

TEST_F(WorkerSilentLine, SearchWithoutAnswerGivesMinusOne)
{
    EXPECT_EQ(worker_->Search_Slave(8), -1);
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::Done);
    EXPECT_EQ(heard_count("SEND_PACKET=220559FF032B2D38859D8D0608\r\n"), 1u);
    EXPECT_EQ(heard_count("SEND_PACKET=2FFFFFFF000000000000000008\r\n"), 3u);
    // The six set-up lines, the probe (its bit-rate line, one in-boot query
    // of 3 lines), the device's bit-rate line again, one bit rate tried:
    // three dummy frames, the boot request, the bit-rate line and three
    // in-boot queries of 3 lines, each waiting exactly 10 polls (a third of
    // the settle bound).
    EXPECT_EQ(lines_heard(), 6u + 4 + 1 + 3 + 1 + 1 + 3 * 3);
    EXPECT_EQ(since_open(), 6 * timing_.line_pause + unanswered_probe() + timing_.baud_change_pause +
                                unanswered_boot_try(timing_.boot_request_pause_single));
}

TEST_F(WorkerSilentLine, SearchOverEveryBitRateGivesUpAfterExactlyItsBounds)
{
    ASSERT_EQ(worker_->start_search(0), 1);
    ASSERT_TRUE(worker_->wait_idle(60s));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::Done);
    EXPECT_EQ(worker_->result().search_index, -1);
    // Indices 3 … 11, each: its bit-rate line and pause, then one unanswered try.
    EXPECT_EQ(heard_count("SEND_PACKET=2FFFFFFF000000000000000008\r\n"), 9u * 3);
    EXPECT_EQ(lines_heard(), 6u + 4 + 9 * (1 + 3 + 1 + 1 + 3 * 3));
    const Duration search = 6 * timing_.line_pause + unanswered_probe() +
                            9 * (timing_.baud_change_pause + unanswered_boot_try(timing_.boot_request_pause_search));
    EXPECT_EQ(since_open(), search);
    // The caller's bound on the search holds it without the slack kept for a loaded machine.
    EXPECT_LE(search, search_limit(timing_) - 2 * timing_.wait_slack);
}

TEST_F(WorkerSilentLine, EveryRequestIsRefusedWhileOneRuns)
{
    // The search holds in its first pause until every refusal was seen, and
    // the stop comes in that pause: on this clock the search would otherwise
    // end before the first refusal.
    auto holding = std::make_shared<std::promise<void>>();
    std::promise<void> refused;
    clock_.at(clock_.elapsed(), [this, holding, seen = refused.get_future().share()] {
        holding->set_value();
        seen.wait();
        worker_->stop();
    });
    ASSERT_EQ(worker_->start_search(0), 1);
    ASSERT_EQ(holding->get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(worker_->write_mem_prg(0, {'a', 'b', 'c'}), -1);
    EXPECT_EQ(worker_->read_mem_prg(0, 10), -1);
    EXPECT_EQ(worker_->read_protection(), -1);
    EXPECT_EQ(worker_->Read_Project(), -1);
    EXPECT_EQ(worker_->read_MACAddress(), -1);
    EXPECT_EQ(worker_->Write_Internal_Data(4, 0, 0, std::vector<std::uint8_t>(4, 0)), -1);
    EXPECT_EQ(worker_->start_search(8), -1);
    EXPECT_EQ(worker_->start_go_to_app(), -1);
    EXPECT_EQ(worker_->Search_Slave(8), -1);
    EXPECT_TRUE(worker_->busy());
    refused.set_value();
    worker_->stop();
    EXPECT_FALSE(worker_->busy());
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::Cancelled);
    // Stopped within the first line's pause: one line heard, one pause gone.
    EXPECT_EQ(lines_heard(), 1u);
    EXPECT_EQ(since_open(), timing_.line_pause);
}

struct BadRequest {
    const char* name;
    std::function<int(TUSB_CAN&)> call;
    int result;
};

class WorkerBadRequests : public WorkerSilentLine, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(WorkerBadRequests, AreRefusedAndStartNothing)
{
    EXPECT_EQ(GetParam().call(*worker_), GetParam().result);
    EXPECT_FALSE(worker_->busy());
}

std::vector<std::uint8_t> sized(std::size_t n)
{
    return std::vector<std::uint8_t>(n, 0x5A);
}

INSTANTIATE_TEST_SUITE_P(
    Worker, WorkerBadRequests,
    ::testing::Values(
        BadRequest{"WriteSectionFour", [](TUSB_CAN& w) { return w.write_mem_prg(4, sized(1)); }, -3},
        // Past its area an image would overwrite the configuration or the protection word.
        BadRequest{"FirmwareOverTheConfiguration", [](TUSB_CAN& w) { return w.write_mem_prg(0, sized(391168)); }, -3},
        BadRequest{"ConfigurationOverTheProtectionWord",
                   [](TUSB_CAN& w) { return w.write_mem_prg(1, sized(0x10800)); }, -3},
        BadRequest{"ReadSectionFour", [](TUSB_CAN& w) { return w.read_mem_prg(4, 100); }, -3},
        BadRequest{"ReadNegativeSize", [](TUSB_CAN& w) { return w.read_mem_prg(0, -1); }, -3},
        BadRequest{"ReadPastTheAddressRange", [](TUSB_CAN& w) { return w.read_memory(0xFFFFC0, 64); }, -3},
        BadRequest{"InternalDataNone", [](TUSB_CAN& w) { return w.Write_Internal_Data(0, 0, 0); }, -3},
        BadRequest{"InternalDataOver64", [](TUSB_CAN& w) { return w.Write_Internal_Data(65, 0, 1); }, -3},
        BadRequest{"InternalDataKind3", [](TUSB_CAN& w) { return w.Write_Internal_Data(4, 0, 3); }, -3},
        BadRequest{"InternalDataNegativeOffset", [](TUSB_CAN& w) { return w.Write_Internal_Data(4, -4, 0); }, -3},
        BadRequest{"InternalCallEmpty", [](TUSB_CAN& w) { return w.write_internal(0x78000, 0x0B, {}); }, -3}),
    [](const auto& info) { return std::string(info.param.name); });

// On a pty: these are about the real port being held and let go by the worker.
TEST(WorkerLifecycle, StoppedOrNeverStartedWorkerServesNothing)
{
    TUSB_CAN never("ttyDoesNotMatter");
    EXPECT_EQ(never.read_protection(), -1);
    EXPECT_FALSE(never.wait_open(10ms));
    never.stop();
    never.stop(); // twice is harmless

    Pty peer;
    TUSB_CAN w(peer.path(), Timing::fast());
    w.start();
    ASSERT_TRUE(w.wait_open(10s));
    w.stop();
    EXPECT_EQ(w.start_search(8), -1);
    // The port was closed with the worker: it opens again.
    TUSB_CAN again(peer.path(), Timing::fast());
    again.start();
    ASSERT_TRUE(again.wait_open(10s));
    EXPECT_EQ(again.res_connessione(), 1) << again.open_error();
}

TEST(WorkerLifecycle, SecondWorkerOnTheSamePortCannotOpenIt)
{
    Pty peer;
    TUSB_CAN first(peer.path(), Timing::fast());
    first.start();
    ASSERT_TRUE(first.wait_open(10s));
    TUSB_CAN second(peer.path(), Timing::fast());
    second.start();
    ASSERT_TRUE(second.wait_open(10s));
    EXPECT_EQ(first.res_connessione(), 1);
    EXPECT_EQ(second.res_connessione(), 0);
    EXPECT_NE(second.open_error().find("in use"), std::string::npos) << second.open_error();
}

} // namespace

namespace {

struct ProgressCase {
    std::uint32_t start, at, end;
    int percent;
};

class WorkerProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(WorkerProgress, FollowsTheAddressWithinTheRequest)
{
    EXPECT_EQ(progress_percent(GetParam().start, GetParam().at, GetParam().end), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Worker, WorkerProgress,
                         ::testing::Values(ProgressCase{0x8000, 0x8000, 0x8064, 0},   // nothing done
                                           ProgressCase{0x8000, 0x8040, 0x8064, 64},  // 64 of 100 bytes
                                           ProgressCase{0x8000, 0x8080, 0x8064, 100}, // past the end: full
                                           ProgressCase{0x8000, 0x8040, 0x8000, 0},   // empty image
                                           ProgressCase{0x67800, 0x68000, 0x68800, 50}));

} // namespace
