/*
 * Checks the sparse memory and the dump files made from it. SparseMemory tells written bytes from
 * unwritten ones, which read as FF, and write_dumps() copies fixed address areas and the counters
 * into files in a folder. It returns an empty string on success and an error text otherwise, so
 * the tests check that result before reading the files back.
 */
#include "devsim/bootloader.h"
#include "devsim/dump.h"
#include "devsim/sparse_memory.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(SparseMemory, UnwrittenBytesReadAsFFAndWrittenOnesAsWritten)
{
    SparseMemory m;
    EXPECT_EQ(m.read(0x8000), 0xFF);
    EXPECT_EQ(m.read(0xFFFFFFFF), 0xFF);
    m.write(0x80FF, 0x00); // last byte of a page
    m.write(0x8100, 0xFF); // first byte of the next, written as FF
    // The length 4 is needed because the expected text contains a NUL byte. A written FF reads the
    // same as an unwritten byte; only written() tells them apart.
    EXPECT_EQ(m.read_range(0x80FE, 4), std::string("\xFF\x00\xFF\xFF", 4));
    EXPECT_TRUE(m.written(0x8100));
    EXPECT_FALSE(m.written(0x8101));
}

TEST(SparseMemory, HighestWrittenLooksOnlyInsideTheRange)
{
    SparseMemory m;
    EXPECT_FALSE(m.highest_written(0x8000, 0x67800));
    m.write(0x7FFF, 1);    // below the range
    m.write(0x67800, 1);   // at its end, outside
    EXPECT_FALSE(m.highest_written(0x8000, 0x67800));
    m.write(0x8000, 2);
    m.write(0x123456, 3);
    // Written after a higher address outside the range, so neither the order of writes nor the
    // overall maximum may decide the answer.
    m.write(0x50010, 4);
    EXPECT_EQ(m.highest_written(0x8000, 0x67800), 0x50010u);
    m.write(0x677FF, 5);
    EXPECT_EQ(m.highest_written(0x8000, 0x67800), 0x677FFu);
}

TEST(Dumps, HoldTheMemoryMapAreasWithFFForUnwrittenBytes)
{
    TempDir dir;
    SparseMemory m;
    m.write_range(0x8000, "AB");
    m.write(0x8009, 'Z'); // a gap of unwritten bytes in between
    m.write_range(0x67800, "cfg");
    m.write_range(0x78000, std::string("\x12\x34\x56\x78", 4));
    m.write_range(0x78100, std::string(12, '\x01'));
    Counters counters;
    counters.commands[0x02] = 3;
    counters.bad_check = 1;
    ASSERT_EQ(devsim::write_dumps(dir / "out", m, counters), "");

    // The firmware file ends at the last written byte: 0x8000 to 0x8009 makes 10 bytes. The config
    // area below keeps its full 4096 bytes whatever was written.
    EXPECT_EQ(slurp(dir / "out" / "firmware.bin"), "AB" + std::string(7, '\xFF') + "Z");
    const std::string config = slurp(dir / "out" / "config.bin");
    ASSERT_EQ(config.size(), 4096u);
    EXPECT_EQ(config.substr(0, 4), "cfg\xFF");
    EXPECT_EQ(config.find_first_not_of('\xFF', 3), std::string::npos);
    EXPECT_EQ(slurp(dir / "out" / "protection.bin"), std::string("\x12\x34\x56\x78", 4));
    EXPECT_EQ(slurp(dir / "out" / "fw_record.bin"), std::string(12, '\x01'));
    const std::string text = slurp(dir / "out" / "counters.txt");
    EXPECT_NE(text.find("command_02=3\n"), std::string::npos);
    // Commands that never came are listed too, with 0.
    EXPECT_NE(text.find("command_0B=0\n"), std::string::npos);
    EXPECT_NE(text.find("bad_check=1\n"), std::string::npos);
}

TEST(Dumps, EmptyFirmwareWhenNothingWasWrittenThere)
{
    TempDir dir;
    SparseMemory m;
    ASSERT_EQ(devsim::write_dumps(dir.path(), m, Counters{}), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "firmware.bin"));
    EXPECT_EQ(slurp(dir / "firmware.bin"), "");
    EXPECT_EQ(slurp(dir / "fw_record.bin"), std::string(12, '\xFF'));
}

TEST(Dumps, ReportFailureWhenTheFolderCannotBeMade)
{
    TempDir dir;
    spit(dir / "file", "x");
    // The parent of "sub" is a regular file, so the folder can't be created.
    const std::string error = devsim::write_dumps(dir / "file" / "sub", SparseMemory{}, Counters{});
    EXPECT_NE(error, "");
    // A folder where a dump file must go: that one file fails.
    std::filesystem::create_directories(dir / "d" / "config.bin");
    EXPECT_NE(devsim::write_dumps(dir / "d", SparseMemory{}, Counters{}).find("config.bin"), std::string::npos);
}

} // namespace
