#include "configurator/app/project_check.h"

#include "configurator/editors/frame_checks.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/frame_list_advice.h"

namespace fs = std::filesystem;

namespace {

bool loaded_or_missing(XmlLoadStatus status)
{
    return status == XmlLoadStatus::Loaded || status == XmlLoadStatus::Missing;
}

void add(ProjectCheckReport& report, const fs::path& file, const std::string& message)
{
    report.failures.push_back(file.filename().string() + ": " + message);
}

void check_list(ProjectCheckReport& report, const fs::path& file, ListKind kind, const LangTable& table,
                const PgnDatabase& pgns)
{
    const bool receive = kind == ListKind::Receive;
    const FrameListLoad loaded = load_frame_list(file, receive ? receive_schema() : transmit_schema());
    if (!loaded_or_missing(loaded.status)) {
        report.unreadable = true;
        add(report, file, loaded.message);
        return;
    }
    const auto failure = receive ? Controllo_dati_Receive(loaded.list, table) : Controllo_dati_Transmit(loaded.list, table);
    if (failure) add(report, file, *failure);
    for (const Advice& advice : frame_list_advice(loaded.list, kind, pgns))
        report.advice.push_back(file.filename().string() + ": " + advice_text(advice, pgns, table));
}

} // namespace

ProjectCheckReport check_project(const ProjectFiles& files, const PgnDatabase& pgns)
{
    // The command line has no workspace and so no language file: the built-in English texts.
    LangTable table;
    table.Default_Lang_Table();
    ProjectCheckReport report;

    const ParGenLoad settings = load_par_gen(files.par_gen);
    if (!loaded_or_missing(settings.status)) {
        report.unreadable = true;
        add(report, files.par_gen, settings.message);
    } else if (const auto entry = Controllo_Dati(settings.settings)) {
        add(report, files.par_gen, table.text(*entry));
    }
    check_list(report, files.receive, ListKind::Receive, table, pgns);
    check_list(report, files.transmit, ListKind::Transmit, table, pgns);
    return report;
}
