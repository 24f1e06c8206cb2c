#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "cantool/boot/tusb_can.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The far side pours out garbage without pause: random bytes, torn and
// malformed reports, very long lines. Every request still ends, in bounded
// time, as a failure.
class WorkerNoisyLine : public ::testing::Test {
protected:
    WorkerNoisyLine()
    {
        noise_ = std::thread([this] {
            std::mt19937 rng(1234);
            const std::string pieces[] = {"PR=220559FF ", "PR=", "PR=220559FF ZZZZZZZZZZZZZZZZ\r\n",
                                          std::string(700, 'A'), "\r\n", "PR=18FF0001 3030303030303030\r\n"};
            while (!done_.load()) {
                std::string chunk;
                for (int i = 0; i < 8; ++i) {
                    if (rng() % 2) chunk += pieces[rng() % std::size(pieces)];
                    else for (int k = 0; k < 32; ++k) chunk += static_cast<char>(rng());
                }
                if (::write(peer_.fd(), chunk.data(), chunk.size()) < 0) {
                    // a full pty takes nothing this time
                }
                char sink[4096];
                while (::read(peer_.fd(), sink, sizeof sink) > 0) {
                }
                std::this_thread::sleep_for(1ms);
            }
        });
        timing_.block_retry_limit = 2;
        timing_.silence_poll_limit = 100;
        timing_.settle_poll_limit = 100;
        worker_ = std::make_unique<TUSB_CAN>(peer_.path(), timing_);
        worker_->start();
        EXPECT_TRUE(worker_->wait_open(10s));
    }

    ~WorkerNoisyLine() override
    {
        worker_.reset();
        done_ = true;
        noise_.join();
    }

    // Generous for a loaded machine: each try is bounded by the overall poll limit.
    std::chrono::seconds bound() const { return 60s; }

    Timing timing_ = Timing::fast();
    Pty peer_;
    std::atomic<bool> done_{false};
    std::thread noise_;
    std::unique_ptr<TUSB_CAN> worker_;
    TempDir dir_;
};

TEST_F(WorkerNoisyLine, BlockTransfersGiveUp)
{
    ASSERT_EQ(worker_->write_mem_prg(0, std::vector<std::uint8_t>(100, 'x')), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::RetriesExhausted);

    ASSERT_EQ(worker_->read_mem_prg(0, 100), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::RetriesExhausted);
    EXPECT_TRUE(worker_->result().bytes.empty()); // nothing made up is handed back
}

TEST_F(WorkerNoisyLine, SixteenByteReadFails)
{
    ASSERT_EQ(worker_->read_protection(), 1);
    ASSERT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->fErrorLastCommand.load(), 1);
    EXPECT_EQ(worker_->Protection, 0xFFFFFFFFu);
}

TEST_F(WorkerNoisyLine, SearchEnds)
{
    ASSERT_EQ(worker_->start_search(0), 1);
    EXPECT_TRUE(worker_->wait_idle(bound()));
    EXPECT_EQ(worker_->last_outcome, TUSB_CAN::Outcome::Done);
}

} // namespace
