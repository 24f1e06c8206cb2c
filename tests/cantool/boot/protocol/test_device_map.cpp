/*
 * Checks the rules for placing images in the device's memory: which sizes fit an area, how far a
 * transfer reaches, the byte order of stored records and the configuration checksum. It also
 * checks the comparison of an image with what was read back, which reports the first differing
 * address.
 */
#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/procedures/image_step.h"
#include "common/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FitCase {
    const char* name;
    int section;
    std::size_t size;
    bool fits;
};

class ImageFit : public ::testing::TestWithParam<FitCase> {};

// Everything the transfer covers, the trailing zero block included, must stay
// inside the area: the firmware ends where the configuration begins.
TEST_P(ImageFit, RefusesWhatWouldSpillIntoTheNextArea)
{
    const FitCase& c = GetParam();
    // An empty refusal text means the image is accepted.
    EXPECT_EQ(image_refusal(c.section, c.size).empty(), c.fits) << image_refusal(c.section, c.size);
}

// Firmware has 0x67800 - 0x8000 = 391168 bytes of room. An image of 391167 bytes is rounded up to
// exactly that, but one of 391168 is a whole number of blocks, gets a further zero block and
// spills over. The configuration meets the same edge at 0x67800 + 0x10800 = 0x78000.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageFit,
    ::testing::Values(FitCase{"Empty", 0, 0, false}, FitCase{"OneByte", 0, 1, true},
                      FitCase{"LargestFirmware", 0, 391167, true},
                      FitCase{"FirmwareWhoseZeroBlockHitsTheConfiguration", 0, 391168, false},
                      FitCase{"FirmwarePastTheConfiguration", 0, 0x70040, false},
                      FitCase{"Configuration", 1, 4096, true}, FitCase{"LargestConfiguration", 1, 0x107FF, true},
                      FitCase{"ConfigurationOverTheProtectionWord", 1, 0x10800, false},
                      FitCase{"NoSuchSection", 4, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceMap, RecordsAndWordsHaveTheirByteOrder)
{
    // A size that is already a multiple of 64 still gains a block, so 64 covers 128 bytes, just as
    // 100 does.
    EXPECT_EQ(transfer_span(0), 64u);
    EXPECT_EQ(transfer_span(64), 128u);
    EXPECT_EQ(transfer_span(100), 128u);
    const auto word = protection_word_bytes(0x1A2B3C4D);
    // The protection word is stored highest byte first, the records below lowest byte first;
    // swapping the helpers would reverse the bytes.
    EXPECT_EQ(word, (std::array<std::uint8_t, 4>{0x1A, 0x2B, 0x3C, 0x4D}));
    EXPECT_EQ(protection_word_of(word), 0x1A2B3C4Du);
    const auto record = encode_firmware_record({0x8000, 0x8064, 0x01020304});
    EXPECT_EQ(record, (std::array<std::uint8_t, 12>{0x00, 0x80, 0, 0, 0x64, 0x80, 0, 0, 4, 3, 2, 1}));
    const auto header = encode_project_header({250000, 500000, 0x55});
    // 250000 is 0x3D090, so its lowest byte comes first.
    EXPECT_EQ(header[0], 0x90);
    EXPECT_EQ(header[12] | header[13] | header[14] | header[15], 0);
    const ProjectHeader back = decode_project_header(header);
    EXPECT_EQ(back.can0, 250000u);
    EXPECT_EQ(back.can1, 500000u);
    EXPECT_EQ(back.board_id, 0x55u);
}

TEST(DeviceMap, ConfigurationChecksumCoversTheParameterSectionOnly)
{
    std::vector<std::uint8_t> image(4096, 0);
    image[0] = 0xFF;    // receive table: not counted
    image[2048] = 0x10; // parameter section
    // The last byte that counts, just before the stored sum at 4092: 0x10 + 0x01 = 0x11.
    image[4091] = 0x01;
    store_le32(&image[4092], 0x11);
    auto sum = config_checksum(image);
    ASSERT_TRUE(sum);
    EXPECT_TRUE(sum->holds());
    image[3000] = 1;
    sum = config_checksum(image);
    EXPECT_FALSE(sum->holds());
    EXPECT_EQ(sum->computed, 0x12u);
    EXPECT_EQ(sum->stored, 0x11u);
    // One byte short of a full image gives no sum at all.
    EXPECT_FALSE(config_checksum(std::vector<std::uint8_t>(4095, 0)));
}

TEST(ReadBackComparison, SaysWhereItFirstDiffers)
{
    const std::vector<std::uint8_t> image = {1, 2, 3, 0x3C};
    // Bytes read beyond the image's end are ignored, since a read in whole blocks may be longer.
    EXPECT_FALSE(first_difference(image, std::vector<std::uint8_t>{1, 2, 3, 0x3C, 0, 0}, 0x8000));
    // Index 3 from 0x8A3D is address 0x8A40.
    const auto m = first_difference(image, std::vector<std::uint8_t>{1, 2, 3, 0x00}, 0x8A3D);
    ASSERT_TRUE(m);
    EXPECT_EQ(mismatch_text(*m), "first difference at 0x8A40: wrote 3C, read 00");
    // A read that ends early differs at its first missing byte, index 2, which is shown as 00.
    const auto short_read = first_difference(image, std::vector<std::uint8_t>{1, 2}, 0x67800);
    ASSERT_TRUE(short_read);
    EXPECT_EQ(mismatch_text(*short_read), "first difference at 0x67802: wrote 03, read 00");
}

} // namespace
