/*
 * Checks how bootloader answers are recognised in the text a converter reports. Each case passes
 * its text through converter_frames and hands the frames to the function under test. The first
 * three groups judge what an answer says: in boot, data read, write confirmed. The last group
 * judges only whether enough has arrived to stop waiting, which is a separate question from
 * whether the answer is good.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cantool/boot/protocol/answers.h"
#include "cantool/link/converter_text.h"
#include "cantool/link/reports.h"

namespace {

// The answers are read from frames; these cases give them as the converter
// reports them, so its report reading is tried with them.

// One frame report as the converter prints it, carrying 8 text characters.
std::string report(const std::string& id, const std::string& chars8)
{
    // Each character travels as two hex digits of its code, so '0' becomes 30 and eight characters
    // fill sixteen digits.
    return "PR=" + id + " " + pack_chars(chars8) + "\r\n";
}

// The data is hex text inside hex text: "01020304" goes out as 3031303230333034 and is read back
// as the four bytes 1, 2, 3, 4.
std::string bytes_report(const char* hex8) { return report("220559FF", hex8); }

struct BootCase {
    const char* name;
    std::string text;
    bool in_boot;
};

class BootInBootAnswer : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootInBootAnswer, NeedsTheBootloaderRightAfterTheSecondMarker)
{
    EXPECT_EQ(is_in_boot_answer(converter_frames(GetParam().text)), GetParam().in_boot);
}

// The first report may come from another identifier, but the second must be from 220559FF. In
// Garbage the bare PR= serves as the first marker; the length 33 is given because the text holds a
// zero byte, at which a plain literal would end. A blank after the second marker, or a second
// report cut short, is no answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootInBootAnswer,
    ::testing::Values(BootCase{"Two", report("220559FF", "0000OK00") + report("220559FF", "0000OK00"), true},
                      BootCase{"OtherFirst", report("12345678", "xxxxxxxx") + report("220559FF", "x"), true},
                      BootCase{"OnlyOne", report("220559FF", "0000OK00"), false},
                      BootCase{"SecondFromOther", report("220559FF", "a") + report("220559FE", "b"), false},
                      BootCase{"SecondAfterBlank", "PR=220559FF 0000PR= 220559FF 0000", false},
                      BootCase{"Nothing", "", false},
                      BootCase{"Garbage", std::string("\xff\x00PR=PR=220559FF 3030303030303030", 33), true},
                      BootCase{"SecondStillOnItsWay", report("220559FF", "0000OK00") + "PR=220559FF 3030", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    std::string text;
    // Bytes asked for; four come from each bootloader report.
    std::size_t count;
    bool ok;
    std::vector<std::uint8_t> bytes; // expected when ok
};

class BootReadAnswer : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BootReadAnswer, TakesFourBytesPerBootloaderReport)
{
    const ReadCase& c = GetParam();
    // The buffer's size tells the reader how much to collect. 0xEE occurs in none of the expected
    // data, so a byte left unwritten shows up in the comparison.
    std::vector<std::uint8_t> out(c.count, 0xEE);
    EXPECT_EQ(read_answer_bytes(converter_frames(c.text), out), c.ok);
    // After a failed read the buffer's content is left open.
    if (c.ok) EXPECT_EQ(out, c.bytes);
}

// Its characters are valid hex, so they would slip into the data if the identifier were not
// checked.
const std::string kOther = report("18FF0001", "12345678");

// Reading stops once the buffer is full, so surplus or damaged reports after that do no harm.
// Before that, a damaged one fails the read. The two NotHex rows break different layers: ZZ packs
// into proper digits but is no hex text, while GG spoils the digits of the report itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootReadAnswer,
    ::testing::Values(
        ReadCase{"Four", bytes_report("00000000") + bytes_report("01020304") + bytes_report("A0B0C0D0") + bytes_report("fffefdfc"),
                 16, true, {0, 0, 0, 0, 1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0, 0xFF, 0xFE, 0xFD, 0xFC}},
        ReadCase{"OthersBeforeBetweenAfter",
                 kOther + bytes_report("11223344") + kOther + kOther + bytes_report("55667788") + kOther, 8, true,
                 {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        ReadCase{"TooFew", bytes_report("11223344") + bytes_report("55667788"), 16, false, {}},
        ReadCase{"OnlyOthers", kOther + kOther + kOther + kOther, 4, false, {}},
        ReadCase{"MoreThanNeeded", bytes_report("11223344") + bytes_report("55667788"), 4, true, {0x11, 0x22, 0x33, 0x44}},
        ReadCase{"CharactersNotHex", bytes_report("1122ZZ44"), 4, false, {}},
        ReadCase{"DataDigitsNotHex", "PR=220559FF 30313233343536GG\r\n", 4, false, {}},
        ReadCase{"DataTooShort", "PR=220559FF 3031323334\r\n", 4, false, {}},
        ReadCase{"BadReportAfterEnoughIsNotRead", bytes_report("11223344") + "PR=220559FF 00", 4, true, {0x11, 0x22, 0x33, 0x44}},
        ReadCase{"Empty", "", 4, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    std::string text;
    bool ok;
};

class BootWriteAnswer : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BootWriteAnswer, NeedsOkFromTheBootloader)
{
    EXPECT_EQ(write_answer_ok(converter_frames(GetParam().text)), GetParam().ok);
}

// O.K. may stand anywhere in a report's eight characters but must lie whole within one report from
// 220559FF. A malformed bootloader report fails the answer even when a good one follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootWriteAnswer,
    ::testing::Values(WriteCase{"Ok", report("220559FF", "O.K.0000"), true},
                      WriteCase{"OkInTheMiddle", report("220559FF", "00O.K.00"), true},
                      WriteCase{"OkAfterOthers", kOther + report("220559FF", "00000000") + kOther + report("220559FF", "0000O.K."), true},
                      WriteCase{"OkFromOtherIdentifier", report("12345678", "O.K.0000"), false},
                      WriteCase{"NoOk", report("220559FF", "ERR00000"), false},
                      WriteCase{"OkSplitOverTwoReports", report("220559FF", "000000O.") + report("220559FF", "K.000000"), false},
                      WriteCase{"BadReportBeforeOk", "PR=220559FF 30XX\r\n" + report("220559FF", "O.K.0000"), false},
                      WriteCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct CompleteCase {
    const char* name;
    std::string text;
    // What each of the three completeness checks should say about the same text.
    bool boot, write, read16;
};

class AnswerComplete : public ::testing::TestWithParam<CompleteCase> {};

// A wait ends the moment its answer is complete; a report cut short is not.
TEST_P(AnswerComplete, ByContent)
{
    const CompleteCase& c = GetParam();
    const auto frames = converter_frames(c.text);
    EXPECT_EQ(boot_answer_complete(frames), c.boot);
    EXPECT_EQ(write_answer_complete(frames), c.write);
    // Sixteen bytes at four per report need four bootloader reports.
    EXPECT_EQ(read_answer_complete(frames, 16), c.read16);
}

const std::string kBoot = "PR=220559FF 3030303030303030\r\n";
// Differs from kBoot only in the identifier, so a count that takes it for the bootloader is
// caught.
const std::string kElse = "PR=22055900 3030303030303030\r\n";

// The boot check counts two reports from whichever identifier, so OtherDeviceOnly is complete
// although it is no in-boot answer. The write check needs one bootloader report, and kBoot
// satisfies it without an O.K. in it. A report cut short at the end of the text does not count,
// but in the last row the cut one counts towards the boot answer because another follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerComplete,
    ::testing::Values(CompleteCase{"Nothing", "", false, false, false},
                      CompleteCase{"HalfAReport", "PR=220559FF 30303030", false, false, false},
                      CompleteCase{"OneReport", kBoot, false, true, false},
                      CompleteCase{"OtherDeviceOnly", kElse + kElse, true, false, false},
                      CompleteCase{"FirstPartOfTheBootAnswer", kBoot + "PR=2205", false, true, false},
                      CompleteCase{"BootAnswer", kBoot + kBoot, true, true, false},
                      CompleteCase{"ThreeOfFour", kElse + kBoot + kBoot + kBoot, true, true, false},
                      CompleteCase{"FourWithOthersBetween", kBoot + kElse + kBoot + kBoot + kElse + kBoot,
                                   true, true, true},
                      CompleteCase{"CutReportBeforeTheNext", "PR=220559FF 30PR=220559FF 3030303030303030", true,
                                   true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
