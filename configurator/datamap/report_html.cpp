#include "configurator/datamap/report.h"

#include "configurator/datamap/map_rows.h"
#include "configurator/pgn/pgn_describe.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Fits an A4 page in portrait; long names wrap inside their cells.
constexpr const char* kStyle = R"(
body { font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 10pt; color: #000; margin: 12mm; }
h1 { font-size: 16pt; margin: 0 0 2mm 0; }
h2 { font-size: 12pt; margin: 6mm 0 2mm 0; page-break-after: avoid; }
p.meta { margin: 0 0 1mm 0; color: #333; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; margin-bottom: 3mm; }
th, td { border: 1px solid #888; padding: 1px 3px; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
th { background: #E0FAFE; }
tr { page-break-inside: avoid; }
td.num { font-family: "DejaVu Sans Mono", monospace; }
tr.over td { background: #FCD6F4; }
@page { size: A4; margin: 10mm; }
@media print { body { margin: 0; } }
)";

class Html {
public:
    void raw(std::string_view s) { out_.append(s); }
    void text(std::string_view s) { out_.append(html_escape(s)); }
    void element(const char* tag, std::string_view content)
    {
        out_.append("<").append(tag).append(">");
        text(content);
        out_.append("</").append(tag).append(">\n");
    }
    // `widths` in percent of the page, one per column.
    void table(const char* id, std::initializer_list<const char*> headers, std::initializer_list<int> widths)
    {
        out_.append("<table id=\"").append(id).append("\">\n<colgroup>");
        for (const int w : widths) out_.append("<col style=\"width:").append(std::to_string(w)).append("%\"/>");
        out_.append("</colgroup>\n<thead><tr>");
        for (const char* h : headers) out_.append("<th>").append(html_escape(h)).append("</th>");
        out_.append("</tr></thead>\n<tbody>\n");
    }
    void row(const std::vector<std::string>& cells, bool over = false)
    {
        out_.append(over ? "<tr class=\"over\">" : "<tr>");
        for (const std::string& c : cells) out_.append("<td>").append(html_escape(c)).append("</td>");
        out_.append("</tr>\n");
    }
    void end_table() { out_.append("</tbody>\n</table>\n"); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

std::string yes(bool on) { return on ? "yes" : "no"; }

std::string hex_byte(std::uint8_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

void settings_table(Html& h, const Param_Block& p)
{
    h.element("h2", "Communication settings");
    h.table("settings", {"Setting", "Value"}, {50, 50});
    h.row({"NMEA 2000 bit rate", std::to_string(p.Baud_NMEA2000) + " bit/s"});
    h.row({"NMEA 2000 data time-out", std::to_string(p.NMEA2000_Timeout) + " ms"});
    h.row({"NMEA 2000 peer to peer", yes(p.NMEA2000_Options & 1u)});
    h.row({"NMEA 2000 address of the converter", std::to_string(p.NMEA2000_Address)});
    h.row({"PROFIBUS slave address", std::to_string(p.PROFIBUS_Address)});
    h.row({"PROFIBUS bit rate", "automatic"});
    h.row({"One GSD module per NMEA 2000 frame", yes(p.Module_Per_Frame == 1)});
    h.row({"PROFIBUS input data", std::to_string(p.Input_Length) + " bytes"});
    h.row({"PROFIBUS output data", std::to_string(p.Output_Length) + " bytes"});
    h.end_table();
}

void receive_table(Html& h, const ReportInput& in)
{
    h.element("h2", "Receive NMEA 2000 frames");
    h.table("receive",
            {"Row", "PGN", "Source", "Transport Protocol", "Fast Packet", "Start Byte", "Num Bytes", "Cancel Data",
             "On Request", "Time(ms)", "Mnemonic"},
            {5, 22, 7, 9, 7, 7, 7, 7, 8, 8, 13});
    for (const MapBlock& b : in.map->input.blocks) {
        const Frame_Record& r = in.image->receive[static_cast<std::size_t>(b.row - 1)];
        h.row({std::to_string(b.row), pgn_title(b.pgn, *in.pgns), std::to_string(b.source), yes(r.Flags & 0x01),
               yes(r.Flags & 0x08), std::to_string(r.Start_Byte), std::to_string(r.Num_Bytes), yes(r.Flags & 0x02),
               yes(r.Flags & 0x04), (r.Flags & 0x04) ? std::to_string(r.OnReq_Time) : "", b.mnemonic});
    }
    h.end_table();
}

void transmit_table(Html& h, const ReportInput& in)
{
    h.element("h2", "Transmit NMEA 2000 frames");
    h.table("transmit",
            {"Row", "Priority", "PGN", "Source", "On Request", "Data Change", "On Timer", "Time(ms)", "Mnemonic"},
            {5, 8, 27, 7, 9, 9, 8, 10, 17});
    for (const MapBlock& b : in.map->output.blocks) {
        const Frame_Record& r = in.image->transmit[static_cast<std::size_t>(b.row - 1)];
        h.row({std::to_string(b.row), std::to_string((r.Frame_ID >> 26) & 7u), pgn_title(b.pgn, *in.pgns),
               std::to_string(b.source), yes(r.Flags & 0x01), yes(r.Flags & 0x02), yes(r.Flags & 0x04),
               (r.Flags & 0x04) ? std::to_string(r.OnTimer_Time) : "", b.mnemonic});
    }
    h.end_table();
}

void map_table(Html& h, const ReportInput& in, const DataArea& area)
{
    h.element("h2", area.input ? "PROFIBUS input data map" : "PROFIBUS output data map");
    h.table(area.input ? "input-map" : "output-map",
            {"PROFIBUS byte", "Frame", "NMEA 2000 byte", "Field", "Bit range", "Resolution", "Unit", "Signed"},
            {10, 30, 10, 17, 9, 10, 7, 7});
    for (const MapRow& r : map_rows(area)) {
        std::string frame = "row " + std::to_string(r.block->row) + ": " + pgn_title(r.block->pgn, *in.pgns);
        if (!r.block->mnemonic.empty()) frame += " (" + r.block->mnemonic + ")";
        const MapField* f = r.field;
        h.row({byte_range(r.first_byte, r.last_byte), frame, byte_range(r.nmea_first, r.nmea_last), f ? f->name : "",
               f ? std::to_string(f->first_bit) + "-" + std::to_string(f->last_bit) : "",
               f ? resolution_text(f->resolution) : "", f ? f->unit : "", f ? yes(f->is_signed) : ""},
              r.last_byte >= kProfibusLimit);
    }
    h.end_table();
}

void modules_table(Html& h, const DataMap& map)
{
    h.element("h2", "GSD modules");
    if (!map.modules_known) {
        h.element("p", "No GSD modules: the project has no communication settings (ParGen.xml).");
        return;
    }
    h.table("modules", {"Slot", "Direction", "PROFIBUS bytes", "Length", "Config bytes"}, {10, 15, 20, 15, 40});
    for (const DataArea* area : {&map.input, &map.output})
        for (const GsdModule& m : area->modules) {
            std::string config;
            for (std::uint8_t b : m.config) config += (config.empty() ? "" : ",") + hex_byte(b);
            h.row({std::to_string(m.port), m.input ? "input" : "output",
                   byte_range(static_cast<std::uint32_t>(m.first), static_cast<std::uint32_t>(m.first + m.length - 1)),
                   std::to_string(m.length), config});
        }
    h.end_table();
}

} // namespace

std::string html_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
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
    Html h;
    h.raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    h.text("Commissioning report: " + in.project_name);
    h.raw("</title>\n<style>");
    h.raw(kStyle);
    h.raw("</style>\n</head>\n<body>\n");
    h.element("h1", "Commissioning report: " + in.project_name);
    h.raw("<p class=\"meta\">Date: ");
    h.text(in.date);
    h.raw("</p>\n<p class=\"meta\">SHA-256 of bank.bin: <span id=\"sha256\">");
    h.text(in.bank_sha256);
    h.raw("</span></p>\n");
    if (!in.bank_on_disk.empty()) h.element("p", in.bank_on_disk);
    if (!in.pgn_status.empty()) h.element("p", in.pgn_status);
    settings_table(h, in.image->param);
    receive_table(h, in);
    transmit_table(h, in);
    map_table(h, in, in.map->input);
    map_table(h, in, in.map->output);
    modules_table(h, *in.map);
    h.raw("</body>\n</html>\n");
    return h.take();
}
