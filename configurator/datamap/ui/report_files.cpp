#include "configurator/datamap/ui/report_files.h"

#include "common/atomic_file.h"
#include "configurator/datamap/project_map.h"
#include "configurator/datamap/report.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string sha256_hex(const std::string& bytes)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                       QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

// What the project's bin/bank.bin is beside the image the report describes.
std::string bank_on_disk(const fs::path& project, const std::string& compiled)
{
    const fs::path file = bank_path(project);
    std::ifstream in(file, std::ios::binary);
    if (!in) return "bin/bank.bin has not been written yet (Update Device writes it).";
    std::string bytes(kBankSize + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes == compiled) return "bin/bank.bin holds this image.";
    return "bin/bank.bin differs from this image (SHA-256 " + sha256_hex(bytes) +
           "): the project changed since Update Device last wrote it.";
}

} // namespace

fs::path csv_path_for(const fs::path& html)
{
    fs::path csv = html;
    if (html.extension() == ".html" || html.extension() == ".HTML") return csv.replace_extension(".csv");
    return csv += ".csv";
}

ReportFiles write_report_files(const fs::path& project, const fs::path& html, const PgnDatabaseLoad& pgns,
                               const std::string& pgn_unavailable_text)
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
    if (in.project_name.empty()) in.project_name = fs::absolute(project).parent_path().filename().string();
    in.image = &pm.compiled.image;
    in.map = &pm.map;
    in.pgns = &pgns.database;
    if (!pgns.available) in.pgn_status = pgn_unavailable_text;
    in.bank_sha256 = sha256_hex(pm.compiled.bytes);
    in.bank_on_disk = bank_on_disk(project, pm.compiled.bytes);
    in.date = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();

    result.html = html;
    result.csv = csv_path_for(html);
    if (const WriteResult w = write_file_atomic(result.csv, report_csv(in)); !w) {
        result.error = w.error;
        return result;
    }
    if (const WriteResult w = write_file_atomic(result.html, report_html(in)); !w) {
        result.error = w.error;
        return result;
    }
    result.ok = true;
    return result;
}
