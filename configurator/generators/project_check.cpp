/*
 * Judges a project's settings and its two frame lists, and gathers errors and advice in one
 * report. check_project builds a Checker for a single run, which goes through the settings, the
 * receive list and the transmit list, and then runs the bank compiler and the GSD generator if the
 * files could be read. The steps append to one shared report, and a final sort puts errors ahead
 * of advice. Whether a cell counts as ticked is decided by the generators' reading rather than the
 * editor's, so the range checks follow what lands in the image.
 */
#include "configurator/generators/project_check.h"

#include "common/text_to_number.h"
#include "configurator/datamap/data_map.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/editors/row_advice.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/can_identifier.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/generators/image_problems.h"
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/frame_list_advice.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// True for empty text and for text made only of spaces and control characters, so "" and a tab
// followed by a space are both blank.
bool blank(std::string_view text)
{
    // The bytes are taken as unsigned: where plain char is signed, a UTF-8 byte above 0x7F would
    // be negative, compare below the space and make an accented word look blank.
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

// Both bounds are inclusive. Text that does not read as a number becomes -1, so it is refused
// along with real negatives as long as low is 0 or more; a range that starts below 0 would let
// unreadable text through.
bool in_range(const std::string& text, std::int32_t low, std::int32_t high)
{
    const std::int32_t v = Text_To_Number(text, -1);
    return v >= low && v <= high;
}

// Quotes a cell for a message and cuts long text so that a finding stays readable: 40 characters
// are shown whole, 41 become the first 40 followed by "...".
std::string shown_text(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    return "\"" + (text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text)) + "\"";
}

// Meant for one run() per object: the report is a member that is only appended to, so a second run
// would repeat the findings. It holds the files and the PGN database by reference, and both must
// outlive it.
class Checker {
public:
    Checker(const ProjectFiles& files, const PgnDatabase& pgns) : files_(files), pgns_(pgns)
    {
        // The command line has no workspace and so no language file: the built-in English texts.
        table_.Default_Lang_Table();
    }

    ProjectCheckReport run()
    {
        check_settings();
        check_list(files_.receive, true);
        check_list(files_.transmit, false);
        // A file that does not read has been reported once; the generators would only repeat it.
        if (!report_.unreadable) check_generators();
        // The sort has to be stable. Findings are added file by file and row by row, and only
        // their severity is compared, so errors move to the front while errors among themselves,
        // and advice among itself, keep the order in which they were found.
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
                         [](const CheckFinding& a, const CheckFinding& b) {
                             return a.severity == FindingSeverity::Error && b.severity == FindingSeverity::Advice;
                         });
        return report_;
    }

private:
    void add(FindingSeverity severity, const std::string& file, int row, std::string column, std::string message)
    {
        report_.findings.push_back({severity, file, row, std::move(column), std::move(message)});
    }
    void error(const std::string& file, int row, std::string column, std::string message)
    {
        add(FindingSeverity::Error, file, row, std::move(column), std::move(message));
    }
    void advise(const std::string& file, int row, std::string column, std::string message)
    {
        add(FindingSeverity::Advice, file, row, std::move(column), std::move(message));
    }
    // Sets the flag that keeps run() from starting the generators, and adds an error with row 0
    // and no column, since the finding concerns the file as a whole. The other files are still
    // checked afterwards.
    void unreadable(const fs::path& file, const std::string& message)
    {
        report_.unreadable = true;
        error(file.filename().string(), 0, "", file.filename().string() + ": " + message);
    }

    // ---- ParGen.xml -----------------------------------------------------

    void check_settings()
    {
        const std::string name = files_.par_gen.filename().string();
        const ParGenLoad loaded = load_par_gen(files_.par_gen);
        if (loaded.status != XmlLoadStatus::Loaded && loaded.status != XmlLoadStatus::Missing)
            return unreadable(files_.par_gen, loaded.message);
        using S = ParGenSettings;
        // Each entry ties a settings member to the editor's range text and its inclusive bounds.
        // The element name in the messages is looked up from the same member pointer, so a new
        // numeric setting needs only one more line here.
        const struct {
            ParGenField field;
            Txt entry;
            std::int32_t low, high;
        } numbers[] = {
            {&S::NMEA2000_TIMEOUT, Txt::ParGenTimeoutRange, 0, kTimeoutSecondsMax},
            {&S::NMEA2000_ID_DEV, Txt::ParGenNmea2000IdRange, 0, kNmea2000IdMax},
            {&S::PROFIBUS_SLAVE_ID_DEV, Txt::ParGenProfibusIdRange, kProfibusIdMin, kProfibusIdMax},
        };
        const ParGenSettings& s = loaded.settings;
        // This loop also runs when the file is missing, on whatever settings the loader returned
        // for it; only a file that exists but fails to load has left the method by now. A value in
        // range can still earn advice if its text reads as a different number than it seems to
        // show.
        for (const auto& n : numbers) {
            const std::string& text = s.*n.field;
            const char* element = par_gen_element(n.field).name;
            if (!in_range(text, n.low, n.high))
                error(name, 0, element,
                      name + ": " + table_.text(n.entry) + " (" + element + " " + shown_text(text) + " " +
                          number_reading(text) + ")");
            else if (const auto v = reads_unlike_it_looks(text))
                advise(name, 0, element,
                       name + ": " + element + " " + shown_text(text) + " reads as " + std::to_string(*v) +
                           ", which its sign and hex digits hide");
        }
        // The bit rate is judged only if it came from a real file. It yields advice and not an
        // error, because the image falls back to the default rate when the index is unreadable or
        // outside the list.
        if (loaded.status != XmlLoadStatus::Loaded) return;
        const char* rate = par_gen_element(&S::NMEA2000_BAUDRATE).name;
        const std::string& text = s.NMEA2000_BAUDRATE;
        const std::optional<std::int32_t> index = Try_Text_To_Number(text);
        // The setting is an index counted from 0, so the last valid one is the list's size less
        // one: a list of five rates would accept 0 to 4.
        const auto last = static_cast<std::int32_t>(kNmea2000BitRates.size() - 1);
        const std::string image_rate = std::to_string(kNmea2000BitRates[kNmea2000DefaultRateIndex]);
        if (!index)
            advise(name, 0, rate,
                   name + ": " + rate + " " + shown_text(text) + " " + number_reading(text) +
                       ": the image holds " + image_rate + " bit/s");
        else if (*index < 0 || *index > last)
            advise(name, 0, rate,
                   name + ": " + rate + " " + shown_text(text) + " reads as " + std::to_string(*index) +
                       ", no place in the bit-rate list (0 to " + std::to_string(last) + "): the image holds " +
                       image_rate + " bit/s, and the window shows no rate");
    }

    // ---- Frame lists ----------------------------------------------------

    std::string header(bool receive, int col) const { return frame_column_header_text(receive, col, table_); }
    static std::string attribute(bool receive, int col)
    {
        return (receive ? receive_schema() : transmit_schema()).attribute(col);
    }

    // The editor's own message for a refused cell, then where and what it reads as.
    void refuse_cell(const std::string& name, bool receive, const FrameList& list, int row, int col, Txt entry,
                     const std::string& more = "")
    {
        // The editor's text is put together from the list's prefix, the row number and the range
        // text. The parentheses then add what the editor does not say: the column, the raw cell,
        // how it reads as a number, and any extra text in `more`.
        const Txt prefix = receive ? Txt::ReceiveErrorInRow : Txt::TransmitErrorInRow;
        const std::string& text = list.cell(row, col);
        error(name, row, attribute(receive, col),
              name + ": " + table_.text(prefix) + std::to_string(row) + table_.text(entry) + " (row " +
                  std::to_string(row) + ", " + header(receive, col) + " " + shown_text(text) + " " + number_reading(text) +
                  more + ")");
    }

    // A tick the editors show cleared and the generators read as set.
    void judge_tick(const std::string& name, bool receive, const FrameList& list, int row, int col,
                    const std::string& device_gets)
    {
        const std::string& text = list.cell(row, col);
        // Only one of the four combinations is reported: the generator reads the cell as ticked
        // and the editor does not. When both agree, or when only the editor sees a tick, nothing
        // is added.
        if (!generator_check_on(text) || editor_check_on(text)) return;
        error(name, row, attribute(receive, col),
              name + ": row " + std::to_string(row) + ", " + header(receive, col) + " " + shown_text(text) +
                  ": the editor shows it unticked, but the image holds it ticked: " + device_gets);
    }

    // `sum` and `size_said` belong to the caller and carry over from row to row, so rows must be
    // passed in order. `total` is the whole list's size, worked out beforehand, which lets the row
    // that crosses the limit report the final excess.
    void judge_receive_row(const std::string& name, const FrameList& list, int row, std::int64_t& sum,
                           std::int64_t total, bool& size_said)
    {
        using C = ReceiveCol;
        // A blank cell is not refused for its range here; check_list reports a blank in column 1
        // with a message of its own.
        if (!blank(list.cell(row, C::PGN)) && !in_range(list.cell(row, C::PGN), 0, kPgnMax))
            refuse_cell(name, true, list, row, C::PGN, Txt::ReceivePgnRange);
        if (!in_range(list.cell(row, C::SourceAddress), 0, kSourceAddressMax))
            refuse_cell(name, true, list, row, C::SourceAddress, Txt::ReceiveSourceAddressRange);
        const std::string start_text = list.cell(row, C::StartByte), count_text = list.cell(row, C::NumBytes);
        const std::string message_bytes = "the device takes " + count_text + " bytes from byte " + start_text +
                                          " of a multi-packet message";
        judge_tick(name, true, list, row, C::TransportProtocol, message_bytes);
        judge_tick(name, true, list, row, C::FastPacket, message_bytes);
        judge_tick(name, true, list, row, C::CancelData, "the device erases the frame's data on the time-out");
        judge_tick(name, true, list, row, C::OnRequest,
                   "the device sends remote requests every " + list.cell(row, C::OnReq_Time) + " ms");
        // Start Byte and Num Bytes are checked only for multi-packet rows. For a single frame they
        // do not reach the image, and row_advice mentions them instead.
        const bool multi = generator_check_on(list.cell(row, C::TransportProtocol)) ||
                           generator_check_on(list.cell(row, C::FastPacket));
        std::int64_t size = kFrameBytes;
        if (multi) {
            const std::int32_t start = Text_To_Number(start_text, -1);
            const std::int32_t count = Text_To_Number(count_text, -1);
            // Start is judged first and the count only if start is valid, so a row gets at most
            // one of these two errors. The end is start plus count, so start 10 with count 5 ends
            // at 15, and an end equal to the maximum is still accepted. The addition is done in 64
            // bits because a huge count could overflow 32.
            if (start < 0 || start > kMessageBytesMax)
                refuse_cell(name, true, list, row, C::StartByte, Txt::ReceiveStartByteRange);
            else if (count < 1 || static_cast<std::int64_t>(start) + count > kMessageBytesMax)
                refuse_cell(name, true, list, row, C::NumBytes, Txt::ReceiveNumBytesRange,
                            count >= 1 ? "; it ends at byte " + std::to_string(static_cast<std::int64_t>(start) + count)
                                       : "");
            // An unreadable or negative count adds nothing to the sum, so a bad cell cannot lower
            // it and hide an overrun caused by other rows. The first pass in check_list uses the
            // same rule, and the two must stay alike or the reported total would not match the row
            // at which the error appears.
            size = std::max<std::int32_t>(0, Text_To_Number(count_text, 0));
        }
        sum += size;
        // The error goes to the first row that passes the limit and is given once per list. If the
        // limit were 20 and the rows took 8 bytes each, the sums would be 8, 16 and 24, and row 3
        // would carry it; later rows stay silent through size_said.
        if (sum > kProfibusInputBytes && !size_said) {
            size_said = true;
            error(name, row, attribute(true, C::NumBytes),
                  name + ": " + table_.text(Txt::ReceiveErrorInRow) + std::to_string(row) +
                      table_.text(Txt::ReceiveProfibusBytesRange) + " (Receive list uses " + std::to_string(total) +
                      " PROFIBUS input bytes, " + std::to_string(total - kProfibusInputBytes) + " over " +
                      std::to_string(kProfibusInputBytes) + ")");
        }
        // The time is judged only if the generators read On Request as ticked, so an out-of-range
        // time beside a cleared tick is not an error.
        if (generator_check_on(list.cell(row, C::OnRequest)) &&
            !in_range(list.cell(row, C::OnReq_Time), kReceiveTimeMsMin, kTimeMsMax))
            refuse_cell(name, true, list, row, C::OnReq_Time, Txt::ReceiveTimeRange);
    }

    // Unlike receive rows, transmit rows share no running total, so each is judged on its own.
    // Here the priority may be blank, while a blank PGN or source address has to pass the range
    // check like any other text.
    void judge_transmit_row(const std::string& name, const FrameList& list, int row)
    {
        using C = TransmitCol;
        if (!blank(list.cell(row, C::Priority)) && !in_range(list.cell(row, C::Priority), 0, kPriorityMax))
            refuse_cell(name, false, list, row, C::Priority, Txt::TransmitPriorityRange);
        if (!in_range(list.cell(row, C::PGN), 0, kPgnMax))
            refuse_cell(name, false, list, row, C::PGN, Txt::TransmitPgnRange);
        if (!in_range(list.cell(row, C::SourceAddress), 0, kSourceAddressMax))
            refuse_cell(name, false, list, row, C::SourceAddress, Txt::TransmitSourceAddressRange);
        judge_tick(name, false, list, row, C::OnRequest, "the device sends the frame on a remote request");
        judge_tick(name, false, list, row, C::DataChange, "the device sends the frame when its data change");
        judge_tick(name, false, list, row, C::OnTimer,
                   "the device sends the frame every " + list.cell(row, C::OnTimer_Time) + " ms");
        // As with the receive time, the interval counts only when the generators read On Timer as
        // ticked.
        if (generator_check_on(list.cell(row, C::OnTimer)) &&
            !in_range(list.cell(row, C::OnTimer_Time), kTransmitTimeMsMin, kTimeMsMax))
            refuse_cell(name, false, list, row, C::OnTimer_Time, Txt::TransmitTimeRange);
    }

    void row_advice(const std::string& name, bool receive, const FrameList& list, int row)
    {
        const int pgn_col = receive ? static_cast<int>(ReceiveCol::PGN) : static_cast<int>(TransmitCol::PGN);
        const std::string at = name + ": row " + std::to_string(row) + ": ";
        const std::int32_t pgn = Text_To_Number(list.cell(row, pgn_col), -1);
        // With an empty database the lookup is skipped, as otherwise each valid PGN would be
        // called unknown. An unreadable PGN reads as -1 and is skipped too, as is one above the
        // maximum; neither could be turned into an identifier.
        if (!pgns_.empty() && pgn >= 0 && pgn <= kPgnMax) {
            const CanIdentifier id = decode_can_identifier(receive_frame_id(static_cast<std::uint32_t>(pgn), 0));
            // The number is looked up both as the identifier's PGN field and as its decoded PGN.
            // Advice is given only if both lookups find nothing, so a match on either form is
            // enough.
            if (pgns_.find(id.pgn_field).empty() && pgns_.find(id.pgn()).empty())
                advise(name, row, attribute(receive, pgn_col),
                       at + "PGN " + std::to_string(pgn) +
                           " is not in canboat's PGN database: the report names no fields for its bytes");
        }
        if (receive) {
            const std::vector<int> ignored = single_frame_ignored_columns(list, row);
            if (!ignored.empty()) {
                std::string cells;
                for (int col : ignored)
                    cells += (cells.empty() ? "" : " and ") + header(true, col) + " " + shown_text(list.cell(row, col));
                // The finding has a single column, so it names the first ignored one, while the
                // message lists them all, joined by "and".
                advise(name, row, attribute(true, ignored.front()),
                       at + cells + (ignored.size() > 1 ? " are" : " is") +
                           " not in the image for a single frame, which carries its 8 data bytes from byte 0 "
                           "(ticking Transport Protocol or Fast Packet makes them count)");
            }
        } else if (transmit_without_trigger(list, row)) {
            advise(name, row, attribute(false, TransmitCol::OnRequest),
                   at + "none of On Request, Data Change and On Timer is ticked: the device never sends this frame");
        }
        const int columns = receive ? static_cast<int>(ReceiveCol::Count) : static_cast<int>(TransmitCol::Count);
        const FrameListSchema& schema = receive ? receive_schema() : transmit_schema();
        for (int col = 1; col <= columns; ++col) {
            // Only number cells are tested, as the advice is about how digits read; ticks are
            // handled by judge_tick.
            if (schema.column(col).kind != CellKind::Number) continue;
            if (const auto v = reads_unlike_it_looks(list.cell(row, col)))
                advise(name, row, attribute(receive, col),
                       at + header(receive, col) + " " + shown_text(list.cell(row, col)) + " reads as " +
                           std::to_string(*v) + ", which its sign and hex digits hide");
        }
    }

    void check_list(const fs::path& file, bool receive)
    {
        const std::string name = file.filename().string();
        pugi::xml_document doc;
        XmlLoadResult loaded;
        if (const auto failed = load_project_file(file, doc, loaded)) return unreadable(file, failed->message);
        if (loaded.status != XmlLoadStatus::Loaded) return; // a missing list is an empty one
        const FrameListSchema& schema = receive ? receive_schema() : transmit_schema();
        const std::vector<pugi::xml_node> rows = list_rows(loaded.root);
        // Rows past the image's capacity are not copied or judged one by one; a single error
        // further down covers them all.
        const int read = static_cast<int>(std::min<std::size_t>(rows.size(), kFrameRows));
        // Every row the compiler reads, with its texts as the editor would show them.
        FrameList list(schema);
        // List rows count from 1 and the XML nodes from 0, hence the r - 1. Rows after a blank key
        // cell are copied as well, because the compiler reads them.
        for (int r = 1; r <= read; ++r)
            for (int col = 1; col <= schema.count(); ++col)
                list.set_cell(r, col, row_cell(rows[static_cast<std::size_t>(r - 1)], schema, col));
        const int key = 1;
        const std::string key_header = header(receive, key);
        // The finding is placed on the first row that does not fit, with no column. With 30 rows
        // allowed and 33 in the file, it stands at row 31 and the message speaks of rows 31 to 33.
        if (rows.size() > static_cast<std::size_t>(kFrameRows))
            error(name, kFrameRows + 1, "",
                  name + ": rows " + std::to_string(kFrameRows + 1) + "\u2013" + std::to_string(rows.size()) +
                      " are past the list's " + std::to_string(kFrameRows) + " rows: the image holds rows 1\u2013" +
                      std::to_string(kFrameRows) + ", the GSD file would describe all " + std::to_string(rows.size()));
        std::int64_t total = 0;
        // A first pass over the receive rows adds up the whole list before any row is judged,
        // since the size error at the crossing row quotes the full total.
        if (receive)
            for (int r = 1; r <= read; ++r) {
                const bool multi = generator_check_on(list.cell(r, ReceiveCol::TransportProtocol)) ||
                                   generator_check_on(list.cell(r, ReceiveCol::FastPacket));
                total += multi ? std::max<std::int32_t>(0, Text_To_Number(list.cell(r, ReceiveCol::NumBytes), 0))
                               : kFrameBytes;
            }
        std::int64_t sum = 0;
        bool size_said = false, ended = false;
        for (int r = 1; r <= read; ++r) {
            // The first blank key gets the longer message, because that is where the editor's list
            // ends; later blanks get the short one. The count takes in the blank row itself: with
            // 10 rows read and the first blank at row 8, 10 - 8 + 1 gives 3. The row is still
            // judged below, since it ends up in the image.
            if (blank(list.cell(r, key))) {
                error(name, r, attribute(receive, key),
                      name + ": row " + std::to_string(r) + ", " + key_header + " is blank: " +
                          (ended ? std::string("the image holds this row too, as ") + key_header + " 0"
                                 : "the editor's list ends before this row, but the image holds it (as " +
                                       key_header + " 0) and every row after it, " +
                                       std::to_string(read - r + 1) + " in all"));
                ended = true;
            }
            if (receive) judge_receive_row(name, list, r, sum, total, size_said);
            else judge_transmit_row(name, list, r);
        }
        // This advice looks at the list as a whole and comes before the row-by-row advice. The
        // stable sort in run() keeps that order.
        for (const Advice& a : frame_list_advice(list, receive ? ListKind::Receive : ListKind::Transmit, pgns_))
            advise(name, a.row, attribute(receive, advice_column(a, receive ? ListKind::Receive : ListKind::Transmit)),
                   name + ": " + advice_text(a, pgns_, table_));
        for (int r = 1; r <= read; ++r) row_advice(name, receive, list, r);
    }

    // ---- What the generators refuse ---------------------------------------

    void check_generators()
    {
        const CompileResult bank = Compile_Bank(files_);
        // The compiler returns a list of errors and the GSD generator a single one. The "bank:"
        // and "gsd:" prefixes tell the two apart when both refuse the same cell.
        for (const GeneratorError& e : bank.errors) {
            // A file may load in the checks above and still be reported as unreadable by a
            // generator, so the flag is set here as well.
            if (e.kind == GeneratorError::Unreadable) report_.unreadable = true;
            error(e.file, e.row, e.attribute, "bank: " + e.message);
        }
        const GsdTextResult gsd = project_gsd_text(files_);
        if (!gsd.ok) {
            if (gsd.error.kind == GeneratorError::Unreadable) report_.unreadable = true;
            error(gsd.error.file, gsd.error.row, gsd.error.attribute, "gsd: " + gsd.error.message);
        }
        // The data map is built from the compiled image, so it needs a successful compilation, and
        // it needs PGN definitions to know where fields begin and end.
        if (bank.ok && !pgns_.empty()) cut_field_advice(bank.image);
    }

    // A byte range that carries part of a field: the PLC gets bytes it cannot read alone.
    void cut_field_advice(const BankImage& image)
    {
        const std::string name = files_.receive.filename().string();
        const DataMap map = build_data_map(image, {}, pgns_, std::nullopt);
        for (const MapBlock& block : map.input.blocks)
            for (const MapField& f : block.fields) {
                // Both bit positions are inclusive, hence the 1: bits 0 to 7 are 8 carried bits. A
                // field carried in full is skipped.
                const std::uint32_t carried = f.last_bit - f.first_bit + 1;
                if (carried >= f.field_bits) continue;
                // The part is given in bytes only if both sizes are whole bytes: 8 of 16 bits
                // becomes "1 of 2 bytes", while 12 of 16 stays in bits.
                const bool bytes = carried % 8 == 0 && f.field_bits % 8 == 0;
                const std::string part = bytes ? std::to_string(carried / 8) + " of " + f.name + "'s " +
                                                     std::to_string(f.field_bits / 8) + " bytes"
                                               : std::to_string(carried) + " of " + f.name + "'s " +
                                                     std::to_string(f.field_bits) + " bits";
                // The last byte is inclusive as well, and the count also picks "holds" or "hold"
                // in the message.
                const std::uint32_t count = f.last_byte - f.first_byte + 1;
                advise(name, block.row, attribute(true, ReceiveCol::NumBytes),
                       name + ": row " + std::to_string(block.row) + ": PROFIBUS input " +
                           byte_range_text(f.first_byte, count) + (count > 1 ? " hold " : " holds ") + part +
                           ": Start Byte and Num Bytes cut the field");
            }
    }

    const ProjectFiles& files_;
    const PgnDatabase& pgns_;
    LangTable table_;
    ProjectCheckReport report_;
};

} // namespace

bool ProjectCheckReport::passes() const
{
    // An empty report passes, and so does one with advice alone. The unreadable flag is not
    // consulted here; the places in the checker that set it also add an error.
    return std::none_of(findings.begin(), findings.end(),
                        [](const CheckFinding& f) { return f.severity == FindingSeverity::Error; });
}

// The lines keep the order of the findings, which for a finished report is file and row order
// among the errors.
std::vector<std::string> ProjectCheckReport::failures() const
{
    std::vector<std::string> lines;
    for (const CheckFinding& f : findings)
        if (f.severity == FindingSeverity::Error) lines.push_back(f.message);
    return lines;
}

std::vector<std::string> ProjectCheckReport::advice() const
{
    std::vector<std::string> lines;
    for (const CheckFinding& f : findings)
        if (f.severity == FindingSeverity::Advice) lines.push_back(f.message);
    return lines;
}

ProjectCheckReport check_project(const ProjectFiles& files, const PgnDatabase& pgns)
{
    // The checker lives only for this call and returns its report by value, so a database passed
    // as a temporary, such as the default argument, lasts long enough.
    return Checker(files, pgns).run();
}
