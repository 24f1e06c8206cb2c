/*
 * Runs the bank compiler and the GSD generator on projects in which one file is extreme, damaged
 * or oddly formed. A parameterised case starts from settings and one transmit row, writes its own
 * bytes into one project file, then compiles the bank and separately reads and saves the GSD. The
 * two outcomes are expected independently, because the generators refuse different things. A
 * success must give an image within its limits or an existing file; an error must give a short
 * message and leave no output.
 */
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

// The root keeps the receive list's name even around transmit rows, so TenThousandTransmitRows and
// MegabyteMnemonic pass only while the readers accept another root name.
std::string rows_of(std::size_t n, const std::string& attrs)
{
    std::string xml = "<ReceiveNMEA2000>";
    for (std::size_t i = 0; i < n; ++i) xml += "<row " + attrs + "/>";
    return xml + "</ReceiveNMEA2000>";
}

// The seed is fixed and std::mt19937 gives the same sequence on every platform, so each run sees
// the same 64 KiB. The first byte is forced to zero so that the noise cannot happen to start like
// UTF-8 XML.
std::string binary_noise()
{
    std::mt19937 gen(40918);
    std::string bytes(64 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    bytes[0] = '\x00';
    return bytes;
}

// The row tag stays open, so the chain of elements hangs below a real row. A reader that recursed
// once per level would need 100000 stack frames in the DeepNesting case.
std::string deep_nesting(std::size_t depth)
{
    std::string xml = "<ReceiveNMEA2000><row " + rx_row("1", "1") + ">";
    for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
    for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
    return xml + "</row></ReceiveNMEA2000>";
}

enum class Outcome { Ok, Error };

// `content` is a function, not a string, so that a case's megabytes are built only when its test
// runs.
struct HostileCase {
    const char* name;
    const char* file;
    std::function<std::string()> content;
    Outcome bank;
    Outcome gsd;
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Whatever a file holds: the generators either give a result within the
// rules or a clear message, and never a file on an error.
TEST_P(HostileFile, GivesAResultOrAClearErrorAndNoFile)
{
    const HostileCase& c = GetParam();
    ProjectFolder project;
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
    project.transmit({tx_row("1", "1", "1")});
    // Written last, so that it replaces the settings or the transmit list made above when the case
    // names one of those files.
    project.raw(c.file, c.content());

    const CompileResult bank = Compile_Bank(project.files());
    EXPECT_EQ(bank.ok, c.bank == Outcome::Ok) << bank.error.message;
    if (bank.ok) {
        EXPECT_EQ(bank.bytes.size(), kBankSize);
        EXPECT_LE(load_le32(bank.bytes, 2228), 30u);
        EXPECT_LE(load_le32(bank.bytes, 2232), 30u);
        EXPECT_EQ(load_le32(bank.bytes, 4092), bank_checksum(bank.bytes));
    } else {
        EXPECT_FALSE(bank.error.message.empty());
        EXPECT_LT(bank.error.message.size(), 1000u);
        EXPECT_FALSE(Save_Bank(bank, project.path()));
        EXPECT_FALSE(fs::exists(project.path() / "bin" / "bank.bin"));
    }

    const GsdReadResult read = Read_GSD_Data(project.files());
    const fs::path out = project.path() / "out.gsd";
    // Stays false when either the reading or the saving fails, so the checks below cover both;
    // `message` comes from whichever step ran last.
    bool written = false;
    std::string message = read.error.message;
    if (read.status == GsdReadResult::Ok) {
        const WriteResult w = Save_GSD(read.data, out);
        written = w.ok;
        message = w.error;
    }
    EXPECT_EQ(written, c.gsd == Outcome::Ok) << message;
    EXPECT_EQ(fs::exists(out), written);
    if (!written) {
        EXPECT_FALSE(message.empty());
        EXPECT_LT(message.size(), 1000u);
    }
}

const std::string kMegabyte(1024 * 1024, '7');

// Where the outcomes differ, the cause is what each generator uses. 10000 rows of 8 bytes are
// 80000 bytes or 1250 blocks of 64, more than the 255 modules a GSD can number, while the compiler
// takes the first 30 rows. NumbersBeyond32Bits passes the GSD because its byte count, 12, is
// usable.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(
        // Numbers the image cannot hold are refused by the compiler, never written wrapped.
        HostileCase{"NumbersBeyond32Bits", "Receive_NMEA_2000_Frames.xml",
                    [] { return rows_of(2, rx_row("99999999999", "0x1FFFFFFFF", "Y", "N", "-99999999999", "12")); },
                    Outcome::Error, Outcome::Ok},
        HostileCase{"NumBytesBeyond32Bits", "Receive_NMEA_2000_Frames.xml",
                    [] { return rows_of(1, rx_row("1", "1", "Y", "N", "0", "4294967296")); }, Outcome::Error,
                    Outcome::Error},
        HostileCase{"TenThousandReceiveRows", "Receive_NMEA_2000_Frames.xml",
                    [] { return rows_of(10000, rx_row("1", "1")); }, Outcome::Ok, Outcome::Error},
        HostileCase{"TenThousandTransmitRows", "Transmit_NMEA_2000_Frames.xml",
                    [] { return rows_of(10000, tx_row("7", "0x1FFFF", "255")); }, Outcome::Ok, Outcome::Error},
        HostileCase{"MegabyteNumber", "Receive_NMEA_2000_Frames.xml",
                    [] { return rows_of(1, rx_row(kMegabyte, kMegabyte, "N", "Y", kMegabyte, kMegabyte)); },
                    Outcome::Error, Outcome::Error},
        HostileCase{"MegabyteMnemonic", "Transmit_NMEA_2000_Frames.xml",
                    [] { return rows_of(1, tx_row("1", "1", "1") + " Extra=\"" + kMegabyte + "\""); }, Outcome::Ok,
                    Outcome::Ok},
        HostileCase{"MegabyteSetting", "ParGen.xml",
                    [] { return "<Par_Gen><NMEA2000_TIMEOUT>" + kMegabyte + "</NMEA2000_TIMEOUT></Par_Gen>"; },
                    Outcome::Error, Outcome::Ok},
        HostileCase{"BinaryReceive", "Receive_NMEA_2000_Frames.xml", binary_noise, Outcome::Error, Outcome::Error},
        HostileCase{"BinarySettings", "ParGen.xml", binary_noise, Outcome::Error, Outcome::Error},
        HostileCase{"DeepNesting", "Receive_NMEA_2000_Frames.xml", [] { return deep_nesting(100000); }, Outcome::Ok,
                    Outcome::Ok},
        HostileCase{"EmptyFile", "Transmit_NMEA_2000_Frames.xml", [] { return std::string(); }, Outcome::Error,
                    Outcome::Error},
        HostileCase{"OnlyAComment", "ParGen.xml", [] { return std::string("<!-- nothing -->"); }, Outcome::Error,
                    Outcome::Error},
        HostileCase{"TextBetweenRows", "Receive_NMEA_2000_Frames.xml",
                    [] { return "<R>text<row " + rx_row("1", "1") + "/><![CDATA[x]]>more</R>"; }, Outcome::Ok,
                    Outcome::Ok},
        HostileCase{"DeclarationAndCommentFirst", "Receive_NMEA_2000_Frames.xml",
                    [] { return "<?xml version=\"1.0\"?><!-- hand edited --><R><row " + rx_row("1", "1") + "/></R>"; },
                    Outcome::Ok, Outcome::Ok},
        HostileCase{"EntityExpansion", "ParGen.xml",
                    [] {
                        // Fully expanded, &b; is 4 * 10 = 40 letters. That is no number, yet both
                        // generators are expected to succeed.
                        return std::string("<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                           "<Par_Gen><NMEA2000_ID_DEV>&b;</NMEA2000_ID_DEV></Par_Gen>");
                    },
                    Outcome::Ok, Outcome::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

// Counting the text nodes as rows would give 3 instead of 1. The first word joins PGN and source
// address: 0x1F805 * 256 + 3 = 0x1F80503.
TEST(HostileRows, TextNodesAreNotRows)
{
    ProjectFolder project;
    project.raw("Receive_NMEA_2000_Frames.xml", "<R>text<row " + rx_row("0x1F805", "3") + "/>more</R>");
    const CompileResult bank = Compile_Bank(project.files());
    ASSERT_TRUE(bank.ok);
    EXPECT_EQ(load_le32(bank.bytes, 2228), 1u);
    EXPECT_EQ(load_le32(bank.bytes, 0), 0x1F80503u);
}

} // namespace
