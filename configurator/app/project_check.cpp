#include "configurator/app/project_check.h"

#include "configurator/editors/frame_checks.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/lang/lang_table.h"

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

void check_list(ProjectCheckReport& report, const fs::path& file, const FrameListFormat& format,
                std::optional<std::string> (*check)(const FrameList&, const LangTable&), const LangTable& table)
{
    const FrameListLoad loaded = load_frame_list(file, format);
    if (!loaded_or_missing(loaded.status)) {
        report.unreadable = true;
        add(report, file, loaded.message);
        return;
    }
    if (const auto failure = check(loaded.list, table)) add(report, file, *failure);
}

} // namespace

ProjectCheckReport check_project(const ProjectFiles& files)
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
    check_list(report, files.receive, receive_format(), Controllo_dati_Receive, table);
    check_list(report, files.transmit, transmit_format(), Controllo_dati_Transmit, table);
    return report;
}
