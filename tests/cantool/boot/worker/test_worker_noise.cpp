#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include <unistd.h>

#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/link/converter_text.h"
#include "support/link/borrowed_port.h"
#include "support/link/scripted_port.h"
#include "support/pty.h"

namespace {

using namespace std::chrono_literals;
using Duration = ManualClock::duration;

// Garbage without pause: random bytes, torn and malformed reports, very long lines.
class Garbage {
public:
    std::string chunk()
    {
        static const std::string pieces[] = {"PR=220559FF ", "PR=", "PR=220559FF ZZZZZZZZZZZZZZZZ\r\n",
                                             std::string(700, 'A'), "\r\n", "PR=18FF0001 3030303030303030\r\n"};
        std::string out;
        for (int i = 0; i < 8; ++i) {
            if (rng_() % 2) out += pieces[rng_() % std::size(pieces)];
            else for (int k = 0; k < 32; ++k) out += static_cast<char>(rng_());
        }
        return out;
    }

private:
    std::mt19937 rng_{1234};
};

// The far side pours out a chunk of garbage every millisecond of the clock.
class NoisyFarSide : public ScriptedPort::FarSide {
public:
    void hear(std::string_view, ScriptedPort::time_point) override {}
    std::string said_by(ScriptedPort::time_point now) override
    {
        std::string out;
        for (; next_ <= now; next_ += 1ms) out += garbage_.chunk();
        return out;
    }
    std::optional<ScriptedPort::time_point> next_due() const override { return next_; }

private:
    Garbage garbage_;
    ScriptedPort::time_point next_ = ManualClock::origin();
};

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The worker against that far side on a scripted port and a hand-moved
// clock. Every request still ends as a failure after exactly its tries, and
// the clock shows each try within its bounds. (The garbage holds reports
// with the answer's identifier, so an answer wait may end before its bound;
// the drain after a garbled answer then runs to its own.)
class WorkerNoisyLine : public ::testing::Test {
protected:
    WorkerNoisyLine()
    {
        timing_.block_retry_limit = 2;
        timing_.silence_poll_limit = 100;
        timing_.settle_poll_limit = 100;
        worker_ = std::make_unique<TUSB_CAN>(
            "scripted", timing_, [this](const std::string&, const Timing&) { return BorrowedPort::of(port_); },
            clock_);
        worker_->start();
        EXPECT_TRUE(worker_->wait_open(10s));
        opened_at_ = clock_.elapsed();
    }

    // Read only once the worker is idle (see WorkerSilentLine).
    Duration since_open() const { return clock_.elapsed() - opened_at_; }
    std::size_t heard_count(const std::string& what) const { return count_of(port_.written(), what); }
    // The most a garbled answer costs: the answer wait and the drain of its
    // garbage after it, each bounded by silence_poll_limit polls' time.
    Duration garbled_answer() const { return 2 * timing_.silence_poll_limit * timing_.poll_pause; }

    // Generous for a loaded machine; on this clock no wait takes real time.
    std::chrono::seconds bound() const { return 60s; }

    Timing timing_ = Timing::fast();
    ManualClock clock_;
    NoisyFarSide noise_;
    ScriptedPort port_{clock_, &noise_};
    Duration opened_at_{};
    std::unique_ptr<TUSB_CAN> worker_; // last: it goes before the port and the clock
};

TEST_F(WorkerNoisyLine, BlockTransfersGiveUp)
{
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(100, 'x')), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
    // The first block, exactly 3 times (block_retry_limit 2): 19 lines, then a garbled answer.
    EXPECT_EQ(worker_->result().commands_done, 0);
    EXPECT_EQ(heard_count("SEND_PACKET=220559FE"), 3u);
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
    EXPECT_LE(since_open(), 3 * (19 * timing_.line_pause + garbled_answer()));
    // A garbled write answer is drained, and garbage that never pauses holds
    // each drain to its whole bound.
    EXPECT_GE(since_open(), 3 * (19 * timing_.line_pause + timing_.silence_poll_limit * timing_.poll_pause));

    const Duration after_write = since_open();
    ASSERT_EQ(worker_->read_mem_prg(0, 100), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_TRUE(worker_->result().bytes.empty()); // nothing made up is handed back
    // The first block's read, exactly 3 times: 3 lines, a garbled answer,
    // and the read-failure pause between the tries.
    EXPECT_EQ(heard_count("SEND_PACKET=220559FE"), 6u);
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
    EXPECT_LE(since_open() - after_write,
              3 * (3 * timing_.line_pause + garbled_answer()) + 2 * timing_.read_failure_pause);
}

TEST_F(WorkerNoisyLine, SixteenByteReadFails)
{
    ASSERT_EQ(worker_->read_protection(), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_FALSE(worker_->result().ok());
    EXPECT_TRUE(worker_->result().bytes.empty());
    // Exactly 3 tries of the 3-line read, each within its bounds.
    EXPECT_EQ(heard_count("SEND_PACKET=220559FE"), 3u);
    EXPECT_EQ(worker_->result().retries, timing_.block_retry_limit);
    EXPECT_LE(since_open(), 3 * (3 * timing_.line_pause + garbled_answer()) + 2 * timing_.read_failure_pause);
}

TEST_F(WorkerNoisyLine, SearchEnds)
{
    ASSERT_EQ(worker_->start_search(0), 1);
    EXPECT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->result().outcome, TUSB_CAN::Outcome::Done);
    // Within the bound its caller gives it, without the slack for a loaded machine.
    EXPECT_LE(since_open(), search_limit(timing_) - 2 * timing_.wait_slack);
}

// The same garbage written into a real pty by another thread while it lasts.
class PtyFlood {
public:
    explicit PtyFlood(Pty& peer)
        : thread_([this, &peer] {
              Garbage garbage;
              while (!done_.load()) {
                  const std::string chunk = garbage.chunk();
                  if (::write(peer.fd(), chunk.data(), chunk.size()) < 0) {
                      // a full pty takes nothing this time
                  }
                  char sink[4096];
                  while (::read(peer.fd(), sink, sizeof sink) > 0) {
                  }
                  std::this_thread::sleep_for(1ms);
              }
          })
    {
    }
    ~PtyFlood()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// On a pty: the system's port reading a flood while another thread writes
// it, which only a real line shows. In real time, so only the outcome counts.
TEST(WorkerNoisyPty, BlockTransfersGiveUpWhileTheFloodComes)
{
    Pty peer;
    PtyFlood flood(peer);
    Timing timing = Timing::fast();
    timing.block_retry_limit = 2;
    timing.silence_poll_limit = 100;
    timing.settle_poll_limit = 100;
    TUSB_CAN worker(peer.path(), timing);
    worker.start();
    EXPECT_TRUE(worker.wait_open(10s));
    // Generous for a loaded machine: each try is bounded by the overall poll limit.
    ASSERT_EQ(worker.write_mem_prg(0, std::vector<std::uint8_t>(100, 'x')), 1);
    ASSERT_TRUE(worker.wait_idle(60s));
    EXPECT_EQ(worker.result().outcome, TUSB_CAN::Outcome::RetriesExhausted);

    ASSERT_EQ(worker.read_mem_prg(0, 100), 1);
    ASSERT_TRUE(worker.wait_idle(60s));
    EXPECT_EQ(worker.result().outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_TRUE(worker.result().bytes.empty()); // nothing made up is handed back
}

} // namespace
