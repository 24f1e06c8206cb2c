/*
 * Edits the settings and frame lists from NAME=VALUE texts and carries both lists to and from one
 * CSV table. Functions that can refuse return a message, or nothing on success; lists_from_csv
 * puts its message in the result's error. A new row goes through row_from_assignments, then
 * append_row, and check_list_message judges the whole list afterwards, since append_row does no
 * range checks. The CSV import follows the same cell rules and ends with that same list check.
 */
#include "configurator/editors/project_edit.h"

#include <algorithm>
#include <map>

#include "common/text.h"
#include "common/text_to_number.h"
#include "configurator/editors/frame_checks.h"
#include "configurator/editors/par_gen.h"

namespace {

struct Assignment {
    std::string name, value;
};

// Splits at the first '=', so "A=B=C" gives the name "A" and the value "B=C". "A=" is valid with
// an empty value, while "=5" and a text without '=' are refused. Neither part is trimmed.
std::optional<Assignment> split_assignment(std::string_view text)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return Assignment{std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
}

// "!! PGN must be between …" without its leading marks.
std::string failure_text(const LangTable& table, Txt entry)
{
    std::string_view text = table.text(entry);
    while (!text.empty() && (text.front() == '!' || is_blank_char(text.front()))) text.remove_prefix(1);
    return std::string(text);
}

// The switch texts a command line may give: 1/0, Y/N in any case.
std::optional<std::string> switch_text(std::string_view value)
{
    const std::string upper = to_upper_ascii(trim(value));
    if (upper == "1" || upper == "Y") return std::string(kSwitchOn);
    if (upper == "0" || upper == "N") return std::string(kSwitchOff);
    return std::nullopt;
}

// Unlike switch_text, accepts a blank value and keeps it as an empty cell, so an unset box is not
// turned into kCheckOff.
std::optional<std::string> check_box_text(std::string_view value)
{
    const std::string upper = to_upper_ascii(trim(value));
    if (upper == "Y" || upper == "1") return std::string(kCheckOn);
    if (upper == "N" || upper == "0") return std::string(kCheckOff);
    if (upper.empty()) return std::string();
    return std::nullopt;
}

std::string names_of_settings()
{
    std::string names;
    for (const SettingsElement& e : par_gen_elements()) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

std::string names_of(const FrameListSchema& schema)
{
    std::string names;
    for (int col = 1; col <= schema.count(); ++col)
        names += (names.empty() ? "" : ", ") + std::string(schema.attribute(col));
    return names;
}

// Returns the column counted from 1, as FrameList counts, so callers subtract 1 before indexing a
// vector of cells.
std::optional<int> column_named(const FrameListSchema& schema, std::string_view name)
{
    for (int col = 1; col <= schema.count(); ++col)
        if (equals_ignore_case(name, schema.attribute(col))) return col;
    return std::nullopt;
}

// The column a failed check of the windows is about.
int failing_column(Txt entry)
{
    // Has to follow the entries the two frame checks can return. A new entry without a case here
    // would be reported under column 1. Both byte-count failures point at NumBytes.
    switch (entry) {
    case Txt::ReceivePgnRange: return ReceiveCol::PGN;
    case Txt::ReceiveSourceAddressRange: return ReceiveCol::SourceAddress;
    case Txt::ReceiveStartByteRange: return ReceiveCol::StartByte;
    case Txt::ReceiveNumBytesRange:
    case Txt::ReceiveProfibusBytesRange: return ReceiveCol::NumBytes;
    case Txt::ReceiveTimeRange: return ReceiveCol::OnReq_Time;
    case Txt::TransmitPriorityRange: return TransmitCol::Priority;
    case Txt::TransmitPgnRange: return TransmitCol::PGN;
    case Txt::TransmitSourceAddressRange: return TransmitCol::SourceAddress;
    case Txt::TransmitTimeRange: return TransmitCol::OnTimer_Time;
    default: return 1;
    }
}

// Compares addresses, not contents: a list built on a copy of the receive schema would be taken
// for a transmit list.
bool is_receive(const FrameList& list) { return &list.schema() == &receive_schema(); }

bool has_control_char(std::string_view text)
{
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would be
    // negative there and count as below 0x20. Tabs and line breaks do count as control characters.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

// ---- Communication settings ---------------------------------------------

std::optional<std::string> apply_settings(ParGenSettings& settings, const std::vector<std::string>& assignments,
                                          const LangTable& table)
{
    // The settings are changed in place as each assignment is read, so after a refusal they may
    // already hold earlier ones. A caller that gets a message should drop the object rather than
    // save it.
    std::vector<const SettingsElement*> given;
    std::vector<std::pair<ParGenField, std::string>> typed; // the assignment that set each checked number
    for (const std::string& text : assignments) {
        const auto a = split_assignment(text);
        if (!a) return "\"" + text + "\" is not NAME=VALUE";
        const auto& elements = par_gen_elements();
        const auto it = std::find_if(elements.begin(), elements.end(),
                                     [&](const SettingsElement& e) { return equals_ignore_case(a->name, e.name); });
        if (it == elements.end()) return "unknown setting \"" + a->name + "\"; the settings are " + names_of_settings();
        // Compares table entries, not the typed names, so the same setting in two spellings of
        // upper and lower case is still a duplicate.
        if (std::find(given.begin(), given.end(), &*it) != given.end())
            return std::string(it->name) + " is given twice";
        given.push_back(&*it);
        std::string& field = settings.*(it->field);
        const std::string name = it->name;
        if (it->field == &ParGenSettings::NMEA2000_BAUDRATE) {
            // The rate may be typed as a text or an index, but only the index is stored. In the
            // order the message lists them, 250K becomes "5".
            std::optional<int> index;
            for (std::size_t i = 0; i < kNmea2000BitRates.size(); ++i)
                if (equals_ignore_case(trim(a->value), nmea2000_rate_text(kNmea2000BitRates[i])))
                    index = static_cast<int>(i);
            // The number is tried only when no rate text matched, and its bounds keep the stored
            // index inside kNmea2000BitRates.
            if (const auto n = Try_Text_To_Number(a->value);
                !index && n && *n >= 0 && *n < static_cast<int>(kNmea2000BitRates.size()))
                index = *n;
            if (!index)
                return name + "=" + a->value + ": the NMEA 2000 bit rate is an index 0 to 8 of 10K, 20K, 50K, 100K, "
                                               "125K, 250K, 500K, 800K, 1000K, or one of those texts";
            field = std::to_string(*index);
        } else if (it->field == &ParGenSettings::PROFIBUS_SLAVE_BAUDRATE) {
            // The -1 differs from the one accepted value, so a text that yields it is refused
            // instead of passing as 0.
            if (Text_To_Number(a->value, -1) != 0)
                return name + "=" + a->value + ": the PROFIBUS bit rate has one entry, 0 (Auto Baudrate)";
            field = "0";
        } else if (it->kind == CellKind::CheckBox) {
            const auto on = switch_text(a->value);
            if (!on) return name + "=" + a->value + ": a switch is 1 or 0 (or Y or N)";
            field = *on;
        } else {
            // Stored as typed, without a check at this point: the ranges are tested once, after
            // the loop, on the complete settings. The typed text is remembered so that the message
            // can quote it.
            field = a->value;
            typed.emplace_back(it->field, name + "=" + a->value);
        }
    }
    // The window's check, on the whole result: the one it names is either an
    // assignment of this call or a value already stored.
    if (const auto entry = Controllo_Dati(settings)) {
        // Turns the failed entry back into the member it is about. Controllo_Dati returns just
        // three entries, so the last branch stands for the PROFIBUS id; a fourth entry there would
        // need its own branch here.
        const ParGenField field = *entry == Txt::ParGenTimeoutRange       ? &ParGenSettings::NMEA2000_TIMEOUT
                                  : *entry == Txt::ParGenNmea2000IdRange ? &ParGenSettings::NMEA2000_ID_DEV
                                                                          : &ParGenSettings::PROFIBUS_SLAVE_ID_DEV;
        // When the failing value was not typed in this call, the message quotes the stored one.
        // Changing only the time-out can thus be refused because of an id that was already out of
        // range.
        const auto it = std::find_if(typed.begin(), typed.end(), [field](const auto& t) { return t.first == field; });
        const std::string what = it != typed.end() ? it->second
                                                   : std::string(par_gen_element(field).name) + " (stored \"" +
                                                         settings.*field + "\")";
        return what + ": " + table.text(*entry);
    }
    return std::nullopt;
}

// ---- Frame rows ---------------------------------------------------------

std::optional<std::string> row_from_assignments(const FrameListSchema& schema,
                                                const std::vector<std::string>& assignments,
                                                std::vector<std::string>& cells)
{
    // Starts from empty cells, whatever the caller passed in, so each attribute left out ends up
    // blank. On success the vector has one cell per column, which append_row relies on.
    cells.assign(static_cast<std::size_t>(schema.count()), std::string());
    std::vector<bool> given(cells.size(), false);
    for (const std::string& text : assignments) {
        const auto a = split_assignment(text);
        if (!a) return "\"" + text + "\" is not ATTRIBUTE=VALUE";
        const auto col = column_named(schema, a->name);
        if (!col) return "unknown attribute \"" + a->name + "\"; the attributes are " + names_of(schema);
        const auto index = static_cast<std::size_t>(*col - 1);
        if (given[index]) return std::string(schema.attribute(*col)) + " is given twice";
        given[index] = true;
        // Tested before the value is sorted into check box or text, so it covers both kinds. The
        // CSV import applies the same test.
        if (has_control_char(a->value))
            return std::string(schema.attribute(*col)) + " holds a control character";
        if (schema.is_check_box(*col)) {
            const auto tick = check_box_text(a->value);
            if (!tick) return std::string(schema.attribute(*col)) + "=" + a->value + ": a check box is Y or N";
            cells[index] = *tick;
        } else {
            cells[index] = a->value;
        }
    }
    // Done after the loop, because the key attribute may come anywhere among the assignments.
    if (is_blank(cells[0])) return std::string(schema.attribute(1)) + "= is needed: a row without it ends the list";
    return std::nullopt;
}

std::optional<std::string> check_list_message(const FrameList& list, const LangTable& table,
                                              const std::function<int(int)>& row_number)
{
    const auto failure = is_receive(list) ? check_receive_frames(list) : check_transmit_frames(list);
    if (!failure) return std::nullopt;
    // row_number translates a list row into the row of the source it came from. Without it the
    // list's own number, counted from 1, is shown.
    const int shown = row_number ? row_number(failure->row) : failure->row;
    return "row " + std::to_string(shown) + ", column " + list.schema().attribute(failing_column(failure->entry)) +
           ": " + failure_text(table, failure->entry);
}

std::optional<std::string> append_row(FrameList& list, const std::vector<std::string>& cells)
{
    // The new row goes into the first slot with a blank key, which must have nothing behind it.
    // With keys in rows 1 and 2, a blank key in row 3 and text in row 4, used is 2 and the last
    // held row is 4, so the append is refused. Writing into row 3 would overwrite what it holds
    // and bring row 4 back into the list.
    const int used = list.used_rows();
    if (list.last_held_row() > used)
        return "row " + std::to_string(used + 1) + " has no " + list.schema().attribute(1) +
               ", so the list ends there; rows after it would be lost";
    if (used >= kFrameRows) return "the list holds " + std::to_string(kFrameRows) + " rows, its most";
    // Needs at least columns() entries in cells; this loop does not check the size.
    for (int col = 1; col <= list.columns(); ++col) list.set_cell(used + 1, col, cells[static_cast<std::size_t>(col - 1)]);
    return std::nullopt;
}

std::optional<std::string> remove_row(FrameList& list, std::string_view row_text)
{
    const int used = list.used_rows();
    const auto row = Try_Text_To_Number(row_text);
    // Only rows that belong to the list can be removed. In an empty list used is 0, so no number
    // passes.
    if (!row || *row < 1 || *row > used)
        return "row \"" + std::string(row_text) + "\" is not in the list" +
               (used == 0 ? std::string(" (it is empty)") : " (rows 1 to " + std::to_string(used) + ")");
    // Moves every later slot up by one, including those behind the end of the list, and then
    // blanks the last slot, which has no successor. For row 30 the loop does not run and only the
    // blanking remains.
    for (int r = *row; r < kFrameRows; ++r)
        for (int col = 1; col <= list.columns(); ++col) list.set_cell(r, col, list.cell(r + 1, col));
    for (int col = 1; col <= list.columns(); ++col) list.set_cell(kFrameRows, col, "");
    return std::nullopt;
}

std::string list_text(const FrameList& list)
{
    std::string text;
    for (int row = 1; row <= list.used_rows(); ++row) {
        text += std::to_string(row) + ":";
        for (int col = 1; col <= list.columns(); ++col) {
            const std::string& cell = list.cell(row, col);
            // Empty cells are left out, so a row shows just the attributes that hold something.
            // Values with a space, tab or quote are put in quotes to keep the pairs apart.
            if (cell.empty()) continue;
            const bool quote = cell.find_first_of(" \"\t") != std::string::npos;
            text += std::string(" ") + list.schema().attribute(col) + "=" + (quote ? "\"" + cell + "\"" : cell);
        }
        text += '\n';
    }
    return text;
}

std::optional<std::string> single_frame_note(const FrameList& list, int row)
{
    // This is a remark, not a refusal: the list is left as it is. It applies to receive rows with
    // neither protocol box ticked, and only when at least one of the two byte cells is filled.
    if (!is_receive(list) || list.is_checked(row, ReceiveCol::TransportProtocol) ||
        list.is_checked(row, ReceiveCol::FastPacket))
        return std::nullopt;
    if (is_blank(list.cell(row, ReceiveCol::StartByte)) && is_blank(list.cell(row, ReceiveCol::NumBytes)))
        return std::nullopt;
    return "row " + std::to_string(row) +
           ": StartByte and NumBytes are not used on a single-frame row (neither TransportProtocol nor FastPacket "
           "ticked): the image takes its 8 bytes whole";
}

// ---- Both lists as one CSV table ------------------------------------------

namespace {

constexpr const char* kListColumn = "List";
constexpr const char* kReceiveName = "receive";
constexpr const char* kTransmitName = "transmit";

// Quotes a cell only when it has to. The text a "b",c is written as "a ""b"",c", which split_csv
// turns back into the same text.
std::string csv_cell(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

struct CsvRecord {
    // Counts records, not lines of text: a quoted cell with a line break inside does not raise the
    // number of the rows after it.
    int row = 0; // 1 for the header
    std::vector<std::string> cells;
};

// Splits RFC 4180 text: commas, quoted cells with doubled quotes, CRLF or LF.
std::optional<std::string> split_csv(std::string_view text, std::vector<CsvRecord>& records)
{
    CsvRecord record{1, {}};
    std::string cell;
    // quoted is true between an opening and a closing quote. cell_started tells an untouched cell
    // from one that has begun, which decides whether a quote may open it and whether text without
    // a final line break still has a record to close.
    bool quoted = false, cell_started = false;
    std::size_t i = 0;
    // The cell being read has not been stored yet, so it is pushed first. An empty line therefore
    // becomes a record with one empty cell, not a record without cells.
    const auto end_record = [&] {
        record.cells.push_back(cell);
        records.push_back(record);
        record = CsvRecord{record.row + 1, {}};
        cell.clear();
        cell_started = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one quote inside the cell. The extra step skips its
                // second half, and the step at the loop's end moves past the pair.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                    // At the end of the text a comma is assumed, so a file may end right after a
                    // closing quote.
                    const char next = i + 1 < text.size() ? text[i + 1] : ',';
                    if (next != ',' && next != '\r' && next != '\n')
                        return "row " + std::to_string(record.row) + ", column " +
                               std::to_string(record.cells.size() + 1) + ": text after a quoted cell's closing quote";
                }
            } else {
                cell += c;
            }
        } else if (c == '"' && !cell_started) {
            quoted = true;
            cell_started = true;
        } else if (c == '"') {
            return "row " + std::to_string(record.row) + ", column " + std::to_string(record.cells.size() + 1) +
                   ": a quote inside a cell that does not begin with one";
        } else if (c == ',') {
            record.cells.push_back(cell);
            cell.clear();
            cell_started = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            end_record();
        } else if (c == '\n') {
            end_record();
        } else {
            cell += c;
            cell_started = true;
        }
        ++i;
    }
    if (quoted) return "row " + std::to_string(record.row) + ": a quoted cell is not closed";
    // Closes a last record without a line break. "a,b" and "a,b" with a final line break both give
    // one record, and "a," gives two cells, the second empty.
    if (cell_started || !record.cells.empty()) end_record();
    return std::nullopt;
}

bool all_blank(const std::vector<std::string>& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return is_blank(c); });
}

} // namespace

const std::vector<std::string>& lists_csv_columns()
{
    // Built on the first call and then shared. Export and import both use it, so a table written
    // by lists_csv has exactly the columns lists_from_csv asks for.
    static const std::vector<std::string> columns = [] {
        // The list, the transmit key first, every other attribute once, the mnemonic last.
        std::vector<std::string> names{kListColumn, transmit_schema().attribute(TransmitCol::Priority)};
        for (const FrameListSchema* schema : {&receive_schema(), &transmit_schema()})
            for (int col = 1; col <= schema->count(); ++col) {
                const std::string name = schema->attribute(col);
                // Mnemonic is held back so that it can be added last. An attribute both lists
                // have, or the Priority already placed, gets one column only.
                if (name != "Mnemonic" && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        names.push_back("Mnemonic");
        return names;
    }();
    return columns;
}

std::string lists_csv(const FrameList& receive, const FrameList& transmit)
{
    const auto& columns = lists_csv_columns();
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? "," : "") + columns[i];
    text += "\r\n";
    for (const FrameList* list : {&receive, &transmit}) {
        for (int row = 1; row <= list->used_rows(); ++row) {
            text += is_receive(*list) ? kReceiveName : kTransmitName;
            // Starts at 1 because column 0 is the list name just written. An attribute this list
            // does not have still gets its comma and an empty cell, so all rows keep the header's
            // width.
            for (std::size_t i = 1; i < columns.size(); ++i) {
                const auto col = list->schema().column_of(columns[i]);
                text += "," + (col ? csv_cell(list->cell(row, *col)) : std::string());
            }
            text += "\r\n";
        }
    }
    return text;
}

ListsFromCsv lists_from_csv(std::string_view text, const LangTable& table)
{
    ListsFromCsv out;
    // Moves the result out, so each use has to return at once. The lists inside may already hold
    // rows read before the refusal; callers must look at error first.
    const auto refuse = [&out](std::string message) {
        out.error = std::move(message);
        return std::move(out);
    };
    // Comes before splitting, which works byte by byte. UTF-16 without a byte order mark is
    // recognised by the zero bytes that plain letters have in it.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.find('\0') != std::string_view::npos)
        return refuse("row 1, column 1: the file is UTF-16 text; save it as CSV (comma-separated, UTF-8)");
    // The UTF-8 mark would otherwise stick to the first header cell and make its name unknown.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    std::vector<CsvRecord> records;
    if (auto error = split_csv(text, records)) return refuse(*error);
    if (records.empty()) return refuse("row 1: the file is empty; the first row names the columns");

    // The header: every column once, in any order.
    const std::vector<std::string>& header = records.front().cells;
    // A single header cell means no comma separated anything. If it contains another common
    // separator, as in "List;Priority", the message names that instead of reporting an unknown
    // column.
    if (header.size() == 1) {
        for (const char sep : {';', '\t', '|'})
            if (header[0].find(sep) != std::string::npos)
                return refuse(std::string("row 1: the columns are separated by ") +
                              (sep == '\t' ? std::string("tabs") : "'" + std::string(1, sep) + "'") +
                              "; the file must be comma-separated");
    }
    const auto& columns = lists_csv_columns();
    std::map<std::string, std::size_t> place; // column name → its cell in each record
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Header names may differ in case and outer blanks. The map is keyed by the spelling in
        // lists_csv_columns(), so the later lookups by that spelling find them.
        const auto known = std::find_if(columns.begin(), columns.end(),
                                        [&](const std::string& c) { return equals_ignore_case(trim(header[i]), c); });
        const std::string where = "row 1, column " + std::to_string(i + 1);
        if (known == columns.end()) return refuse(where + ": unknown column \"" + header[i] + "\"");
        if (place.contains(*known)) return refuse(where + ": column " + *known + " appears twice");
        place[*known] = i;
    }
    // Unknown and repeated names are already refused, so after this loop place holds every column
    // exactly once and the at() calls below cannot throw.
    for (const std::string& c : columns)
        if (!place.contains(c)) return refuse("row 1: column " + c + " is missing");

    std::vector<int> receive_rows, transmit_rows; // the CSV row of each list row
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // Skipped before the width check, so an empty line, which has just one cell, is no error.
        // The record keeps its number, so later messages still name the right row.
        if (all_blank(record.cells)) continue;
        const std::string row = "row " + std::to_string(record.row);
        // Equal width is what makes the positions taken from the header valid for this record.
        if (record.cells.size() != header.size())
            return refuse(row + ": " + std::to_string(record.cells.size()) + " cells where the first row has " +
                          std::to_string(header.size()));
        const std::string& which = record.cells[place.at(kListColumn)];
        const bool receive = equals_ignore_case(trim(which), kReceiveName);
        if (!receive && !equals_ignore_case(trim(which), kTransmitName))
            return refuse(row + ", column List: \"" + which + "\" is neither receive nor transmit");
        FrameList& list = receive ? out.receive : out.transmit;
        std::vector<int>& rows = receive ? receive_rows : transmit_rows;
        // Tested before the row is filled, because set_cell throws for a row beyond kFrameRows.
        if (static_cast<int>(rows.size()) >= kFrameRows)
            return refuse(row + ": the " + std::string(receive ? kReceiveName : kTransmitName) + " list holds " +
                          std::to_string(kFrameRows) + " rows at most");
        // Each list has its own count, so receive and transmit rows may be mixed in the file.
        // Skipped records leave no gap in either list.
        const int list_row = static_cast<int>(rows.size()) + 1;
        for (const std::string& name : columns) {
            if (name == kListColumn) continue;
            const std::string& cell = record.cells[place.at(name)];
            const std::string where = row + ", column " + name;
            const auto col = list.schema().column_of(name);
            if (!col) {
                // The two lists share one header, so a row has cells for attributes its list
                // lacks. Text there is refused rather than silently dropped.
                if (!is_blank(cell))
                    return refuse(where + ": a " + std::string(receive ? kReceiveName : kTransmitName) +
                                  " row has no " + name + "; leave it empty");
                continue;
            }
            // A quoted CSV cell may span lines, but a list cell may not, so this is caught here
            // and not in split_csv.
            if (has_control_char(cell)) return refuse(where + ": holds a line break or another control character");
            if (list.schema().is_check_box(*col)) {
                const auto tick = check_box_text(cell);
                if (!tick) return refuse(where + ": \"" + cell + "\" is no check box value (Y, N or empty)");
                list.set_cell(list_row, *col, *tick);
            } else {
                list.set_cell(list_row, *col, cell);
            }
        }
        // A blank key would end the list at this row for used_rows, and the rows after it would
        // not be saved.
        if (is_blank(list.cell(list_row, 1)))
            return refuse(row + ", column " + list.schema().attribute(1) + ": empty; every " +
                          (receive ? kReceiveName : kTransmitName) + " row needs it");
        // Entry n - 1 now holds the CSV row of list row n, which the final check uses to name the
        // row the user sees in the file.
        rows.push_back(record.row);
    }
    // Ranges are checked once both lists are complete, receive first. If receive rows stand in CSV
    // rows 2 and 4, a failure in list row 2 is reported as row 4.
    for (const bool receive : {true, false}) {
        const std::vector<int>& rows = receive ? receive_rows : transmit_rows;
        const auto csv_row = [&rows](int r) { return rows[static_cast<std::size_t>(r - 1)]; };
        if (auto failure = check_list_message(receive ? out.receive : out.transmit, table, csv_row))
            return refuse(*failure);
    }
    return out;
}
