/*
 * Builds the HTML report as one string in a ReportPage. report_html writes the head, then calls
 * one function per section in page order; each section opens its own table, adds rows and closes
 * it. Values come from the compiled image and the data map, with the list's typed text beside them
 * where it differs. The reasons why check refuses something come from the marks and appear both in
 * the banner and under the rows they concern. The data maps themselves are added by report_maps.
 */
#include "configurator/datamap/report.h"

#include "configurator/datamap/report_page.h"
#include "configurator/pgn/pgn_describe.h"

#include <cstdio>

namespace {

std::string yes(bool on) { return on ? "yes" : "no"; }

std::string hex_byte(std::uint8_t v)
{
    // Two upper-case digits at least, so 10 becomes 0x0A.
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// What a cell shows: the file's text, and what the image holds when the two differ.
std::string said(const std::vector<std::vector<std::string>>& cells, int row, int column, const std::string& image)
{
    // Rows and columns count from 1, the vectors from 0. A position outside the cells, 0 included
    // because it wraps to a huge index, falls back to the image's value.
    const auto r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(column - 1);
    if (r >= cells.size() || c >= cells[r].size()) return image;
    const std::string& file = cells[r][c];
    // A typed "007" against an image value of 7 shows as "007 (image: 7)"; an empty cell shows
    // just the image's value.
    if (file.empty() || file == image) return image;
    return file + " (image: " + image + ")";
}

// The PGN column: the title when the file's number is the image's.
std::string pgn_said(const std::vector<std::vector<std::string>>& cells, int row, int column, std::uint32_t pgn,
                     const PgnDatabase& db)
{
    const std::string shown = said(cells, row, column, std::to_string(pgn));
    // The title is looked up by the image's number, so it is shown only when the file does not
    // disagree. Otherwise the cell keeps both numbers and no title.
    return shown == std::to_string(pgn) ? pgn_title(pgn, db) : shown;
}

void refused_banner(ReportPage& h, const ReportInput& in)
{
    // The flag decides, not the marks: marks without fails_check bring no banner, though the
    // tables still show them.
    if (!in.fails_check) return;
    h.raw("<div class=\"refused\" id=\"refused\">\n");
    h.element("p", "This project does not pass check. The report was written with --force: what check refuses "
                   "is marked in red below, with the reason. Do not load this configuration into a device "
                   "before it passes check.");
    h.raw("<ul>\n");
    // Lists the marks of all four lists. Those filed under ReportList::Project have no table row
    // to appear at, so this is their one place on the page.
    for (const ReportMark& m : in.marks) h.element("li", m.reason);
    h.raw("</ul>\n</div>\n");
}

void identity_table(ReportPage& h, const ReportInput& in)
{
    h.element("h2", "Identity");
    h.table("identity", {"Item", "Value"});
    h.row({"Project", in.project_name});
    h.row({"Software", in.software});
    h.row({"Made on", in.date});
    // The empty braces mean not refused; {1} gives the second cell, the hash, the numeric style.
    h.row({"SHA-256 of bank.bin", in.bank_sha256}, {}, {1});
    if (!in.bank_on_disk.empty()) h.row({"bin/bank.bin", in.bank_on_disk});
    if (in.gsd_sha256.empty()) h.row({"GSD file", in.gsd_status});
    else h.row({"SHA-256 of the project's GSD file", in.gsd_sha256}, {}, {1});
    for (const GsdFileSeen& g : in.gsd_files)
        h.row({"GSD file " + g.name,
               "SHA-256 " + g.sha256 + (g.current ? " (the project's GSD file)" : " (differs from the project's GSD file)")});
    // Said only when the project does make a GSD file but none was found in the folder. With no
    // GSD at all, the status row above already explains it.
    if (in.gsd_files.empty() && !in.gsd_sha256.empty())
        h.row({"GSD files in the project folder", "none (the gsd command or the PROFIBUS GSD button writes one)"});
    h.end_table();
}

// One line of the settings table. The element name links it to check's marks; a line with an empty
// element is linked through its list instead.
struct Setting {
    const char* label;
    const char* element; // ParGen.xml's element, where check's marks name it; empty: a list's length
    std::string value;
    ReportList list = ReportList::Settings; // for a list's length: the list
};

void settings_table(ReportPage& h, const ReportInput& in)
{
    const Param_Block& p = in.image->param;
    h.element("h2", "Communication settings");
    h.table("settings", {"Setting", "Value"});
    // The values come from the image's parameter block, so they show what the converter would be
    // given, not what was typed. The two data lengths are sums over the lists and have no element
    // of their own.
    const Setting settings[] = {
        {"NMEA 2000 bit rate", "NMEA2000_BAUDRATE", std::to_string(p.Baud_NMEA2000) + " bit/s"},
        {"NMEA 2000 data time-out", "NMEA2000_TIMEOUT", std::to_string(p.NMEA2000_Timeout) + " ms"},
        {"NMEA 2000 peer to peer", "NMEA2000_PEER_TO_PEER", yes(p.NMEA2000_Options & 1u)},
        {"NMEA 2000 address of the converter", "NMEA2000_ID_DEV", std::to_string(p.NMEA2000_Address)},
        {"PROFIBUS slave address", "PROFIBUS_SLAVE_ID_DEV", std::to_string(p.PROFIBUS_Address)},
        {"PROFIBUS bit rate", "PROFIBUS_SLAVE_BAUDRATE", "automatic"},
        {"One GSD module per NMEA 2000 frame", "PROFIBUS_SLAVE_MODULE", yes(p.Module_Per_Frame == 1)},
        {"PROFIBUS input data", "", std::to_string(p.Input_Length) + " bytes", ReportList::Receive},
        {"PROFIBUS output data", "", std::to_string(p.Output_Length) + " bytes", ReportList::Transmit},
    };
    for (const Setting& s : settings) {
        // Marks on a setting are found by element name. For a list's length the marks with row 0
        // are used, those on the list as a whole.
        const std::string refused = *s.element ? setting_refusal(in, s.element) : row_refusal(in, s.list, 0);
        h.row({s.label, s.value}, refused);
        if (!refused.empty()) h.spanning_row("reason", refused);
    }
    h.end_table();
}

void receive_table(ReportPage& h, const ReportInput& in)
{
    using C = std::vector<std::vector<std::string>>;
    const C& cells = in.receive_cells;
    h.element("h2", "Receive NMEA 2000 frames");
    h.table("receive", {"Row", "PGN", "Source", "Transport Protocol", "Fast Packet", "Start Byte", "Num Bytes",
                        "Cancel Data", "On Request", "Time (ms)", "Mnemonic"});
    for (const MapBlock& b : in.map->input.blocks) {
        // Rows count from 1, the image's records from 0. The map must have been built from this
        // same image, or the record would belong to another frame.
        const Frame_Record& r = in.image->receive[static_cast<std::size_t>(b.row - 1)];
        const std::string refused = row_refusal(in, ReportList::Receive, b.row);
        // The column numbers given to said are those of the frame list, which has no Row column:
        // Start Byte is column 5 there and the sixth column here. The yes/no cells come from the
        // image's flags alone: 0x01 Transport Protocol, 0x08 Fast Packet, 0x02 Cancel Data, 0x04
        // On Request. The time is shown only with On Request set.
        h.row({std::to_string(b.row), pgn_said(cells, b.row, 1, b.pgn, *in.pgns),
               said(cells, b.row, 2, std::to_string(b.source)), yes(r.Flags & 0x01), yes(r.Flags & 0x08),
               said(cells, b.row, 5, std::to_string(r.Start_Byte)), said(cells, b.row, 6, std::to_string(r.Num_Bytes)),
               yes(r.Flags & 0x02), yes(r.Flags & 0x04),
               (r.Flags & 0x04) ? said(cells, b.row, 9, std::to_string(r.OnReq_Time)) : "", b.mnemonic},
              refused);
        if (!refused.empty()) h.spanning_row("reason", refused);
    }
    h.end_table();
}

void transmit_table(ReportPage& h, const ReportInput& in)
{
    const auto& cells = in.transmit_cells;
    h.element("h2", "Transmit NMEA 2000 frames");
    h.table("transmit",
            {"Row", "Priority", "PGN", "Source", "On Request", "Data Change", "On Timer", "Time (ms)", "Mnemonic"});
    for (const MapBlock& b : in.map->output.blocks) {
        const Frame_Record& r = in.image->transmit[static_cast<std::size_t>(b.row - 1)];
        const std::string refused = row_refusal(in, ReportList::Transmit, b.row);
        // The flag bits mean something else than in the receive list: 0x01 is On Request, 0x02
        // Data Change and 0x04 On Timer. The time belongs to On Timer here and stays blank without
        // it.
        h.row({std::to_string(b.row), said(cells, b.row, 1, std::to_string(b.priority)),
               pgn_said(cells, b.row, 2, b.pgn, *in.pgns), said(cells, b.row, 3, std::to_string(b.source)),
               yes(r.Flags & 0x01), yes(r.Flags & 0x02), yes(r.Flags & 0x04),
               (r.Flags & 0x04) ? said(cells, b.row, 7, std::to_string(r.OnTimer_Time)) : "", b.mnemonic},
              refused);
        if (!refused.empty()) h.spanning_row("reason", refused);
    }
    h.end_table();
}

void modules_table(ReportPage& h, const DataMap& map)
{
    h.element("h2", "GSD modules");
    // An unknown module list gets a sentence instead of an empty table, which would read as a
    // project with no modules.
    if (!map.modules_known) {
        h.element("p", "No GSD modules: the project has no communication settings (ParGen.xml).");
        return;
    }
    h.table("modules", {"Slot", "Direction", "PROFIBUS bytes", "Length", "Config bytes"});
    for (const DataArea* area : {&map.input, &map.output})
        for (const GsdModule& m : area->modules) {
            std::string config;
            for (std::uint8_t b : m.config) config += (config.empty() ? "" : ",") + hex_byte(b);
            // The range includes its last byte, hence the -1: a module with first 8 and length 8
            // covers bytes 8 to 15.
            h.row({std::to_string(m.port), m.input ? "input" : "output",
                   byte_range(static_cast<std::uint32_t>(m.first), static_cast<std::uint32_t>(m.first + m.length - 1)),
                   std::to_string(m.length), config});
        }
    h.end_table();
}

void sign_off(ReportPage& h)
{
    h.raw("<section class=\"sign-off\">\n");
    h.element("h2", "Sign-off");
    h.element("p", "Filled in by hand when the PLC program has been checked against this report.", "note");
    h.table("sign-off", {"Item", "Entry"});
    // The entries are left blank on purpose, to be written on the printed page.
    for (const char* item : {"Engineer", "Vessel or site", "PLC", "Device serial number or firmware", "Signature", "Date"})
        h.row({item, ""});
    h.end_table();
    h.raw("</section>\n");
}

} // namespace

std::string html_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the '&' of an entity just written is not escaped again. Both
    // kinds of quote are replaced because the text may stand inside an attribute. Other bytes pass
    // unchanged, which keeps UTF-8 intact.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string report_html(const ReportInput& in)
{
    ReportPage h;
    h.raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    // Project text goes through text or element, which escape it; raw is kept for fixed markup.
    h.text("Commissioning report: " + in.project_name);
    h.raw("</title>\n<style>");
    h.raw(kReportStyle);
    h.raw("</style>\n</head>\n<body>\n");
    h.element("h1", "Commissioning report: " + in.project_name);
    refused_banner(h, in);
    h.raw("<p class=\"meta\">SHA-256 of bank.bin: <span id=\"sha256\">");
    h.text(in.bank_sha256);
    h.raw("</span></p>\n");
    // Placed ahead of the tables so the reader knows why PGN names are missing before meeting bare
    // numbers.
    if (!in.pgn_status.empty()) h.element("p", in.pgn_status);
    identity_table(h, in);
    settings_table(h, in);
    receive_table(h, in);
    transmit_table(h, in);
    report_maps(h, in);
    modules_table(h, *in.map);
    sign_off(h);
    h.raw("</body>\n</html>\n");
    return h.take();
}
