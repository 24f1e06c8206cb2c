#include "configurator/app/command_line.h"

#include "configurator/app/program_folder.h"
#include "configurator/app/project_check.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/datamap/ui/report_files.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/generators/import_project.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/pgn/pgn_texts.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/workspace.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 0;
constexpr int kNotCorrect = 1;
constexpr int kUsage = 2;
constexpr int kFileError = 3;

constexpr const char* kHelp =
    R"(Usage:
  Orchestor_NMEA2000_DOZODEZEZarar [--workspace DIR]      start the configurator's windows
  Orchestor_NMEA2000_DOZODEZEZarar new WORKSPACE_DIR NAME
      Create the project NAME in WORKSPACE_DIR/PROJECTS (the workspace folders are
      made when missing), with the same name checks as the New Configuration
      window; prints the project's folder. The settings file is not touched.
  Orchestor_NMEA2000_DOZODEZEZarar bank PROJECT_DIR [OUT]
      Compile the project into the 4096-byte configuration image.
      OUT defaults to PROJECT_DIR/bin/bank.bin (the bin folder is created when missing).
  Orchestor_NMEA2000_DOZODEZEZarar gsd PROJECT_DIR OUT
      Write the project's PROFIBUS GSD file. ".gsd" is appended unless OUT already
      ends in it (in any case); an existing file is replaced.
  Orchestor_NMEA2000_DOZODEZEZarar check PROJECT_DIR
      Run the editors' checks on ParGen.xml and the two frame lists and print each
      failure with the editors' own texts. A missing file counts as empty.
      Then print, as "advice:" lines on stdout, what canboat's PGN database
      (PGN/canboat.json beside the program) suggests about the frame lists;
      advice does not change the exit status.
  Orchestor_NMEA2000_DOZODEZEZarar report PROJECT_DIR OUT.html
      Write the project's commissioning report: OUT.html (one self-contained
      page: settings, both frame lists, the PROFIBUS input and output maps,
      the GSD modules, the SHA-256 of the compiled bank.bin, the date) and
      beside it OUT.csv, one line per mapped field for PLC tag import.
  Orchestor_NMEA2000_DOZODEZEZarar import-bank IMAGE WORKSPACE_DIR NAME [--force]
      Make the project NAME in WORKSPACE_DIR/PROJECTS from a 4096-byte
      configuration image (a bank.bin, or one read from a device): every value
      the image holds; mnemonics empty. An image whose checksum fails, or that
      holds values no project compiles to, is refused unless --force is given.
      The project folder appears complete or not at all.
  Orchestor_NMEA2000_DOZODEZEZarar --help
      Show this text.

These sub-commands need no display and open no window. Files are written
atomically: on any failure the earlier file stays as it was.

Exit status:
  0  success
  1  a check fails, or the configuration is not correct (a row the generators
     cannot use; for gsd also: both data lengths 0, or ParGen.xml missing);
     for import-bank: the image is refused
  2  usage error (unknown arguments, PROJECT_DIR not a folder); for new: a
     project name that is refused or already exists (new, import-bank)
  3  a project file cannot be read or is not well-formed XML, or the output
     cannot be written (import-bank: IMAGE cannot be read)
Errors are printed on stderr, one line each.
)";

// One line on stderr, whatever the message holds; answers `status`.
int fail(std::string_view command, std::string_view message, int status)
{
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar " << command << ": " << line << '\n';
    return status;
}

int status_for(const GeneratorError& error)
{
    return error.kind == GeneratorError::Unreadable ? kFileError : kNotCorrect;
}

// args[0] is the project folder, already checked; the rest follow it.
int run_bank(const fs::path& project, const std::vector<std::string>& args)
{
    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(project));
    if (!compiled) return fail("bank", compiled.error.message, status_for(compiled.error));
    const bool given = args.size() == 2;
    const fs::path target = given ? fs::path(args[1]) : bank_path(project);
    const WriteResult written = given ? write_bank_file(compiled, target) : Save_Bank(compiled, project);
    if (!written) return fail("bank", written.error, kFileError);
    std::cout << "Wrote " << target.string() << " (" << compiled.bytes.size() << " bytes)\n";
    return kOk;
}

int run_gsd(const fs::path& project, const std::vector<std::string>& args)
{
    const GsdReadResult read = Read_GSD_Data(ProjectFiles::in_folder(project));
    if (read.status == GsdReadResult::Failed) return fail("gsd", read.error.message, status_for(read.error));
    if (read.status == GsdReadResult::ParGenMissing) return fail("gsd", kGsdNoParGenText, kNotCorrect);
    if (gsd_configuration_empty(read.data)) return fail("gsd", kGsdNotCorrectText, kNotCorrect);
    const GsdTextResult text = gsd_text(read.data);
    if (!text.ok) return fail("gsd", text.error.message, kNotCorrect);
    const fs::path target = gsd_file_name(args[1]);
    const WriteResult written = write_file_atomic(target, text.text);
    if (!written) return fail("gsd", written.error, kFileError);
    std::cout << "Wrote " << target.string() << '\n';
    return kOk;
}

int run_check(const fs::path& project, const std::vector<std::string>&)
{
    const PgnDatabaseLoad pgns = load_pgn_database(pgn_database_path(program_folder()));
    const ProjectCheckReport report = check_project(ProjectFiles::in_folder(project), pgns.database);
    for (const auto& line : report.failures) fail("check", line, kNotCorrect);
    // Advice and a missing database inform; they never change the exit status.
    LangTable table;
    table.Default_Lang_Table();
    if (!pgns.available) std::cout << fill_text(table.text(pgn_text::Unavailable), {pgns.why}) << '\n';
    for (const auto& line : report.advice) std::cout << table.text(pgn_text::Advice_Prefix) << line << '\n';
    if (report.unreadable) return kFileError;
    if (!report.failures.empty()) return kNotCorrect;
    std::cout << "All checks passed\n";
    return kOk;
}

int run_report(const fs::path& project, const std::vector<std::string>& args)
{
    LangTable table;
    table.Default_Lang_Table();
    const PgnDatabaseLoad pgns = load_pgn_database(pgn_database_path(program_folder()));
    const ReportFiles written =
        write_report_files(project, args[1], pgns, fill_text(table.text(pgn_text::Unavailable), {pgns.why}));
    if (!written.ok) return fail("report", written.error, written.compile_error ? status_for(*written.compile_error) : kFileError);
    std::cout << "Wrote " << written.html.string() << " and " << written.csv.string() << '\n';
    return kOk;
}

int run_import(std::vector<std::string> args)
{
    const auto force = std::find(args.begin(), args.end(), "--force");
    const bool forced = force != args.end();
    if (forced) args.erase(force);
    if (args.size() != 3) return fail("import-bank", "expects IMAGE WORKSPACE_DIR NAME [--force] (see --help)", kUsage);
    AppState state;
    state.Lang_Table.Default_Lang_Table();
    prepare_workspace(state, args[1]);
    const ImportOutcome o = import_bank(args[0], state.Path_Projects, args[2], forced);
    for (const std::string& warning : o.warnings) std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar import-bank: warning: " << warning << '\n';
    switch (o.status) {
    case ImportOutcome::Done: std::cout << o.project.string() << '\n'; return kOk;
    case ImportOutcome::Refused: return fail("import-bank", o.message, kNotCorrect);
    case ImportOutcome::NameRefused: return fail("import-bank", state.text(o.name_message), kUsage);
    case ImportOutcome::FileError: break;
    }
    return fail("import-bank", o.message, kFileError);
}

// A new project, checked as the New Configuration window checks a name.
int run_new(const std::vector<std::string>& args)
{
    if (args.size() != 2) return fail("new", "expects WORKSPACE_DIR NAME (see --help)", kUsage);
    AppState state;
    state.Lang_Table.Default_Lang_Table();
    prepare_workspace(state, args[0]);
    const int message = create_new_project(state, args[1]);
    if (message != Project_Name_Ok) return fail("new", state.text(message), kUsage);
    std::cout << state.Proj_Path.string() << '\n';
    return kOk;
}

struct SubCommand {
    std::string_view name;
    std::size_t min_args, max_args;
    const char* expects;
    int (*run)(const fs::path& project, const std::vector<std::string>& args);
};

constexpr SubCommand kSubCommands[] = {
    {"bank", 1, 2, "expects PROJECT_DIR [OUT]", run_bank},
    {"gsd", 2, 2, "expects PROJECT_DIR OUT", run_gsd},
    {"check", 1, 1, "expects PROJECT_DIR", run_check},
    {"report", 2, 2, "expects PROJECT_DIR OUT.html", run_report},
};

int run_sub_command(const SubCommand& sub, const std::vector<std::string>& args)
{
    if (args.size() < sub.min_args || args.size() > sub.max_args)
        return fail(sub.name, std::string(sub.expects) + " (see --help)", kUsage);
    const fs::path project = args[0];
    std::error_code ec;
    if (!fs::is_directory(project, ec))
        return fail(sub.name, "\"" + args[0] + "\" is not a folder (see --help)", kUsage);
    return sub.run(project, args);
}

} // namespace

std::optional<int> run_command_line(int argc, char* argv[])
{
    if (argc < 2 || !argv || !argv[1]) return std::nullopt;
    const std::string_view command = argv[1];
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);

    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kHelp;
        return kOk;
    }
    if (command == "new") return run_new(args);
    if (command == "import-bank") return run_import(args);
    for (const SubCommand& sub : kSubCommands)
        if (command == sub.name) return run_sub_command(sub, args);
    return std::nullopt;
}
