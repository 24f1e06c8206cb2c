/*
 * Checks the GSD text from project files to saved bytes. Most tests write receive and transmit
 * rows into a temporary project, read them into GsdData, turn that into text and compare the lines
 * that start with a given keyword. The settings choose between blocks of 64 bytes, one module per
 * row, and no modules at all, and the expected lengths follow from 8 bytes per single frame or
 * NumBytes for a multi-packet row. Other tests fill GsdData by hand to reach limits directly, or
 * check that failed reads and writes are reported. The file name rule is tested without a project.
 */
#include "configurator/generators/gsd_generator.h"

#include <gtest/gtest.h>

#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

// Splits at CR LF only. A last line without that ending gets a marker, so \"a\\r\\nb\" gives \"a\"
// and \"b<no CR LF>\" and an exact comparison fails; a proper final CR LF adds no empty entry.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Keeps the file's order, so comparing the result with a list also checks the sequence of the
// lines.
std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& l : lines)
        if (l.starts_with(prefix)) found.push_back(l);
    return found;
}

// `code` is the module's length less one: 64 bytes give 3F, 20 give 13 and 1 gives 00. Callers
// pass it and the port as literal hex, so the expected text does not depend on a conversion that
// could share the generator's mistakes.
std::string input_line(int port, const char* code, const char* hex_port)
{
    return "Module=\"DI  (PORT" + std::to_string(port) + ")    \" 0x42,0x" + code + ",0x00,0x" + hex_port;
}

// Differs from an input line in the DO label and in the first byte, 0x82 instead of 0x42; the
// length rule is the same.
std::string output_line(int port, const char* code, const char* hex_port)
{
    return "Module=\"DO  (PORT" + std::to_string(port) + ")    \" 0x82,0x" + code + ",0x00,0x" + hex_port;
}

// Each test gets its own project folder. The default setting 0 selects blocks of 64 bytes; a test
// that needs another mode calls par_gen again before it reads.
class GsdGenerator : public ::testing::Test {
protected:
    void SetUp() override { project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}}); }

    GsdData read() const
    {
        const GsdReadResult r = Read_GSD_Data(project.files());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that has to return one.
        EXPECT_EQ(r.status, GsdReadResult::Ok) << r.error.message;
        return r.data;
    }
    std::vector<std::string> lines() const
    {
        const GsdTextResult t = gsd_text(read());
        EXPECT_TRUE(t.ok) << t.error.message;
        return lines_of(t.text);
    }
    // A plain row counts as 8 bytes, so n rows make 8 * n bytes of input; transmit_rows gives the
    // same amount of output.
    static std::vector<std::string> single_frames(std::size_t n) { return std::vector<std::string>(n, rx_row("1", "1")); }
    static std::vector<std::string> transmit_rows(std::size_t n) { return std::vector<std::string>(n, tx_row("1", "1", "1")); }

    ProjectFolder project;
};

TEST_F(GsdGenerator, WholeFileMatchesTheHandWrittenGolden)
{
    // 64 + 36 bytes in, two transmit frames out: the example of blocks of 64 bytes.
    std::vector<std::string> rows = single_frames(8);
    rows.push_back(rx_row("2", "2", "N", "Y", "0", "36"));
    project.receive(rows);
    project.transmit(transmit_rows(2));
    const fs::path out = project.path() / "out.gsd";
    ASSERT_TRUE(Save_GSD(read(), out));
    const std::string golden = slurp(fs::path(ORCH_SOURCE_DIR) / "tests/configurator/generators/golden/blocks_100_16.gsd");
    // Without this, an empty golden file would match an empty output and the test would prove
    // nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(slurp(out), golden);
}

TEST_F(GsdGenerator, EveryLineIsAsciiAndEndsInCrLf)
{
    project.receive(single_frames(1));
    const GsdTextResult t = gsd_text(read());
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.text.ends_with("EndSlotDefinition\r\n\r\n\r\n\r\n\r\n"));
    // The loop variable is unsigned, since a signed char at 0x80 or above would be negative and
    // pass the comparison.
    for (unsigned char c : t.text) ASSERT_LT(c, 0x80);
    // lines_of has already cut at each CR LF pair, so a CR or LF found here stands alone.
    for (const auto& line : lines_of(t.text)) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    const auto all = lines_of(t.text);
    // Index 0 is left out: the fixed width of 85 holds for the ten lines after the first.
    for (std::size_t i = 1; i < 11; ++i) EXPECT_EQ(all[i].size(), 85u) << all[i];
}

struct BlockCase {
    const char* name;
    std::size_t single_frames;
    std::string extra_receive; // one more receive row, or empty
    std::size_t transmit;
    std::vector<std::string> modules;
    // The maxima are text because they are appended to the keyword and compared with the whole
    // line, which also catches padding or a wrong number format.
    const char* max_input;
    const char* max_output;
};

class GsdBlocks : public GsdGenerator, public ::testing::WithParamInterface<BlockCase> {};

// Comparing whole lists, not single lines, also proves that each Max_ keyword appears exactly once
// and that no module follows the expected ones.
TEST_P(GsdBlocks, CutsTheDataInto64ByteModules)
{
    const BlockCase& c = GetParam();
    std::vector<std::string> rows = single_frames(c.single_frames);
    if (!c.extra_receive.empty()) rows.push_back(c.extra_receive);
    project.receive(rows);
    project.transmit(transmit_rows(c.transmit));
    const auto all = lines();
    EXPECT_EQ(starting_with(all, "Module="), c.modules);
    EXPECT_EQ(starting_with(all, "Max_Input_Len="), std::vector<std::string>{std::string("Max_Input_Len=") + c.max_input});
    EXPECT_EQ(starting_with(all, "Max_Output_Len="), std::vector<std::string>{std::string("Max_Output_Len=") + c.max_output});
    EXPECT_EQ(starting_with(all, "Max_Module="),
              std::vector<std::string>{"Max_Module=" + std::to_string(c.modules.size())});
}

// A last block holds what is left: 30 transmit rows make 240 bytes, three blocks of 64 and one of
// 48, whose code is 47 or 2F. A 31st row makes 248, so the rest is 56 and the code 37. Just65
// leaves a single byte and code 00. Outputs continue the inputs' port numbers, and a single frame
// stays at 8 bytes although its NumBytes says 300.
INSTANTIATE_TEST_SUITE_P(
    Lengths, GsdBlocks,
    ::testing::Values(
        BlockCase{"Exactly64", 8, "", 0, {input_line(1, "3F", "01")}, "64", "0"},
        BlockCase{"Just65", 8, rx_row("9", "9", "N", "Y", "0", "1"), 0,
                  {input_line(1, "3F", "01"), input_line(2, "00", "02")}, "65", "0"},
        BlockCase{"ThirtyTransmitRows", 0, "", 30,
                  {output_line(1, "3F", "01"), output_line(2, "3F", "02"), output_line(3, "3F", "03"),
                   output_line(4, "2F", "04")},
                  "0", "240"},
        BlockCase{"RowsBeyondThirtyStillCount", 0, "", 31,
                  {output_line(1, "3F", "01"), output_line(2, "3F", "02"), output_line(3, "3F", "03"),
                   output_line(4, "37", "04")},
                  "0", "248"},
        BlockCase{"PortsRunOnIntoOutputs", 1, "", 1, {input_line(1, "07", "01"), output_line(2, "07", "02")}, "8", "8"},
        BlockCase{"SingleFrameIgnoresNumBytes", 0, rx_row("1", "1", "N", "N", "0", "300"), 0,
                  {input_line(1, "07", "01")}, "8", "0"},
        BlockCase{"LowerCaseFastPacketCounts", 0, rx_row("1", "1", "N", "y", "0", "20"), 0,
                  {input_line(1, "13", "01")}, "20", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second receive row is multi-packet and gives a module of 20 bytes, code 13; the others give
// 8. Max_Data_Len adds both directions: 8 + 20 + 16 = 44.
TEST_F(GsdGenerator, ModulePerFrameWritesOneModulePerRow)
{
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}});
    project.receive({rx_row("1", "1"), rx_row("2", "2", "Y", "N", "4", "20")});
    project.transmit(transmit_rows(2));
    const auto all = lines();
    EXPECT_EQ(starting_with(all, "Module="),
              (std::vector<std::string>{input_line(1, "07", "01"), input_line(2, "13", "02"),
                                        output_line(3, "07", "03"), output_line(4, "07", "04")}));
    EXPECT_EQ(starting_with(all, "Max_Data_Len="), std::vector<std::string>{"Max_Data_Len=44"});
}

// Nine single frames are 72 bytes, so one full block and one of 8 bytes: two modules.
TEST_F(GsdGenerator, ModuleLinesAreFollowedByTheirNumberAndEndModule)
{
    project.receive(single_frames(9));
    const auto all = lines();
    std::size_t seen = 0;
    // Adding to `i` keeps both lookups inside the list; `all.size() - 2` would wrap round for a
    // list shorter than two.
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
        if (all[i].starts_with("Module=")) {
            ++seen;
            EXPECT_EQ(all[i + 1], std::to_string(seen));
            EXPECT_EQ(all[i + 2], "EndModule");
        }
    EXPECT_EQ(seen, 2u);
}

// Each slot names one module as its default and as its only choice. The 72 input bytes need two
// modules and the 8 output bytes one, so three slots follow.
TEST_F(GsdGenerator, SlotLinesOfferModuleSOnly)
{
    project.receive(single_frames(9));
    project.transmit(transmit_rows(1));
    const auto all = lines();
    EXPECT_EQ(starting_with(all, "Slot("),
              (std::vector<std::string>{"Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2",
                                        "Slot(3) = \"Slot 3\" 3 3"}));
    EXPECT_EQ(starting_with(all, "Max_Module="), std::vector<std::string>{"Max_Module=3"});
}

// The two totals keep counting past the cut: 35 * 8 = 280 and 33 * 8 = 264, although each list
// ends at 31 entries. The last port is therefore 31 + 31 = 62, or 3E. \"$1\" also shows that a
// setting in dollar notation is read as 1.
TEST_F(GsdGenerator, ModuleListsStopAt31EntriesButLengthsCountEveryRow)
{
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "$1"}});
    project.receive(single_frames(35));
    project.transmit(transmit_rows(33));
    const GsdData d = read();
    EXPECT_EQ(d.Module_Per_Frame, 1);
    EXPECT_EQ(d.Input_Modules.size(), 31u);
    EXPECT_EQ(d.Output_Modules.size(), 31u);
    EXPECT_EQ(d.Input_Length, 280);
    EXPECT_EQ(d.Output_Length, 264);
    const auto all = lines_of(gsd_text(d).text);
    EXPECT_EQ(starting_with(all, "Module=").size(), 62u);
    EXPECT_EQ(starting_with(all, "Module=").back(), output_line(62, "07", "3E"));
    EXPECT_EQ(starting_with(all, "Slot(").back(), "Slot(62) = \"Slot 62\" 62 62");
}

// A setting other than 0 or 1 suppresses modules and slots but not the lengths: (2 + 1) * 8 = 24.
TEST_F(GsdGenerator, OtherModuleSettingWritesNoModule)
{
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "2"}});
    project.receive(single_frames(2));
    project.transmit(transmit_rows(1));
    const auto all = lines();
    EXPECT_TRUE(starting_with(all, "Module=").empty());
    EXPECT_TRUE(starting_with(all, "Slot(").empty());
    EXPECT_EQ(starting_with(all, "Max_Module="), std::vector<std::string>{"Max_Module=0"});
    EXPECT_EQ(starting_with(all, "Max_Data_Len="), std::vector<std::string>{"Max_Data_Len=24"});
}

// The receive rows are there on purpose: the data must stay empty even so, which shows that a
// missing settings file ends the reading before any row counts.
TEST_F(GsdGenerator, MissingSettingsStopTheReading)
{
    fs::remove(project.path() / "ParGen.xml");
    project.receive(single_frames(2));
    const GsdReadResult r = Read_GSD_Data(project.files());
    EXPECT_EQ(r.status, GsdReadResult::ParGenMissing);
    EXPECT_TRUE(gsd_configuration_empty(r.data));
}

// One transmit row is enough to make the configuration count as filled, even while the receive
// list stays empty.
TEST_F(GsdGenerator, EmptyListsLeaveNothingToDescribe)
{
    project.receive({});
    EXPECT_TRUE(gsd_configuration_empty(read()));
    project.transmit(transmit_rows(1));
    EXPECT_FALSE(gsd_configuration_empty(read()));
}

struct BadRowCase {
    const char* name;
    std::string row;
    const char* words;
};
class GsdBadRow : public GsdGenerator, public ::testing::WithParamInterface<BadRowCase> {};

// A good row goes first, so \"Row 2\" in the message shows that rows are counted from 1 and that
// the faulty one is named.
TEST_P(GsdBadRow, MultiPacketRowNeedsAUsableByteCount)
{
    project.receive({rx_row("1", "1"), GetParam().row});
    const GsdReadResult r = Read_GSD_Data(project.files());
    ASSERT_EQ(r.status, GsdReadResult::Failed);
    EXPECT_EQ(r.error.kind, GeneratorError::Invalid);
    EXPECT_NE(r.error.message.find("Row 2"), std::string::npos) << r.error.message;
    EXPECT_NE(r.error.message.find(GetParam().words), std::string::npos) << r.error.message;
}

// 0 and 1786 lie just outside the accepted range of 1 to 1785. \"8 \" shows that a trailing space
// is not trimmed away but makes the value unusable.
INSTANTIATE_TEST_SUITE_P(
    Rows, GsdBadRow,
    ::testing::Values(BadRowCase{"Missing", "PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"Y\"", "\"NumBytes\" is missing"},
                      BadRowCase{"Text", rx_row("1", "1", "Y", "N", "0", "abc"), "\"abc\" is not a whole number"},
                      BadRowCase{"Blank", rx_row("1", "1", "N", "Y", "0", "8 "), "\"8 \" is not"},
                      BadRowCase{"Zero", rx_row("1", "1", "N", "Y", "0", "0"), "from 1 to 1785"},
                      BadRowCase{"Negative", rx_row("1", "1", "N", "Y", "0", "-8"), "from 1 to 1785"},
                      BadRowCase{"TooLong", rx_row("1", "1", "N", "Y", "0", "1786"), "from 1 to 1785"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the name of the file to damage; the same broken text serves for all three.
class GsdMalformed : public GsdGenerator, public ::testing::WithParamInterface<const char*> {};

TEST_P(GsdMalformed, ReportsTheReadersWords)
{
    // The row is still open when the root closes, so the text is not well-formed. For ParGen.xml
    // this overwrites the settings that SetUp wrote.
    project.raw(GetParam(), "<ReceiveNMEA2000><row PGN=\"1\"></ReceiveNMEA2000>");
    const GsdReadResult r = Read_GSD_Data(project.files());
    ASSERT_EQ(r.status, GsdReadResult::Failed);
    EXPECT_EQ(r.error.kind, GeneratorError::Unreadable);
    EXPECT_NE(r.error.message.find(GetParam()), std::string::npos) << r.error.message;
}

INSTANTIATE_TEST_SUITE_P(Files, GsdMalformed,
                         ::testing::Values("ParGen.xml", "Receive_NMEA_2000_Frames.xml",
                                           "Transmit_NMEA_2000_Frames.xml"));

// GsdData is filled by hand here, since a row of 300 bytes or 256 full blocks can then be set up
// without any project file. A length of 300 would need code 299, which does not fit the two hex
// digits.
TEST_F(GsdGenerator, ModulesTheFormatCannotHoldAreRefused)
{
    GsdData long_frame;
    long_frame.Module_Per_Frame = 1;
    long_frame.Input_Length = 300;
    long_frame.Input_Modules = {300};
    const GsdTextResult a = gsd_text(long_frame);
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.error.message.find("300 bytes"), std::string::npos);

    GsdData many;
    many.Input_Length = 64 * 256; // 256 blocks
    EXPECT_FALSE(gsd_text(many).ok);
    // 255 blocks is the last count accepted, matching a port number of two hex digits, FF; 256
    // would need a third.
    many.Input_Length = 64 * 255;
    EXPECT_TRUE(gsd_text(many).ok);
}

// Two failures at different points: a folder already has the target's name, so the file cannot be
// put there; then the text itself is refused and the earlier file must keep its content.
TEST_F(GsdGenerator, SaveReportsAFailedWriteAndKeepsTheOldFile)
{
    project.receive(single_frames(1));
    fs::create_directory(project.path() / "taken.gsd");
    EXPECT_FALSE(Save_GSD(read(), project.path() / "taken.gsd"));

    spit(project.path() / "old.gsd", "old");
    GsdData refused;
    // 1000 blocks, far beyond the 255 that gsd_text accepts.
    refused.Input_Length = 64 * 1000;
    EXPECT_FALSE(Save_GSD(refused, project.path() / "old.gsd"));
    EXPECT_EQ(slurp(project.path() / "old.gsd"), "old");
}

struct NameCase {
    const char* chosen;
    const char* written;
};
class GsdFileName : public ::testing::TestWithParam<NameCase> {};

// The name is compared as written, so an extension already present must keep its own case.
TEST_P(GsdFileName, AppendsTheExtensionUnlessPresentInAnyCase)
{
    EXPECT_EQ(gsd_file_name(GetParam().chosen), GetParam().written);
}

// Only an ending on the last path component counts: \"/p/a.gsd/b\" still gets one, and so does
// \"gsd\", which has no dot. A different extension is kept and added to, never replaced.
INSTANTIATE_TEST_SUITE_P(Names, GsdFileName,
                         ::testing::Values(NameCase{"conv", "conv.gsd"}, NameCase{"Conv.GSD", "Conv.GSD"},
                                           NameCase{"conv.txt", "conv.txt.gsd"}, NameCase{"/p/x.Gsd", "/p/x.Gsd"},
                                           NameCase{"x.gsdx", "x.gsdx.gsd"}, NameCase{"gsd", "gsd.gsd"},
                                           NameCase{"/p/a.gsd/b", "/p/a.gsd/b.gsd"}));

} // namespace
