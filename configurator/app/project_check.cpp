/*
 * Loads a project's settings and its two frame lists, runs the editors' checks on them and gathers
 * each refusal as a text line in one report. check_project() fixes the order: settings, receive
 * list, transmit list, then the generators. The helpers append to the same report by reference, so
 * the order of the lines follows the order of the calls.
 */
#include "configurator/app/project_check.h"

#include "configurator/editors/frame_checks.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/frame_list_advice.h"

namespace fs = std::filesystem;

namespace {

// Any other status makes the caller mark the report unreadable and skip the checks of that file's
// content.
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
        // No advice either: a list that did not load has no rows to judge.
        return;
    }
    // The check gives at most one message, so a list adds at most one failure here; advice is
    // collected even when it fails.
    const auto failure = receive ? Controllo_dati_Receive(loaded.list, table) : Controllo_dati_Transmit(loaded.list, table);
    if (failure) add(report, file, *failure);
    for (const Advice& advice : frame_list_advice(loaded.list, kind, pgns))
        report.advice.push_back(file.filename().string() + ": " + advice_text(advice, pgns, table));
}

// What `bank` and `gsd` would refuse, by their own reading rules: a project
// that passes these compiles with both.
void check_generators(ProjectCheckReport& report, const ProjectFiles& files)
{
    const auto refused = [&report](std::string_view program, const GeneratorError& error) {
        if (error.kind == GeneratorError::Unreadable) report.unreadable = true;
        report.failures.push_back(std::string(program) + ": " + error.message);
    };
    const CompileResult bank = Compile_Bank(files);
    if (!bank) refused("bank", bank.error);
    // Runs even after the bank compiler has refused, so that one call reports the refusals of both
    // generators.
    const GsdTextResult gsd = project_gsd_text(files);
    if (!gsd.ok) refused("gsd", gsd.error);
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
    // A file that does not read has been reported once; the generators would only repeat it.
    if (!report.unreadable) check_generators(report, files);
    return report;
}
