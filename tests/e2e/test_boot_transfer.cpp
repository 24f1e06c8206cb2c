/*
 * Sends reads and writes to the simulated device through the worker and checks both ends: the
 * worker's own result and the files the simulator dumps. A test brings the device into its
 * bootloader, starts a request, waits for its end and only then looks at the result. Images travel
 * in 64-byte blocks, while the small records go through Write_Internal_Data, whose third argument
 * picks the target: 0 the protection word, 1 the project header, 2 the firmware record.
 */
#include "e2e/test_boot_fixture.h"

namespace {

class WorkerDevsimTransfer : public BootDevsimFixture {};

struct BlockCase {
    const char* name;
    std::size_t size;
    int blocks;
};

class WorkerDevsimFirmwareBlocks : public BootDevsimFixture, public ::testing::WithParamInterface<BlockCase> {};

// ⌊s/64⌋ + 1 blocks, the last one zero padded, the record fields from the file.
TEST_P(WorkerDevsimFirmwareBlocks, LandsAsWholeZeroPaddedBlocks)
{
    const BlockCase& c = GetParam();
    start_devsim();
    auto w = connect_in_boot();
    const std::string image = pattern(c.size);
    write_image(*w, 0, image);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done);
    EXPECT_TRUE(w->result().ok());
    EXPECT_EQ(w->result().commands_done, c.blocks);
    EXPECT_EQ(w->result().first_address, 0x8000u);
    EXPECT_EQ(w->result().end_address, 0x8000u + c.size);
    EXPECT_EQ(w->result().byte_sum, byte_sum(image));
    EXPECT_EQ(counters().at("command_02"), c.blocks);
    // The device must hold the padding too: 100 bytes are followed by 2 * 64 - 100 = 28 zeros, 128
    // bytes by 3 * 64 - 128 = 64.
    EXPECT_EQ(dumped("firmware.bin"), image + std::string(64 * static_cast<std::size_t>(c.blocks) - c.size, '\0'));
}

// The sizes sit around the block edge: 63 bytes fit one block, an exact multiple such as 128 gets
// a further block of zeros, and an empty image still sends one block.
INSTANTIATE_TEST_SUITE_P(Worker, WorkerDevsimFirmwareBlocks,
                         ::testing::Values(BlockCase{"Hundred", 100, 2}, BlockCase{"OneTwentyEight", 128, 3},
                                           BlockCase{"Empty", 0, 1}, BlockCase{"One", 1, 1},
                                           BlockCase{"SixtyThree", 63, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerDevsimTransfer, HundredByteFirmwareRecordLandsAt78100)
{
    start_devsim();
    auto w = connect_in_boot();
    const std::string image = pattern(100, 3);
    write_image(*w, 0, image);
    EXPECT_EQ(w->result().end_address, 0x8064u);
    // No data is passed: the record's 12 bytes describe the image write that has just ended, so
    // this call has to follow it.
    ASSERT_EQ(w->Write_Internal_Data(12, 0, 2), 1);
    finish(*w);
    EXPECT_TRUE(w->result().ok());
    const std::uint32_t sum = byte_sum(image);
    // Start and end address, low byte first: 0x8064 becomes 64 80 00 00. The list of characters
    // keeps the zero bytes, at which a plain literal would end the string.
    std::string record = {'\x00', '\x80', '\x00', '\x00', '\x64', '\x80', '\x00', '\x00'};
    for (int i = 0; i < 4; ++i) record += static_cast<char>(sum >> (8 * i));
    EXPECT_EQ(dumped("fw_record.bin"), record);
    EXPECT_EQ(counters().at("command_0B"), 1);
}

TEST_F(WorkerDevsimTransfer, ReadBackOfAConfigurationImageIsOneBlockLonger)
{
    start_devsim();
    auto w = connect_in_boot();
    const std::string image = pattern(4096, 11);
    write_image(*w, 1, image);
    EXPECT_EQ(dumped("config.bin"), image);
    const std::string back = read_back(*w, 1, 4096);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done);
    EXPECT_TRUE(w->result().ok());
    // Reading follows the same block count as writing: 4096 / 64 + 1 = 65 blocks, and 65 * 64 =
    // 4160 bytes.
    ASSERT_EQ(back.size(), 4160u);
    EXPECT_EQ(back.substr(0, 4096), image);
    EXPECT_EQ(back.substr(4096), std::string(64, '\0')); // the zero block the write added
}

TEST_F(WorkerDevsimTransfer, ProtectionWordIsReadMostSignificantFirst)
{
    start_devsim({"--protection", "1A2B3C4D"});
    auto w = connect_in_boot();
    ASSERT_EQ(w->read_protection(), 1);
    finish(*w);
    EXPECT_TRUE(w->result().ok());
    // The bytes 1A 2B 3C 4D must give 0x1A2B3C4D, the opposite order to the fields of the firmware
    // record.
    EXPECT_EQ(protection_word_of(w->result().bytes), 0x1A2B3C4Du);
}

TEST_F(WorkerDevsimTransfer, ProtectionWordWrittenReadsBack)
{
    start_devsim();
    auto w = connect_in_boot();
    const std::uint8_t word[] = {0xCA, 0xFE, 0x00, 0x01};
    ASSERT_EQ(w->Write_Internal_Data(4, 0, 0, word), 1);
    finish(*w);
    EXPECT_TRUE(w->result().ok());
    // The length is given because the word holds a zero byte; without it the string would end
    // after CA FE.
    EXPECT_EQ(dumped("protection.bin"), std::string("\xCA\xFE\x00\x01", 4));
    ASSERT_EQ(w->read_protection(), 1);
    finish(*w);
    EXPECT_EQ(protection_word_of(w->result().bytes), 0xCAFE0001u);
}

TEST_F(WorkerDevsimTransfer, ProjectHeaderWrittenAndReadBack)
{
    start_devsim();
    auto w = connect_in_boot();
    const std::uint8_t header[16] = {0x90, 0xD0, 0x03, 0, 0x20, 0xA1, 0x07, 0, 42, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(w->Write_Internal_Data(16, 0, 1, header), 1);
    finish(*w);
    EXPECT_TRUE(w->result().ok());
    // The header goes out as one command of the kind that carries image blocks, not as the
    // firmware record's command_0B.
    EXPECT_EQ(counters().at("command_02"), 1);
    ASSERT_EQ(w->Read_Project(), 1);
    finish(*w);
    EXPECT_TRUE(w->result().ok());
    ASSERT_EQ(w->result().bytes.size(), 16u);
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), w->result().bytes.begin()));
    EXPECT_EQ(dumped("config.bin").substr(0, 16), std::string(reinterpret_cast<const char*>(header), 16));
}

TEST_F(WorkerDevsimTransfer, LargerFirmwareRoundTripsWithProgress)
{
    start_devsim();
    auto w = connect_in_boot();
    const std::string image = pattern(3000, 5);
    ASSERT_EQ(w->write_mem_prg(0, bytes_of(image)), 1);
    // Progress moves forward within the request's bounds while it runs.
    std::uint32_t last = w->position();
    while (w->busy()) {
        const std::uint32_t now = w->position();
        EXPECT_GE(now, last);
        EXPECT_GE(now, 0x8000u);
        // The position may pass the image's end by less than a block, because the last one is
        // padded: 3000 / 64 + 1 = 47 blocks, which end at 3008.
        EXPECT_LE(now, 0x8000u + 3000 + 64);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    finish(*w);
    EXPECT_EQ(w->position(), 0x8000u + 64 * 47);
    EXPECT_EQ(read_back(*w, 0, 3000).substr(0, 3000), image);
}

} // namespace
