#include "devsim/sim_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace devsim_test;

// Random mixtures of valid lines, damaged lines and raw bytes: whatever
// arrives, the simulator keeps going, never writes where no write may go,
// and still serves a proper command afterwards.
TEST(RandomInput, NeverWritesOutsideTheWritableAreasAndStillServes)
{
    std::mt19937 random(0x40918);
    const std::vector<std::string> pieces = {
        setup_lines("000F4240"),
        boot_request_lines(),
        kFastRate,
        "BAUDRATE_CAN=0003D090\r\n",
        command_lines("00000000500000"),
        command_lines(write_text(0x7FF0, "02", bytes_0_to(32))),
        command_lines(write_text(0x8000, "02", bytes_0_to(64))),
        command_lines(write_text(0x78000, "0B", bytes_0_to(4))),
        command_lines(read_text(0x8000, 64)),
        command_lines("00000000410000"),
        frame_line(0x220559FE, packed("99900000")),
        frame_line(0x22055000, packed("FFFFFFFF")),
    };
    std::uint64_t carried_out = 0, refused = 0;
    for (int round = 0; round < 200; ++round) {
        SimFixture f({.device_bit_rate = 1000000}); // boot request and commands at one rate
        std::string input;
        for (int i = 0; i < 20; ++i) {
            std::string piece = pieces[random() % pieces.size()];
            switch (random() % 6) {
            case 0: // damage one byte
                piece[random() % piece.size()] = static_cast<char>(random());
                break;
            case 1: // cut it short
                piece.resize(random() % piece.size());
                break;
            case 2: // raw bytes
                for (int j = 0; j < 40; ++j) piece += static_cast<char>(random());
                break;
            default:
                break;
            }
            input += piece;
        }
        // In random splits, as a serial line delivers them.
        for (std::size_t at = 0; at < input.size();) {
            const std::size_t n = 1 + random() % 300;
            f.send(input.substr(at, n));
            at += n;
        }
        ASSERT_FALSE(f.sim.memory().highest_written(0, 0x8000)) << "round " << round;
        ASSERT_FALSE(f.sim.memory().highest_written(0x78200, 0xFFFFFFFF)) << "round " << round;

        carried_out += f.sim.counters().total_commands();
        refused += f.sim.counters().refused_writes;

        // A clean line end, then the normal road works.
        f.send("\r\nDISABLE INFO MESSAGE\r\nBAUDRATE_CAN=000F4240\r\nENABLE CAN RXTX\r\n");
        if (!f.sim.device()->in_boot()) f.enter_boot("000F4240");
        f.send(kFastRate);
        const auto answer = f.command(write_text(0x9000, "02", bytes_0_to(64)));
        ASSERT_FALSE(answer.empty()) << "round " << round;
        EXPECT_EQ(answer.back().text, "O.K.0000") << "round " << round;
    }
    // The mixture really reached the bootloader, forbidden writes included.
    EXPECT_GT(carried_out, 50u);
    EXPECT_GT(refused, 5u);
}

} // namespace
