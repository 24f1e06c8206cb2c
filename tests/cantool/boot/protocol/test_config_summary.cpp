#include <gtest/gtest.h>

#include "cantool/boot/protocol/config_summary.h"

namespace {

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The image the configurator compiles for a project without any file: the
// parameter section's constants and defaults, checksum 1722.
std::vector<std::uint8_t> empty_project_image()
{
    std::vector<std::uint8_t> b(4096, 0);
    const std::pair<std::size_t, std::uint32_t> fields[] = {
        {0x800, 250000}, {0x804, 250000}, {0x808, 9600},    {0x81C, 1000},    {0x820, 100},
        {0x8A4, 5000},   {0x8AC, 1},      {0x8B0, 100},     {0x8BC, 0x67800}, {0x8C0, 0x67C00},
    };
    for (const auto& [at, v] : fields) put32(b, at, v);
    put32(b, 0xFFC, 1722);
    return b;
}

TEST(ConfigSummary, DecodesTheCompiledImage)
{
    auto image = empty_project_image();
    const auto s = decode_config_summary(image);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->checksum_ok);
    EXPECT_EQ(s->checksum_computed, 1722u);
    EXPECT_EQ(s->bit_rate, 250000u);
    EXPECT_EQ(s->profibus_address, 0u);
    EXPECT_EQ(config_summary_text(*s),
              "Checksum OK \u00B7 250 kbit/s \u00B7 PROFIBUS address 0 \u00B7 0 receive, 0 transmit frames");

    // A project's values, its checksum kept right; the tables do not count in it.
    put32(image, 0x800, 1000000);
    put32(image, 0x828, 10);
    put32(image, 0x8B4, 3);
    put32(image, 0x8B8, 2);
    image[0] = 0x05; // first receive record
    put32(image, 0xFFC, 1722 - (250000 & 0xFF) - ((250000 >> 8) & 0xFF) - (250000 >> 16) + 0x40 + 0x42 + 0x0F + 10 + 3 + 2);
    image.resize(4160, 0); // a read in whole blocks is longer
    const auto t = decode_config_summary(image);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->checksum_ok) << t->checksum_computed;
    EXPECT_EQ(config_summary_text(*t),
              "Checksum OK \u00B7 1 Mbit/s \u00B7 PROFIBUS address 10 \u00B7 3 receive, 2 transmit frames");
}

TEST(ConfigSummary, SaysWhatIsWrong)
{
    EXPECT_FALSE(decode_config_summary(std::vector<std::uint8_t>(4095, 0)));

    const auto erased = decode_config_summary(std::vector<std::uint8_t>(4096, 0xFF));
    ASSERT_TRUE(erased);
    EXPECT_TRUE(erased->erased);
    EXPECT_FALSE(erased->checksum_ok);
    EXPECT_EQ(config_summary_text(*erased), "No configuration: the area is erased");

    // The first 16 bytes overwritten by an old project header leave the
    // checksum right: the summary reads the parameter section.
    auto image = empty_project_image();
    for (std::size_t i = 0; i < 16; ++i) image[i] = 0xAB;
    EXPECT_TRUE(decode_config_summary(image)->checksum_ok);

    image[0x900] = 1; // a changed parameter byte
    const auto bad = decode_config_summary(image);
    EXPECT_FALSE(bad->checksum_ok);
    EXPECT_EQ(config_summary_text(*bad),
              "Checksum wrong (stored 000006BA, sum 000006BB): not a valid configuration");
}

} // namespace
