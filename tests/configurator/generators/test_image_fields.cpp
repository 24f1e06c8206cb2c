/*
 * Checks the rule that a project value too large or too small for its place in the compiled bank
 * image is refused with a message, not cut to fit. The first tests call image_number directly with
 * a text, a default and a field, and look at both the returned value and the reason. The BankWrap
 * tests go the whole way: they write project XML files, run Compile_Bank and read either the error
 * or, through parse_bank, the fields of the finished image. The upper limits are tested from both
 * sides, just beyond and exactly at the largest value.
 */
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/image_fields.h"

#include <gtest/gtest.h>

#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

// Three outcomes are kept apart here: a text that is no number gives the caller's default 8, a
// number in range gives itself, and a number out of range gives nothing plus a reason. A trailing
// blank ("12 ") or a bare "0x" already makes the text no number, so it yields 8, not 12 or 0.
TEST(ImageNumber, NoNumberGivesTheDefaultAndANumberMustFit)
{
    const ImageField word{"NumBytes", 0xFFFF, "", "a byte count"};
    const struct {
        const char* text;
        std::optional<std::uint32_t> value; // nothing: refused
    } cases[] = {
        {"0", 0u}, {"65535", 65535u}, {"0xFFFF", 65535u}, {"$10", 16u},
        // no number at all: the default, as the generators have always read it
        {"", 8u}, {"many", 8u}, {"12 ", 8u}, {"1.5", 8u}, {"0x", 8u},
        // numbers the field cannot hold
        {"65536", std::nullopt}, {"-1", std::nullopt}, {"-0", 0u}, {"0xFFFFFFFF", std::nullopt},
        {"2147483648", std::nullopt}, {"99999999999999999999999999", std::nullopt}, {"0x1FFFFFFFF", std::nullopt},
    };
    // A returned value must leave the reason empty, so a caller may take a non-empty reason as a
    // refusal.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(image_number(c.text, 8, word, why), c.value) << "[" << c.text << "]";
        if (c.value) EXPECT_EQ(why, "") << c.text;
        else {
            // rfind with position 0 can match at the start alone, so this is a starts-with test:
            // the message must open with the field name and the quoted text.
            EXPECT_EQ(why.rfind(std::string("NumBytes \"") + c.text + "\" ", 0), 0u) << why;
            EXPECT_NE(why.find("; a byte count must be 0 to 65535"), std::string::npos) << why;
        }
    }
    // The message quotes 40 characters at most of a long text and then "...", so 1000 digits from
    // a project file cannot flood the error line.
    std::string why;
    EXPECT_FALSE(image_number(std::string(1000, '9'), 0, word, why));
    EXPECT_EQ(why, "NumBytes \"" + std::string(40, '9') +
                       "...\" is too large for a whole number (2147483647 at most); a byte count must be 0 to 65535");
}

// The sentence says what the text reads as and the range the reader can
// give, not the image field's wider one.
TEST(ImageNumber, TheRefusalSaysWhatTheTextReadsAs)
{
    // A hexadecimal text is taken as a 32-bit pattern, so $FFFFFFFF reads as -1 and is refused as
    // negative. The same quantity written in decimal, 4294967295, is refused for its size instead,
    // because it passes 2147483647.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"$FFFFFFFF", "OnReq_Time \"$FFFFFFFF\" reads as -1; a time must be 0 to 2147483647 ms"},
        {"4294967295", "OnReq_Time \"4294967295\" is too large for a whole number (2147483647 at most); "
                       "a time must be 0 to 2147483647 ms"},
        {"-100", "OnReq_Time \"-100\" reads as -100; a time must be 0 to 2147483647 ms"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(image_number(c.text, 0, kRequestTimeField, why));
        EXPECT_EQ(why, c.why);
    }
}

// A value the image cannot hold stops the compilation with the field and its
// range, instead of being written wrapped.
struct WrapCase {
    const char* name;
    const char* file; // P, R or T
    // For P this is the XML placed inside the Par_Gen element; for R and T it is the attribute
    // text of one table row.
    std::string attrs_or_value;
    // A part of the expected message; the test looks for it anywhere in the error.
    const char* words;
};

// The instantiated cases run under the suite name Values/BankWrap, which is why plain
// TEST(BankWrap, ...) cases can stand beside them below.
class BankWrap : public ::testing::TestWithParam<WrapCase> {};

// Runs one bad value through the compiler and then through Save_Bank, since a refused compilation
// must also leave no image on disk.
TEST_P(BankWrap, IsRefusedWithTheFieldAndItsRange)
{
    const WrapCase& c = GetParam();
    ProjectFolder project;
    // The first letter of the case's file picks which project file receives the bad value;
    // whatever is not P or R goes to the transmit list.
    switch (c.file[0]) {
    case 'P': project.raw("ParGen.xml", "<Par_Gen>" + c.attrs_or_value + "</Par_Gen>"); break;
    case 'R': project.receive({c.attrs_or_value}); break;
    default: project.transmit({c.attrs_or_value}); break;
    }
    const CompileResult r = Compile_Bank(project.files());
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, GeneratorError::Invalid);
    EXPECT_NE(r.error.message.find(c.words), std::string::npos) << r.error.message;
    // Saving a failed result has to report failure and must not create bin/bank.bin, otherwise a
    // half-made image could be taken for a real one.
    EXPECT_FALSE(Save_Bank(r, project.path()));
    EXPECT_FALSE(fs::exists(project.path() / "bin" / "bank.bin"));
}

// The time-out is given in seconds but stored times 1000 in a 32-bit field. 4294967 s becomes
// 4294967000 and fits below 4294967295; 4294968 s would become 4294968000 and wrap.
std::string timeout(const std::string& s) { return "<NMEA2000_TIMEOUT>" + s + "</NMEA2000_TIMEOUT>"; }

// The limits follow from the widths that share a 32-bit Frame_ID: 24 bits of PGN and 8 of source
// address for receive rows, 6 bits of priority, 18 of PGN and 8 of address for transmit rows.
// TimeoutBeyond64Bits uses 2 to the power 128, whose low 64 bits are zero, so a wrapping reader
// would see a harmless 0. Case names must be unique and hold no blanks, because they become part
// of the test names.
INSTANTIATE_TEST_SUITE_P(
    Values, BankWrap,
    ::testing::Values(
        WrapCase{"TimeoutTimesThousandBeyond32Bits", "P", timeout("2147483647"),
                 "ParGen.xml: NMEA2000_TIMEOUT \"2147483647\" reads as 2147483647; a time-out must be 0 to 4294967 s"},
        WrapCase{"TimeoutJustBeyond", "P", timeout("4294968"), "must be 0 to 4294967 s"},
        WrapCase{"TimeoutBeyond64Bits", "P", timeout("340282366920938463463374607431768211456"), "NMEA2000_TIMEOUT"},
        WrapCase{"NegativeTimeout", "P", timeout("-1"), "NMEA2000_TIMEOUT \"-1\""},
        WrapCase{"NegativeNmeaAddress", "P", "<NMEA2000_ID_DEV>-5</NMEA2000_ID_DEV>",
                 "NMEA2000_ID_DEV \"-5\" reads as -5; an NMEA 2000 address must be 0 to 2147483647"},
        WrapCase{"HexPatternOfANegative", "P", "<PROFIBUS_SLAVE_ID_DEV>$FFFFFFFF</PROFIBUS_SLAVE_ID_DEV>",
                 "PROFIBUS_SLAVE_ID_DEV \"$FFFFFFFF\""},
        WrapCase{"ReceivePgnBeyond24Bits", "R", rx_row("0x1000000", "1"),
                 "Row 1 of Receive_NMEA_2000_Frames.xml: PGN \"0x1000000\" reads as 16777216; a PGN must be 0 to 16777215"},
        WrapCase{"ReceivePgnBeyond64Bits", "R", rx_row("123456789012345678901234567890", "1"), "PGN \"1234567890"},
        WrapCase{"NegativePgn", "R", rx_row("-1", "1"), "PGN \"-1\""},
        WrapCase{"SourceAddressBeyondItsByte", "R", rx_row("1", "256"), "SourceAddress \"256\" reads as 256; a source address must be 0 to 255"},
        WrapCase{"NumBytesBeyond16Bits", "R", rx_row("1", "1", "Y", "N", "0", "65536"), "NumBytes \"65536\""},
        WrapCase{"NegativeStartByte", "R", rx_row("1", "1", "N", "Y", "-2", "8"), "StartByte \"-2\""},
        WrapCase{"NegativeRequestTime", "R", rx_row("1", "1", "N", "N", "", "", "N", "Y", "-100"), "OnReq_Time \"-100\""},
        WrapCase{"PriorityBeyondItsBits", "T", tx_row("64", "1", "1"),
                 "Row 1 of Transmit_NMEA_2000_Frames.xml: Priority \"64\" reads as 64; a priority must be 0 to 63"},
        WrapCase{"PriorityPatternWraps", "T", tx_row("$FF", "0x1FFFF", "255"), "Priority \"$FF\""},
        WrapCase{"TransmitPgnBeyond18Bits", "T", tx_row("1", "0x40000", "1"), "a PGN must be 0 to 262143"},
        WrapCase{"NegativeTimer", "T", tx_row("1", "1", "1", "N", "N", "Y", "-1000"), "OnTimer_Time \"-1000\""},
        WrapCase{"TransmitByteCount", "T", tx_row("1", "1", "1") + " NumByte=\"70000\"", "NumByte \"70000\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A row's data offset is the sum of the byte counts before it. With 40000 bytes per row the
// offsets are 0, 40000 and 80000, so no single count is too large but row 3 starts past 65535.
TEST(BankWrap, DataOffsetsBeyond16BitsAreRefused)
{
    ProjectFolder project;
    std::vector<std::string> rows(3, rx_row("1", "1", "Y", "N", "0", "40000"));
    project.receive(rows);
    const CompileResult r = Compile_Bank(project.files());
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.message,
              "Row 3 of Receive_NMEA_2000_Frames.xml: its data offset 80000 is past the 65535 bytes a frame record "
              "can place");
}

// The largest values each place holds are written exactly.
TEST(BankWrap, TheLargestValuesThatFitAreWrittenExactly)
{
    ProjectFolder project;
    project.par_gen({{"NMEA2000_TIMEOUT", "4294967"}, {"NMEA2000_ID_DEV", "2147483647"}});
    // Row 1 fills its fields to the limit, and its 65535 bytes push the offset of row 2 to exactly
    // 65535, the highest one allowed.
    project.receive({rx_row("0xFFFFFF", "255", "Y", "N", "65535", "65535", "N", "Y", "2147483647"),
                     rx_row("1", "1", "Y", "N", "0", "1")});
    // The row text is a plain list of attributes, so a further one can be appended to it. The
    // transmit column is called NumByte, without the s of the receive list.
    project.transmit({tx_row("63", "0x3FFFF", "255", "N", "N", "Y", "2147483647") + " NumByte=\"65535\""});
    const CompileResult r = Compile_Bank(project.files());
    ASSERT_TRUE(r.ok) << r.error.message;
    const BankImage image = parse_bank(r.bytes);
    // All 32 bits set: PGN 0xFFFFFF fills 24 of them and source address 255 the other 8.
    EXPECT_EQ(image.receive[0].Frame_ID, 0xFFFFFFFFu);
    EXPECT_EQ(image.receive[0].Start_Byte, 65535u);
    EXPECT_EQ(image.receive[0].Num_Bytes, 65535u);
    EXPECT_EQ(image.receive[0].OnReq_Time, 2147483647u);
    EXPECT_EQ(image.receive[1].Data_Offset, 65535u);
    EXPECT_EQ(image.transmit[0].Frame_ID, 0xFFFFFFFFu);
    EXPECT_EQ(image.transmit[0].Num_Bytes, 65535u);
    // 4294967 s times 1000, written without wrapping.
    EXPECT_EQ(image.param.NMEA2000_Timeout, 4294967000u);
    EXPECT_EQ(image.param.NMEA2000_Address, 2147483647u);
}

} // namespace
