#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QStringList>

// The configurator's command line, read once: the windows with their
// options, the help text, or one headless sub-command.

// Exit status of the command line, with the words the help text gives it.
enum class ExitStatus : int { Ok = 0, NotCorrect = 1, Usage = 2, FileError = 3 };

struct ExitStatusText {
    ExitStatus status;
    const char* meaning;
};
std::span<const ExitStatusText> exit_status_texts();

// A sub-command's refusal: one line on stderr behind the program and the
// command's names, whatever line breaks the message holds; answers `status`.
ExitStatus command_failure(std::string_view command, std::string_view message, ExitStatus status);

// What a sub-command is run with: its arguments and the switches of its own given.
struct SubCommandCall {
    std::vector<std::string> args;
    std::vector<std::string> switches; // e.g. "force" for --force
    std::vector<std::pair<std::string, std::string>> values; // options with a value, e.g. {"csv", "out.csv"}

    bool has(std::string_view name) const;
    // The value of an option given once; nothing when not given.
    std::optional<std::string> value(std::string_view name) const;
    bool operator==(const SubCommandCall&) const = default;
};

// One headless sub-command. Adding a row to sub_commands() is all a new one
// needs: the parse checks its word, its switches and its argument count, the
// help text lists it.
struct SubCommand {
    std::string_view name;
    const char* synopsis;       // its arguments, as the help text shows them
    std::size_t min_args, max_args;
    const char* description;    // help lines, each indented by the help text
    bool project_first;         // the first argument must be an existing folder
    ExitStatus (*run)(const SubCommandCall& call);
    std::array<const char*, 2> switches{}; // its own switches ("force" for --force), unused ones null
    std::array<const char*, 6> valued{};   // its own options with a value ("csv" for --csv FILE), unused ones null
};
std::span<const SubCommand> sub_commands();

struct CommandLine {
    enum class Action {
        Windows,      // start the windows
        Help,         // print the help text
        Version,      // print the program's name and version
        Run,          // run `sub_command`
        UsageError,   // a known sub-command used wrongly: one line
        UnknownWords  // an unknown sub-command or option: one line too
    } action = Action::Windows;
    const SubCommand* sub_command = nullptr; // Run; UsageError when it concerns one
    SubCommandCall call;                     // Run: the sub-command's arguments and switches
    std::optional<std::string> workspace;    // Windows: --workspace DIR
    std::optional<std::string> maker_url;    // Windows: --maker-url URL
    std::string error;                       // UsageError, UnknownWords
    std::string program = "Orchestor_NMEA2000_DOZODEZEZarar"; // the name it was called by, for the help text

    bool operator==(const CommandLine&) const = default;
};

// Reads the arguments (the program's name first). Qt's own window options
// (-platform, -style, …) are accepted for the windows and left to Qt.
CommandLine parse_command_line(const QStringList& arguments);

// The whole help text, naming the program as `program` (as it was called:
// "orchestor" when installed).
std::string usage_text(const std::string& program = "Orchestor_NMEA2000_DOZODEZEZarar");

// "Orchestor_NMEA2000_DOZODEZEZarar 1.000": what --version prints.
std::string version_text();

// Carries out a parsed line that is not for the windows: prints the help or
// the version, or a usage error as one line ending "See --help." on stderr,
// or runs the sub-command. Nothing for Action::Windows.
std::optional<int> run_command_line(const CommandLine& line);
