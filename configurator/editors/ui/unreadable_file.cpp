#include "configurator/editors/ui/unreadable_file.h"

#include "common/atomic_file.h"
#include "configurator/editors/keep_aside.h"
#include "configurator/lang/lang_table.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

namespace {

// The reader's answer in parts, read once more: the editors' own loads keep
// only its English sentence. A parse error has its line and column (from 1).
struct FileProblem {
    std::string reason;
    int line = 0, column = 0;
};

FileProblem file_problem(const std::filesystem::path& file)
{
    FileProblem problem;
    std::string bytes;
    const ReadResult read = read_file_checked(file, bytes, 64u * 1024u * 1024u);
    if (!read) {
        problem.reason = read.reason;
        return problem;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    problem.line = problem.column = 1;
    if (parsed) {
        problem.reason = "no root element";
        return problem;
    }
    problem.reason = parsed.description();
    for (std::ptrdiff_t i = 0; i < parsed.offset && i < static_cast<std::ptrdiff_t>(bytes.size()); ++i) {
        if (bytes[static_cast<std::size_t>(i)] == '\n') {
            ++problem.line;
            problem.column = 1;
        } else {
            ++problem.column;
        }
    }
    return problem;
}

} // namespace

std::optional<std::filesystem::path> report_unreadable_file(QWidget* window, Dialogs& dialogs,
                                                            const LangTable& texts,
                                                            const std::filesystem::path& file)
{
    const FileProblem problem = file_problem(file);
    const QString path = qs(file.string());
    QString text;
    if (problem.line > 0) {
        text = qs(texts.text(Txt::DamagedFile))
                   .replace(QStringLiteral("%1"), path)
                   .replace(QStringLiteral("%2"), qs(problem.reason))
                   .replace(QStringLiteral("%3"), QString::number(problem.line))
                   .replace(QStringLiteral("%4"), QString::number(problem.column));
    } else {
        text = qs(texts.text(Txt::UnreadableFile)).replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), qs(problem.reason));
    }
    std::error_code ec;
    std::optional<std::filesystem::path> keep_as;
    if (std::filesystem::is_regular_file(file, ec)) {
        keep_as = keep_aside_name(file, std::chrono::system_clock::now());
        text += QStringLiteral("\n\n") +
                qs(texts.text(Txt::DamagedFileKept)).replace(QStringLiteral("%1"), qs(keep_as->filename().string()));
    }
    dialogs.error(window, text);
    return keep_as;
}

bool keep_unreadable_file(QWidget* window, Dialogs& dialogs, const std::filesystem::path& file,
                          std::optional<std::filesystem::path>& keep_as)
{
    if (!keep_as) return true;
    std::error_code ec;
    // Another copy may have taken the announced name meanwhile: never overwrite it.
    if (std::filesystem::exists(std::filesystem::symlink_status(*keep_as, ec)))
        keep_as = keep_aside_name(file, std::chrono::system_clock::now());
    std::string error;
    if (!keep_aside(file, *keep_as, error)) {
        dialogs.error(window, qs(error));
        return false;
    }
    keep_as.reset();
    return true;
}
