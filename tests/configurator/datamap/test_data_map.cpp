/*
 * Loads small projects from disk and checks the map of their PROFIBUS data: which frame, field and
 * module each byte belongs to. The map is held against two sources, the bytes of the compiled
 * image for offsets and lengths, and hand-worked positions for fields and modules.
 * DataMapOfProject supplies one project with four receive and two transmit rows, on which most of
 * the expected numbers rest. The last test loads projects that lack a database, settings or
 * readable XML.
 */
#include "configurator/datamap/project_map.h"

#include <gtest/gtest.h>

#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_fixture.h"

namespace {

// Every block of an area matches the record the compiler wrote into the image bytes.
void expect_blocks_match_image(const DataArea& area, const std::string& bytes, std::size_t table_offset)
{
    // Records lie 32 bytes apart, so row 3 of a table is read 64 bytes after its start. The loop
    // follows the map's blocks and would pass on an empty area, so callers check the number of
    // blocks first.
    for (std::size_t i = 0; i < area.blocks.size(); ++i) {
        const MapBlock& b = area.blocks[i];
        const std::size_t at = table_offset + 32 * i;
        SCOPED_TRACE("row " + std::to_string(b.row));
        EXPECT_EQ(b.row, static_cast<int>(i + 1));
        EXPECT_EQ(b.nmea_start, load_le16(bytes, at + 6));
        EXPECT_EQ(b.count, load_le16(bytes, at + 8));
        EXPECT_EQ(b.offset, load_le16(bytes, at + 10));
        EXPECT_EQ(b.source, load_le32(bytes, at) & 0xFF);
    }
}

class DataMapOfProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
        // The blocks lie back to back with 8, 20, 40 and 8 bytes, so they start at PROFIBUS bytes
        // 0, 8, 28 and 68 and end before byte 76. The tests below count on these positions.
        project.receive({
            rx_row("127250", "1"),                          // single frame: 8 bytes
            rx_row("129029", "3", "N", "Y", "2", "20"),     // fast packet, from byte 2
            rx_row("0x1F805", "4", "Y", "N", "0", "40"),    // transport protocol
            rx_row("129029", "5"),                          // fast PGN as one frame
        });
        project.transmit({tx_row("2", "127250", "0"), tx_row("3", "129029", "0")});
    }

    // Reads the folder anew on each call, so a test can rewrite a project file and load again.
    ProjectMap load() const { return load_project_map(project.path(), db); }

    ProjectFolder project;
    PgnDatabase db = small_database();
};

TEST_F(DataMapOfProject, OffsetsAreTheCompiledImages)
{
    const ProjectMap pm = load();
    ASSERT_TRUE(pm.ok) << pm.error;
    const DataMap& m = pm.map;
    ASSERT_EQ(m.input.blocks.size(), 4u);
    ASSERT_EQ(m.output.blocks.size(), 2u);
    expect_blocks_match_image(m.input, pm.compiled.bytes, 0);
    expect_blocks_match_image(m.output, pm.compiled.bytes, 1024);
    EXPECT_EQ(m.input.length, load_le32(pm.compiled.bytes, 2092));
    EXPECT_EQ(m.output.length, load_le32(pm.compiled.bytes, 2096));
    EXPECT_EQ(m.input.length, 8u + 20u + 40u + 8u);
    EXPECT_EQ(m.output.blocks[1].pgn, 129029u) << "priority is not part of the PGN";
}

TEST_F(DataMapOfProject, BlocksSplitAtCanboatFieldsInTheCopiedBytes)
{
    const DataMap m = load().map;
    const MapBlock& heading = m.input.blocks[0];
    ASSERT_EQ(heading.fields.size(), 6u);
    EXPECT_EQ(heading.fields[1].name, "Heading");
    EXPECT_EQ(heading.fields[1].first_byte, 1u);
    EXPECT_EQ(heading.fields[1].last_byte, 2u);
    EXPECT_EQ(heading.fields[4].first_bit, 56u) << "2-bit field";
    EXPECT_EQ(heading.fields[4].last_bit, 57u);
    EXPECT_EQ(heading.fields[5].first_byte, 7u) << "shares its byte";

    // Bytes 2..21 of 129029 at PROFIBUS 8: Date cut to its second byte, Time, Latitude.
    const MapBlock& position = m.input.blocks[1];
    // Only three fields reach into the copied bytes. They fill PROFIBUS bytes 8 to 20, and the
    // rest of the block, 21 to 27, belongs to no field.
    ASSERT_EQ(position.fields.size(), 3u);
    EXPECT_EQ(position.fields[0].name, "Date");
    EXPECT_EQ(position.fields[0].first_bit, 16u);
    EXPECT_EQ(position.fields[0].last_bit, 23u);
    // first_bit counts from the start of the message, field_bit from the start of the field: Date
    // begins at message bit 8 and its copied part at bit 16, so 16 - 8 = 8.
    EXPECT_EQ(position.fields[0].field_bit, 8u);
    EXPECT_EQ(position.fields[0].first_byte, 8u);
    EXPECT_EQ(position.fields[1].name, "Time");
    EXPECT_EQ(position.fields[1].first_byte, 9u);
    EXPECT_EQ(position.fields[1].last_byte, 12u);
    EXPECT_EQ(position.fields[2].name, "Latitude");
    EXPECT_EQ(position.fields[2].first_byte, 13u);
    EXPECT_EQ(position.fields[2].last_byte, 20u);
    EXPECT_TRUE(position.fields[2].is_signed);
    EXPECT_EQ(position.fields[2].unit, "deg");

    EXPECT_TRUE(m.input.blocks[3].fields.empty()) << "one frame of a fast packet starts with its counter";
    EXPECT_EQ(m.output.blocks[0].fields.size(), 6u);
    EXPECT_TRUE(m.output.blocks[1].fields.empty());
}

TEST_F(DataMapOfProject, ByteInfoAndModules)
{
    const DataMap m = load().map;
    // Byte 15 is the eighth byte of the block that starts at 8, and that block copies from message
    // byte 2, so the message byte is 15 - 8 + 2 = 9.
    const ByteInfo lat = byte_info(m.input, 15);
    ASSERT_NE(lat.block, nullptr);
    EXPECT_EQ(lat.block->row, 2);
    EXPECT_EQ(lat.nmea_byte, 9u);
    ASSERT_EQ(lat.fields.size(), 1u);
    EXPECT_EQ(lat.fields[0]->name, "Latitude");
    EXPECT_EQ(byte_info(m.input, 7).fields.size(), 2u) << "Reference and Reserved share byte 7";
    // The input area is 76 bytes long, so byte 75 is its last and 76 belongs to no block.
    EXPECT_EQ(byte_info(m.input, 76).block, nullptr);

    // Blocks of 64: inputs 64 + 12, then outputs 16; ports count on.
    ASSERT_TRUE(m.modules_known);
    ASSERT_EQ(m.input.modules.size(), 2u);
    ASSERT_EQ(m.output.modules.size(), 1u);
    EXPECT_EQ(m.input.modules[1].first, 64);
    EXPECT_EQ(m.input.modules[1].length, 12);
    EXPECT_EQ(m.output.modules[0].port, 3);
    // The second byte is the length less one, 16 - 1 = 15, and the last is the port, which goes on
    // from the two input modules.
    EXPECT_EQ(m.output.modules[0].config, (std::array<std::uint8_t, 4>{0x82, 15, 0, 3}));
    EXPECT_EQ(module_at(m.input, 70)->port, 2);
    EXPECT_EQ(module_at(m.input, 76), nullptr);

    // With this setting the modules follow the frames instead of blocks of 64, so each must have
    // the offset and length of its block.
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}});
    const DataMap per_frame = load().map;
    ASSERT_EQ(per_frame.input.modules.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(per_frame.input.modules[i].first, per_frame.input.blocks[i].offset);
        EXPECT_EQ(per_frame.input.modules[i].length, per_frame.input.blocks[i].count);
    }
    EXPECT_TRUE(per_frame.module_per_frame);
}

TEST(DataMap, WithoutDatabaseOrSettings)
{
    ProjectFolder project;
    project.receive({rx_row("127250", "1")});
    const ProjectMap pm = load_project_map(project.path(), PgnDatabase{});
    ASSERT_TRUE(pm.ok);
    EXPECT_TRUE(pm.map.input.blocks[0].fields.empty());
    EXPECT_FALSE(pm.map.modules_known) << "no GSD file without communication settings";

    // XML that breaks off must fail the load, with an error that names the file.
    project.raw("Receive_NMEA_2000_Frames.xml", "<ReceiveNMEA2000><row");
    const ProjectMap broken = load_project_map(project.path(), PgnDatabase{});
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.error.find("Receive_NMEA_2000_Frames.xml"), std::string::npos) << broken.error;
}

} // namespace
