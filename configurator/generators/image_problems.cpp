/*
 * Finds what a configuration image holds that a project would change or its check would refuse,
 * and puts it into words. identifier_problems looks at one row's identifier, while layout_problems
 * lays all rows out as a project would and compares the result with the image. Both append to the
 * caller's list and leave earlier entries alone. image_place goes from a byte offset to the name
 * of the row field or parameter lying there.
 */
#include "configurator/generators/image_problems.h"

#include "common/bytes.h"
#include "configurator/editors/project_schema.h"
#include "configurator/generators/bank_import.h"
#include "configurator/generators/can_identifier.h"

#include <algorithm>

namespace {

// Five hex digits cover values up to 0xFFFFF, as in "129025 (0x1F801)"; a receive identifier's PGN
// can reach 24 bits and then needs six.
std::string hex_pgn(std::uint32_t pgn)
{
    return std::to_string(pgn) + " (0x" + hex_upper(pgn, pgn > 0xFFFFF ? 6 : 5) + ")";
}

// The index counts from 0, the row number shown from 1.
std::string row_name(bool receive, std::size_t index)
{
    return std::string(receive ? "receive" : "transmit") + " row " + std::to_string(index + 1);
}

// A run of bytes from `at` up to, but not including, at + count.
struct Placed {
    std::uint32_t at = 0, count = 0;
};

// Both vectors describe the same rows in the same order and must be equally long, as they are
// indexed together. Overlaps are sought in the image only, since rows laid one after another
// cannot overlap.
void place_problems(bool receive, const std::vector<Placed>& image, const std::vector<Placed>& project,
                    std::vector<ImageProblem>& out)
{
    const std::string area = receive ? "PROFIBUS input " : "PROFIBUS output ";
    const std::string list = receive ? "receive" : "transmit";
    for (std::size_t i = 0; i < image.size(); ++i)
        for (std::size_t j = i + 1; j < image.size(); ++j) {
            // The shared part runs from the later start to the earlier end. Rows at bytes 0–7 and
            // 4–11 give 4 and 8, hence "bytes 4–7"; rows that merely touch give first equal to end
            // and pass.
            const std::uint32_t first = std::max(image[i].at, image[j].at);
            const std::uint32_t end = std::min(image[i].at + image[i].count, image[j].at + image[j].count);
            if (first >= end) continue;
            out.push_back({list + " rows " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " both map " +
                               area + byte_range_text(first, end - first),
                           ""});
        }
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i].at == project[i].at && image[i].count == project[i].count) continue;
        const std::string from = area + byte_range_text(image[i].at, image[i].count);
        const std::string to = byte_range_text(project[i].at, project[i].count);
        out.push_back({row_name(receive, i) + " maps " + from + "; a project lays its rows one after another and maps it at " + to,
                       row_name(receive, i) + " moves from " + from + " to " + to});
    }
}

void length_problem(const char* what, std::uint32_t held, std::uint32_t mapped, std::vector<ImageProblem>& out)
{
    if (held == mapped) return;
    const std::string said = std::string("the image's ") + what + " length is " + std::to_string(held) +
                             " bytes; its rows map " + std::to_string(mapped);
    out.push_back({said, said + ": the project's is " + std::to_string(mapped)});
}

// The limits rise, so each test needs only its upper end: byte 9 fails the test for below 8,
// passes the one for below 10 and is Num_Bytes.
const char* record_field(std::size_t at)
{
    if (at < 4) return "identifier";
    if (at == 4) return "Flags";
    if (at == 5) return "byte after Flags";
    if (at < 8) return "Start_Byte";
    if (at < 10) return "Num_Bytes";
    if (at < 12) return "Data_Offset";
    if (at < 16) return "OnReq_Time";
    if (at < 20) return "OnTimer_Time";
    return "reserved bytes";
}

// Takes an offset within the parameter section and matches it against entries of four bytes each.
// The checksum's offset counts from the start of the image, so the section's start is subtracted.
// Null means that no named entry covers the byte.
const char* param_field(std::size_t at)
{
    struct Named {
        std::size_t at;
        const char* name;
    };
    static constexpr Named kNamed[] = {
        {param_at::Baud_NMEA2000, "Baud_NMEA2000"}, {param_at::Baud_Second, "Baud_Second"},
        {param_at::PROFIBUS_Address, "PROFIBUS_Address"}, {param_at::Input_Length, "Input_Length"},
        {param_at::Output_Length, "Output_Length"}, {param_at::Module_Per_Frame, "Module_Per_Frame"},
        {param_at::NMEA2000_Timeout, "NMEA2000_Timeout"}, {param_at::NMEA2000_Options, "NMEA2000_Options"},
        {param_at::NMEA2000_Address, "NMEA2000_Address"}, {param_at::Receive_Count, "Receive_Count"},
        {param_at::Transmit_Count, "Transmit_Count"}, {param_at::Receive_Table_Address, "Receive_Table_Address"},
        {param_at::Transmit_Table_Address, "Transmit_Table_Address"}, {kChecksumOffset - kParamOffset, "Checksum"},
    };
    for (const Named& n : kNamed)
        if (at >= n.at && at < n.at + 4) return n.name;
    return nullptr;
}

} // namespace

// A count of 0 is worded like a count of 1, which also keeps the last byte from falling before the
// first.
std::string byte_range_text(std::uint32_t first, std::uint32_t count)
{
    if (count <= 1) return "byte " + std::to_string(first);
    return "bytes " + std::to_string(first) + "\u2013" + std::to_string(first + count - 1);
}

// `row` counts from 1. A transmit identifier with priority 15 and nothing else set is 0x3C000000:
// bit 29 is foreign, and the message says "Priority 15, over 7".
void identifier_problems(std::uint32_t frame_id, bool receive, int row, std::vector<ImageProblem>& out)
{
    const std::uint32_t foreign =
        receive ? receive_frame_id_foreign_bits(frame_id) : transmit_frame_id_foreign_bits(frame_id);
    if (!foreign) return;
    const std::string where = row_name(receive, static_cast<std::size_t>(row - 1)) + ": the identifier 0x" +
                              hex_upper(frame_id, 8) + " has " + bit_list_text(foreign) + " set";
    // Each foreign bit shows up in a value: bits 29-31 make a transmit priority at least 8, and
    // bit 25 makes a PGN at least 0x20000. The text therefore names at least one value.
    std::string values;
    if (receive) {
        values = "PGN " + hex_pgn(receive_frame_id_values(frame_id).pgn) + ", over 0x1FFFF";
    } else {
        const FrameIdValues v = transmit_frame_id_values(frame_id);
        if (v.priority > kCanPriorityMax) values = "Priority " + std::to_string(v.priority) + ", over 7";
        if (v.pgn > static_cast<std::uint32_t>(kPgnMax))
            values += (values.empty() ? "" : " and ") + std::string("PGN ") + hex_pgn(v.pgn) + ", over 0x1FFFF";
    }
    // Bit 25 alone still lies inside the 29-bit identifier, so only bits 29-31 earn this remark.
    const std::string outside = (foreign >> 29) ? ", outside a 29-bit CAN identifier" : "";
    out.push_back({where + outside + ": " + values,
                   where + ": the project keeps " + values + " as the image holds it, and check refuses the row"});
}

// Keeps two lists per direction: `held` is where the image puts each row, `laid` where a project
// would. Receive rows of 8, 20 and 8 bytes are laid at 0, 8 and 28, and the final offset of 36 is
// the input length to expect.
void layout_problems(const BankImage& image, std::vector<ImageProblem>& out)
{
    // The count comes from the image itself, so it is cut to kFrameRows before it is used as an
    // index.
    const std::size_t rx = std::min<std::size_t>(image.param.Receive_Count, kFrameRows);
    std::vector<Placed> held, laid;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < rx; ++i) {
        const Frame_Record& r = image.receive[i];
        const bool multi = r.Flags & (kReceiveTransportProtocol | kReceiveFastPacket);
        if (!multi && (r.Start_Byte != 0 || r.Num_Bytes != kFrameBytes)) {
            const std::string said = row_name(true, i) + " is a single frame whose record carries " +
                                     std::to_string(r.Num_Bytes) + " bytes from byte " + std::to_string(r.Start_Byte) +
                                     "; a project carries a single frame's 8 bytes from byte 0";
            out.push_back({said, row_name(true, i) + ": the project carries the single frame's 8 bytes from byte 0"});
        }
        // A single frame takes 8 bytes in the project's layout whatever its record says, while
        // `held` keeps the record's own count, so a differing count also shows up in
        // place_problems.
        const std::uint32_t count = multi ? r.Num_Bytes : kFrameBytes;
        held.push_back({r.Data_Offset, r.Num_Bytes});
        laid.push_back({offset, count});
        offset += count;
    }
    place_problems(true, held, laid, out);
    length_problem("PROFIBUS input", image.param.Input_Length, offset, out);

    const std::size_t tx = std::min<std::size_t>(image.param.Transmit_Count, kFrameRows);
    held.clear();
    laid.clear();
    for (std::size_t i = 0; i < tx; ++i) {
        // Transmit rows all have the same size, so row i simply belongs at 8 × i: the third one at
        // byte 16.
        held.push_back({image.transmit[i].Data_Offset, kFrameBytes});
        laid.push_back({static_cast<std::uint32_t>(kFrameBytes * i), kFrameBytes});
    }
    place_problems(false, held, laid, out);
    length_problem("PROFIBUS output", image.param.Output_Length, static_cast<std::uint32_t>(kFrameBytes * tx), out);
}

// The receive table starts at offset 0, followed by the transmit table and the parameter section.
// With at least two transmit rows, kTransmitTableOffset + kRecordSize + 4 is slot 1, byte 4:
// "transmit row 2's Flags".
std::string image_place(const BankImage& image, std::size_t offset)
{
    if (offset < kParamOffset) {
        const bool receive = offset < kTransmitTableOffset;
        const std::size_t in_table = receive ? offset : offset - kTransmitTableOffset;
        const std::size_t slot = in_table / kRecordSize;
        const std::size_t rows = std::min<std::size_t>(
            receive ? image.param.Receive_Count : image.param.Transmit_Count, kFrameRows);
        const std::string list = receive ? "receive" : "transmit";
        // A slot beyond the list's count belongs to no row, so it is called a slot and no field is
        // named.
        if (slot >= rows)
            return list + " slot " + std::to_string(slot + 1) + " (after the list's " + std::to_string(rows) +
                   " rows, which a project leaves zero)";
        return row_name(receive, slot) + "'s " + record_field(in_table % kRecordSize);
    }
    if (const char* name = param_field(offset - kParamOffset)) return std::string("the parameter section's ") + name;
    return "a place of the parameter section that a project leaves at its constant or zero";
}
