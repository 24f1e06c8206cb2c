/*
 * Maps each sub-command name to its argument limits, help text, handler and options in one
 * constant table, which sub_commands() hands out. Handlers that write output from a project share
 * a path: check the project, let gate() stop or pass it, generate and write, then print where the
 * result went. Handlers that make a project prepare a workspace state first and use
 * folder_problem() to report folders that cannot be made. The exit status tells wrong usage,
 * refused content and file errors apart.
 */
#include "common/text.h"
#include "configurator/app/command_line.h"

#include "configurator/app/edit_commands.h"
#include "configurator/app/program_folder.h"
#include "configurator/buslog/app/scan_command.h"
#include "configurator/datamap/ui/report_files.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/generators/import_project.h"
#include "configurator/editors/project_schema.h"
#include "configurator/generators/project_check.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/lang/txt.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/workspace.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Loops that print several lines ignore the returned status and choose the final one after the
// last line.
ExitStatus fail(std::string_view command, std::string_view message, ExitStatus status)
{
    return command_failure(command, message, status);
}

// Separates a file that could not be read from one that was read but whose content is refused.
ExitStatus status_for(const GeneratorError& error)
{
    return error.kind == GeneratorError::Unreadable ? ExitStatus::FileError : ExitStatus::NotCorrect;
}

// One unreadable file outweighs the content errors: with three errors of which only the second is
// Unreadable, the result is FileError. An empty list gives NotCorrect.
ExitStatus status_for(const std::vector<GeneratorError>& errors)
{
    for (const GeneratorError& e : errors)
        if (e.kind == GeneratorError::Unreadable) return ExitStatus::FileError;
    return ExitStatus::NotCorrect;
}

// Takes the folder from program_folder() because sub-commands run without a QApplication. Each
// call goes through the loader again, so a handler that needs the result more than once keeps it,
// as run_check() and run_report() do.
PgnDatabaseLoad program_pgn_database()
{
    return load_pgn_database(pgn_database_path(program_folder()));
}

// The gate before every output: check's judgement of the project. A refused
// project gets check's lines, exit 1 (3 when a file does not read) and no
// file; with --force the lines are said and the output is written all the same.
std::optional<ExitStatus> gate(std::string_view command, const SubCommandCall& call, const ProjectCheckReport& report)
{
    // An empty result means the caller may go on; a status means it must return that status and
    // write nothing.
    if (report.passes()) return std::nullopt;
    // --force does not get past an unreadable file: the flag is then treated as not given, so the
    // lines carry no \"--force: \" prefix and the result is FileError.
    const bool force = call.has("force") && !report.unreadable;
    for (const std::string& line : report.failures())
        fail(command, force ? "--force: " + line : line, ExitStatus::NotCorrect);
    if (force) return std::nullopt;
    if (report.unreadable) return ExitStatus::FileError;
    fail(command, "the project does not pass check: nothing written (--force writes it all the same)",
         ExitStatus::NotCorrect);
    return ExitStatus::NotCorrect;
}

// For handlers that need only the verdict. It takes the first argument as the project folder, so
// it suits just the sub-commands whose argument list starts with one. run_report() uses the other
// overload because it also turns the findings into marks.
std::optional<ExitStatus> gate(std::string_view command, const SubCommandCall& call)
{
    return gate(command, call, check_project(ProjectFiles::in_folder(call.args[0]), program_pgn_database().database));
}

// An output named in a folder that is not there: said as such, not as a
// temporary file that cannot be made.
std::optional<ExitStatus> missing_folder(std::string_view command, const fs::path& target)
{
    // A bare name such as \"out.bin\" has an empty parent path and means the current folder, so it
    // passes; \"x/out.bin\" is refused when x does not exist.
    const fs::path folder = target.parent_path();
    std::error_code ec;
    // A folder that exists but cannot take the file is the write's to say.
    if (folder.empty() || fs::exists(folder, ec)) return std::nullopt;
    return fail(command, "the folder \"" + folder.string() + "\" does not exist", ExitStatus::FileError);
}

ExitStatus run_bank(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    if (const auto refused = gate("bank", call)) return *refused;
    const fs::path project = args[0];
    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(project));
    // --force passes the gate, not the compiler. An error here still ends the run, since there is
    // no complete image to write; every error is printed before the status for the whole set is
    // returned.
    if (!compiled) {
        for (const GeneratorError& e : compiled.errors) fail("bank", e.message, status_for(e));
        return status_for(compiled.errors);
    }
    // The table allows one or two arguments: \"bank P\" writes to bank_path(P), \"bank P out.bin\"
    // writes to out.bin.
    const bool given = args.size() == 2;
    const fs::path target = given ? fs::path(args[1]) : bank_path(project);
    // Only a path the user typed is tested. The default lies in the project's bin folder, which
    // may rightly be absent before the first compile.
    if (given)
        if (const auto missing = missing_folder("bank", target)) return *missing;
    // Save_Bank() is given the project, not the target, while the success line prints the target
    // from bank_path(). The two must keep naming the same file.
    const WriteResult written = given ? write_bank_file(compiled, target) : Save_Bank(compiled, project);
    if (!written) return fail("bank", written.error, ExitStatus::FileError);
    std::cout << "Wrote " << target.string() << " (" << compiled.bytes.size() << " bytes)\n";
    return ExitStatus::Ok;
}

ExitStatus run_gsd(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    if (const auto refused = gate("gsd", call)) return *refused;
    const GsdTextResult text = project_gsd_text(ProjectFiles::in_folder(args[0]));
    if (!text.ok) return fail("gsd", text.error.message, status_for(text.error));
    // The extension is settled first, so that the folder test, the write and the printed line all
    // use the same path.
    const fs::path target = gsd_file_name(args[1]);
    if (const auto missing = missing_folder("gsd", target)) return *missing;
    // Reached only once the whole text exists, so a generator error leaves an existing GSD file as
    // it was.
    const WriteResult written = write_file_atomic(target, text.text);
    if (!written) return fail("gsd", written.error, ExitStatus::FileError);
    std::cout << "Wrote " << target.string() << '\n';
    return ExitStatus::Ok;
}

ExitStatus run_check(const SubCommandCall& call)
{
    // Kept whole rather than only its database, because the lines below also need to know whether
    // it was available and, if not, why.
    const PgnDatabaseLoad pgns = program_pgn_database();
    const ProjectCheckReport report = check_project(ProjectFiles::in_folder(call.args[0]), pgns.database);
    for (const auto& line : report.failures()) fail("check", line, ExitStatus::NotCorrect);
    // Advice and a missing database inform; they never change the exit status.
    LangTable table;
    table.Default_Lang_Table();
    if (!pgns.available) std::cout << fill_text(table.text(Txt::PgnUnavailable), {pgns.why}) << '\n';
    for (const auto& line : report.advice()) std::cout << table.text(Txt::PgnAdvicePrefix) << line << '\n';
    // Tested before passes(), so a project with both an unreadable file and refused rows ends with
    // FileError, not NotCorrect.
    if (report.unreadable) return ExitStatus::FileError;
    if (!report.passes()) return ExitStatus::NotCorrect;
    std::cout << "All checks passed\n";
    return ExitStatus::Ok;
}

// check's refusals as the report's red marks, each on its list, row and column.
std::vector<ReportMark> report_marks(const ProjectCheckReport& checked)
{
    std::vector<ReportMark> marks;
    for (const CheckFinding& f : checked.findings) {
        // Findings of any other severity are left out, so advice does not turn into a red mark.
        if (f.severity != FindingSeverity::Error) continue;
        // The default for a finding whose file is none of the three project files, so its message
        // still appears in the report. The names are compared without regard to case.
        ReportList list = ReportList::Project;
        if (equals_ignore_case(f.file, kParGenFile)) list = ReportList::Settings;
        else if (equals_ignore_case(f.file, kReceiveFile)) list = ReportList::Receive;
        else if (equals_ignore_case(f.file, kTransmitFile)) list = ReportList::Transmit;
        marks.push_back({list, f.row, f.column, f.message});
    }
    return marks;
}

ExitStatus run_report(const SubCommandCall& call)
{
    ReportOptions options;
    // Settled before the database and the project are loaded, so a wrong option costs no work and
    // is reported as a usage error.
    if (const auto separator = call.value("csv-separator")) {
        // Compares the whole text, so an empty value or \";;\" is refused and front() below has
        // exactly one character to take.
        if (*separator != "," && *separator != ";")
            return fail("report", "--csv-separator takes \",\" or \";\", not \"" + *separator + "\" (see --help)",
                        ExitStatus::Usage);
        options.csv_separator = separator->front();
    }
    LangTable table;
    table.Default_Lang_Table();
    const PgnDatabaseLoad pgns = program_pgn_database();
    // One check serves the gate, the fails_check flag and the marks, so the three cannot disagree
    // about the project.
    const ProjectCheckReport checked = check_project(ProjectFiles::in_folder(call.args[0]), pgns.database);
    if (const auto refused = gate("report", call, checked)) return *refused;
    // Past the gate this is true only when --force let a readable but refused project through.
    options.fails_check = !checked.passes();
    options.marks = report_marks(checked);
    const fs::path target = report_html_path(call.args[1]);
    if (const auto missing = missing_folder("report", target)) return *missing;
    // Works from the project folder, not from the check's result, so the files are read again
    // here; the marks computed above must still fit those rows.
    const ReportFiles written = write_report_files(call.args[0], target, pgns,
                                                   fill_text(table.text(Txt::PgnUnavailable), {pgns.why}), options);
    // A compile error carries its own kind and is mapped like the other generator errors; without
    // one, the failure counts as a file error.
    if (!written.ok)
        return fail("report", written.error,
                    written.compile_error ? status_for(*written.compile_error) : ExitStatus::FileError);
    std::cout << "Wrote " << written.html.string() << " and " << written.csv.string() << '\n';
    return ExitStatus::Ok;
}

// The workspace, its PROJECTS folder and a project folder in it, each made
// or named with the system's words: nothing when the cause of a refusal lies
// elsewhere (the name itself).
std::optional<std::string> folder_problem(const AppState& state, const std::string& name)
{
    std::error_code ec;
    // Makes one folder and returns the reason it could not, or nothing on success. The error of
    // the creation has its own variable because is_directory() overwrites the shared one, and the
    // message needs the first.
    const auto cannot_make = [&](const fs::path& folder, bool parents) -> std::optional<std::string> {
        std::error_code made;
        if (parents) fs::create_directories(folder, made);
        else fs::create_directory(folder, made);
        // Success needs both no error and a real directory. If no error was set but the path is
        // still not a directory, the text for not_a_directory is used instead of an empty cause.
        if (!made && fs::is_directory(folder, ec)) return std::nullopt;
        return "cannot make the folder \"" + folder.string() + "\": " +
               (made ? made.message() : std::make_error_code(std::errc::not_a_directory).message());
    };
    // The workspace comes first and may need its parents made too; the projects folder is then
    // made as a single level.
    if (!fs::is_directory(state.Path_Exe, ec))
        if (auto why = cannot_make(state.Path_Exe, true)) return why;
    if (!fs::is_directory(state.Path_Projects, ec))
        if (auto why = cannot_make(state.Path_Projects, false)) return why;
    // An empty name asks about the two upper folders only, as run_import() does. A name the check
    // itself refuses also returns nothing, which leaves the caller to print the name's own
    // message.
    if (name.empty() || check_new_project_name(state.Path_Projects, name) != Project_Name_Ok) return std::nullopt;
    const fs::path folder = state.Path_Projects / name;
    std::error_code made;
    // Tries the creation for real, because that is what brings out the system's reason, such as a
    // denied permission.
    if (fs::create_directory(folder, made)) {
        fs::remove(folder, ec); // it could be made after all: the refusal was the name's
        return std::nullopt;
    }
    return "cannot make the folder \"" + folder.string() + "\": " + made.message();
}

ExitStatus run_import(const SubCommandCall& call)
{
    const std::vector<std::string>& args = call.args;
    AppState state;
    state.Lang_Table.Default_Lang_Table();
    // Comes before any use of the state's paths, which the folder test and the import below read.
    prepare_workspace(state, args[1]);
    if (const auto why = folder_problem(state, "")) return fail("import-bank", *why, ExitStatus::FileError);
    const ImportOutcome o = import_bank(args[0], state.Path_Projects, args[2], call.has("force"));
    // Printed before the status is looked at, so warnings also appear for an import that is then
    // refused. They go to stderr, which leaves stdout with just the project path for a script to
    // read.
    for (const std::string& warning : o.warnings)
        std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar import-bank: warning: " << warning << '\n';
    switch (o.status) {
    case ImportOutcome::Done:
        std::cout << o.project.string() << '\n';
        return ExitStatus::Ok;
    case ImportOutcome::Refused:
        // Without a list of reasons there is only the single message, and no hint about --force
        // follows it.
        if (o.reasons.empty()) return fail("import-bank", o.message, ExitStatus::NotCorrect);
        for (const std::string& reason : o.reasons) fail("import-bank", reason, ExitStatus::NotCorrect);
        return fail("import-bank", "--force imports what a project can hold, and says per row what it holds instead",
                    ExitStatus::NotCorrect);
    case ImportOutcome::NameRefused:
        // The outcome carries a message number, which is looked up in the language table filled
        // above. A bad name is a wrong argument, hence Usage.
        return fail("import-bank", state.text(o.name_message), ExitStatus::Usage);
    case ImportOutcome::FileError:
        // Leaves the switch for the shared return below, which reports the outcome's message as a
        // file error.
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
    // Creation is tried first and explained only if it fails, so a successful run never makes the
    // trial folder that folder_problem() uses.
    const int message = create_new_project(state, args[1]);
    if (message != Project_Name_Ok) {
        // A folder that cannot be made gives FileError; otherwise the refusal is the name's and
        // gives Usage. This call can itself make missing workspace folders, even though the
        // command then fails.
        if (const auto why = folder_problem(state, args[1])) return fail("new", *why, ExitStatus::FileError);
        return fail("new", state.text(message), ExitStatus::Usage);
    }
    // Read only after success; the path printed is the one stored in the state, not one put
    // together from the arguments.
    std::cout << state.Proj_Path.string() << '\n';
    return ExitStatus::Ok;
}

// The two numbers in a row are the fewest and most arguments: bank takes 1 or 2, scan has no
// practical upper limit. Handlers index their arguments without testing the count, so the lower
// number must cover what they read unasked; run_import() reads args[2] and so needs 3. The first
// option list holds flags asked for with has(), the second options read with value(). An option a
// handler reads must be listed here as well.
constexpr SubCommand kSubCommands[] = {
    {"new", "WORKSPACE_DIR NAME", 2, 2,
     "Create the project NAME in WORKSPACE_DIR/PROJECTS (the workspace folders are\n"
     "made when missing), with the same name checks as the New Configuration\n"
     "window; prints the project's folder. The settings file is not touched.",
     false, run_new},
    {"bank", "PROJECT_DIR [OUT] [--force]", 1, 2,
     "Compile the project into the 4096-byte configuration image.\n"
     "OUT defaults to PROJECT_DIR/bin/bank.bin (the bin folder is created when missing).\n"
     "Runs check first: a project check refuses is refused (exit 1, nothing\n"
     "written) unless --force is given.",
     true, run_bank, {"force"}},
    {"gsd", "PROJECT_DIR OUT [--force]", 2, 2,
     "Write the project's PROFIBUS GSD file. \".gsd\" is appended unless OUT already\n"
     "ends in it (in any case); an existing file is replaced. Runs check first,\n"
     "as bank does.",
     true, run_gsd, {"force"}},
    {"check", "PROJECT_DIR", 1, 1,
     "Judge every row the image compiler and the GSD generator read, as they\n"
     "read it: the editors' checks (their own texts first, then the row, the\n"
     "column and what the text reads as), rows after a blank key cell or past\n"
     "row 30, ticks other than \"Y\" that the image counts, then what bank and gsd\n"
     "refuse (\"bank: ...\", \"gsd: ...\"). Every error of every file, one line\n"
     "each, on stderr. A missing file counts as empty.\n"
     "Then \"advice:\" lines on stdout: what canboat's PGN database (PGN/canboat.json\n"
     "beside the program) suggests, byte ranges that cut a field, Start Byte or\n"
     "Num Bytes on a single frame, transmit rows without a trigger, numbers that\n"
     "read unlike they look; advice does not change the exit status.",
     true, run_check},
    {"report", "PROJECT_DIR OUT[.html] [--force] [--csv-separator ,|;]", 2, 2,
     "Write the project's commissioning report: OUT.html (\".html\" is appended\n"
     "unless OUT ends in it; one self-contained page: settings, both frame lists,\n"
     "the PROFIBUS input and output maps, the GSD modules, the SHA-256 of the\n"
     "compiled bank.bin, the date) and beside it OUT.csv, one line per mapped\n"
     "field for PLC tag import. Runs check first, as bank does; with --force the\n"
     "report marks in red every row and value check refuses.\n"
     "--csv-separator \";\" writes the CSV with \";\" between fields and the decimal\n"
     "comma (0,0001): choose it when the spreadsheet's locale writes decimals\n"
     "with a comma (Italian, German, French, ...). The default \",\" writes the\n"
     "decimal point (0.0001), for locales that write decimals with a point.",
     true, run_report, {"force"}, {"csv-separator"}},
    {"import-bank", "IMAGE WORKSPACE_DIR NAME [--force]", 3, 3,
     "Make the project NAME in WORKSPACE_DIR/PROJECTS from a 4096-byte\n"
     "configuration image (a bank.bin, or one read from a device): every value\n"
     "the image holds; mnemonics empty. An image whose checksum fails, or that\n"
     "holds what no checked project compiles to (identifier bits, rows laid over\n"
     "each other), is refused by list, row and PROFIBUS bytes unless --force is\n"
     "given; --force keeps what the image holds and says per row what the\n"
     "project holds instead. The project folder appears complete or not at all.",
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

// The span refers to a constant array with static lifetime, so callers may keep it for the whole
// run.
std::span<const SubCommand> sub_commands()
{
    return kSubCommands;
}
