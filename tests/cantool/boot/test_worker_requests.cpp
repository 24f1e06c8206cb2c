/*
 * Runs the TUSB_CAN worker against a pseudo-terminal and checks how requests end when nobody
 * answers, when they are refused, and when the worker is stopped. A request returns 1 once
 * accepted and then runs on the worker's own thread, so tests wait for idle before they read the
 * outcome. Refusals return at once: -1 while another request runs or no worker serves, -3 for
 * unusable arguments. A worker has to be started and its port opened before it accepts anything.
 * The last tests set the address fields directly and check the progress figure without any port.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "cantool/boot/tusb_can.h"
#include "cantool/link/converter_text.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A worker on a pty whose far end hears everything and answers nothing.
class WorkerSilentLine : public ::testing::Test {
protected:
    WorkerSilentLine()
    {
        // Low limits keep each silent wait short; they must be set before the worker is built from
        // timing_.
        timing_.settle_empty_poll_limit = 30;
        timing_.settle_poll_limit = 30;
        timing_.silence_empty_poll_limit = 30;
        timing_.block_retry_limit = 3;
        // Listening begins before the worker exists, so its first line is already heard and its
        // output is drained all the time.
        listener_ = std::thread([this] {
            while (!done_.load()) {
                const std::string got = peer_.read_for(5ms, 50ms);
                // The lock is taken only after the read, so a wait for input never holds up a
                // reader of heard_.
                std::lock_guard lock(heard_mutex_);
                heard_ += got;
            }
        });
        worker_ = std::make_unique<TUSB_CAN>(peer_.path(), timing_);
        worker_->start();
        EXPECT_TRUE(worker_->wait_open(10s));
        // wait_open only says that the attempt to open is over; whether it succeeded is told by
        // res_connessione.
        EXPECT_EQ(worker_->res_connessione(), 1);
    }

    ~WorkerSilentLine() override
    {
        // The worker goes first, while the listener still drains the line. The listener must then
        // be joined, because destroying a joinable std::thread ends the program.
        worker_.reset();
        stop_listening();
    }

    // The listener ends, and what it had not read yet is read here, so a
    // count taken once the worker is idle holds every line it wrote.
    void stop_listening()
    {
        // Makes repeated calls harmless: each heard_count calls this, and the destructor does so
        // again.
        if (!listener_.joinable()) return;
        done_ = true;
        listener_.join();
        // No lock is needed, since the only other thread that touches heard_ has been joined.
        heard_ += peer_.read_for(20ms, 2s);
    }

    // Called once the request ended: the far side heard all there is.
    std::size_t heard_count(const std::string& what)
    {
        // Listening does not resume afterwards, so all requests of a test must be over before its
        // first count.
        stop_listening();
        std::lock_guard lock(heard_mutex_);
        std::size_t n = 0;
        for (auto at = heard_.find(what); at != std::string::npos; at = heard_.find(what, at + 1)) ++n;
        return n;
    }

    Timing timing_ = Timing::fast();
    Pty peer_;
    // Atomic because the test thread sets it while the listener polls it.
    std::atomic<bool> done_{false};
    std::mutex heard_mutex_;
    // Shared with the listener thread and guarded by heard_mutex_ as long as that thread runs.
    std::string heard_;
    std::thread listener_;
    std::unique_ptr<TUSB_CAN> worker_;
    TempDir dir_;
};

TEST_F(WorkerSilentLine, FailingBlockIsTriedABoundedNumberOfTimes)
{
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(10, 'x')), 1);
    ASSERT_TRUE(worker_->wait_idle(60s));
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_EQ(worker_->fErrorLastCommand.load(), 1);
    EXPECT_EQ(worker_->nciclo.load(), 0);
    // The same block every time: first try plus block_retry_limit retries.
    const std::string length_frame = "SEND_PACKET=220559FE" + pack_chars("14400000");
    EXPECT_EQ(heard_count(length_frame), 4u);
    EXPECT_EQ(heard_count("SEND_PACKET=22055000" + pack_chars("00008000")), 4u);
    // CRC_FW is a plain sum of the image bytes: 10 x 120 is 1200, whereas counting all four tries
    // would give 4800.
    EXPECT_EQ(worker_->CRC_FW, 10u * 'x'); // the retried block is not counted twice
}

// A single command is retried within the same bound as a block, then ends once.
TEST_F(WorkerSilentLine, FailedSixteenByteReadIsRetriedThenEndsAndKeepsNoStaleValue)
{
    ASSERT_EQ(worker_->read_protection(), 1);
    ASSERT_TRUE(worker_->wait_idle(60s));
    // A single command ends as AnswerFailed, unlike a block transfer, which ends as
    // RetriesExhausted after the same number of tries.
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::AnswerFailed);
    EXPECT_EQ(worker_->fErrorLastCommand.load(), 1);
    EXPECT_EQ(worker_->fReceiveAnswer.load(), 1);
    // All ones stands for no value read, so a failed read cannot be taken for an earlier result.
    EXPECT_EQ(worker_->Protection, 0xFFFFFFFFu);
    EXPECT_EQ(heard_count("SEND_PACKET=220559FE"), 1u + static_cast<unsigned>(timing_.block_retry_limit));
    // The first try is not a retry: four length frames are heard, but three retries are reported.
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
}

TEST_F(WorkerSilentLine, SearchWithoutAnswerGivesMinusOne)
{
    // This call blocks until the search is over. Finding nothing is a normal end, hence Done; the
    // same -1 is also returned when the worker is busy, so the outcome is what tells them apart.
    EXPECT_EQ(worker_->Search_Slave(8), -1);
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::Done);
    EXPECT_EQ(heard_count("SEND_PACKET=220559FF032B2D38859D8D0608\r\n"), 1u);
    EXPECT_EQ(heard_count("SEND_PACKET=2FFFFFFF000000000000000008\r\n"), 3u);
}

TEST_F(WorkerSilentLine, EveryRequestIsRefusedWhileOneRuns)
{
    // The silent line keeps this search waiting, so it is still running while the calls below are
    // made.
    ASSERT_EQ(worker_->start_search(0), 1);
    EXPECT_EQ(worker_->write_mem_prg(0, {'a', 'b', 'c'}), -1);
    EXPECT_EQ(worker_->read_mem_prg(0, 10), -1);
    EXPECT_EQ(worker_->read_protection(), -1);
    EXPECT_EQ(worker_->Read_Project(), -1);
    EXPECT_EQ(worker_->read_MACAddress(), -1);
    EXPECT_EQ(worker_->Write_Internal_Data(4, 0, 0), -1);
    EXPECT_EQ(worker_->start_search(8), -1);
    EXPECT_EQ(worker_->start_go_to_app(), -1);
    EXPECT_EQ(worker_->Search_Slave(8), -1);
    // The refused calls must neither end nor replace the running search.
    EXPECT_TRUE(worker_->busy());
    // stop cuts the search short and returns only when the worker is no longer busy; the outcome
    // then reads Cancelled, not Done.
    worker_->stop();
    EXPECT_FALSE(worker_->busy());
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::Cancelled);
}

// The call takes the worker as an argument because the table is built before any fixture, and so
// any worker, exists.
struct BadRequest {
    const char* name;
    std::function<int(TUSB_CAN&)> call;
    int result;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from WorkerSilentLine.
class WorkerBadRequests : public WorkerSilentLine, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(WorkerBadRequests, AreRefusedAndStartNothing)
{
    // The worker is open and idle here, so a refusal can only come from the arguments.
    EXPECT_EQ(GetParam().call(*worker_), GetParam().result);
    EXPECT_FALSE(worker_->busy());
    EXPECT_EQ(worker_->stato.load(), 0);
}

// Only the size matters to the range checks; the fill byte is arbitrary.
std::vector<std::uint8_t> sized(std::size_t n)
{
    return std::vector<std::uint8_t>(n, 0x5A);
}

// Several rows sit right at a limit. Section 0 starts at 0x8000 and 391168 is 0x5F800, so that
// image would end at 0x67800, and this size is already refused. Reading 64 bytes from 0xFFFFC0
// would end at 0x1000000, one past the largest 24-bit address. 65 bytes of internal data is one
// more than allowed.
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

TEST(WorkerLifecycle, StoppedOrNeverStartedWorkerServesNothing)
{
    TUSB_CAN never("ttyDoesNotMatter");
    // Without a running worker a request is refused at once instead of being queued for a later
    // start.
    EXPECT_EQ(never.read_protection(), -1);
    EXPECT_FALSE(never.wait_open(10ms));
    never.stop();
    never.stop(); // twice is harmless

    Pty peer;
    TUSB_CAN w(peer.path(), Timing::fast());
    w.start();
    ASSERT_TRUE(w.wait_open(10s));
    w.stop();
    // w stays in scope to the end of the test, so the port opened again below must have been
    // released by stop, not by the destructor.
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
    // True even though the second open fails: the wait ends with the attempt, and the failure
    // shows in res_connessione and open_error.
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
    // The worker is never started, so the port name is not used and no other thread touches the
    // fields set below.
    TUSB_CAN w("unused");
    w.indice_memoria_start = GetParam().start;
    w.indice_memoria = GetParam().at;
    w.indice_memoria_end = GetParam().end;
    EXPECT_EQ(w.progress_percent(), GetParam().percent);
}

// The percentage is the distance covered over the whole distance: 0x40 of 0x64 bytes is 64. An
// address past the end is held at 100 instead of giving 128, and equal start and end give 0 rather
// than a division by zero.
INSTANTIATE_TEST_SUITE_P(Worker, WorkerProgress,
                         ::testing::Values(ProgressCase{0x8000, 0x8000, 0x8064, 0},   // nothing done
                                           ProgressCase{0x8000, 0x8040, 0x8064, 64},  // 64 of 100 bytes
                                           ProgressCase{0x8000, 0x8080, 0x8064, 100}, // past the end: full
                                           ProgressCase{0x8000, 0x8040, 0x8000, 0},   // empty image
                                           ProgressCase{0x67800, 0x68000, 0x68800, 50}));

} // namespace
