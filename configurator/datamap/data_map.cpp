/*
 * Builds a map of the PROFIBUS input and output areas from a compiled image and answers what a
 * given byte holds. build_data_map turns each used frame record into a block, and fields_of cuts
 * the PGN's fields down to the bytes that block copies. byte_info and module_at then search the
 * finished area and return pointers into it, so the area must outlive their answers and stay
 * unchanged.
 */
#include "configurator/datamap/data_map.h"

#include "configurator/generators/can_identifier.h"
#include "configurator/pgn/pgn_describe.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kTransport = 0x01, kFastPacket = 0x08;

// The fields of `pgn` that fall in the copied bytes. Nothing when the bytes
// are not the message's data as canboat numbers it: a multi-packet PGN
// copied as one frame starts with a frame counter.
std::vector<MapField> fields_of(const MapBlock& b, bool whole_message, const PgnDatabase& db)
{
    std::vector<MapField> out;
    const PgnVariant* v = db.single_variant(b.pgn);
    if (!v || b.count == 0) return out;
    if (!whole_message && v->type != PgnType::Single) return out;
    // Bit positions with an exclusive end. Start byte 2 and count 2 give bits 16 to 32; a field at
    // bit 12 with 12 bits is cut to 16-23, and with offset 10 it lies in PROFIBUS byte 10.
    const std::uint32_t window_first = b.nmea_start * 8, window_end = (b.nmea_start + b.count) * 8;
    for (const PgnField& f : v->fields) {
        // Without a fixed offset or length a field can't be placed, so it is left out.
        if (!f.bit_offset || f.bit_length == 0) continue;
        const std::uint32_t first = std::max(*f.bit_offset, window_first);
        const std::uint32_t end = std::min(*f.bit_offset + f.bit_length, window_end);
        if (first >= end) continue;
        MapField m;
        m.name = f.name;
        m.first_bit = first;
        m.last_bit = end - 1;
        m.field_bit = *f.bit_offset;
        m.field_bits = f.bit_length;
        m.first_byte = b.offset + first / 8 - b.nmea_start;
        m.last_byte = b.offset + (end - 1) / 8 - b.nmea_start;
        m.resolution = f.resolution;
        m.unit = f.unit;
        m.is_signed = f.is_signed;
        out.push_back(std::move(m));
    }
    return out;
}

std::string mnemonic_at(const std::vector<std::string>& list, std::size_t index)
{
    return index < list.size() ? list[index] : std::string();
}

void fill_area(DataArea& area, const Frame_Table& table, std::uint32_t count, std::uint32_t length,
               const std::vector<std::string>& mnemonics, const PgnDatabase& db)
{
    area.length = length;
    // A count larger than the table is cut to the table's size, so no record past its end is read.
    const std::size_t rows = std::min<std::size_t>(count, table.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const Frame_Record& r = table[i];
        MapBlock b;
        b.row = static_cast<int>(i + 1);
        const FrameIdValues id =
            area.input ? receive_frame_id_values(r.Frame_ID) : transmit_frame_id_values(r.Frame_ID);
        b.priority = id.priority;
        b.pgn = id.pgn;
        b.source = id.source;
        b.mnemonic = mnemonic_at(mnemonics, i);
        b.flags = r.Flags;
        b.offset = r.Data_Offset;
        b.nmea_start = r.Start_Byte;
        b.count = r.Num_Bytes;
        // Transmit frames never count as whole messages, so fields_of gives them fields for
        // single-frame PGNs only.
        const bool whole_message = area.input && (r.Flags & (kTransport | kFastPacket));
        // Needs the block's pgn, offset, nmea_start and count, so it comes after them.
        b.fields = fields_of(b, whole_message, db);
        area.blocks.push_back(std::move(b));
    }
}

} // namespace

DataMap build_data_map(const BankImage& image, const ListMnemonics& mnemonics, const PgnDatabase& db,
                       const std::optional<std::vector<GsdModule>>& modules)
{
    DataMap map;
    // Set before fill_area, which picks the identifier decoding by it.
    map.input.input = true;
    map.output.input = false;
    fill_area(map.input, image.receive, image.param.Receive_Count, image.param.Input_Length, mnemonics.receive, db);
    fill_area(map.output, image.transmit, image.param.Transmit_Count, image.param.Output_Length, mnemonics.transmit,
              db);
    map.module_per_frame = image.param.Module_Per_Frame == 1;
    if (modules) {
        map.modules_known = true;
        for (const GsdModule& m : *modules) (m.input ? map.input : map.output).modules.push_back(m);
    }
    return map;
}

ByteInfo byte_info(const DataArea& area, std::uint32_t byte)
{
    ByteInfo info;
    for (const MapBlock& b : area.blocks) {
        if (byte < b.offset || byte >= b.end()) continue;
        info.block = &b;
        info.nmea_byte = b.nmea_start + (byte - b.offset);
        for (const MapField& f : b.fields)
            if (byte >= f.first_byte && byte <= f.last_byte) info.fields.push_back(&f);
        // The first block in list order wins if two overlap. Fields can share a byte, so several
        // may be listed.
        break;
    }
    return info;
}

const GsdModule* module_at(const DataArea& area, std::uint32_t byte)
{
    for (const GsdModule& m : area.modules)
        if (byte >= m.first && byte < m.first + m.length) return &m;
    return nullptr;
}
