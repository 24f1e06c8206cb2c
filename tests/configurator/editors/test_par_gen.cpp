/*
 * Checks the general settings from three sides: the value check, the XML file and the window
 * layout. Settings are held as the texts the user typed, so the check parses numbers out of text
 * while load and save must leave that text alone. Table-driven cases cover the check and the
 * layout; the file tests write real files in a temporary folder and compare bytes, statuses and
 * whole settings objects.
 */
#include "configurator/editors/par_gen.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// ---- Controllo_Dati ------------------------------------------------------

struct CheckCase {
    const char* name;
    const char* timeout;
    const char* id_nmea;
    const char* id_profibus;
    // Holds the one message to show, or nullopt when all three values are accepted.
    std::optional<Txt> expected;
};

class ParGenCheck : public ::testing::TestWithParam<CheckCase> {};

// The check stops at the first bad value, in the order timeout, NMEA 2000 ID, PROFIBUS ID. The
// last two cases break several values at once, and changing the order of the checks would change
// which message they get.
TEST_P(ParGenCheck, RefusesTheFirstBadValueInOrder)
{
    const CheckCase& c = GetParam();
    ParGenSettings s;
    s.NMEA2000_TIMEOUT = c.timeout;
    s.NMEA2000_ID_DEV = c.id_nmea;
    s.PROFIBUS_SLAVE_ID_DEV = c.id_profibus;
    EXPECT_EQ(Controllo_Dati(s), c.expected);
}

// Both hex spellings are read as numbers: $186A0 is 100000, the highest timeout, and $186A1 is one
// over. A blank before the digits is accepted, a blank after them is not, and an empty text is
// refused rather than read as 0. The PROFIBUS ID starts at 1, while the NMEA 2000 ID may be 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParGenCheck,
    ::testing::Values(CheckCase{"Defaults", "0", "0", "10", std::nullopt},
                      CheckCase{"TimeoutTop", "100000", "0", "10", std::nullopt},
                      CheckCase{"TimeoutOver", "100001", "0", "10", Txt::ParGenTimeoutRange},
                      CheckCase{"TimeoutNegative", "-1", "0", "10", Txt::ParGenTimeoutRange},
                      CheckCase{"TimeoutEmpty", "", "0", "10", Txt::ParGenTimeoutRange},
                      CheckCase{"TimeoutHexDollar", "$186A0", "0", "10", std::nullopt},
                      CheckCase{"TimeoutHex0x", "0x186A0", "0", "10", std::nullopt},
                      CheckCase{"TimeoutHexOver", "$186A1", "0", "10", Txt::ParGenTimeoutRange},
                      CheckCase{"LeadingBlank", " 5", "0", "10", std::nullopt},
                      CheckCase{"TrailingBlank", "5 ", "0", "10", Txt::ParGenTimeoutRange},
                      CheckCase{"NmeaId239", "0", "239", "10", std::nullopt},
                      CheckCase{"NmeaId240", "0", "240", "10", Txt::ParGenNmea2000IdRange},
                      CheckCase{"NmeaIdText", "0", "abc", "10", Txt::ParGenNmea2000IdRange},
                      CheckCase{"ProfibusId0", "0", "0", "0", Txt::ParGenProfibusIdRange},
                      CheckCase{"ProfibusId1", "0", "0", "1", std::nullopt},
                      CheckCase{"ProfibusId125", "0", "0", "125", std::nullopt},
                      CheckCase{"ProfibusId126", "0", "0", "126", Txt::ParGenProfibusIdRange},
                      CheckCase{"AllWrongShowsTimeoutOnly", "x", "999", "0", Txt::ParGenTimeoutRange},
                      CheckCase{"IdsWrongShowsNmeaFirst", "0", "999", "0", Txt::ParGenNmea2000IdRange}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- file ------------------------------------------------------------------

TEST(ParGenFile, DefaultsWriteTheExactBytes)
{
    // Compared as one string because the element order, the lack of an XML declaration and line
    // breaks, and the version comment after the root are all part of the expected output.
    EXPECT_EQ(par_gen_bytes(ParGenSettings{}),
              "<Par_Gen><NMEA2000_BAUDRATE>5</NMEA2000_BAUDRATE><NMEA2000_TIMEOUT>0</NMEA2000_TIMEOUT>"
              "<NMEA2000_PEER_TO_PEER>0</NMEA2000_PEER_TO_PEER><NMEA2000_ID_DEV>0</NMEA2000_ID_DEV>"
              "<PROFIBUS_SLAVE_ID_DEV>10</PROFIBUS_SLAVE_ID_DEV>"
              "<PROFIBUS_SLAVE_BAUDRATE>0</PROFIBUS_SLAVE_BAUDRATE>"
              "<PROFIBUS_SLAVE_MODULE>0</PROFIBUS_SLAVE_MODULE></Par_Gen><!--SW_VERSION = 1.000-->");
}

TEST(ParGenFile, MissingFileGivesDefaults)
{
    TempDir dir;
    const ParGenLoad loaded = load_par_gen(dir / "ParGen.xml");
    // Missing has its own status, so a caller can tell a new project from a file that failed to
    // parse, although both give default settings.
    EXPECT_EQ(loaded.status, XmlLoadStatus::Missing);
    EXPECT_EQ(loaded.settings, ParGenSettings{});
}

TEST(ParGenFile, RoundTripKeepsTextsAsTypedByteForByte)
{
    TempDir dir;
    ParGenSettings s;
    // These texts would change if load or save turned them into numbers: $186A0 would become
    // 100000, 0x7D would become 125, and the blank before 12 would go.
    s.NMEA2000_BAUDRATE = "-1";
    s.NMEA2000_TIMEOUT = "$186A0";
    s.NMEA2000_PEER_TO_PEER = "1";
    s.NMEA2000_ID_DEV = " 12";
    s.PROFIBUS_SLAVE_ID_DEV = "0x7D";
    s.PROFIBUS_SLAVE_MODULE = "1";
    std::string error;
    ASSERT_TRUE(save_par_gen(dir / "ParGen.xml", s, error)) << error;
    const std::string first = slurp(dir / "ParGen.xml");
    const ParGenLoad loaded = load_par_gen(dir / "ParGen.xml");
    ASSERT_EQ(loaded.status, XmlLoadStatus::Loaded);
    EXPECT_EQ(loaded.settings, s);
    // Saving what was just loaded must give the same bytes, so opening and saving a project
    // without an edit leaves the file unchanged.
    ASSERT_TRUE(save_par_gen(dir / "ParGen.xml", loaded.settings, error));
    EXPECT_EQ(slurp(dir / "ParGen.xml"), first);
}

TEST(ParGenFile, EachValueIsReadOnItsOwnWhateverTheRootAndOrder)
{
    TempDir dir;
    spit(dir / "ParGen.xml",
         "<?xml version=\"1.0\"?><!-- hand made --><Other>"
         "<PROFIBUS_SLAVE_MODULE>true</PROFIBUS_SLAVE_MODULE><NMEA2000_ID_DEV>12</NMEA2000_ID_DEV>"
         "<NMEA2000_PEER_TO_PEER>01</NMEA2000_PEER_TO_PEER></Other>");
    // The root is Other, the elements are out of order and four are absent. Elements are found by
    // name, and each absent one keeps its default.
    const ParGenLoad loaded = load_par_gen(dir / "ParGen.xml");
    ASSERT_EQ(loaded.status, XmlLoadStatus::Loaded);
    ParGenSettings expected;
    expected.NMEA2000_ID_DEV = "12";
    expected.NMEA2000_PEER_TO_PEER = "01"; // read as typed: off, since only "1" is on
    expected.PROFIBUS_SLAVE_MODULE = "true";
    EXPECT_EQ(loaded.settings, expected);
}

TEST(ParGenFile, MalformedFileReportsTheParserAndKeepsDefaults)
{
    TempDir dir;
    // The closing tag does not match the open NMEA2000_ID_DEV element. The 12 stands before the
    // error, so the comparison with the defaults also shows that no half-read value gets through.
    spit(dir / "ParGen.xml", "<Par_Gen><NMEA2000_ID_DEV>12</Par_Gen>");
    const ParGenLoad loaded = load_par_gen(dir / "ParGen.xml");
    EXPECT_EQ(loaded.status, XmlLoadStatus::Malformed);
    EXPECT_NE(loaded.message.find("ParGen.xml"), std::string::npos);
    EXPECT_EQ(loaded.settings, ParGenSettings{});
}

TEST(ParGenFile, EntityTricksAreNotExpanded)
{
    TempDir dir;
    spit(dir / "ParGen.xml",
         "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<Par_Gen><NMEA2000_TIMEOUT>&b;</NMEA2000_TIMEOUT><NMEA2000_ID_DEV>&x;</NMEA2000_ID_DEV></Par_Gen>");
    const ParGenLoad loaded = load_par_gen(dir / "ParGen.xml");
    // Refusing the file is accepted too, so the values are looked at only after a successful load.
    // Expanded, b would be 8 times 10 characters, 80 in all, well over the limit of 16; the
    // unexpanded reference is only a few characters long.
    if (loaded.status == XmlLoadStatus::Loaded) {
        EXPECT_EQ(loaded.settings.NMEA2000_ID_DEV.find("root"), std::string::npos);
        EXPECT_LT(loaded.settings.NMEA2000_TIMEOUT.size(), 16u);
    }
}

TEST(ParGenFile, WriteFailureKeepsTheOldFile)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "blocked");
    // The file inside keeps the folder from being empty, so a save that cleared its target first
    // would be noticed by the last check.
    spit(dir / "blocked" / "keep", "x");
    std::string error;
    // A folder stands where the file must go.
    EXPECT_FALSE(save_par_gen(dir / "blocked", ParGenSettings{}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(dir / "blocked" / "keep"), "x");
}

// ---- layout --------------------------------------------------------------

struct LayoutCase {
    // True means that the group is switched on and shown at full height; switched off, it shrinks
    // to 26.
    bool nmea, profibus;
    int nmea_height, profibus_top, profibus_height, buttons_top, client_height;
};

class ParGenLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each top follows from the group above it. With both groups on, 70 + 159 + 6 gives 235 for the
// PROFIBUS group, 235 + 124 + 13 gives 372 for the buttons, and 41 more gives the client height of
// 413. The first top and the width stay the same in all four states.
TEST_P(ParGenLayout, GroupsStackAndTheWindowFollows)
{
    const LayoutCase& c = GetParam();
    const ParGenGeometry g = RePosition_Objects_252(c.nmea, c.profibus);
    EXPECT_EQ(g.nmea_top, 70);
    EXPECT_EQ(g.nmea_height, c.nmea_height);
    EXPECT_EQ(g.profibus_top, c.profibus_top);
    EXPECT_EQ(g.profibus_height, c.profibus_height);
    EXPECT_EQ(g.buttons_top, c.buttons_top);
    EXPECT_EQ(g.client_height, c.client_height);
    EXPECT_EQ(g.client_width, 312);
}

INSTANTIATE_TEST_SUITE_P(States, ParGenLayout,
                         ::testing::Values(LayoutCase{true, true, 159, 235, 124, 372, 413},
                                           LayoutCase{false, true, 26, 102, 124, 239, 280},
                                           LayoutCase{true, false, 159, 235, 26, 274, 315},
                                           LayoutCase{false, false, 26, 102, 26, 141, 182}));

} // namespace
