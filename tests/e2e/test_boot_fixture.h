/*
 * Runs the simulated device as a process of its own and connects a worker to its port, so that
 * tests can send requests and then look at what the device holds. start_devsim must come before
 * connect, which takes the port's name from the simulator. Reads and writes go on after the call
 * returns: a 1 means only that the request was accepted, and finish waits for its end. The
 * device's state is seen through files that dumped and counters have written anew at each look.
 */
#pragma once
// The update tool's worker against devsim on a pty, with short pauses.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/tusb_can.h"
#include "support/devsim_process.h"
#include "support/temp_dir.h"

class BootDevsimFixture : public ::testing::Test {
protected:
    static Timing e2e_timing()
    {
        Timing t = Timing::fast();
        t.settle_empty_poll_limit = 250; // ~0.5 s: a loaded machine may answer late
        t.settle_poll_limit = 250;
        t.silence_empty_poll_limit = 250;
        t.silence_poll_limit = 500;
        return t;
    }

    void start_devsim(std::vector<std::string> extra = {})
    {
        DevsimProcess::Options o;
        o.exe = devsim_exe();
        if (!std::filesystem::exists(o.exe)) GTEST_SKIP() << "devsim is not built: " << o.exe;
        o.link = dir / "port";
        o.dump_dir = dir / "dump";
        std::filesystem::create_directories(o.dump_dir);
        o.extra = std::move(extra);
        sim.start(o);
    }

    // A worker connected to devsim's port.
    std::unique_ptr<TUSB_CAN> connect(const Timing& t = e2e_timing())
    {
        auto w = std::make_unique<TUSB_CAN>(sim.link().string(), t);
        w->start();
        EXPECT_TRUE(w->wait_open(std::chrono::seconds(10)));
        // wait_open is also true when the attempt to open has ended in failure, so the outcome is
        // checked apart from it. These are EXPECTs because an ASSERT cannot stand in a function
        // that returns a value.
        EXPECT_EQ(w->res_connessione(), 1) << w->open_error();
        return w;
    }

    // Connected and the device in its bootloader.
    std::unique_ptr<TUSB_CAN> connect_in_boot(int baud_index = 8)
    {
        auto w = connect();
        EXPECT_EQ(w->Search_Slave(baud_index), baud_index);
        return w;
    }

    static void finish(TUSB_CAN& w, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        ASSERT_TRUE(w.wait_idle(limit)) << "the request did not end";
    }

    std::string dumped(const char* name)
    {
        EXPECT_TRUE(sim.dump());
        return slurp(dir / "dump" / name);
    }

    std::map<std::string, long> counters()
    {
        EXPECT_TRUE(sim.dump());
        return DevsimProcess::read_counters(dir / "dump");
    }

    // For traffic nothing answers: dumps until key reaches value, bounded.
    long counter_reaching(const std::string& key, long value, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // -1 stands for a counter that is not in the dump. On a timeout the last value seen is
        // returned, so the caller's comparison shows how far it got.
        long seen = -1;
        while (std::chrono::steady_clock::now() < end) {
            const auto c = counters();
            seen = c.count(key) ? c.at(key) : -1;
            if (seen >= value) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }

    static std::string pattern(std::size_t size, unsigned seed = 7)
    {
        std::string s(size, '\0');
        // With seed 7 the first bytes are 0x77 and 0x96. Without i / 7 the pattern would repeat
        // every 256 bytes, and a block landing 256 bytes off would go unnoticed.
        for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed * 17 + i / 7) & 0xFF);
        return s;
    }

    static std::uint32_t byte_sum(const std::string& s)
    {
        std::uint32_t sum = 0;
        // Taken as unsigned: where char is signed, a byte of 0x80 or more would lower the sum.
        for (unsigned char c : s) sum += c;
        return sum;
    }

    static std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
    static std::string text_of(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

    // Writes `image` into section and waits for the end.
    void write_image(TUSB_CAN& w, std::uint8_t section, const std::string& image)
    {
        ASSERT_EQ(w.write_mem_prg(section, bytes_of(image)), 1);
        finish(w);
        // The end address counts the image, not the padded blocks: 100 bytes give 0x8064 - 0x8000
        // = 100, although 128 are sent.
        EXPECT_EQ(w.result().end_address - w.result().first_address, image.size());
    }

    // The bytes a block read of `size` bytes brings back.
    std::string read_back(TUSB_CAN& w, std::uint8_t section, int size)
    {
        EXPECT_EQ(w.read_mem_prg(section, size), 1);
        finish(w);
        return text_of(w.result().bytes);
    }

    // Declared before sim, so destroyed after it: the folder holds the simulator's port link and
    // dumps.
    TempDir dir;
    DevsimProcess sim;
};
