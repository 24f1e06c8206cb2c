#include "configurator/app/command_line.h"

#include "configurator/app/edit_commands.h"
#include "configurator/app/program_folder.h"
#include "configurator/app/project_check.h"
#include "configurator/buslog/app/scan_command.h"
#include "configurator/datamap/ui/report_files.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/generators/import_project.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/lang/txt.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/workspace.h"

#include <cstdint>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// One line on stderr, whatever the message holds; answers `status`.
ExitStatus fail(std::string_view command, std::string_view message, ExitStatus status)
{
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar " << command << ": " << line << '\n';
    return status;
}

ExitStatus status_for(const GeneratorError& error)
{
    return error.kind == GeneratorError::Unreadable ? ExitStatus::FileError : ExitStatus::NotCorrect;
}

ExitStatus run_bank(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    const fs::path project = args[0];
    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(project));
    if (!compiled) return fail("bank", compiled.error.message, status_for(compiled.error));
    const bool given = args.size() == 2;
    const fs::path target = given ? fs::path(args[1]) : bank_path(project);
    const WriteResult written = given ? write_bank_file(compiled, target) : Save_Bank(compiled, project);
    if (!written) return fail("bank", written.error, ExitStatus::FileError);
    std::cout << "Wrote " << target.string() << " (" << compiled.bytes.size() << " bytes)\n";
    return ExitStatus::Ok;
}

ExitStatus run_gsd(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    const GsdTextResult text = project_gsd_text(ProjectFiles::in_folder(args[0]));
    if (!text.ok) return fail("gsd", text.error.message, status_for(text.error));
    const fs::path target = gsd_file_name(args[1]);
    const WriteResult written = write_file_atomic(target, text.text);
    if (!written) return fail("gsd", written.error, ExitStatus::FileError);
    std::cout << "Wrote " << target.string() << '\n';
    return ExitStatus::Ok;
}

ExitStatus run_check(const SubCommandCall& call)
{
    const PgnDatabaseLoad pgns = load_pgn_database(pgn_database_path(program_folder()));
    const ProjectCheckReport report = check_project(ProjectFiles::in_folder(call.args[0]), pgns.database);
    for (const auto& line : report.failures) fail("check", line, ExitStatus::NotCorrect);
    // Advice and a missing database inform; they never change the exit status.
    LangTable table;
    table.Default_Lang_Table();
    if (!pgns.available) std::cout << fill_text(table.text(Txt::PgnUnavailable), {pgns.why}) << '\n';
    for (const auto& line : report.advice) std::cout << table.text(Txt::PgnAdvicePrefix) << line << '\n';
    if (report.unreadable) return ExitStatus::FileError;
    if (!report.failures.empty()) return ExitStatus::NotCorrect;
    std::cout << "All checks passed\n";
    return ExitStatus::Ok;
}

ExitStatus run_report(const SubCommandCall& call)
{
    ReportOptions options;
    if (const auto separator = call.value("csv-separator")) {
        if (*separator != "," && *separator != ";")
            return fail("report", "--csv-separator takes \",\" or \";\", not \"" + *separator + "\" (see --help)",
                        ExitStatus::Usage);
        options.csv_separator = separator->front();
    }
    LangTable table;
    table.Default_Lang_Table();
    const PgnDatabaseLoad pgns = load_pgn_database(pgn_database_path(program_folder()));
    const ReportFiles written = write_report_files(call.args[0], call.args[1], pgns,
                                                   fill_text(table.text(Txt::PgnUnavailable), {pgns.why}), options);
    if (!written.ok)
        return fail("report", written.error,
                    written.compile_error ? status_for(*written.compile_error) : ExitStatus::FileError);
    std::cout << "Wrote " << written.html.string() << " and " << written.csv.string() << '\n';
    return ExitStatus::Ok;
}

ExitStatus run_import(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    AppState state;
    state.Lang_Table.Default_Lang_Table();
    prepare_workspace(state, args[1]);
    const ImportOutcome o = import_bank(args[0], state.Path_Projects, args[2], call.has("force"));
    for (const std::string& warning : o.warnings)
        std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar import-bank: warning: " << warning << '\n';
    switch (o.status) {
    case ImportOutcome::Done:
        std::cout << o.project.string() << '\n';
        return ExitStatus::Ok;
    case ImportOutcome::Refused:
        return fail("import-bank", o.message, ExitStatus::NotCorrect);
    case ImportOutcome::NameRefused:
        return fail("import-bank", state.text(o.name_message), ExitStatus::Usage);
    case ImportOutcome::FileError:
        break;
    }
    return fail("import-bank", o.message, ExitStatus::FileError);
}

// A new project, checked as the New Configuration window checks a name.
ExitStatus run_new(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    AppState state;
    state.Lang_Table.Default_Lang_Table();
    prepare_workspace(state, args[0]);
    const int message = create_new_project(state, args[1]);
    if (message != Project_Name_Ok) return fail("new", state.text(message), ExitStatus::Usage);
    std::cout << state.Proj_Path.string() << '\n';
    return ExitStatus::Ok;
}

constexpr SubCommand kSubCommands[] = {
    {"new", "WORKSPACE_DIR NAME", 2, 2,
     "Create the project NAME in WORKSPACE_DIR/PROJECTS (the workspace folders are\n"
     "made when missing), with the same name checks as the New Configuration\n"
     "window; prints the project's folder. The settings file is not touched.",
     false, run_new},
    {"bank", "PROJECT_DIR [OUT]", 1, 2,
     "Compile the project into the 4096-byte configuration image.\n"
     "OUT defaults to PROJECT_DIR/bin/bank.bin (the bin folder is created when missing).",
     true, run_bank},
    {"gsd", "PROJECT_DIR OUT", 2, 2,
     "Write the project's PROFIBUS GSD file. \".gsd\" is appended unless OUT already\n"
     "ends in it (in any case); an existing file is replaced.",
     true, run_gsd},
    {"check", "PROJECT_DIR", 1, 1,
     "Run the editors' checks on ParGen.xml and the two frame lists and print each\n"
     "failure with the editors' own texts. A missing file counts as empty.\n"
     "Then print what bank and gsd would refuse (\"bank: ...\", \"gsd: ...\"): a\n"
     "project that passes check compiles with both.\n"
     "Then print, as \"advice:\" lines on stdout, what canboat's PGN database\n"
     "(PGN/canboat.json beside the program) suggests about the frame lists;\n"
     "advice does not change the exit status.",
     true, run_check},
    {"report", "PROJECT_DIR OUT.html [--csv-separator ,|;]", 2, 2,
     "Write the project's commissioning report: OUT.html (one self-contained\n"
     "page: settings, both frame lists, the PROFIBUS input and output maps,\n"
     "the GSD modules, the SHA-256 of the compiled bank.bin, the date) and\n"
     "beside it OUT.csv, one line per mapped field for PLC tag import.\n"
     "--csv-separator \";\" writes the CSV with \";\" between fields and the decimal\n"
     "comma (0,0001): choose it when the spreadsheet's locale writes decimals\n"
     "with a comma (Italian, German, French, ...). The default \",\" writes the\n"
     "decimal point (0.0001), for locales that write decimals with a point.",
     true, run_report, {}, {"csv-separator"}},
    {"import-bank", "IMAGE WORKSPACE_DIR NAME [--force]", 3, 3,
     "Make the project NAME in WORKSPACE_DIR/PROJECTS from a 4096-byte\n"
     "configuration image (a bank.bin, or one read from a device): every value\n"
     "the image holds; mnemonics empty. An image whose checksum fails, or that\n"
     "holds values no project compiles to, is refused unless --force is given.\n"
     "The project folder appears complete or not at all.",
     false, run_import, {"force"}},
    {"set", "PROJECT_DIR NAME=VALUE...", 2, 32,
     "Set communication settings in ParGen.xml; NAME is an element of the file\n"
     "(NMEA2000_BAUDRATE: 0-8 or 250K; NMEA2000_TIMEOUT; NMEA2000_PEER_TO_PEER: 1/0;\n"
     "NMEA2000_ID_DEV; PROFIBUS_SLAVE_ID_DEV; PROFIBUS_SLAVE_BAUDRATE: 0;\n"
     "PROFIBUS_SLAVE_MODULE: 1/0), checked as the settings window checks them.\n"
     "Written atomically, then the project is checked and the result printed.",
     true, run_set},
    {"rx", "add|remove|list PROJECT_DIR [ATTRIBUTE=VALUE...|ROW]", 2, 32,
     "The receive list: add a row (rx add PROJECT_DIR PGN=127250 SourceAddress=1\n"
     "FastPacket=Y ...; attributes as in Receive_NMEA_2000_Frames.xml), remove row\n"
     "ROW (rx remove PROJECT_DIR 2), or print the rows (rx list PROJECT_DIR). The\n"
     "list must pass the receive window's check; written atomically, then checked.",
     false, run_rx},
    {"tx", "add|remove|list PROJECT_DIR [ATTRIBUTE=VALUE...|ROW]", 2, 32,
     "The transmit list, as rx (tx add PROJECT_DIR Priority=2 PGN=127488 OnTimer=Y\n"
     "OnTimer_Time=100 ...). SourceAddress defaults to the converter's NMEA2000_ID_DEV.",
     false, run_tx},
    {"export-lists", "PROJECT_DIR FILE.csv", 2, 2,
     "Write both frame lists as one comma-separated table: a header row, then one\n"
     "row per frame whose List column says receive or transmit.",
     true, run_export_lists},
    {"import-lists", "PROJECT_DIR FILE.csv", 2, 2,
     "Replace both frame lists with the rows of such a table (UTF-8, a BOM is\n"
     "skipped; commas; every column present). Each list must pass its window's\n"
     "check; any bad row refuses the whole file, naming its row and column, and\n"
     "nothing is written. Then the project is checked and the result printed.",
     true, run_import_lists},
    {"scan", kScanSynopsis, 1, SIZE_MAX, kScanDescription, false, run_scan, {},
     {"csv", "json", "format", "add-to", "pgn", "source"}},
};

} // namespace

std::span<const SubCommand> sub_commands()
{
    return kSubCommands;
}
