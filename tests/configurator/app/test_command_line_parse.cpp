/*
 * Tests the command line parser with a table: a list of words goes in and one CommandLine comes
 * out, whose action says what to do. For Run it carries the sub-command with its arguments,
 * switches and values; for the two failing actions it carries an error text. The remaining tests
 * hold the usage text against the tables of sub-commands and exit statuses, and check that it uses
 * the name the program was called by.
 */
#include "configurator/app/command_line.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using Action = CommandLine::Action;

// One row of the table. Members after the action default to "nothing given", so a row stops at the
// last one it needs. The rows fill the members by position, so a new member belongs at the end,
// with a default.
struct ParseCase {
    const char* name;
    std::vector<const char*> words; // after the program's name
    Action action;
    const char* sub_command = "";   // Run: its name
    std::vector<std::string> args = {};
    std::optional<std::string> workspace = std::nullopt;
    // Absent and empty are different results: nullopt means that the option was not given, while
    // "--maker-url=" gives an empty string, which the parser passes on without an error.
    std::optional<std::string> maker_url = std::nullopt;
    const char* error_words = "";   // part of the error
    std::vector<std::string> switches = {};
    std::vector<std::pair<std::string, std::string>> values = {};
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, GivesOneResult)
{
    const ParseCase& c = GetParam();
    // The program's name comes first, as in argv, and must not be taken for a sub-command.
    QStringList arguments{QStringLiteral("Orchestor_NMEA2000_DOZODEZEZarar")};
    for (const char* w : c.words) arguments << QString::fromUtf8(w);
    const CommandLine line = parse_command_line(arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    if (c.action == Action::Run) {
        // An assertion that ends the test, because the next line goes through the pointer. Rows
        // with another action do not look at it.
        ASSERT_NE(line.sub_command, nullptr);
        EXPECT_EQ(line.sub_command->name, c.sub_command);
    }
    // Compared for every action, so a refused line must come back empty: "bank p o x" has three
    // arguments but is expected to return none of them. The same holds for the workspace in "bank
    // p --workspace w".
    EXPECT_EQ(line.call.args, c.args);
    EXPECT_EQ(line.call.switches, c.switches);
    EXPECT_EQ(line.call.values, c.values);
    EXPECT_EQ(line.workspace, c.workspace);
    EXPECT_EQ(line.maker_url, c.maker_url);
    // An empty error_words is found at position 0 in any text, so this line says nothing for rows
    // without it; the next line then demands that their error is empty.
    EXPECT_NE(line.error.find(c.error_words), std::string::npos) << line.error;
    // An error text is present for exactly the two failing actions, so a caller can rely on either
    // sign.
    EXPECT_EQ(line.error.empty(), c.action != Action::UsageError && c.action != Action::UnknownWords);
}

// UnknownWords covers words not accepted where they stand, and an option at the end of the line
// without its value. UsageError covers known words used wrongly: a wrong number of arguments,
// "--workspace=" with nothing behind it, or a repeated --csv-separator. So "--workspace" alone and
// "--workspace=" fail in different ways. Repeats are not alike either: the last --maker-url wins,
// while a second --csv-separator is refused. Options such as -style are left to Qt, and after "--"
// a dashed word is an argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineParse,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::Windows},
        ParseCase{"Workspace", {"--workspace", "/w"}, Action::Windows, "", {}, "/w"},
        ParseCase{"WorkspaceJoined", {"--workspace=/w b"}, Action::Windows, "", {}, "/w b"},
        ParseCase{"QtOptionsAreLeftToQt", {"-style", "fusion", "--workspace", "rel", "-reverse"}, Action::Windows,
                  "", {}, "rel"},
        ParseCase{"WorkspaceWithoutFolder", {"--workspace"}, Action::UnknownWords, "", {}, std::nullopt,
                  std::nullopt, "--workspace"},
        ParseCase{"WorkspaceEmpty", {"--workspace="}, Action::UsageError, "", {}, std::nullopt, std::nullopt,
                  "--workspace needs a folder"},
        ParseCase{"MakerUrlLastWins", {"--maker-url=http://a.example", "--maker-url", "http://b.example"},
                  Action::Windows, "", {}, std::nullopt, "http://b.example"},
        ParseCase{"MakerUrlEmptyIsForTheSiteToRefuse", {"--maker-url="}, Action::Windows, "", {}, std::nullopt,
                  ""},
        ParseCase{"MakerUrlWithoutValue", {"--maker-url"}, Action::UnknownWords, "", {}, std::nullopt,
                  std::nullopt, "--maker-url"},
        ParseCase{"Help", {"--help"}, Action::Help},
        ParseCase{"ShortHelp", {"-h"}, Action::Help},
        ParseCase{"HelpWord", {"help"}, Action::Help},
        ParseCase{"UnknownSubCommand", {"bnak", "proj"}, Action::UnknownWords, "", {}, std::nullopt, std::nullopt,
                  "unknown sub-command \"bnak\""},
        ParseCase{"UnknownOption", {"--frobnicate"}, Action::UnknownWords, "", {}, std::nullopt, std::nullopt,
                  "frobnicate"},
        ParseCase{"UnknownOptionOfASubCommand", {"check", "--bogus", "p"}, Action::UnknownWords, "", {},
                  std::nullopt, std::nullopt, "bogus"},
        ParseCase{"WindowOptionWithASubCommand", {"bank", "p", "--workspace", "w"}, Action::UnknownWords, "", {},
                  std::nullopt, std::nullopt, "not one of bank's"},
        ParseCase{"SwitchOfItsOwn", {"import-bank", "--force", "b.bin", "w", "n"}, Action::Run, "import-bank",
                  {"b.bin", "w", "n"}, std::nullopt, std::nullopt, "", {"force"}},
        ParseCase{"ImportWithoutForce", {"import-bank", "b.bin", "w", "n"}, Action::Run, "import-bank",
                  {"b.bin", "w", "n"}},
        ParseCase{"SwitchOfAnotherSubCommand", {"check", "p", "--force"}, Action::UnknownWords, "", {},
                  std::nullopt, std::nullopt, "not one of check's"},
        ParseCase{"ForcedOutput", {"gsd", "--force", "p", "o"}, Action::Run, "gsd", {"p", "o"}, std::nullopt,
                  std::nullopt, "", {"force"}},
        ParseCase{"Version", {"--version"}, Action::Version},
        ParseCase{"SwitchWithoutSubCommand", {"--force"}, Action::UnknownWords, "", {}, std::nullopt,
                  std::nullopt, "belongs to a sub-command"},
        ParseCase{"ImportTooFew", {"import-bank", "b.bin", "w", "--force"}, Action::UsageError, "", {},
                  std::nullopt, std::nullopt, "expects IMAGE WORKSPACE_DIR NAME [--force]"},
        ParseCase{"ValuedOptionOfItsOwn", {"report", "p", "o.html", "--csv-separator", ";"}, Action::Run, "report",
                  {"p", "o.html"}, std::nullopt, std::nullopt, "", {}, {{"csv-separator", ";"}}},
        ParseCase{"ValuedOptionJoined", {"report", "--csv-separator=;", "p", "o"}, Action::Run, "report",
                  {"p", "o"}, std::nullopt, std::nullopt, "", {}, {{"csv-separator", ";"}}},
        ParseCase{"ValuedOptionTwice", {"report", "--csv-separator=;", "p", "o", "--csv-separator=,"},
                  Action::UsageError, "", {}, std::nullopt, std::nullopt, "given more than once"},
        ParseCase{"ValuedOptionWithoutValue", {"report", "p", "o", "--csv-separator"}, Action::UnknownWords, "",
                  {}, std::nullopt, std::nullopt, "csv-separator"},
        ParseCase{"ValuedOptionOfAnotherSubCommand", {"bank", "p", "--csv-separator", ";"}, Action::UnknownWords,
                  "", {}, std::nullopt, std::nullopt, "not one of bank's"},
        ParseCase{"ValuedOptionWithoutSubCommand", {"--csv-separator", ";"}, Action::UnknownWords, "", {},
                  std::nullopt, std::nullopt, "belongs to a sub-command"},
        ParseCase{"Bank", {"bank", "p"}, Action::Run, "bank", {"p"}},
        ParseCase{"BankWithOutput", {"bank", "p", "o"}, Action::Run, "bank", {"p", "o"}},
        ParseCase{"BankWithoutProject", {"bank"}, Action::UsageError, "", {}, std::nullopt, std::nullopt,
                  "expects PROJECT_DIR [OUT]"},
        ParseCase{"BankTooMany", {"bank", "p", "o", "x"}, Action::UsageError, "", {}, std::nullopt, std::nullopt,
                  "expects PROJECT_DIR [OUT]"},
        ParseCase{"GsdWithoutOutput", {"gsd", "p"}, Action::UsageError, "", {}, std::nullopt, std::nullopt,
                  "expects PROJECT_DIR OUT"},
        ParseCase{"Check", {"check", "p"}, Action::Run, "check", {"p"}},
        ParseCase{"NewKeepsAnEmptyName", {"new", "w", ""}, Action::Run, "new", {"w", ""}},
        ParseCase{"DashedArgumentAfterDoubleDash", {"bank", "--", "-odd"}, Action::Run, "bank", {"-odd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineUsage, ListsEverySubCommandAndExitStatusFromTheirTables)
{
    // The expected strings are built from the tables themselves, so a sub-command or exit status
    // added there is checked without a change here.
    const std::string usage = usage_text();
    for (const SubCommand& sub : sub_commands())
        EXPECT_NE(usage.find(std::string(sub.name) + " " + sub.synopsis), std::string::npos) << sub.name;
    // The blanks on both sides keep the number whole: a status 1 is not found in a 10 or inside a
    // sentence.
    for (const ExitStatusText& e : exit_status_texts())
        EXPECT_NE(usage.find("  " + std::to_string(static_cast<int>(e.status)) + "  "), std::string::npos);
    EXPECT_NE(usage.find("--workspace DIR"), std::string::npos);
    EXPECT_NE(usage.find("--maker-url URL"), std::string::npos);
    EXPECT_NE(usage.find("user's data folder (~/.local/share/Orchestor)"), std::string::npos);
}

// Installed, the program is called "orchestor": the help names it so.
TEST(CommandLineUsage, NamesTheProgramAsItWasCalled)
{
    // The folder is dropped from the first word: "/usr/bin/orchestor" gives "orchestor".
    const CommandLine line = parse_command_line({QStringLiteral("/usr/bin/orchestor"), QStringLiteral("--help")});
    EXPECT_EQ(line.program, "orchestor");
    // The name has to be handed on; usage_text does not get it from the parsed line by itself.
    const std::string usage = usage_text(line.program);
    EXPECT_NE(usage.find("  orchestor check PROJECT_DIR"), std::string::npos) << usage;
    // The long name must be gone from the whole text, so a single place that still spelled it out
    // would fail here.
    EXPECT_EQ(usage.find("Orchestor_NMEA2000_DOZODEZEZarar"), std::string::npos) << usage;
}

} // namespace
