/*
 * Plays a complete firmware update against the simulated device and then checks the dumped files.
 * Each run starts a device at one bit rate, finds it by trying rates in turn, writes the images
 * through the bootloader, starts the application and compares the dumps with what was sent. The
 * steps build on each other: commands are answered once the search has started the bootloader, and
 * the dumps show the memory left by the writes.
 */
#include "devsim/dump.h"
#include "devsim/sim_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim_test;

// Indexed by baud index, with the rate in bit/s as eight hex digits: entry 8 is 0003D090, or
// 250000. The search begins at index 3, so it does not read the entries before that.
const char* const kRateDigits[] = {"", "", "", "00004E20", "0000C350", "0000F424", "000186A0",
                                   "0001E848", "0003D090", "0007A120", "000C3500", "000F4240"};

// Blocks of 64 bytes until the address passes the image's end, the last
// one padded with zeros, as the tool writes them.
void write_image(SimFixture& f, std::uint32_t first, const std::vector<std::uint8_t>& image)
{
    // The comparison is <=, so an image that is a whole number of blocks gets one more block of
    // zeros: 100 bytes make 2 blocks, 4096 bytes make 65.
    for (std::uint32_t block = 0; block * 64 <= image.size(); ++block) {
        std::vector<std::uint8_t> bytes(64, 0);
        for (std::size_t j = 0; j < 64 && block * 64 + j < image.size(); ++j) bytes[j] = image[block * 64 + j];
        // A failed assertion in here returns from this helper alone; the test that called it goes
        // on.
        ASSERT_EQ(f.command(write_text(first + 64 * block, "02", bytes)).at(0).text, "O.K.0000");
    }
}

// The road of an update as the tool drives it: search over the bit rates,
// protection word, firmware in 64-byte blocks with its record, read-back,
// configuration image, start of the application.
class UpdateRoad : public ::testing::TestWithParam<int> {};

TEST_P(UpdateRoad, SearchFindsTheDeviceAndTheImagesLandWhereTheyBelong)
{
    const int device_index = GetParam();
    SimFixture f({.device_bit_rate = *devsim::bit_rate_of_index(device_index), .protection = 0x00000000});

    int found = -1;
    f.send(setup_lines("0003D090"));
    for (int i = 3; i <= 11 && found < 0; ++i) {
        // Each try sets the converter to the candidate rate, sends the boot request, and changes
        // to the fast rate at which the bootloader is then asked.
        f.send(std::string("BAUDRATE_CAN=") + kRateDigits[i] + "\r\n" + boot_request_lines() + kFastRate);
        const auto answer = f.command("00000000500000");
        if (answer.size() >= 2 && answer[1].id == "220559FF") found = i;
    }
    ASSERT_EQ(found, device_index);
    // Each rate tried before the right one is one missed request: index 8 is reached after 3, 4,
    // 5, 6 and 7, which makes 5.
    EXPECT_EQ(f.sim.counters().boot_requests_missed, static_cast<std::uint64_t>(device_index - 3));

    ASSERT_EQ(f.command(read_text(0x78000, 16)).at(0).text, "00000000");

    std::vector<std::uint8_t> firmware(100);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < firmware.size(); ++i) sum += firmware[i] = static_cast<std::uint8_t>(255 - i);
    write_image(f, 0x8000, firmware);
    std::vector<std::uint8_t> record;
    // Start address, end address and byte sum, each with its lowest byte first. The end is one
    // past the last byte, 0x8000 + 100 = 0x8064, stored as 64 80 00 00.
    for (std::uint32_t v : {0x8000u, 0x8064u, sum})
        for (int b = 0; b < 4; ++b) record.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    ASSERT_EQ(f.command(write_text(0x78100, "0B", record)).at(0).text, "O.K.0000");
    std::string read_back;
    for (std::uint32_t block = 0; block < 2; ++block)
        for (const auto& r : f.command(read_text(0x8000 + 64 * block, 64))) read_back += r.text;
    EXPECT_EQ(read_back.substr(0, 8), "FFFEFDFC");
    EXPECT_EQ(read_back.size(), 2u * 64 * 2);

    std::vector<std::uint8_t> bank(4096);
    for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i * 13);
    write_image(f, 0x67800, bank);
    EXPECT_TRUE(f.command("00000000410000").empty());
    EXPECT_FALSE(f.sim.device()->in_boot());

    TempDir dir;
    ASSERT_EQ(devsim::write_dumps(dir.path(), f.sim.memory(), f.sim.counters()), "");
    const std::string fw = slurp(dir / "firmware.bin");
    ASSERT_EQ(fw.size(), 128u); // two whole blocks, the second padded with zeros
    EXPECT_EQ(fw.substr(0, 100), std::string(firmware.begin(), firmware.end()));
    EXPECT_EQ(fw.substr(100), std::string(28, '\0'));
    // The extra block of zeros was written behind the 4096 bytes and does not appear in this file.
    EXPECT_EQ(slurp(dir / "config.bin"), std::string(bank.begin(), bank.end()));
    EXPECT_EQ(slurp(dir / "fw_record.bin"), std::string(record.begin(), record.end()));
    // 2 firmware blocks and 65 configuration blocks; the record went out with command 0B and is
    // not counted here.
    EXPECT_EQ(f.sim.counters().command_count(0x02), 2u + 65u);
    EXPECT_EQ(f.sim.counters().go_to_app, 1u);
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, UpdateRoad, ::testing::Values(3, 5, 8, 11),
                         [](const auto& info) { return "index" + std::to_string(info.param); });

} // namespace
