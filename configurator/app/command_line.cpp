/*
 * Turns the program's arguments into one CommandLine value and then carries that value out.
 * parse_command_line registers every option the parser may meet and hands over to parse_words,
 * which decides the action and checks the options against the chosen sub-command. run_command_line
 * prints a text or an error, or calls the sub-command's function, and answers with the exit
 * status. The rows of sub_commands() drive the registration, the checks and the help text alike,
 * so these follow the table without edits here.
 */
#include "configurator/app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <filesystem>
#include <iostream>

#include "configurator/shell/version_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "Orchestor_NMEA2000_DOZODEZEZarar";

// The help text prints the rows in this order. Further lines of a meaning start without spaces
// because usage_text indents them.
constexpr ExitStatusText kExitStatus[] = {
    {ExitStatus::Ok, "success"},
    {ExitStatus::NotCorrect, "a check fails; for bank, gsd and report: the project does not pass check\n"
                             "(without --force); for import-bank: the image is refused"},
    {ExitStatus::Usage, "usage error (unknown sub-command or option, wrong arguments, PROJECT_DIR\n"
                        "not a folder); a project name that is refused or already exists (new,\n"
                        "import-bank)"},
    {ExitStatus::FileError, "a project file cannot be read or is not well-formed XML, the output\n"
                            "cannot be written or its folder does not exist, or a workspace or\n"
                            "project folder cannot be made (import-bank: IMAGE cannot be read; scan:\n"
                            "a LOG cannot be read or is not a bus log of a known format)"},
};

// Qt's own window options: QApplication takes them out of the arguments itself.
struct QtOption {
    const char* name;
    // Must match how Qt reads the option: with true the parser takes the next word as its value,
    // with false that word stays a positional argument and could be read as a sub-command.
    bool takes_value;
};
// Registered only so that the parser does not reject them as unknown. Their values are not read
// here, and next to a sub-command they are refused like any option it does not list.
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true}, {"qwindowicon", true}, {"geometry", true},
    {"display", true},  {"session", true},           {"style", true},          {"stylesheet", true},
    {"reverse", false}, {"widgetcount", false},
};

const QString kWorkspace = QStringLiteral("workspace");
const QString kMakerUrl = QStringLiteral("maker-url");

// Puts `by` in front of each line and ends the text with a line break: "a\nb" with two spaces
// becomes "  a\n  b\n". `lines` should not end in a line break itself, or a line holding only the
// indent follows.
std::string indented(std::string_view lines, std::string_view by)
{
    std::string out(by);
    for (char c : lines) {
        out.push_back(c);
        if (c == '\n') out.append(by);
    }
    return out + '\n';
}

// The result has no sub_command, so the printed error names the program alone. Both actions are
// printed the same way by run_command_line.
CommandLine usage_error(std::string message, bool show_usage)
{
    CommandLine line;
    line.action = show_usage ? CommandLine::Action::UnknownWords : CommandLine::Action::UsageError;
    line.error = std::move(message);
    return line;
}

bool has_switch(const SubCommand& sub, std::string_view name)
{
    // Unused slots are null and must be skipped before the comparison, since a string_view cannot
    // be made from a null pointer.
    for (const char* s : sub.switches)
        if (s && name == s) return true;
    return false;
}

bool has_option(const SubCommand& sub, std::string_view name)
{
    for (const char* s : sub.valued)
        if (s && name == s) return true;
    return false;
}

// Covers switches and valued options of every row. It tells a sub-command's option given without
// its sub-command from the window options, which are fine there.
bool is_switch_of_a_sub_command(const QString& name)
{
    for (const SubCommand& sub : sub_commands())
        if (has_switch(sub, name.toStdString()) || has_option(sub, name.toStdString())) return true;
    return false;
}

// The match is exact, case included. The pointer is kept in CommandLine, so the rows behind
// sub_commands() must outlive the parsed line.
const SubCommand* find_sub_command(std::string_view name)
{
    for (const SubCommand& sub : sub_commands())
        if (sub.name == name) return &sub;
    return nullptr;
}

} // namespace

bool SubCommandCall::has(std::string_view name) const
{
    for (const std::string& s : switches)
        if (s == name) return true;
    return false;
}

std::optional<std::string> SubCommandCall::value(std::string_view name) const
{
    for (const auto& [option, value] : values)
        if (option == name) return value;
    return std::nullopt;
}

std::span<const ExitStatusText> exit_status_texts()
{
    return kExitStatus;
}

ExitStatus command_failure(std::string_view command, std::string_view message, ExitStatus status)
{
    std::string line(message);
    // Each break character becomes one space, so "a\r\nb" is printed with two spaces between a and
    // b.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << kProgram << ' ' << command << ": " << line << '\n';
    return status;
}

std::string version_text()
{
    return std::string(kProgram) + " " + Own_Version;
}

std::string usage_text(const std::string& called)
{
    const std::string program = "  " + called;
    std::string text = "Usage:\n";
    text += program + " [--workspace DIR] [--maker-url URL]\n";
    text += indented("Start the configurator's windows on the workspace DIR, asking the maker's site\n"
                     "at URL for new versions. Without --workspace the workspace is the program's\n"
                     "folder; where that folder cannot be written (an installed program), the\n"
                     "user's data folder (~/.local/share/Orchestor).",
                     "      ");
    for (const SubCommand& sub : sub_commands()) {
        text += program + " " + std::string(sub.name) + " " + sub.synopsis + "\n";
        text += indented(sub.description, "      ");
    }
    text += program + " --help\n      Show this text.\n";
    text += program + " --version\n      Show the program's name and version.\n\n";
    text += "The sub-commands need no display and open no window. Files are written\n"
            "atomically: on any failure the earlier file stays as it was. An argument\n"
            "that begins with \"-\" follows \"--\".\n\n"
            "Exit status:\n";
    // The prefix is two spaces, one digit and two spaces, five characters in all. substr(5) cuts
    // the same width from the first line of the indented meaning, so the following lines stand
    // exactly under it. This holds while each status has a single digit.
    for (const ExitStatusText& e : kExitStatus)
        text += "  " + std::to_string(static_cast<int>(e.status)) + "  " + indented(e.meaning, "     ").substr(5);
    text += "Errors are printed on stderr, one line each.\n";
    return text;
}

namespace {
// Declared ahead because parse_command_line calls it before its definition. Both unnamed namespace
// blocks are the same namespace within this source file, so the two match.
CommandLine parse_words(QCommandLineParser& parser, const QStringList& arguments, const QCommandLineOption& help,
                        const QCommandLineOption& version);
} // namespace

// The parser is given the options of all sub-commands together, because the sub-command is known
// only after parsing. Whether an option suits the one chosen is settled in parse_words.
CommandLine parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-style fusion" as Qt writes its own options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(version);
    // The value name, here DIR, is what makes an option take a value. The descriptions stay empty
    // because usage_text writes the help instead of Qt.
    parser.addOption(QCommandLineOption(kWorkspace, QString(), QStringLiteral("DIR")));
    parser.addOption(QCommandLineOption(kMakerUrl, QString(), QStringLiteral("URL")));
    for (const QtOption& q : kQtOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(q.name), QString(),
                                            q.takes_value ? QStringLiteral("VALUE") : QString()));
    // Sub-commands may share an option, but the parser accepts a name only once, so the names are
    // collected without duplicates first.
    QStringList switches;
    for (const SubCommand& sub : sub_commands())
        for (const char* name : sub.switches)
            if (name && !switches.contains(QString::fromLatin1(name))) switches << QString::fromLatin1(name);
    for (const QString& name : switches) parser.addOption(QCommandLineOption(name));
    QStringList valued;
    for (const SubCommand& sub : sub_commands())
        for (const char* name : sub.valued)
            if (name && !valued.contains(QString::fromLatin1(name))) valued << QString::fromLatin1(name);
    // The parser holds one form per name. A name must therefore not be a switch in one sub-command
    // and take a value in another.
    for (const QString& name : valued)
        if (!switches.contains(name)) parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("VALUE")));

    // Only the last path component is kept: "/usr/bin/orchestor" gives "orchestor". If nothing is
    // left, the default in CommandLine stands.
    const std::string called =
        arguments.isEmpty() ? std::string(kProgram) : fs::path(arguments.front().toStdString()).filename().string();
    CommandLine parsed = parse_words(parser, arguments, help, version);
    if (!called.empty()) parsed.program = called;
    return parsed;
}

namespace {

CommandLine parse_words(QCommandLineParser& parser, const QStringList& arguments, const QCommandLineOption& help,
                        const QCommandLineOption& version)
{
    // parse() returns its failure, where process() would print a message and end the program. As
    // this comes first, an unknown option is an error even beside --help.
    if (!parser.parse(arguments)) return usage_error(parser.errorText().toStdString(), true);
    const QStringList words = parser.positionalArguments();
    // Help wins over the version, over an unknown sub-command and over wrong arguments. The bare
    // word counts only in first place, so a sub-command called "help" could never be reached.
    if (parser.isSet(help) || (!words.isEmpty() && words.front() == QStringLiteral("help"))) {
        CommandLine line;
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        CommandLine line;
        line.action = CommandLine::Action::Version;
        return line;
    }

    if (words.isEmpty()) {
        // Starting the windows while dropping an option such as --force would hide a forgotten
        // sub-command, so this is refused.
        for (const QString& given : parser.optionNames())
            if (is_switch_of_a_sub_command(given))
                return usage_error("the option \"" + given.toStdString() + "\" belongs to a sub-command", true);
        CommandLine line;
        if (parser.isSet(kWorkspace)) {
            // When the option is repeated, value() gives the last one.
            line.workspace = parser.value(kWorkspace).toStdString();
            if (line.workspace->empty()) return usage_error("--workspace needs a folder", false);
        }
        if (parser.isSet(kMakerUrl)) line.maker_url = parser.value(kMakerUrl).toStdString();
        return line;
    }

    const std::string name = words.front().toStdString();
    const SubCommand* sub = find_sub_command(name);
    if (!sub) return usage_error("unknown sub-command \"" + name + "\"", true);
    CommandLine line;
    line.action = CommandLine::Action::Run;
    line.sub_command = sub;
    // The other options belong to the windows or to other sub-commands; one
    // silently ignored would mislead.
    for (const QString& given : parser.optionNames()) {
        const std::string option = given.toStdString();
        if (has_option(*sub, option)) {
            // values() collects every occurrence, so "--csv a --csv b" yields two entries and is
            // refused instead of one silently winning.
            const QStringList given_values = parser.values(given);
            if (given_values.size() > 1) return usage_error("--" + option + " is given more than once", false);
            if (given_values.front().isEmpty()) return usage_error("--" + option + " needs a value", false);
            if (!line.call.value(option)) line.call.values.emplace_back(option, given_values.front().toStdString());
            continue;
        }
        if (!has_switch(*sub, option))
            return usage_error("the option \"" + option + "\" is not one of " + name + "'s", true);
        // optionNames() lists a repeated switch each time. Unlike a valued option it may be
        // repeated, and it is stored once.
        if (!line.call.has(option)) line.call.switches.push_back(option);
    }
    // Starts at 1 because word 0 is the sub-command's own name.
    for (qsizetype i = 1; i < words.size(); ++i) line.call.args.push_back(words[i].toStdString());
    // Both limits are inclusive. sub_command stays set on failure so that the error line can name
    // it, while the collected call is emptied.
    if (line.call.args.size() < sub->min_args || line.call.args.size() > sub->max_args) {
        line.action = CommandLine::Action::UsageError;
        line.error = "expects " + std::string(sub->synopsis);
        line.call = {};
    }
    return line;
}

} // namespace

// An empty result tells the caller to start the windows; a number is the exit status to end with.
std::optional<int> run_command_line(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::Windows:
        return std::nullopt;
    case CommandLine::Action::Help:
        std::cout << usage_text(line.program);
        return static_cast<int>(ExitStatus::Ok);
    case CommandLine::Action::Version:
        std::cout << version_text() << '\n';
        return static_cast<int>(ExitStatus::Ok);
    case CommandLine::Action::UnknownWords:
    case CommandLine::Action::UsageError:
        // A full stop is added only where the message lacks one, so "expects X" is printed as
        // "expects X. See --help."
        std::cerr << kProgram << (line.sub_command ? " " + std::string(line.sub_command->name) : std::string()) << ": "
                  << line.error << (line.error.ends_with('.') ? " " : ". ") << "See --help.\n";
        return static_cast<int>(ExitStatus::Usage);
    case CommandLine::Action::Run:
        break;
    }
    // parse_words sets Run only together with sub_command, so the pointer is not null here. A line
    // built by hand must keep to that.
    const SubCommand& sub = *line.sub_command;
    std::error_code ec;
    // A row with project_first needs min_args of at least 1, or args[0] would not exist. With the
    // error code, a path that cannot be examined counts as no folder instead of throwing.
    if (sub.project_first && !fs::is_directory(line.call.args[0], ec)) {
        std::cerr << kProgram << " " << sub.name << ": \"" << line.call.args[0] << "\" is not a folder. See --help.\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    return static_cast<int>(sub.run(line.call));
}
