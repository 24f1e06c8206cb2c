/*
 * Writes the result of a bus scan as an aligned text table, as CSV, as JSON, or as a decoded
 * listing of one row's last messages. Small formatters turn single values into text, and the table
 * and the CSV share them, so a rate or length reads the same in both. In these two an unknown
 * value becomes an empty cell, where the JSON has null for a missing name, rate or time. The JSON
 * and the listing also decode message bytes, choosing a definition for each message before reading
 * its fields. Everything is returned as a string; the scan is only read.
 */
#include "configurator/buslog/scan_report.h"

#include "configurator/buslog/pgn_decode.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: 5" hose becomes "5"" hose".
std::string csv_cell(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Joined by spaces, not commas, so the list stays one unquoted CSV cell.
std::string addresses_text(const ScanRow& row)
{
    std::string out;
    for (std::uint8_t a : row.name_addresses) {
        if (!out.empty()) out += ' ';
        out += std::to_string(a);
    }
    return out;
}

// Pads or cuts to exactly `width` bytes, with a tilde marking a cut: 123456789 at width 7 becomes
// 123456~. The width must be at least 1, since width - 1 would wrap at 0. Text that fills the
// width leaves no gap before the next column.
std::string fit(std::string text, std::size_t width)
{
    if (text.size() > width) text = text.substr(0, width - 1) + "~";
    text.resize(width, ' ');
    return text;
}

// Unlike fit, this does not cut: a number too wide for its column pushes the line out rather than
// losing digits.
std::string right(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

std::string device_name_text(std::uint64_t name)
{
    // The text is 18 characters, 0x and 16 digits padded with zeros, which leaves one space in the
    // table's 19-wide column.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(name));
    return buf;
}

const char* transport_text(PgnType type)
{
    switch (type) {
    case PgnType::Single: return "single frame";
    case PgnType::Fast: return "fast packet";
    case PgnType::Iso: return "ISO transport";
    case PgnType::Mixed: return "mixed";
    case PgnType::Other: break;
    }
    return "unknown";
}

// An empty result stands for an unknown rate, so it cannot be mistaken for a measured 0.00.
std::string rate_text(std::optional<double> hz)
{
    if (!hz) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", *hz);
    return buf;
}

std::string nominal_rate_text(const std::optional<std::uint32_t>& interval_ms)
{
    // An interval of 0 counts as unknown, which also avoids dividing by it; 100 ms gives 10.00.
    if (!interval_ms || *interval_ms == 0) return {};
    return rate_text(1000.0 / *interval_ms);
}

std::string time_text(const ScanRow& row, bool first)
{
    if (!row.timed) return {};
    char buf[40];
    // Six decimals keep the microseconds that candump's log times carry.
    std::snprintf(buf, sizeof buf, "%.6f", first ? row.first : row.last);
    return buf;
}

// Without a complete message there is no length to show. Otherwise equal ends give one number, and
// lengths from 8 to 20 give 8-20.
std::string length_text(const ScanRow& row)
{
    if (row.count == 0) return {};
    if (row.min_length == row.max_length) return std::to_string(row.max_length);
    return std::to_string(row.min_length) + "-" + std::to_string(row.max_length);
}

std::string scan_table_text(const BusScan& scan, const ScanResult& result)
{
    std::string out;
    // The widths here must stay the same as those in the row loop below, or the headings no longer
    // stand over their columns.
    out += fit("PGN", 7) + fit("Name", 34) + right("Src", 4) + "  " + fit("NAME", 19) + fit("Type", 14) +
           right("Len", 7) + right("Count", 9) + right("Hz", 9) + right("canboat", 9) + right("Incompl.", 9) + "\n";
    for (const ScanRow& r : scan.rows()) {
        out += fit(std::to_string(r.pgn), 7) + fit(r.name.empty() ? "?" : r.name, 34) + right(std::to_string(r.source), 4) +
               "  " + fit(r.device_name ? device_name_text(*r.device_name) : "", 19) + fit(transport_text(r.transport), 14) +
               right(length_text(r), 7) + right(std::to_string(r.count), 9) + right(rate_text(r.rate_hz()), 9) +
               right(nominal_rate_text(r.interval_ms), 9) + right(std::to_string(r.incomplete), 9) + "\n";
    }
    const ScanTotals& t = scan.totals();
    for (const FileSummary& f : result.files)
        out += f.file.string() + ": " + log_format_title(f.format) + ", " + std::to_string(f.lines) + " lines, " +
               std::to_string(f.frames) + " frames\n";
    out += std::to_string(t.messages) + " messages in " + std::to_string(scan.rows().size()) +
           " rows; " + std::to_string(t.incomplete) + " fast-packet messages incomplete\n";
    if (t.standard_frames)
        out += std::to_string(t.standard_frames) + " frames with 11-bit identifiers: not NMEA 2000, not decoded\n";
    if (t.data_page_frames)
        out += std::to_string(t.data_page_frames) + " frames with the extended data page set: not NMEA 2000, not decoded\n";
    if (t.error_frames)
        out += std::to_string(t.error_frames) + " error frames: a bus at another bit rate, or a wiring fault\n";
    // Compares the frames set aside for the three reasons above with all frames. The test for more
    // than zero keeps an empty log, where 0 equals 0, from getting this sentence.
    if (t.frames > 0 && t.standard_frames + t.data_page_frames + t.error_frames == t.frames)
        out += "The log holds no NMEA 2000 traffic.\n";
    if (t.bad_lines) {
        out += std::to_string(t.bad_lines) + " lines are not frames:\n";
        // A log in the wrong format could fail on every line, so the list stops at 20; with 25 bad
        // lines the closing note says 5 more.
        constexpr std::size_t kShown = 20;
        const auto& reports = scan.line_reports();
        for (std::size_t i = 0; i < reports.size() && i < kShown; ++i)
            out += "  " + reports[i].file.string() + ":" + std::to_string(reports[i].line) + ": " +
                   line_fault_text(reports[i].fault) + (reports[i].text.empty() ? "" : ": " + reports[i].text) + "\n";
        if (t.bad_lines > kShown) out += "  ... and " + std::to_string(t.bad_lines - kShown) + " more\n";
    }
    return out;
}

std::string scan_csv(const BusScan& scan)
{
    std::string out = "PGN,Name,Source,NAME,NAME addresses,Type,Length,Count,Rate Hz,canboat Hz,First,Last,Incomplete\r\n";
    for (const ScanRow& r : scan.rows()) {
        // The cells must keep the order of the heading line above, as nothing else ties a value to
        // its column.
        const std::string cells[] = {std::to_string(r.pgn),
                                     r.name,
                                     std::to_string(r.source),
                                     r.device_name ? device_name_text(*r.device_name) : "",
                                     addresses_text(r),
                                     transport_text(r.transport),
                                     length_text(r),
                                     std::to_string(r.count),
                                     rate_text(r.rate_hz()),
                                     nominal_rate_text(r.interval_ms),
                                     time_text(r, true),
                                     time_text(r, false),
                                     std::to_string(r.incomplete)};
        bool first = true;
        for (const std::string& c : cells) {
            if (!first) out += ',';
            first = false;
            out += csv_cell(c);
        }
        out += "\r\n";
    }
    return out;
}

std::string scan_json(const BusScan& scan, const PgnDatabase& db)
{
    // The ordered type keeps keys in the order they are set, so the assignments below also fix the
    // layout of the output.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const ScanRow& r : scan.rows()) {
        nlohmann::ordered_json o;
        o["pgn"] = r.pgn;
        o["name"] = r.name;
        o["source"] = r.source;
        // Wrapping the value gives both branches a common JSON type, so a missing name becomes
        // null and not an empty string. The rates and times below work the same way.
        o["device_name"] = r.device_name ? nlohmann::ordered_json(device_name_text(*r.device_name)) : nullptr;
        o["name_addresses"] = r.name_addresses;
        o["type"] = transport_text(r.transport);
        // Lengths are written as the row holds them even when count is 0, so a reader should check
        // count first; the table and CSV leave the length empty then.
        o["min_length"] = r.min_length;
        o["max_length"] = r.max_length;
        o["count"] = r.count;
        o["rate_hz"] = r.rate_hz() ? nlohmann::ordered_json(*r.rate_hz()) : nullptr;
        o["canboat_hz"] = r.interval_ms && *r.interval_ms ? nlohmann::ordered_json(1000.0 / *r.interval_ms) : nullptr;
        o["first"] = r.timed ? nlohmann::ordered_json(r.first) : nullptr;
        o["last"] = r.timed ? nlohmann::ordered_json(r.last) : nullptr;
        o["incomplete"] = r.incomplete;
        if (r.last_messages.empty()) {
            o["last_message"] = nullptr;
        } else {
            // The back of the list is the same message that last_message_text prints first.
            const LastMessage& m = r.last_messages.back();
            nlohmann::ordered_json last;
            last["bytes"] = hex(m.bytes);
            // Stays an empty array when no definition fits, so the key is there whenever a last
            // message is.
            nlohmann::ordered_json fields = nlohmann::ordered_json::array();
            if (const PgnVariant* def = pgn_definition(r.pgn, m.bytes, db))
                for (const DecodedField& f : decode_message(*def, m.bytes, db)) fields.push_back({{"name", f.name}, {"value", f.value}});
            last["fields"] = std::move(fields);
            o["last_message"] = std::move(last);
        }
        rows.push_back(std::move(o));
    }
    // Names and decoded text may hold bytes that are not valid UTF-8. With the replace handler
    // dump puts the replacement character in their place, where the default handler would throw
    // and lose the whole report.
    return rows.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Walks the kept messages from the back of the list to the front: a line of hex bytes, then one
// indented line for each decoded field. The definition is picked anew for each message, because
// messages of one PGN can match different entries. Without a fitting definition the hex line
// stands alone.
std::string last_message_text(const ScanRow& row, const PgnDatabase& db)
{
    std::string out;
    for (auto it = row.last_messages.rbegin(); it != row.last_messages.rend(); ++it) {
        // Stays empty for an untimed row, so its lines begin directly with the bytes.
        char stamp[40] = "";
        if (row.timed) std::snprintf(stamp, sizeof stamp, "%.3f  ", it->time);
        out += std::string(stamp) + hex(it->bytes) + "\n";
        if (const PgnVariant* def = pgn_definition(row.pgn, it->bytes, db))
            for (const DecodedField& f : decode_message(*def, it->bytes, db)) out += "    " + f.name + ": " + f.value + "\n";
    }
    return out;
}
