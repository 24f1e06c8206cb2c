#include "configurator/app/command_line.h"

#include "configurator/app/project_check.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"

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
  Orchestor_NMEA2000_DOZODEZEZarar bank PROJECT_DIR [OUT]
      Compile the project into the 4096-byte configuration image.
      OUT defaults to PROJECT_DIR/bin/bank.bin (the bin folder is created when missing).
  Orchestor_NMEA2000_DOZODEZEZarar gsd PROJECT_DIR OUT
      Write the project's PROFIBUS GSD file. ".gsd" is appended unless OUT already
      ends in it (in any case); an existing file is replaced.
  Orchestor_NMEA2000_DOZODEZEZarar check PROJECT_DIR
      Run the editors' checks on ParGen.xml and the two frame lists and print each
      failure with the editors' own texts. A missing file counts as empty.
  Orchestor_NMEA2000_DOZODEZEZarar --help
      Show this text.

These sub-commands need no display and open no window. Files are written
atomically: on any failure the earlier file stays as it was.

Exit status:
  0  success
  1  a check fails, or the configuration is not correct (a row the generators
     cannot use; for gsd also: both data lengths 0, or ParGen.xml missing)
  2  usage error (unknown arguments, PROJECT_DIR not a folder)
  3  a project file cannot be read or is not well-formed XML, or the output
     cannot be written
Errors are printed on stderr, one line each.
)";

// One line on stderr, whatever the message holds.
void print_error(std::string_view command, std::string_view message)
{
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "Orchestor_NMEA2000_DOZODEZEZarar " << command << ": " << line << '\n';
}

int usage_error(std::string_view command, std::string_view message)
{
    print_error(command, std::string(message) + " (see --help)");
    return kUsage;
}

int status_for(const GeneratorError& error)
{
    return error.kind == GeneratorError::Unreadable ? kFileError : kNotCorrect;
}

bool is_project_folder(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

int run_bank(const std::vector<std::string>& args)
{
    if (args.size() < 1 || args.size() > 2) return usage_error("bank", "expects PROJECT_DIR [OUT]");
    const fs::path project = args[0];
    if (!is_project_folder(project)) return usage_error("bank", "\"" + args[0] + "\" is not a folder");

    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(project));
    if (!compiled) {
        print_error("bank", compiled.error.message);
        return status_for(compiled.error);
    }
    const fs::path target = args.size() == 2 ? fs::path(args[1]) : bank_path(project);
    const WriteResult written = args.size() == 2 ? write_bank_file(compiled, target) : Save_Bank(compiled, project);
    if (!written) {
        print_error("bank", written.error);
        return kFileError;
    }
    std::cout << "Wrote " << target.string() << " (" << compiled.bytes.size() << " bytes)\n";
    return kOk;
}

int run_gsd(const std::vector<std::string>& args)
{
    if (args.size() != 2) return usage_error("gsd", "expects PROJECT_DIR OUT");
    const fs::path project = args[0];
    if (!is_project_folder(project)) return usage_error("gsd", "\"" + args[0] + "\" is not a folder");

    const GsdReadResult read = Read_GSD_Data(ProjectFiles::in_folder(project));
    if (read.status == GsdReadResult::Failed) {
        print_error("gsd", read.error.message);
        return status_for(read.error);
    }
    if (read.status == GsdReadResult::ParGenMissing) {
        print_error("gsd", kGsdNoParGenText);
        return kNotCorrect;
    }
    if (gsd_configuration_empty(read.data)) {
        print_error("gsd", kGsdNotCorrectText);
        return kNotCorrect;
    }
    const GsdTextResult text = gsd_text(read.data);
    if (!text.ok) {
        print_error("gsd", text.error.message);
        return kNotCorrect;
    }
    const fs::path target = gsd_file_name(args[1]);
    const WriteResult written = write_file_atomic(target, text.text);
    if (!written) {
        print_error("gsd", written.error);
        return kFileError;
    }
    std::cout << "Wrote " << target.string() << '\n';
    return kOk;
}

int run_check(const std::vector<std::string>& args)
{
    if (args.size() != 1) return usage_error("check", "expects PROJECT_DIR");
    const fs::path project = args[0];
    if (!is_project_folder(project)) return usage_error("check", "\"" + args[0] + "\" is not a folder");

    const ProjectCheckReport report = check_project(ProjectFiles::in_folder(project));
    for (const auto& line : report.failures) print_error("check", line);
    if (report.unreadable) return kFileError;
    if (!report.failures.empty()) return kNotCorrect;
    std::cout << "All checks passed\n";
    return kOk;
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
    if (command == "bank") return run_bank(args);
    if (command == "gsd") return run_gsd(args);
    if (command == "check") return run_check(args);
    return std::nullopt;
}
