/*
 * Gathers all a project's report needs and writes it as a CSV and an HTML file. write_report_files
 * compiles the project first and stops there if that fails; otherwise it fills one ReportInput
 * with the image, its checksums, the state of the files in the project folder and the cells of
 * both frame lists. Both outputs are made from that same input, so they describe the same compile.
 * The path helpers settle the two names from the one the user chose.
 */
#include "configurator/datamap/ui/report_files.h"

#include "common/atomic_file.h"
#include "common/sha256.h"
#include "configurator/datamap/project_map.h"
#include "configurator/editors/frame_list.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/shell/version_text.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// At most `limit` bytes of a file, and whether it was read.
std::optional<std::string> read_head(const fs::path& file, std::size_t limit)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was really read, so a file shorter than the limit keeps its own length and no
    // padding zeros enter a comparison or checksum.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// What the project's bin/bank.bin is beside the image the report describes.
std::string bank_on_disk(const fs::path& project, const std::string& compiled)
{
    // One byte more than kBankSize is asked for, so a file that starts with the same image but
    // goes on past it does not compare equal.
    const std::optional<std::string> bytes = read_head(bank_path(project), kBankSize + 1);
    if (!bytes) return "bin/bank.bin has not been written yet (Update Device writes it).";
    if (*bytes == compiled) return "bin/bank.bin holds this image.";
    return "bin/bank.bin differs from this image (SHA-256 " + sha256_hex(*bytes) +
           "): the project changed since Update Device last wrote it.";
}

bool ends_with_ci(const std::string& name, std::string_view ext)
{
    // Must come first: with a shorter name, the start iterator below would lie before the
    // beginning of the string.
    if (name.size() < ext.size()) return false;
    // The casts matter because tolower has undefined behaviour for negative char values, as
    // non-ASCII bytes can be.
    return std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The GSD file the project makes now and the GSD files its folder holds
// (the PROFIBUS GSD button offers the project folder first).
void gsd_identity(const fs::path& project, ReportInput& in)
{
    const GsdTextResult gsd = project_gsd_text(ProjectFiles::in_folder(project));
    // When no GSD text can be made there is nothing to compare with, so the folder is not searched
    // and gsd_files stays as it was.
    if (!gsd.ok) {
        in.gsd_status = "the project makes no GSD file: " + gsd.error.message;
        return;
    }
    in.gsd_sha256 = sha256_hex(gsd.text);
    std::error_code ec;
    std::vector<fs::path> found;
    // The error_code forms do not throw: a folder that can't be read ends the loop, and the files
    // found so far are still used.
    for (fs::directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec))
        if (ends_with_ci(it->path().filename().string(), ".gsd") && it->is_regular_file(ec)) found.push_back(it->path());
    // Directory order is unspecified; sorting keeps the list the same from one report to the next.
    std::sort(found.begin(), found.end());
    constexpr std::size_t kLargestGsd = 1u << 20;
    for (const fs::path& file : found) {
        const std::optional<std::string> bytes = read_head(file, kLargestGsd);
        // A file that can't be opened is left out of the list rather than failing the report.
        if (!bytes) continue;
        in.gsd_files.push_back({file.filename().string(), sha256_hex(*bytes), *bytes == gsd.text});
    }
}

// Copies the list's cells, numbered from 1, into vectors numbered from 0: cell (1, 1) becomes
// rows[0][0]. All kFrameRows rows are copied, blank ones included; a list that does not load gives
// an empty result.
std::vector<std::vector<std::string>> list_cells(const fs::path& file, const FrameListSchema& schema)
{
    std::vector<std::vector<std::string>> rows;
    const FrameListLoad loaded = load_frame_list(file, schema);
    if (loaded.status != XmlLoadStatus::Loaded) return rows;
    for (int row = 1; row <= kFrameRows; ++row) {
        std::vector<std::string> cells;
        for (int col = 1; col <= loaded.list.columns(); ++col) cells.push_back(loaded.list.cell(row, col));
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

fs::path report_html_path(const fs::path& chosen)
{
    if (ends_with_ci(chosen.filename().string(), ".html")) return chosen;
    // Appended, not replaced, so a dot in the name survives: "v1.2" becomes "v1.2.html".
    fs::path html = chosen;
    return html += ".html";
}

fs::path csv_path_for(const fs::path& html)
{
    fs::path csv = html;
    if (ends_with_ci(html.filename().string(), ".html")) return csv.replace_extension(".csv");
    return csv += ".csv";
}

// The offset and the zone's abbreviation are both taken for this very moment, so they follow
// summer time.
std::string report_date_now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::string text = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    const int offset = now.offsetFromUtc();
    // The sign is split off first, so that the division and remainder work on a positive number:
    // -12600 seconds gives 210 minutes, printed as "-03:30".
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, " %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    text += buf;
    const std::string name = zone.abbreviation(now).toStdString();
    // Some zones have only an offset such as "UTC+01:00" for a name; that would repeat what is
    // already printed.
    if (!name.empty() && name.find_first_of("+-") == std::string::npos) text += " (" + name + ")";
    return text;
}

ReportFiles write_report_files(const fs::path& project, const fs::path& chosen, const PgnDatabaseLoad& pgns,
                               const std::string& pgn_unavailable_text, const ReportOptions& options)
{
    ReportFiles result;
    const ProjectMap pm = load_project_map(project, pgns.database);
    if (!pm.ok) {
        result.compile_error = pm.compiled.error;
        result.error = pm.error;
        return result;
    }
    ReportInput in;
    in.project_name = fs::absolute(project).lexically_normal().filename().string();
    // A path ending in a separator has an empty last part: "/jobs/pump/" gets its name "pump" from
    // the parent path.
    if (in.project_name.empty()) in.project_name = fs::absolute(project).parent_path().filename().string();
    // The input only points at the image, the map and the database, so pm and pgns must stay alive
    // until both files are made.
    in.image = &pm.compiled.image;
    in.map = &pm.map;
    in.pgns = &pgns.database;
    // A missing PGN database does not stop the report; the reason is passed on for it to show.
    if (!pgns.available) in.pgn_status = pgn_unavailable_text;
    in.software = std::string("Orchestor_NMEA2000_DOZODEZEZarar ") + Own_Version;
    in.bank_sha256 = sha256_hex(pm.compiled.bytes);
    in.bank_on_disk = bank_on_disk(project, pm.compiled.bytes);
    in.date = report_date_now();
    gsd_identity(project, in);
    const ProjectFiles files = ProjectFiles::in_folder(project);
    in.receive_cells = list_cells(files.receive, receive_schema());
    in.transmit_cells = list_cells(files.transmit, transmit_schema());
    in.fails_check = options.fails_check;
    in.marks = options.marks;

    // Set before writing, so the caller has both paths even when a write fails.
    result.html = report_html_path(chosen);
    result.csv = csv_path_for(result.html);
    if (const WriteResult w = write_file_atomic(result.csv, report_csv(in, options.csv_separator)); !w) {
        result.error = w.error;
        return result;
    }
    // Reached only once the CSV is written. If this write fails, the new CSV stays on disk while
    // ok remains false.
    if (const WriteResult w = write_file_atomic(result.html, report_html(in)); !w) {
        result.error = w.error;
        return result;
    }
    result.ok = true;
    return result;
}
