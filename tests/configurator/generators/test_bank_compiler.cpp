/*
 * Compiles small project folders into the binary bank image and checks the result by byte offset.
 * The fixture owns a temporary ProjectFolder; a test writes the settings and frame lists it needs,
 * calls compile() and reads little-endian fields from the returned bytes. The image is 4096 bytes:
 * receive records from 0, transmit records from 1024, parameters from 2048 and the checksum in the
 * last word. Other tests check that bad input yields a named error and that Save_Bank then leaves
 * the disk alone, and how saving copes with missing, blocked or differently spelt folders.
 */
#include "configurator/generators/bank_compiler.h"

#include <gtest/gtest.h>

#include <map>

#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

class BankCompiler : public ::testing::Test {
protected:
    // Compiles whatever the test has written so far, so the project files must be in place before
    // the call. It uses EXPECT because gtest's ASSERT macros work only in functions returning
    // void; a failure is recorded and the result is still returned.
    CompileResult compile() const
    {
        CompileResult r = Compile_Bank(project.files());
        EXPECT_TRUE(r.ok) << r.error.message;
        if (r.ok) EXPECT_EQ(r.bytes.size(), kBankSize);
        return r;
    }
    ProjectFolder project;
};

// Byte offset of a field within receive record i: records are 32 bytes long, so rx(2, 10) is 74.
// The transmit table follows at 1024, which makes tx(1, 16) equal to 1072.
constexpr std::size_t rx(std::size_t i, std::size_t field) { return 32 * i + field; }
constexpr std::size_t tx(std::size_t i, std::size_t field) { return 1024 + 32 * i + field; }

TEST_F(BankCompiler, EmptyProjectHoldsOnlyTheDefaultsAndChecksum1722)
{
    const CompileResult r = compile();
    ASSERT_TRUE(Save_Bank(r, project.path()));
    const std::string bytes = slurp(project.path() / "bin" / "bank.bin");
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes, r.bytes);

    // The checksum is the sum of the parameter bytes. 250000 is 0x03D090, giving 3 + 208 + 144 =
    // 355, and it appears twice. The others add 165, 235, 100, 100, 155, 1, 126 and 130, which
    // makes 1722 in all. A changed default therefore changes the last entry as well.
    const std::map<std::size_t, std::uint32_t> expected = {
        {2048, 250000}, {2052, 250000}, {2056, 9600},    {2076, 1000},    {2080, 100},  {2224, 100},
        {2212, 5000},   {2220, 1},      {2236, 0x67800}, {2240, 0x67C00}, {4092, 1722},
    };
    // Walks through all 1024 words, so a stray value anywhere, the empty frame tables included,
    // fails with its offset.
    for (std::size_t at = 0; at < 4096; at += 4) {
        const auto it = expected.find(at);
        EXPECT_EQ(load_le32(bytes, at), it == expected.end() ? 0u : it->second) << "offset " << at;
    }
}

TEST_F(BankCompiler, SingleReceiveRowGivesItsRecordBytes)
{
    project.receive({rx_row("0x1F805", "3")});
    const std::string b = compile().bytes;
    // The identifier is PGN * 256 + source, here 0x01F80503, stored low byte first. Then come the
    // flags at 4, start at 6, byte count 8 at 8 and data offset at 10. The explicit length 12 is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(b.substr(0, 12), std::string("\x03\x05\xF8\x01\x00\x00\x00\x00\x08\x00\x00\x00", 12));
    EXPECT_EQ(load_le32(b, 2092), 8u); // Input_Length
    EXPECT_EQ(load_le32(b, 2228), 1u); // Receive_Count
    EXPECT_EQ(b.substr(32, 1024 - 32), std::string(1024 - 32, '\0'));
}

TEST_F(BankCompiler, ReceiveBytesAreLaidOneAfterTheOther)
{
    project.receive({rx_row("129029", "1"), rx_row("$1F805", "2", "N", "Y", "2", "20", "Y", "Y", "500"),
                     rx_row("60928", "255")});
    const CompileResult r = compile();
    const std::string& b = r.bytes;
    // Each offset is the sum of the byte counts before it: 0, then 8, then 8 + 20 = 28. The last
    // row adds 8 more, which gives the total length of 36 checked below.
    EXPECT_EQ(load_le16(b, rx(0, 10)), 0);
    EXPECT_EQ(load_le16(b, rx(1, 10)), 8);
    EXPECT_EQ(load_le16(b, rx(2, 10)), 28);
    EXPECT_EQ(load_le16(b, rx(1, 6)), 2);
    EXPECT_EQ(load_le16(b, rx(1, 8)), 20);
    // 0x08 stands for FastPacket, 0x02 for CancelData and 0x04 for OnRequest.
    EXPECT_EQ(static_cast<unsigned char>(b[rx(1, 4)]), 0x08 | 0x02 | 0x04);
    EXPECT_EQ(load_le32(b, rx(1, 12)), 500u);
    EXPECT_EQ(load_le32(b, rx(2, 0)), 60928u * 256u + 255u);
    EXPECT_EQ(load_le32(b, 2092), 36u);
    EXPECT_EQ(load_le32(b, 2228), 3u);
}

TEST_F(BankCompiler, SingleFrameIgnoresItsStartAndCount)
{
    // Garbage in the cells of a single frame is stored by the editor and must not reach the image.
    project.receive({rx_row("1", "1", "N", "", "junk", "999")});
    const std::string b = compile().bytes;
    EXPECT_EQ(load_le16(b, rx(0, 6)), 0);
    EXPECT_EQ(load_le16(b, rx(0, 8)), 8);
}

TEST_F(BankCompiler, TransmitRowsGetIdentifierTimerAndEightByteSlots)
{
    project.transmit({tx_row("6", "0x1F805", "0"), tx_row("3", "59904", "7", "Y", "N", "Y", "250"),
                      tx_row("0", "0", "0")});
    const std::string b = compile().bytes;
    // The priority sits above bit 26: 6 * 0x4000000 is 0x18000000, and adding 0x1F805 * 256 gives
    // 0x19F80500.
    EXPECT_EQ(load_le32(b, tx(0, 0)), 0x19F80500u);
    // This row has an empty timer time and gets 1000; the next row's 250 is kept.
    EXPECT_EQ(load_le32(b, tx(0, 16)), 1000u);
    EXPECT_EQ(load_le32(b, tx(1, 16)), 250u);
    EXPECT_EQ(static_cast<unsigned char>(b[tx(1, 4)]), 0x01 | 0x04);
    for (std::size_t i = 0; i < 3; ++i) {
        // Every transmit row takes an eight-byte slot, so the offsets are 0, 8 and 16 and the
        // total length is 24.
        EXPECT_EQ(load_le16(b, tx(i, 10)), 8 * i);
        EXPECT_EQ(load_le16(b, tx(i, 8)), 8);
        EXPECT_EQ(load_le16(b, tx(i, 6)), 0);
        EXPECT_EQ(load_le32(b, tx(i, 12)), 0u);
    }
    EXPECT_EQ(load_le32(b, 2096), 24u); // Output_Length
    EXPECT_EQ(load_le32(b, 2232), 3u);  // Transmit_Count
    EXPECT_EQ(load_le32(b, 2092), 0u);
}

// Beyond three bits the priority still has the identifier's top bits; what
// does not fit them is refused (test_image_fields.cpp), never wrapped.
TEST_F(BankCompiler, PriorityBeyondThreeBitsFillsTheTopBits)
{
    project.transmit({tx_row("$3F", "0x1FFFF", "255")});
    // 67108864 is 2 to the power of 26. 0x3F fills the six bits above it, so the whole identifier
    // comes to 0xFDFFFFFF.
    EXPECT_EQ(load_le32(compile().bytes, tx(0, 0)), 0x3Fu * 67108864u + 0x1FFFFu * 256u + 255u);
}

TEST_F(BankCompiler, ThirtyFirstRowIsNotCompiled)
{
    project.receive(std::vector<std::string>(31, rx_row("1", "1")));
    project.transmit(std::vector<std::string>(31, tx_row("1", "1", "1")));
    const std::string b = compile().bytes;
    // The 31st row is dropped without an error, and the lengths follow the rows kept: 30 * 8 =
    // 240.
    EXPECT_EQ(load_le32(b, 2228), 30u);
    EXPECT_EQ(load_le32(b, 2232), 30u);
    EXPECT_EQ(load_le32(b, 2092), 240u);
    EXPECT_EQ(load_le32(b, 2096), 240u);
    EXPECT_NE(load_le32(b, rx(29, 0)), 0u);
    // Each table has room for 32 records, so the two after the thirtieth, 64 bytes, must stay
    // zero.
    EXPECT_EQ(b.substr(rx(30, 0), 64), std::string(64, '\0'));
    EXPECT_EQ(b.substr(tx(30, 0), 64), std::string(64, '\0'));
}

// A flag is on when its text upper-cased is exactly "Y".
struct FlagCase {
    const char* text;
    bool on;
};
class BankFlagText : public BankCompiler, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(BankFlagText, EveryFlagFollowsTheSameRule)
{
    const auto& [text, on] = GetParam();
    const std::string t = text;
    // The two multi-packet flags stay "N", as turning them on would also require a start byte and
    // a byte count. The flags under test add up to 0x02 + 0x04 = 0x06 here and to 0x07 in the
    // transmit row.
    project.receive({rx_row("1", "1", "N", "N", "", "", t, t)});
    project.transmit({tx_row("1", "1", "1", t, t, t)});
    const std::string b = compile().bytes;
    EXPECT_EQ(static_cast<unsigned char>(b[rx(0, 4)]), on ? 0x06 : 0x00);
    EXPECT_EQ(static_cast<unsigned char>(b[tx(0, 4)]), on ? 0x07 : 0x00);
}

INSTANTIATE_TEST_SUITE_P(Texts, BankFlagText,
                         ::testing::Values(FlagCase{"Y", true}, FlagCase{"y", true}, FlagCase{"Yes", false},
                                           FlagCase{" Y", false}, FlagCase{"N", false}, FlagCase{"", false},
                                           FlagCase{"1", false}));

TEST_F(BankCompiler, MultiPacketFlagsTakeStartAndCount)
{
    // A lower-case "y" counts as set, and the count "0x10" is read as hexadecimal 16. The second
    // row starts at 12, after the first row's bytes, and the total is 12 + 16 = 28.
    project.receive({rx_row("1", "1", "y", "N", "4", "12"), rx_row("2", "2", "N", "Y", "0", "0x10")});
    const std::string b = compile().bytes;
    EXPECT_EQ(static_cast<unsigned char>(b[rx(0, 4)]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(b[rx(1, 4)]), 0x08);
    EXPECT_EQ(load_le16(b, rx(0, 6)), 4);
    EXPECT_EQ(load_le16(b, rx(0, 8)), 12);
    EXPECT_EQ(load_le16(b, rx(1, 8)), 16);
    EXPECT_EQ(load_le16(b, rx(1, 10)), 12);
    EXPECT_EQ(load_le32(b, 2092), 28u);
}

struct BaudCase {
    const char* index;
    std::uint32_t baud;
};
class BankBaud : public BankCompiler, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(BankBaud, IndexSelectsTheBitRate)
{
    project.par_gen({{"NMEA2000_BAUDRATE", GetParam().index}});
    const std::string b = compile().bytes;
    // One index sets both words, so they must agree.
    EXPECT_EQ(load_le32(b, 2048), GetParam().baud);
    EXPECT_EQ(load_le32(b, 2052), GetParam().baud);
}

// "$3" is read as hexadecimal. An index outside the list (9, -1), text that is no number and an
// empty text all fall back to 250000.
INSTANTIATE_TEST_SUITE_P(Indices, BankBaud,
                         ::testing::Values(BaudCase{"0", 10000}, BaudCase{"4", 125000}, BaudCase{"7", 800000},
                                           BaudCase{"8", 1000000}, BaudCase{"9", 250000},
                                           BaudCase{"-1", 250000}, BaudCase{"$3", 100000},
                                           BaudCase{"fast", 250000}, BaudCase{"", 250000}));

TEST_F(BankCompiler, SettingsAreReadEachOnItsOwn)
{
    project.par_gen({{"NMEA2000_BAUDRATE", "6"},
                     {"NMEA2000_TIMEOUT", "100000"},
                     {"NMEA2000_PEER_TO_PEER", "1"},
                     {"NMEA2000_ID_DEV", "0x20"},
                     {"PROFIBUS_SLAVE_ID_DEV", "125"},
                     {"PROFIBUS_SLAVE_BAUDRATE", "7"},
                     {"PROFIBUS_SLAVE_MODULE", "1"}});
    const std::string b = compile().bytes;
    EXPECT_EQ(load_le32(b, 2048), 500000u);
    // The timeout is stored multiplied by 1000, so 100000 becomes 100000000.
    EXPECT_EQ(load_le32(b, 2212), 100000000u);
    EXPECT_EQ(load_le32(b, 2216), 1u);
    EXPECT_EQ(load_le32(b, 2220), 32u);
    EXPECT_EQ(load_le32(b, 2088), 125u);
    EXPECT_EQ(load_le32(b, 2204), 1u);
    // The stored checksum has to match one computed afresh from the finished image, whatever the
    // settings are.
    EXPECT_EQ(load_le32(b, 4092), bank_checksum(b));
}

TEST_F(BankCompiler, MissingOrUnusableSettingsTakeTheirOwnDefaults)
{
    // A timeout of "0" is a usable number and stays 0 instead of becoming the default 5000. "01"
    // and "true" do not switch their settings on.
    project.par_gen({{"NMEA2000_TIMEOUT", "0"}, {"NMEA2000_PEER_TO_PEER", "01"},
                     {"NMEA2000_ID_DEV", "1 "}, {"PROFIBUS_SLAVE_MODULE", "true"}});
    const std::string b = compile().bytes;
    EXPECT_EQ(load_le32(b, 2048), 250000u);
    EXPECT_EQ(load_le32(b, 2212), 0u);
    EXPECT_EQ(load_le32(b, 2216), 0u);
    EXPECT_EQ(load_le32(b, 2220), 1u);
    // With no settings file at all, this word is 0, as the empty project test expects.
    EXPECT_EQ(load_le32(b, 2088), 10u); // the file exists but lacks the address
    EXPECT_EQ(load_le32(b, 2204), 0u);
}

TEST(BankChecksum, CoversTheParameterSectionOnly)
{
    BankImage image;
    const std::string base = serialise_bank(image);
    image.param.PROFIBUS_Address = 0x0304; // adds 3 + 4
    const std::string changed = serialise_bank(image);
    EXPECT_EQ(load_le32(changed, 4092), load_le32(base, 4092) + 7);

    // Frame records lie below offset 2048 and outside the sum, so filling fields with 0xFF bytes
    // must leave the checksum as it was. Index 31 is the last transmit record.
    image.receive[5].Frame_ID = 0xFFFFFFFF;
    image.transmit[31].OnTimer_Time = 0xFFFFFFFF;
    const std::string tables = serialise_bank(image);
    EXPECT_EQ(load_le32(tables, 4092), load_le32(changed, 4092));
    EXPECT_NE(tables.substr(0, 2048), changed.substr(0, 2048));
}

struct MissingCase {
    const char* file;
    std::string row;
    const char* attribute;
};
class BankMissingAttribute : public BankCompiler, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(BankMissingAttribute, StopsWithItsNameAndWritesNothing)
{
    const auto& c = GetParam();
    // A valid first row in the list's own format makes the bad row the second one, so the message
    // has to name "Row 2".
    const std::string good = std::string(c.file).starts_with("Receive") ? rx_row("1", "1") : tx_row("1", "1", "1");
    project.raw(c.file, "<ReceiveNMEA2000><row " + good + "/><row " + c.row + "/></ReceiveNMEA2000>");
    // An image from an earlier run must survive the refused save unchanged.
    spit(project.path() / "bin" / "bank.bin", "older image");

    const CompileResult r = Compile_Bank(project.files());
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, GeneratorError::Invalid);
    EXPECT_NE(r.error.message.find(std::string("\"") + c.attribute + "\""), std::string::npos) << r.error.message;
    EXPECT_NE(r.error.message.find("Row 2"), std::string::npos) << r.error.message;
    EXPECT_FALSE(Save_Bank(r, project.path()));
    EXPECT_EQ(slurp(project.path() / "bin" / "bank.bin"), "older image");
}

// Each row leaves out just the attribute named last. StartByte and NumBytes are missed only
// because TransportProtocol or FastPacket is on in those two rows; a single frame does without
// them.
INSTANTIATE_TEST_SUITE_P(
    Rows, BankMissingAttribute,
    ::testing::Values(
        MissingCase{"Receive_NMEA_2000_Frames.xml", "SourceAddress=\"1\" TransportProtocol=\"N\" CancelData=\"N\"", "PGN"},
        MissingCase{"Receive_NMEA_2000_Frames.xml", "PGN=\"1\" TransportProtocol=\"N\" CancelData=\"N\"", "SourceAddress"},
        MissingCase{"Receive_NMEA_2000_Frames.xml", "PGN=\"1\" SourceAddress=\"1\" CancelData=\"N\"", "TransportProtocol"},
        MissingCase{"Receive_NMEA_2000_Frames.xml", "PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\"", "CancelData"},
        MissingCase{"Receive_NMEA_2000_Frames.xml",
                    "PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"Y\" CancelData=\"N\" NumBytes=\"3\"", "StartByte"},
        MissingCase{"Receive_NMEA_2000_Frames.xml",
                    "PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\" FastPacket=\"y\" CancelData=\"N\" StartByte=\"0\"",
                    "NumBytes"},
        MissingCase{"Transmit_NMEA_2000_Frames.xml", "PGN=\"1\" SourceAddress=\"1\"", "Priority"},
        MissingCase{"Transmit_NMEA_2000_Frames.xml", "Priority=\"1\" SourceAddress=\"1\"", "PGN"},
        MissingCase{"Transmit_NMEA_2000_Frames.xml", "Priority=\"1\" PGN=\"1\"", "SourceAddress"}));

TEST_F(BankCompiler, OtherAttributesMayBeAbsent)
{
    project.receive({"PGN=\"1\" SourceAddress=\"2\" TransportProtocol=\"N\" CancelData=\"Y\""});
    project.transmit({"Priority=\"1\" PGN=\"1\" SourceAddress=\"1\" NumByte=\"4\""});
    const std::string b = compile().bytes;
    EXPECT_EQ(static_cast<unsigned char>(b[rx(0, 4)]), 0x02);
    EXPECT_EQ(load_le16(b, rx(0, 8)), 8);
    EXPECT_EQ(load_le16(b, tx(0, 8)), 4); // a hand-written byte count is kept
    EXPECT_EQ(load_le32(b, tx(0, 16)), 1000u);
    // The written count of 4 goes into the record, but the row still occupies eight bytes of
    // output.
    EXPECT_EQ(load_le32(b, 2096), 8u);
}

class BankMalformed : public BankCompiler, public ::testing::WithParamInterface<const char*> {};

TEST_P(BankMalformed, NamesTheFileAndWritesNothing)
{
    // The inner element is never closed, so this is not well-formed XML, whichever of the three
    // files holds it.
    project.raw(GetParam(), "<Par_Gen><NMEA2000_ID_DEV>3</Par_Gen>");
    const CompileResult r = Compile_Bank(project.files());
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, GeneratorError::Unreadable);
    EXPECT_NE(r.error.message.find(GetParam()), std::string::npos) << r.error.message;
    EXPECT_FALSE(Save_Bank(r, project.path()));
    EXPECT_FALSE(fs::exists(project.path() / "bin" / "bank.bin"));
}

INSTANTIATE_TEST_SUITE_P(Files, BankMalformed,
                         ::testing::Values("ParGen.xml", "Receive_NMEA_2000_Frames.xml",
                                           "Transmit_NMEA_2000_Frames.xml"));

TEST_F(BankCompiler, SaveReplacesTheImageWholeAndRecreatesAMissingBinFolder)
{
    fs::remove_all(project.path() / "bin");
    const CompileResult r = compile();
    ASSERT_TRUE(Save_Bank(r, project.path()));
    // Longer than an image, so any of the old content left behind after the second save would show
    // up in the comparison.
    spit(project.path() / "bin" / "bank.bin", std::string(9000, 'x'));
    ASSERT_TRUE(Save_Bank(r, project.path()));
    EXPECT_EQ(slurp(project.path() / "bin" / "bank.bin"), r.bytes);
}

TEST_F(BankCompiler, SaveReportsAFailedWrite)
{
    const CompileResult r = compile();
    // A folder of that name cannot be replaced by a plain file, which makes the write fail. The
    // error must name the target.
    fs::create_directory(project.path() / "bin" / "bank.bin");
    const WriteResult folder_in_the_way = Save_Bank(r, project.path());
    EXPECT_FALSE(folder_in_the_way);
    EXPECT_NE(folder_in_the_way.error.find("bank.bin"), std::string::npos);

    fs::remove_all(project.path() / "bin");
    spit(project.path() / "bin", "a file where the folder belongs");
    const WriteResult bin_is_a_file = Save_Bank(r, project.path());
    EXPECT_FALSE(bin_is_a_file);
    EXPECT_FALSE(bin_is_a_file.error.empty());
}

TEST_F(BankCompiler, SaveWithoutAProjectWritesNowhere)
{
    const fs::path here = fs::current_path();
    // The working directory is moved into the project, so an empty path treated as relative would
    // write to its bin folder and be noticed. It applies to the whole process and is therefore
    // restored before the checks.
    fs::current_path(project.path());
    const WriteResult r = Save_Bank(compile(), fs::path());
    fs::current_path(here);
    EXPECT_FALSE(r);
    EXPECT_FALSE(fs::exists(project.path() / "bin" / "bank.bin"));
}

TEST_F(BankCompiler, BinFolderIsFoundInAnyCase)
{
    fs::rename(project.path() / "bin", project.path() / "BIN");
    ASSERT_TRUE(Save_Bank(compile(), project.path()));
    EXPECT_EQ(slurp(project.path() / "BIN" / "bank.bin").size(), 4096u);
    // On a case-sensitive file system, a second folder in lower case would mean that the existing
    // one was overlooked.
    EXPECT_FALSE(fs::exists(project.path() / "bin"));
}

} // namespace
