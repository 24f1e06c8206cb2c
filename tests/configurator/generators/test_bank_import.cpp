/*
 * Compiles a project to a bank image, imports that image as a new project and compiles it again,
 * which must give the same bytes. The fixture holds the PROJECTS folder and the image file, and
 * expect_round_trip runs this loop for both fixed and randomly generated projects. The
 * parameterised tests start from valid_image, change chosen bytes and import twice under one name,
 * first without force and then with it. That order works only because a refused import leaves
 * nothing behind. The crafted cases also read the imported files back and compare them with the
 * data map built from the same image.
 */
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/bank_import.h"
#include "configurator/generators/import_project.h"
#include "configurator/datamap/data_map.h"
#include "configurator/editors/frame_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

// A workspace's PROJECTS folder and an image file beside it.
class BankImport : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so projects imported by one test are not seen
    // by another. The folder must exist before entries() runs, as directory_iterator throws on a
    // missing one.
    void SetUp() override { fs::create_directories(projects()); }
    fs::path projects() const { return work.path() / "PROJECTS"; }
    fs::path image_file(const std::string& bytes) const
    {
        // Each call uses the same file name, so a test has one image at a time and an earlier
        // returned path refers to the newest bytes.
        spit(work / "image.bin", bytes);
        return work / "image.bin";
    }
    // Every entry of PROJECTS, hidden ones included.
    std::vector<std::string> entries() const
    {
        // The iterator promises no order, so callers compare the result only with an empty list or
        // a single name, or walk through it.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(projects())) names.push_back(e.path().filename().string());
        return names;
    }
    // Imports the compiled image of `source` and compiles the new project
    // again. A project holding a number its image field cannot hold has no
    // image: with `may_be_refused` that refusal is all there is to check.
    void expect_round_trip(const ProjectFolder& source, const std::string& name, bool may_be_refused = false)
    {
        const CompileResult original = Compile_Bank(source.files());
        if (may_be_refused && !original.ok) {
            // Only the range refusal is accepted here. Another compile error fails the test even
            // with `may_be_refused` set, and without the flag the assertion below treats every
            // refusal as a failure.
            EXPECT_NE(original.error.message.find(" must be 0 to "), std::string::npos)
                << original.error.message;
            return;
        }
        ASSERT_TRUE(original.ok) << original.error.message;
        ImportOutcome o = import_bank(image_file(original.bytes), projects(), name, false);
        if (o.status == ImportOutcome::Refused) {
            // Identifier bits of a priority over 7 or a PGN over 0x1FFFF, which
            // the editors refuse: --force keeps them, and says so per row.
            for (const std::string& reason : o.reasons)
                EXPECT_NE(reason.find(": the identifier 0x"), std::string::npos) << reason;
            // The same name is used again. This can succeed only if the refused import above made
            // no project, because a taken name is itself refused.
            o = import_bank(image_file(original.bytes), projects(), name, true);
            ASSERT_EQ(o.status, ImportOutcome::Done) << o.message;
            EXPECT_FALSE(o.warnings.empty());
        } else {
            ASSERT_EQ(o.status, ImportOutcome::Done) << o.message;
            EXPECT_TRUE(o.warnings.empty());
        }
        // The comparison is made on images, not on project texts, since a number may come back
        // written differently: 0x1F805 returns as 129029.
        const CompileResult again = Compile_Bank(ProjectFiles::in_folder(o.project));
        ASSERT_TRUE(again.ok) << again.error.message;
        EXPECT_EQ(again.bytes, original.bytes);
        EXPECT_TRUE(fs::is_directory(o.project / "bin"));
    }

    TempDir work;
};

// The project contents the compiler's own tests build.
const std::vector<std::function<void(const ProjectFolder&)>> kGeneratorTestProjects = {
    [](const ProjectFolder&) {},
    [](const ProjectFolder& p) { p.receive({rx_row("0x1F805", "3")}); },
    [](const ProjectFolder& p) {
        // 129029 and $1F805 are the same PGN, once in decimal and once in hexadecimal, so both
        // spellings must reach the same identifier bits.
        p.receive({rx_row("129029", "1"), rx_row("$1F805", "2", "N", "Y", "2", "20", "Y", "Y", "500"),
                   rx_row("127250", "3")});
    },
    [](const ProjectFolder& p) { p.receive({rx_row("1", "1", "N", "", "junk", "999")}); },
    [](const ProjectFolder& p) {
        p.transmit({tx_row("6", "0x1F805", "0"), tx_row("3", "59904", "7", "Y", "N", "Y", "250"),
                    tx_row("7", "1", "1", "N", "Y", "N", "")});
    },
    [](const ProjectFolder& p) { p.transmit({tx_row("$3F", "0x3FFFF", "255")}); },
    [](const ProjectFolder& p) {
        // At 32 bytes a row, 31 rows take 992 bytes, which stays below byte 1024, where the
        // transmit table begins.
        p.receive(std::vector<std::string>(31, rx_row("1", "1")));
        p.transmit(std::vector<std::string>(31, tx_row("1", "1", "1")));
    },
    [](const ProjectFolder& p) {
        p.receive({rx_row("1", "1", "y", "N", "4", "12"), rx_row("2", "2", "N", "Y", "0", "0x10")});
    },
    [](const ProjectFolder& p) {
        p.par_gen({{"NMEA2000_BAUDRATE", "6"}, {"NMEA2000_TIMEOUT", "7"}, {"NMEA2000_PEER_TO_PEER", "1"},
                   {"NMEA2000_ID_DEV", "12"}, {"PROFIBUS_SLAVE_ID_DEV", "$20"}, {"PROFIBUS_SLAVE_MODULE", "1"}});
    },
    [](const ProjectFolder& p) {
        // The image cannot tell how a setting was typed, so texts such as "01", "-1" and "x" need
        // only come back as something that compiles to the same bytes.
        p.par_gen({{"NMEA2000_TIMEOUT", "0"}, {"NMEA2000_PEER_TO_PEER", "01"}, {"PROFIBUS_SLAVE_MODULE", "01"},
                   {"NMEA2000_BAUDRATE", "-1"}, {"NMEA2000_ID_DEV", "x"}});
    },
    [](const ProjectFolder& p) {
        // These rows are written as attribute text with four attributes each, so the others are
        // absent from the file rather than present and empty.
        p.receive({"PGN=\"1\" SourceAddress=\"2\" TransportProtocol=\"N\" CancelData=\"Y\""});
        p.transmit({"Priority=\"1\" PGN=\"1\" SourceAddress=\"1\" NumByte=\"4\""});
    },
};

TEST_F(BankImport, GeneratorTestProjectsComeBackByteForByte)
{
    // A failed ASSERT inside expect_round_trip returns from that helper only, so the loop goes on
    // to the remaining projects. The index also keeps the names apart, as all of them are imported
    // into one PROJECTS folder.
    for (std::size_t i = 0; i < kGeneratorTestProjects.size(); ++i) {
        SCOPED_TRACE("project " + std::to_string(i));
        ProjectFolder source;
        kGeneratorTestProjects[i](source);
        expect_round_trip(source, "P" + std::to_string(i));
    }
}

// Texts a user or a hand editor may leave in a number cell. With `any`, also
// numbers some image field cannot hold (the compiler refuses those); without,
// texts every numeric field holds or takes its default for.
std::string number_text_from(std::mt19937& rng, bool any)
{
    // 63 is the largest a priority (6 bits of the identifier) holds.
    static const char* const kFitEveryField[] = {"", "0", "1", "7", "8", "63", " 12", "12 ", "X10",
                                                 "$3f", "abc", "+5", "1.5"};
    // Several of these lie on the edges of field sizes: 255 and 256 around one byte, 65535 and
    // 65536 around two, and -2147483648 and 2147483647 at the ends of a signed 32-bit number.
    static const char* const kTexts[] = {"", "0", "1", "7", "8", "255", "256", "1785", "65535", "65536", "-1",
                                         "$FFFFFFFF", "0x7FFFFFFF", "2147483647", "-2147483648", " 12", "12 ",
                                         "x1F805", "X10", "$1f805", "0x20000", "abc", "+5", "4294967"};
    if (!any) return kFitEveryField[std::uniform_int_distribution<std::size_t>(0, std::size(kFitEveryField) - 1)(rng)];
    // The upper bound is inclusive, so with 24 texts n runs from 0 to 24. The value 24 selects no
    // text and falls through to the random number below, whose range passes the signed 32-bit
    // limits on both sides.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kTexts)));
    const int n = pick(rng);
    if (n < static_cast<int>(std::size(kTexts))) return kTexts[n];
    return std::to_string(std::uniform_int_distribution<std::int64_t>(-3000000000LL, 3000000000LL)(rng));
}

std::string flag_from(std::mt19937& rng)
{
    // The 5 in the next statement is the last index of this list, so the two must change together.
    static const char* const kFlags[] = {"Y", "y", "N", "", "Yes", " Y"};
    return kFlags[std::uniform_int_distribution<int>(0, 5)(rng)];
}

TEST_F(BankImport, GeneratedProjectsComeBackByteForByte)
{
    // The fixed seed gives the same random sequence on every run, so a failing project can be
    // found again by its number. Another toolchain may still generate other projects: the
    // distributions are defined by the library, and the order in which rx_row's and tx_row's
    // arguments are evaluated is left to the compiler.
    std::mt19937 rng(20261214);
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE("generated project " + std::to_string(n));
        ProjectFolder source;
        // One project in four may hold numbers an image field cannot hold.
        const bool any = n % 4 == 0;
        auto t = [&] { return number_text_from(rng, any); };
        auto f = [&] { return flag_from(rng); };
        // One project in four gets no settings at all. In the others f() yields "Y" one time in
        // six, which makes the peer-to-peer value "1" more frequent than t() alone would.
        if (rng() % 4)
            source.par_gen({{"NMEA2000_BAUDRATE", t()}, {"NMEA2000_TIMEOUT", t()}, {"NMEA2000_PEER_TO_PEER", f() == "Y" ? "1" : t()},
                            {"NMEA2000_ID_DEV", t()}, {"PROFIBUS_SLAVE_ID_DEV", t()},
                            {"PROFIBUS_SLAVE_MODULE", rng() % 2 ? "1" : t()}});
        std::vector<std::string> rx(rng() % 32), tx(rng() % 32);
        for (auto& row : rx) row = rx_row(t(), t(), f(), f(), t(), t(), f(), f(), t());
        for (auto& row : tx) row = tx_row(t(), t(), t(), f(), f(), f(), t());
        // An empty list is handed over about half the time and skipped otherwise, so both a list
        // without rows and a list that was never set are compiled.
        if (!rx.empty() || rng() % 2) source.receive(rx);
        if (!tx.empty() || rng() % 2) source.transmit(tx);
        expect_round_trip(source, "G" + std::to_string(n), any);
        // Fatal failures inside the helper do not end this test by themselves. Stopping here keeps
        // one fault from being reported for up to 150 projects.
        if (HasFatalFailure()) return;
    }
}

// Looks at the decoded cells themselves, because a round trip cannot show how a value is presented
// in the project. Numbers come back in decimal however they were typed, so 0x7B becomes 123.
TEST_F(BankImport, ValuesLandInTheEditorsCells)
{
    ProjectFolder source;
    source.par_gen({{"NMEA2000_BAUDRATE", "8"}, {"NMEA2000_TIMEOUT", "12"}, {"NMEA2000_PEER_TO_PEER", "1"},
                    {"NMEA2000_ID_DEV", "33"}, {"PROFIBUS_SLAVE_ID_DEV", "0x7B"}, {"PROFIBUS_SLAVE_MODULE", "1"}});
    source.receive({rx_row("0x1F805", "3", "N", "Y", "2", "20", "Y", "Y", "500")});
    source.transmit({tx_row("6", "127250", "9", "Y", "N", "Y", "250")});
    const BankDecode d = decompile_bank(Compile_Bank(source.files()).bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.checksum_ok);
    EXPECT_TRUE(d.problems.empty());
    const ParGenSettings& s = d.project.settings;
    EXPECT_EQ(s.NMEA2000_BAUDRATE, "8");
    EXPECT_EQ(s.NMEA2000_TIMEOUT, "12");
    EXPECT_EQ(s.NMEA2000_PEER_TO_PEER, "1");
    EXPECT_EQ(s.NMEA2000_ID_DEV, "33");
    EXPECT_EQ(s.PROFIBUS_SLAVE_ID_DEV, "123");
    EXPECT_EQ(s.PROFIBUS_SLAVE_MODULE, "1");
    EXPECT_EQ(s.PROFIBUS_SLAVE_BAUDRATE, ParGenSettings{}.PROFIBUS_SLAVE_BAUDRATE) << "not in the image: the default";
    // cell() counts columns from 1 and the vector from 0. rx_row was given nine values and tx_row
    // seven; the one further column of each list must come back empty.
    const std::vector<std::string> rx = {"129029", "3", "N", "Y", "2", "20", "Y", "Y", "500", ""};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(d.project.receive.cell(1, c), rx[static_cast<std::size_t>(c - 1)]) << c;
    const std::vector<std::string> tx = {"6", "127250", "9", "Y", "N", "Y", "250", ""};
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(d.project.transmit.cell(1, c), tx[static_cast<std::size_t>(c - 1)]) << c;
    EXPECT_EQ(d.project.receive.used_rows(), 1);
    // Pins both notations: the largest signed 32-bit value stays decimal, while 0xFFFFFFFF is
    // written in hexadecimal.
    EXPECT_EQ(number_text(0xFFFFFFFFu), "0xFFFFFFFF");
    EXPECT_EQ(number_text(2147483647u), "2147483647");
}

// The image that the damage and craft cases edit. Its receive rows take 8 and 30 PROFIBUS bytes,
// so row 2 starts at byte 8 and the input length is 38. The transmit identifier is 2 << 26 |
// 127250 << 8 | 1, or 0x09F11201. Expected messages further down depend on these numbers.
std::string valid_image()
{
    ProjectFolder p;
    p.par_gen({{"NMEA2000_ID_DEV", "5"}});
    p.receive({rx_row("127250", "1"), rx_row("129029", "2", "N", "Y", "0", "30")});
    p.transmit({tx_row("2", "127250", "1")});
    return Compile_Bank(p.files()).bytes;
}

// Stores the lowest byte first whatever the host's byte order: 0x1DF21164 becomes 64 11 F2 1D. The
// caller must leave four bytes of room from `at`.
void set32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Must come after the other edits to the image, since the sum is taken from the bytes as they are
// at the call.
void fix_checksum(std::string& b) { set32(b, 4092, bank_checksum(b)); }

struct RefusedCase {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* words;      // in the refusal
    bool force_imports;     // --force makes a project of it
};

class BankImportRefused : public BankImport, public ::testing::WithParamInterface<RefusedCase> {};

// Damages a valid image and imports it both ways. The status without force is only required not to
// be Done, which lets one test serve both wrong file sizes and bad contents; the words tell the
// cases apart.
TEST_P(BankImportRefused, NothingAppearsWithoutForce)
{
    std::string image = valid_image();
    GetParam().damage(image);
    const ImportOutcome refused = import_bank(image_file(image), projects(), "Recovered", false);
    EXPECT_NE(refused.status, ImportOutcome::Done);
    EXPECT_NE(refused.message.find(GetParam().words), std::string::npos) << refused.message;
    EXPECT_TRUE(entries().empty()) << "no project and no leftover folder";

    const ImportOutcome forced = import_bank(image_file(image), projects(), "Recovered", true);
    if (GetParam().force_imports) {
        ASSERT_EQ(forced.status, ImportOutcome::Done) << forced.message;
        EXPECT_FALSE(forced.warnings.empty());
        // Whatever was wrong with the image, a forced import must produce a project that the
        // compiler accepts.
        EXPECT_TRUE(Compile_Bank(ProjectFiles::in_folder(forced.project)).ok);
        EXPECT_EQ(entries(), std::vector<std::string>{"Recovered"});
    } else {
        EXPECT_NE(forced.status, ImportOutcome::Done);
        EXPECT_TRUE(entries().empty());
    }
}

// Offsets follow the layout: 32 + 10 is byte 10 of the second receive row, and 1024 + 32 * 5 is
// the start of transmit slot 6, counted from 1. Cases that edit the parameter section from byte
// 2048 renew the checksum so that their own problem is reported; BadChecksum leaves it stale.
// Sizes one byte to either side of 4096, and zero, cannot be forced.
INSTANTIATE_TEST_SUITE_P(
    Images, BankImportRefused,
    ::testing::Values(
        RefusedCase{"BadChecksum", [](std::string& b) { b[2100] = 1; }, "checksum", true},
        RefusedCase{"TableByteNoProjectHolds", [](std::string& b) { b[5] = 1; },
                    "receive row 1's byte after Flags holds a value no project compiles to", true},
        RefusedCase{"UnknownBitRate", [](std::string& b) { set32(b, 2048, 1234); set32(b, 2052, 1234); fix_checksum(b); },
                    "bit rate 1234", true},
        RefusedCase{"CountPast30", [](std::string& b) { set32(b, 2228, 0xFFFFFFFF); fix_checksum(b); }, "more than 30", true},
        RefusedCase{"OddTimeout", [](std::string& b) { set32(b, 2212, 1001); fix_checksum(b); }, "time-out", true},
        RefusedCase{"WrongOffset", [](std::string& b) { b[32 + 10] = 9; },
                    "receive row 2 maps PROFIBUS input bytes 9\u201338; a project lays its rows one after another "
                    "and maps it at bytes 8\u201337",
                    true},
        RefusedCase{"ReservedParameter", [](std::string& b) { b[2060] = 1; fix_checksum(b); },
                    "a place of the parameter section that a project leaves at its constant or zero", true},
        RefusedCase{"SlotAfterTheList", [](std::string& b) { b[1024 + 32 * 5] = 1; },
                    "transmit slot 6 (after the list's 1 rows", true},
        RefusedCase{"Short", [](std::string& b) { b.resize(4095); }, "4095", false},
        RefusedCase{"Long", [](std::string& b) { b += "x"; }, "4097", false},
        RefusedCase{"Empty", [](std::string& b) { b.clear(); }, "this one 0", false}),
    [](const auto& info) { return info.param.name; });

// Overwrites 1 to 64 random bytes per image. Odd n starts from a valid image and imports without
// force, even n from zeros and with force; every third image gets a matching checksum, so damage
// elsewhere is reached too. For example, n = 6 is zero-filled, has its checksum renewed and is
// forced.
TEST_F(BankImport, HostileImagesNeverCrashAndLeaveAllOrNothing)
{
    std::mt19937 rng(4096);
    for (int n = 0; n < 200; ++n) {
        std::string image = n % 2 ? valid_image() : std::string(4096, '\0');
        const int flips = 1 + static_cast<int>(rng() % 64);
        for (int i = 0; i < flips; ++i) image[rng() % 4096] = static_cast<char>(rng());
        if (n % 3 == 0) fix_checksum(image);
        const std::string name = "H" + std::to_string(n);
        const ImportOutcome o = import_bank(image_file(image), projects(), name, n % 2 == 0);
        const bool made = fs::exists(projects() / name);
        // The folder and the status must agree in both directions: no project after a failure, and
        // no success without a project.
        EXPECT_EQ(made, o.status == ImportOutcome::Done) << o.message;
        if (made) {
            for (const char* file : {"ParGen.xml", "Receive_NMEA_2000_Frames.xml", "Transmit_NMEA_2000_Frames.xml"})
                EXPECT_TRUE(fs::exists(projects() / name / file)) << file;
        }
    }
    // Every name asked for starts with H, so an entry beginning with a dot could only be something
    // the import left behind.
    for (const std::string& e : entries()) EXPECT_NE(e.front(), '.') << "leftover " << e;
}

// "taken" collides with the existing "TAKEN", so the check ignores case. "../escape" would resolve
// to a folder beside PROJECTS, which is why the test looks there as well as inside.
TEST_F(BankImport, NameIsCheckedAsForANewProject)
{
    const std::string image = valid_image();
    fs::create_directory(projects() / "TAKEN");
    for (const std::string name : {"taken", "", "../escape", "a/b", ".hidden", "bad:name"}) {
        const ImportOutcome o = import_bank(image_file(image), projects(), name, false);
        EXPECT_EQ(o.status, ImportOutcome::NameRefused) << name;
        EXPECT_NE(o.name_message, 0);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"TAKEN"});
    EXPECT_FALSE(fs::exists(work.path() / "escape"));
    // The name "X" is acceptable, so these two fail on the image path alone: one does not exist
    // and the other is a folder.
    EXPECT_EQ(import_bank(work / "missing.bin", projects(), "X", false).status, ImportOutcome::FileError);
    EXPECT_EQ(import_bank(work.path(), projects(), "X", false).status, ImportOutcome::FileError);
}

} // namespace

namespace {

// Crafted identifiers and layouts: refused by list, row, bits and PROFIBUS
// bytes; with --force kept as the image holds them, said per row; the data
// map (and so the report) reads the same priority and PGN the import writes.
struct CraftedCase {
    const char* name;
    std::function<void(std::string&)> craft;
    std::vector<std::string> refusals; // every one appears among the reasons
    // An empty text means that the warnings are not checked.
    const char* forced_warning;        // appears among the warnings with --force
    // Cases that leave the transmit or receive identifier alone expect valid_image's own values
    // here, 2 and 127250.
    int transmit_priority;             // the imported transmit row 1's Priority
    std::uint32_t receive_pgn;         // the imported receive row 1's PGN
};

class CraftedImage : public BankImport, public ::testing::WithParamInterface<CraftedCase> {};

bool has_line(const std::vector<std::string>& lines, const std::string& words)
{
    for (const std::string& line : lines)
        if (line.find(words) != std::string::npos) return true;
    return false;
}

TEST_P(CraftedImage, RefusedByRowAndKeptWithForce)
{
    const CraftedCase& c = GetParam();
    std::string image = valid_image();
    c.craft(image);
    const ImportOutcome refused = import_bank(image_file(image), projects(), "Crafted", false);
    if (c.refusals.empty()) {
        ASSERT_EQ(refused.status, ImportOutcome::Done) << refused.message;
        // The second import uses the same name, so the project just made has to go first.
        fs::remove_all(refused.project);
    } else {
        ASSERT_EQ(refused.status, ImportOutcome::Refused);
        for (const std::string& words : c.refusals) EXPECT_TRUE(has_line(refused.reasons, words)) << words;
        // A crafted identifier or layout must be explained in terms of its row, not as a differing
        // byte position.
        for (const std::string& reason : refused.reasons) EXPECT_EQ(reason.find("first at byte"), std::string::npos) << reason;
        EXPECT_TRUE(entries().empty());
    }

    const ImportOutcome forced = import_bank(image_file(image), projects(), "Crafted", true);
    ASSERT_EQ(forced.status, ImportOutcome::Done) << forced.message;
    if (*c.forced_warning)
        EXPECT_TRUE(has_line(forced.warnings, c.forced_warning)) << c.forced_warning << "\n"
                                                                 << testing::PrintToString(forced.warnings);
    // Reads the project from disk, so the values checked are those that were written to the XML
    // files.
    const ProjectFiles files = ProjectFiles::in_folder(forced.project);
    const FrameListLoad tx = load_frame_list(files.transmit, transmit_schema());
    const FrameListLoad rx = load_frame_list(files.receive, receive_schema());
    EXPECT_EQ(tx.list.cell(1, TransmitCol::Priority), std::to_string(c.transmit_priority));
    EXPECT_EQ(rx.list.cell(1, ReceiveCol::PGN), std::to_string(c.receive_pgn));

    // The map is built from the crafted image, not from the imported project. Equal values
    // therefore show that two separate readings of the same identifier agree.
    const DataMap map = build_data_map(parse_bank(image), {}, PgnDatabase{}, std::nullopt);
    ASSERT_FALSE(map.output.blocks.empty());
    EXPECT_EQ(map.output.blocks[0].priority, static_cast<std::uint32_t>(c.transmit_priority));
    EXPECT_EQ(std::to_string(map.output.blocks[0].pgn), tx.list.cell(1, TransmitCol::PGN));
    EXPECT_EQ(map.input.blocks[0].pgn, c.receive_pgn);
}

// The identifier is the first word of the transmit table. The checksum is not renewed, yet
// Priority7 must import without force, so the checksum cannot depend on this word.
void set_transmit_id(std::string& b, std::uint32_t id)
{
    set32(b, 1024, id);
}

// A transmit priority is read from the top six bits: 0x3DF21164 >> 26 is 15 and 0x9DF21164 >> 26
// is 39. A receive PGN is everything above the source byte, so 0x11F11201 >> 8 gives 1175826. In
// Overlap, row 2 starts at 4 instead of 8 and its 30 bytes reach 33, which shares bytes 4 to 7
// with row 1.
INSTANTIATE_TEST_SUITE_P(
    Images, CraftedImage,
    ::testing::Values(
        CraftedCase{"Priority7", [](std::string& b) { set_transmit_id(b, 0x1DF21164); }, {}, "", 7, 127250},
        CraftedCase{"Bit29", [](std::string& b) { set_transmit_id(b, 0x3DF21164); },
                    {"transmit row 1: the identifier 0x3DF21164 has bit 29 set, outside a 29-bit CAN identifier: "
                     "Priority 15, over 7"},
                    "transmit row 1: the identifier 0x3DF21164 has bit 29 set: the project keeps Priority 15", 15,
                    127250},
        CraftedCase{"Bit31", [](std::string& b) { set_transmit_id(b, 0x9DF21164); },
                    {"transmit row 1: the identifier 0x9DF21164 has bit 31 set, outside a 29-bit CAN identifier: "
                     "Priority 39, over 7"},
                    "the project keeps Priority 39", 39, 127250},
        // Receive row 1 (PGN 127250, source address 1) with bit 28 set.
        CraftedCase{"ReceiveBit28", [](std::string& b) { set32(b, 0, 0x11F11201); },
                    {"receive row 1: the identifier 0x11F11201 has bit 28 set: PGN 1175826 (0x11F112), over 0x1FFFF"},
                    "receive row 1: the identifier 0x11F11201 has bit 28 set: the project keeps PGN 1175826", 2,
                    1175826},
        CraftedCase{"Overlap", [](std::string& b) { b[32 + 10] = 4; },
                    {"receive rows 1 and 2 both map PROFIBUS input bytes 4\u20137",
                     "receive row 2 maps PROFIBUS input bytes 4\u201333; a project lays its rows one after another "
                     "and maps it at bytes 8\u201337"},
                    "receive row 2 moves from PROFIBUS input bytes 4\u201333 to bytes 8\u201337", 2, 127250},
        CraftedCase{"InputLength", [](std::string& b) { set32(b, 2048 + 44, 40); fix_checksum(b); },
                    {"the image's PROFIBUS input length is 40 bytes; its rows map 38"},
                    "the project's is 38", 2, 127250}),
    [](const auto& info) { return info.param.name; });

} // namespace
