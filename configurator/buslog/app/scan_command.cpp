/*
 * Scans bus log files, prints a table of what was found and, on request, writes it as CSV or JSON
 * and adds chosen PGNs to a project's receive list. run_scan() validates the options before it
 * loads the database or reads a log, feeds the files to one BusScan, finishes it and only then
 * makes the outputs. add_to_project() comes last: it proposes rows from the scan, checks the
 * extended list in memory, saves it and checks the stored project.
 */
#include "configurator/buslog/app/scan_command.h"

#include "common/atomic_file.h"
#include "common/text_to_number.h"
#include "configurator/app/program_folder.h"
#include "configurator/generators/project_check.h"
#include "configurator/buslog/bus_scan.h"
#include "configurator/buslog/receive_from_log.h"
#include "configurator/buslog/scan_report.h"
#include "configurator/editors/frame_checks.h"
#include "configurator/editors/frame_list.h"
#include "configurator/generators/project_lists.h"

#include <filesystem>
#include <iostream>

#ifdef _WIN32
#include <io.h>
// The same call has a different name on Windows; the alias keeps run_scan() free of platform
// branches.
#define orch_isatty _isatty
#else
#include <unistd.h>
#define orch_isatty isatty
#endif

namespace fs = std::filesystem;

namespace {

ExitStatus fail(std::string_view message, ExitStatus status)
{
    std::string line(message);
    // Line breaks become spaces, so each failure stays on one line of stderr.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar scan: " << line << '\n';
    return status;
}

std::optional<std::vector<std::uint32_t>> pgn_list(const std::string& text)
{
    std::vector<std::uint32_t> pgns;
    std::size_t at = 0;
    // With \"0,5\" the pieces start at 0 and 2, and then 4 is past the size 3 and ends the loop.
    // The <= sends the empty piece of an empty text or after a final comma to the number parser
    // instead of dropping it.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::optional<std::int32_t> v = Try_Text_To_Number(text.substr(at, comma - at));
        // The range is tested while the value is still signed, so a negative number cannot become
        // a large PGN in the cast. One bad piece refuses the whole list.
        if (!v || *v < 0 || *v > kPgnMax) return std::nullopt;
        pgns.push_back(static_cast<std::uint32_t>(*v));
        at = comma + 1;
    }
    return pgns;
}

ExitStatus add_to_project(const BusScan& scan, const PgnDatabase& db, const fs::path& project,
                          const std::vector<std::uint32_t>& pgns, std::optional<std::uint8_t> source)
{
    const LogRowChoice choice = rows_for_pgns(scan, pgns, source);
    // All or nothing: one PGN absent from the log stops the command before the project is touched.
    if (!choice.missing.empty()) {
        std::string names;
        for (std::uint32_t p : choice.missing) names += (names.empty() ? "" : ", ") + std::to_string(p);
        return fail("not in the log" + std::string(source ? " from source " + std::to_string(*source) : "") + ": PGN " +
                        names + "; the receive list is unchanged",
                    ExitStatus::NotCorrect);
    }
    const ProjectFiles files = ProjectFiles::in_folder(project);
    FrameListLoad loaded = load_frame_list(files.receive, receive_schema());
    // A missing file is not refused here; the rows are then added to the list the loader returned.
    if (loaded.status == XmlLoadStatus::Malformed || loaded.status == XmlLoadStatus::Unreadable)
        return fail(files.receive.string() + ": " + loaded.message, ExitStatus::FileError);
    std::vector<ProposedReceiveRow> rows;
    for (const ScanRow* r : choice.rows) rows.push_back(propose_receive_row(*r, db));
    const ReceiveAppend appended = append_receive_rows(loaded.list, rows);
    if (appended.error) return fail(*appended.error + "; the receive list is unchanged", ExitStatus::NotCorrect);
    // Adding 0 promotes the source to int, so a byte-sized value prints as a number and not as a
    // character.
    for (const ProposedReceiveRow& p : appended.already)
        std::cout << "Already in the receive list: PGN " << p.pgn << " from source " << p.source + 0 << '\n';
    // If every row was already there the file is not rewritten, but the project check below still
    // runs.
    if (appended.appended > 0) {
        // The file never holds a list the receive window would refuse on OK.
        LangTable table;
        table.Default_Lang_Table();
        if (const std::optional<std::string> refused = Controllo_dati_Receive(loaded.list, table))
            return fail("with the rows added, " + *refused + "; the receive list is unchanged", ExitStatus::NotCorrect);
        std::string error;
        if (!save_frame_list(files.receive, loaded.list, error)) return fail(error, ExitStatus::FileError);
        std::cout << "Added " << appended.appended << " rows to " << files.receive.string() << '\n';
    }
    // Runs on the stored files after the save. A failure here changes the exit status but does not
    // take the added rows back.
    const ProjectCheckReport report = check_project(files, db);
    for (const std::string& line : report.failures()) fail("check: " + line, ExitStatus::NotCorrect);
    if (report.unreadable) return ExitStatus::FileError;
    if (!report.passes()) return ExitStatus::NotCorrect;
    std::cout << "All checks passed\n";
    return ExitStatus::Ok;
}

} // namespace

ExitStatus run_scan(const SubCommandCall& call)
{
    std::optional<LogFormat> format;
    if (const std::optional<std::string> name = call.value("format")) {
        format = log_format_from_name(*name);
        if (!format) {
            std::string names;
            for (const LogFormatName& n : log_format_names()) names += std::string(names.empty() ? "" : ", ") + n.name;
            return fail("unknown format \"" + *name + "\" (one of " + names + ")", ExitStatus::Usage);
        }
    }
    const std::optional<std::string> add_to = call.value("add-to");
    const std::optional<std::string> pgn_text = call.value("pgn");
    const std::optional<std::string> source_text = call.value("source");
    // Refused rather than ignored, because without a project these two options would have no
    // effect.
    if (!add_to && (pgn_text || source_text)) return fail("--pgn and --source go with --add-to", ExitStatus::Usage);
    std::vector<std::uint32_t> pgns;
    std::optional<std::uint8_t> source;
    if (add_to) {
        std::error_code ec;
        if (!fs::is_directory(*add_to, ec)) return fail("\"" + *add_to + "\" is not a folder", ExitStatus::Usage);
        if (!pgn_text) return fail("--add-to needs --pgn LIST", ExitStatus::Usage);
        const auto list = pgn_list(*pgn_text);
        if (!list) return fail("--pgn takes PGNs from 0 to 131071, separated by commas", ExitStatus::Usage);
        pgns = *list;
        if (source_text) {
            const std::optional<std::int32_t> s = Try_Text_To_Number(*source_text);
            if (!s || *s < 0 || *s > kSourceAddressMax) return fail("--source takes 0 to 255", ExitStatus::Usage);
            source = static_cast<std::uint8_t>(*s);
        }
    }

    const PgnDatabaseLoad pgn_db = load_pgn_database(pgn_database_path(program_folder()));
    // Only a notice: the scan goes on with the database object as it was returned.
    if (!pgn_db.available) std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar scan: " << pgn_db.why << '\n';
    std::vector<fs::path> logs(call.args.begin(), call.args.end());
    BusScan scan(pgn_db.database);
    // Descriptor 2 is stderr. Progress is drawn only on a terminal, so redirected output gets no
    // carriage returns.
    const bool terminal = orch_isatty(2) != 0;
    // No percentage equals -1, so the first callback draws even at 0%; after that only a changed
    // value does.
    int shown = -1;
    const ScanResult result = scan_log_files(logs, format, scan, [&](std::uint64_t done, std::uint64_t total) {
        // An empty input counts as 100 and avoids a division by zero; 512 of 2048 gives 25.
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (terminal && percent != shown) {
            std::cerr << "\rScanning: " << percent << "%" << std::flush;
            shown = percent;
        }
        return true;
    });
    // Overwrites the progress text, at most the 14 characters of \"Scanning: 100%\", and returns
    // to the line start so the next output begins clean.
    if (terminal && shown >= 0) std::cerr << "\r              \r" << std::flush;
    if (!result.ok) return fail(result.error, ExitStatus::FileError);
    // Called after the last file and before the table, CSV, JSON or project rows are taken from
    // the scan.
    scan.finish();
    std::cout << scan_table_text(scan, result);
    if (const std::optional<std::string> csv = call.value("csv")) {
        if (const WriteResult w = write_file_atomic(*csv, scan_csv(scan)); !w) return fail(w.error, ExitStatus::FileError);
        std::cout << "Wrote " << *csv << '\n';
    }
    if (const std::optional<std::string> json = call.value("json")) {
        if (const WriteResult w = write_file_atomic(*json, scan_json(scan, pgn_db.database)); !w)
            return fail(w.error, ExitStatus::FileError);
        std::cout << "Wrote " << *json << '\n';
    }
    // Comes last, so a refused list change still leaves the requested CSV and JSON, while a failed
    // write of either leaves the project alone.
    if (add_to) return add_to_project(scan, pgn_db.database, *add_to, pgns, source);
    return ExitStatus::Ok;
}
