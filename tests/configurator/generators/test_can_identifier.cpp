#include "configurator/generators/can_identifier.h"

#include <gtest/gtest.h>

namespace {

// Known identifiers taken apart and put back together.
TEST(CanIdentifier, DecodesEveryPartAndEncodesBack)
{
    const struct {
        std::uint32_t id;
        CanIdentifier parts;
        std::uint32_t pgn, destination;
    } cases[] = {
        // priority 6, PGN 0x1F805 (PDU2: PS is part of the PGN), source 0
        {0x19F80500, {6, 0x1F805, 0x00, 0}, 0x1F805, 0xFF},
        // priority 3, PGN 59904 (ISO request, PDU1) to node 0x23 from 0x11
        {0x0CEA2311, {3, 0xEA23, 0x11, 0}, 0xEA00, 0x23},
        // PF 239 is the last PDU1 format, 240 the first PDU2
        {0x00EF0501, {0, 0xEF05, 0x01, 0}, 0xEF00, 0x05},
        {0x00F00501, {0, 0xF005, 0x01, 0}, 0xF005, 0xFF},
        // every bit of a 29-bit identifier
        {0x1FFFFFFF, {7, 0x3FFFF, 0xFF, 0}, 0x3FFFF, 0xFF},
        // bits 29 and 31 kept apart, not folded into the priority
        {0xA0000000, {0, 0, 0, 5}, 0, 0},
    };
    for (const auto& c : cases) {
        const CanIdentifier d = decode_can_identifier(c.id);
        EXPECT_EQ(d, c.parts) << std::hex << c.id;
        EXPECT_EQ(d.pgn(), c.pgn) << std::hex << c.id;
        EXPECT_EQ(d.destination(), c.destination) << std::hex << c.id;
        EXPECT_EQ(encode_can_identifier(d.priority, d.pgn_field, d.source) | (d.above << 29), c.id) << std::hex << c.id;
    }
    const CanIdentifier pages = decode_can_identifier(0x03000000);
    EXPECT_EQ(pages.extended_data_page(), 1u);
    EXPECT_EQ(pages.data_page(), 1u);
}

// The image's Frame_ID holds what the compiler sums; reading it back gives the
// project's values, even those the editors refuse, so import and report agree.
TEST(CanIdentifier, FrameIdValuesAreTheCompilersInverse)
{
    EXPECT_EQ(encode_can_identifier(8, 0x1F211, 0x64), 0x21F21164u); // priority 8 reaches bit 29
    const struct {
        std::uint32_t id;
        FrameIdValues transmit;
        std::uint32_t transmit_foreign;
        FrameIdValues receive;
        std::uint32_t receive_foreign;
    } cases[] = {
        {0x1DF21164, {7, 0x1F211, 0x64}, 0, {0, 0x1DF211, 0x64}, 0x1C000000},
        {0x3DF21164, {15, 0x1F211, 0x64}, 1u << 29, {0, 0x3DF211, 0x64}, 0x3C000000},
        {0x9DF21164, {39, 0x1F211, 0x64}, 1u << 31, {0, 0x9DF211, 0x64}, 0x9C000000},
        {0x11F21164, {4, 0x1F211, 0x64}, 0, {0, 0x11F211, 0x64}, 1u << 28},
        {0x0201F805, {0, 0x201F8, 0x05}, 1u << 25, {0, 0x201F8, 0x05}, 1u << 25},
        {0x0001F805, {0, 0x1F8, 0x05}, 0, {0, 0x1F8, 0x05}, 0},
    };
    for (const auto& c : cases) {
        const FrameIdValues t = transmit_frame_id_values(c.id);
        EXPECT_EQ(t, c.transmit) << std::hex << c.id;
        EXPECT_EQ(transmit_frame_id_foreign_bits(c.id), c.transmit_foreign) << std::hex << c.id;
        EXPECT_EQ(encode_can_identifier(t.priority, t.pgn, t.source), c.id) << std::hex << c.id;
        const FrameIdValues r = receive_frame_id_values(c.id);
        EXPECT_EQ(r, c.receive) << std::hex << c.id;
        EXPECT_EQ(receive_frame_id_foreign_bits(c.id), c.receive_foreign) << std::hex << c.id;
        EXPECT_EQ(receive_frame_id(r.pgn, r.source), c.id) << std::hex << c.id;
    }
}

TEST(CanIdentifier, BitListText)
{
    EXPECT_EQ(bit_list_text(1u << 29), "bit 29");
    EXPECT_EQ(bit_list_text((1u << 29) | (1u << 31)), "bits 29 and 31");
    EXPECT_EQ(bit_list_text(0x62000000), "bits 25, 29 and 30");
}

} // namespace
