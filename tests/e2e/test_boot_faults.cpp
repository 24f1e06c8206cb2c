#include "e2e/test_boot_fixture.h"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct FaultCase {
    const char* name;
    std::vector<std::string> options;
};

class WorkerDevsimFaults : public BootDevsimFixture, public ::testing::WithParamInterface<FaultCase> {};

// Dropped, spoiled and interleaved answers cost retries, never a byte.
TEST_P(WorkerDevsimFaults, MemoryStaysExact)
{
    start_devsim(GetParam().options);
    auto w = connect_in_boot();
    const std::string image = pattern(1000, 9);
    write_image(*w, 0, image);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done) << w->result().error;
    EXPECT_EQ(w->result().byte_sum, byte_sum(image));
    EXPECT_EQ(dumped("firmware.bin"), image + std::string(24, '\0'));
    const std::string back = read_back(*w, 0, 1000);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done) << w->result().error;
    EXPECT_EQ(back, image + std::string(24, '\0'));

    ASSERT_EQ(w->read_protection(), 1);
    finish(*w);
    if (w->result().ok()) EXPECT_EQ(protection_word_of(w->result().bytes), 0u);
    else EXPECT_TRUE(w->result().bytes.empty()); // a failed read leaves no stale value
}

INSTANTIATE_TEST_SUITE_P(
    Worker, WorkerDevsimFaults,
    ::testing::Values(FaultCase{"Dropped", {"--drop-every", "3"}}, FaultCase{"Corrupted", {"--corrupt-every", "4"}},
                      FaultCase{"Interleaved", {"--interleave"}}, FaultCase{"Late", {"--delay-ms", "40"}},
                      FaultCase{"AllAtOnce", {"--drop-every", "5", "--corrupt-every", "3", "--interleave"}}),
    [](const auto& info) { return std::string(info.param.name); });

class WorkerDevsimDeadLine : public BootDevsimFixture {
protected:
    // Worst case of one request: every block tried block_retry_limit + 1
    // times, each try its frames and the full empty-poll wait; times 4 for a
    // loaded machine. Measured against, not hoped for.
    static std::chrono::milliseconds bound(const Timing& t)
    {
        const auto one_try = 20 * t.line_pause + (t.silence_empty_poll_limit + 2) * t.poll_pause;
        return 4 * (t.block_retry_limit + 1) * one_try + 2s;
    }

    // A firmware write of `size` bytes from start to end of the request.
    std::chrono::steady_clock::duration timed_write(TUSB_CAN& w, std::size_t size)
    {
        const auto t0 = std::chrono::steady_clock::now();
        write_image(w, 0, pattern(size));
        return std::chrono::steady_clock::now() - t0;
    }
};

TEST_F(WorkerDevsimDeadLine, DeviceThatStopsAnsweringEndsTheTransfer)
{
    start_devsim({"--stop-after", "3"}); // the in-boot query, then two blocks
    auto w = connect_in_boot();
    const auto took = timed_write(*w, 1000);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_FALSE(w->result().ok());
    EXPECT_EQ(w->result().commands_done, 2);
    EXPECT_NE(w->result().error.find("008080"), std::string::npos) << w->result().error;
    EXPECT_LT(took, bound(w->timing()));
    // The worker serves the next request: it fails the same bounded way.
    ASSERT_EQ(w->read_mem_prg(0, 100), 1);
    finish(*w);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
}

TEST_F(WorkerDevsimDeadLine, ClosedLineEndsTheTransferWithThePortError)
{
    start_devsim({"--close-after", "4"});
    auto w = connect_in_boot();
    const auto took = timed_write(*w, 2000);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::PortError) << w->result().error;
    EXPECT_FALSE(w->result().ok());
    EXPECT_FALSE(w->result().error.empty());
    EXPECT_LT(took, bound(w->timing()));
    // Later requests and direct operations fail at once with the port's words.
    ASSERT_EQ(w->read_protection(), 1);
    finish(*w);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::PortError);
    EXPECT_THROW(w->GO_TO_APP(), LinkError);
}

// Two caller threads race for one worker: exactly one request runs at a
// time, and the converter never sees two threads' lines mixed.
TEST_F(WorkerDevsimDeadLine, TwoCallersNeverShareThePort)
{
    start_devsim();
    auto w = connect_in_boot();
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::atomic<bool> go{false};
    auto caller = [&](int which) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 12; ++i) {
            const int r = which == 0 ? w->read_protection() : w->Read_Project();
            (r == 1 ? accepted : refused).fetch_add(1);
            if (r == 1) w->wait_idle(60s);
            else std::this_thread::sleep_for(1ms);
        }
    };
    std::thread a(caller, 0);
    std::thread b(caller, 1);
    go = true;
    a.join();
    b.join();
    ASSERT_TRUE(w->wait_idle(60s));
    EXPECT_GT(accepted.load(), 0);
    const auto c = counters();
    EXPECT_EQ(c.at("command_03"), accepted.load());
    EXPECT_EQ(c.at("bad_commands"), 0);
    EXPECT_EQ(c.at("bad_check"), 0);
    EXPECT_EQ(c.at("ignored_lines"), 0);
}

} // namespace
