/*
 * Checks how canboat-style JSON becomes a PgnDatabase, how bad input is turned into a one-line
 * reason, and how PGNs are described to the user. Parsing and loading both return a
 * PgnDatabaseLoad, whose database is worth reading once available is true. Most tests use the
 * small fixture text; the damage table feeds broken variants through the same parser. The last two
 * tests, built when ORCH_PGN_DATABASE is defined, check the shipped database itself.
 */
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/pgn/pgn_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <fstream>

namespace {

TEST(PgnDatabase, ReadsVariantsAndFields)
{
    const PgnDatabaseLoad load = parse_pgn_database(kSmallCanboat, "test");
    ASSERT_TRUE(load.available) << load.why;
    const PgnDatabase& db = load.database;
    // 65280 has two definitions, which makes five variants over four PGNs.
    EXPECT_EQ(db.pgn_count(), 4u);
    EXPECT_EQ(db.variant_count(), 5u);

    // single_variant answers for a PGN with exactly one definition and gives null for 65280
    // further down, so its result needs a null check before use. find returns every definition, or
    // an empty result for an unknown PGN.
    const PgnVariant* heading = db.single_variant(127250);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->name, "Vessel Heading");
    EXPECT_EQ(heading->type, PgnType::Single);
    EXPECT_EQ(heading->length, 8u);
    ASSERT_EQ(heading->fields.size(), 6u);
    const PgnField& deviation = heading->fields[2];
    EXPECT_EQ(deviation.name, "Deviation");
    EXPECT_EQ(deviation.bit_offset, 24u);
    EXPECT_EQ(deviation.bit_length, 16u);
    EXPECT_DOUBLE_EQ(deviation.resolution.value(), 0.0001);
    EXPECT_EQ(deviation.unit, "rad");
    EXPECT_TRUE(deviation.is_signed);
    // An absent key stays an empty optional and is not turned into 0 or 1, so callers can tell
    // "not stated" from a stated value.
    EXPECT_FALSE(heading->fields[5].resolution.has_value());

    const PgnVariant* position = db.single_variant(129029);
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->length.has_value());
    EXPECT_FALSE(position->fields.back().bit_offset.has_value()) << "behind a variable field";

    EXPECT_EQ(db.find(65280).size(), 2u);
    EXPECT_EQ(db.single_variant(65280), nullptr) << "a proprietary PGN's meaning depends on its maker";
    EXPECT_TRUE(db.find(1).empty());
}

// One broken text and the part of the reason it must produce. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct DamageCase {
    const char* name;
    std::string text;
    const char* why; // part of the one-line reason
};

class PgnDatabaseDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PgnDatabaseDamaged, GivesNoNamesAndOneReason)
{
    const PgnDatabaseLoad load = parse_pgn_database(GetParam().text, "PGN/canboat.json");
    EXPECT_FALSE(load.available);
    // Damage in one place discards everything. The case with a text lookup value holds a sound PGN
    // entry, yet the database still comes back empty.
    EXPECT_TRUE(load.database.empty());
    // The second argument of the parser is a label put in front of the reason, so the user learns
    // which file is meant.
    EXPECT_NE(load.why.find("PGN/canboat.json: "), std::string::npos) << load.why;
    EXPECT_NE(load.why.find(GetParam().why), std::string::npos) << load.why;
    EXPECT_EQ(load.why.find('\n'), std::string::npos) << "one line";
}

// Makes well-formed JSON, for example {"PGNs":[[[]]]} for depth 3. The brackets balance, so the
// depth alone can be the ground for refusal.
std::string nested(int depth)
{
    return "{\"PGNs\":" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') + "}";
}

// The expected parts include the path to the bad value, such as PGNs[0].Fields[0].BitOffset, so a
// maintainer of the data can find it. 131072 is the first number that no longer fits 17 bits.
// Numbers written as text are refused and not converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PgnDatabaseDamaged,
    ::testing::Values(
        DamageCase{"Empty", "", "not readable JSON"},
        DamageCase{"Truncated", std::string(kSmallCanboat).substr(0, 700), "not readable JSON"},
        DamageCase{"NotAnObject", "[1,2,3]", "no object at the top"},
        DamageCase{"NoPgnList", R"({"PGNs": {"PGN": 1}})", "no list"},
        DamageCase{"EmptyList", R"({"PGNs": []})", "is empty"},
        DamageCase{"PgnIsText", R"({"PGNs": [{"PGN": "127250", "Description": "x", "Type": "Single"}]})",
                   "PGNs[0].PGN is not a whole number"},
        DamageCase{"PgnTooLarge", R"({"PGNs": [{"PGN": 131072, "Description": "x", "Type": "Single"}]})",
                   "PGNs[0].PGN"},
        DamageCase{"NegativeOffset",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single", "Fields": [{"Name": "a", "BitOffset": -8}]}]})",
                   "PGNs[0].Fields[0].BitOffset"},
        DamageCase{"ResolutionIsText",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single", "Fields": [{"Name": "a", "Resolution": "1"}]}]})",
                   "Resolution is not a number"},
        DamageCase{"SignedIsNumber",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single", "Fields": [{"Name": "a", "Signed": 1}]}]})",
                   "Signed is not true or false"},
        DamageCase{"NameMissing", R"({"PGNs": [{"PGN": 1, "Type": "Single"}]})", "Description is missing"},
        DamageCase{"FieldsNotAList", R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single", "Fields": 3}]})",
                   "Fields is not a list"},
        DamageCase{"OffsetIsText",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single", "Fields": [{"Name": "a", "Offset": "-1"}]}]})",
                   "Offset is not a number"},
        DamageCase{"LookupValueIsText",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single"}],
                       "LookupEnumerations": [{"Name": "L", "EnumValues": [{"Name": "a", "Value": "0"}]}]})",
                   "LookupEnumerations[0].EnumValues[0].Value"},
        DamageCase{"BitLookupsNotAList",
                   R"({"PGNs": [{"PGN": 1, "Description": "x", "Type": "Single"}], "LookupBitEnumerations": 1})",
                   "LookupBitEnumerations is not a list"},
        DamageCase{"DeepNesting", nested(100000), "nests deeper than"}),
    [](const auto& info) { return info.param.name; });

TEST(PgnDatabase, FileProblemsAreReasonsNotFailures)
{
    TempDir dir;
    EXPECT_NE(load_pgn_database(dir / "none.json").why.find("not found"), std::string::npos);
    // A folder exists but cannot be read as a database, so it gets a reason of its own, distinct
    // from "not found".
    EXPECT_NE(load_pgn_database(dir.path()).why.find("not a file"), std::string::npos);

    // A file past the size bound is refused before it is read.
    const auto huge = dir / "huge.json";
    { std::ofstream(huge).put(' '); }
    // Growing the file by resizing puts it one byte over the bound without writing the data out.
    // Its content is no JSON either, so the "too large" reason shows that the size was what
    // decided.
    std::filesystem::resize_file(huge, kMaxPgnDatabaseBytes + 1);
    const PgnDatabaseLoad big = load_pgn_database(huge);
    EXPECT_FALSE(big.available);
    EXPECT_NE(big.why.find("too large"), std::string::npos) << big.why;

    spit(dir / "good.json", kSmallCanboat);
    EXPECT_TRUE(load_pgn_database(dir / "good.json").available);
    // The path is only put together here; the folder need not exist.
    EXPECT_EQ(pgn_database_path("/opt/orch"), std::filesystem::path("/opt/orch/PGN/canboat.json"));
}

TEST(PgnDescribe, HintsNameTypeAndLength)
{
    const PgnDatabase db = small_database();
    LangTable table;
    table.Default_Lang_Table();
    EXPECT_EQ(pgn_hint(127250, db, table), "127250 Vessel Heading \u2014 single frame, 8 bytes");
    EXPECT_EQ(pgn_hint(129029, db, table), "129029 GNSS Position Data \u2014 fast packet, variable length");
    EXPECT_EQ(pgn_hint(1234, db, table), "1234 not in the PGN database");
    // With several definitions the hint gives their number first and then one full line for each.
    // pgn_title, which has room for one name, falls back to the bare number below.
    EXPECT_EQ(pgn_hint(65280, db, table),
              "65280 \u2014 2 definitions:\n"
              "65280 Manufacturer Proprietary single-frame \u2014 single frame, 8 bytes\n"
              "65280 Furuno: Heave \u2014 single frame, 8 bytes");
    EXPECT_EQ(pgn_title(127250, db), "127250 Vessel Heading");
    EXPECT_EQ(pgn_title(65280, db), "65280");
    // Two values fill %1 and %2. The third placeholder has no value and stays as written, and so
    // does the lone percent sign at the end.
    EXPECT_EQ(fill_text("%1 of %2, %3%", {"a", "b"}), "a of b, %3%");
}

#ifdef ORCH_PGN_DATABASE
// The pinned database beside the programs, as setup brings it.
TEST(PgnDatabase, ShippedDatabaseHoldsCanboatsDefinitions)
{
    const PgnDatabaseLoad load = load_pgn_database(ORCH_PGN_DATABASE);
    ASSERT_TRUE(load.available) << load.why;
    // Both counts belong to the pinned database and have to be updated together with it.
    EXPECT_EQ(load.database.variant_count(), 403u);
    EXPECT_EQ(load.database.pgn_count(), 280u);
    LangTable table;
    table.Default_Lang_Table();
    EXPECT_EQ(pgn_hint(127250, load.database, table), "127250 Vessel Heading \u2014 single frame, 8 bytes");
    EXPECT_EQ(pgn_common_type(129029, load.database), PgnType::Fast);
}

// What the report tells a PLC programmer beyond names: field types, offsets,
// lookups and what dates count from.
TEST(PgnDatabase, ShippedDatabaseHoldsFieldTypesLookupsAndOffsets)
{
    const PgnDatabaseLoad load = load_pgn_database(ORCH_PGN_DATABASE);
    ASSERT_TRUE(load.available) << load.why;
    const PgnDatabase& db = load.database;
    // Finds a field by name in a PGN that must have exactly one definition, because the result of
    // single_variant is used without a null check.
    const auto field = [&](std::uint32_t pgn, const std::string& name) -> const PgnField& {
        // The function returns a reference, so the fallback must outlive the call. A missing field
        // then shows up as a failed comparison with empty values.
        static const PgnField none;
        for (const PgnField& f : db.single_variant(pgn)->fields)
            if (f.name == name) return f;
        return none;
    };
    const PgnField& method = field(129029, "Method");
    EXPECT_EQ(method.field_type, "LOOKUP");
    EXPECT_EQ(method.lookup, "GNS_METHOD");
    const PgnLookup* methods = db.lookup_values(method.lookup);
    ASSERT_NE(methods, nullptr);
    // One lookup table serves both kinds of enumeration, and bits tells them apart: false for
    // GNS_METHOD, whose values are whole numbers, true for ENGINE_STATUS_1 below.
    EXPECT_FALSE(methods->bits);
    // Guards the index used next; without it a short list would be read past its end.
    ASSERT_GT(methods->values.size(), 2u);
    EXPECT_EQ(methods->values[1].value, 1u);
    EXPECT_EQ(methods->values[1].name, "GNSS fix");
    EXPECT_EQ(field(129029, "Time").description, "Seconds since midnight");
    // No offset is stated for Latitude, which differs from an offset of zero; Real Power next
    // shows a stated one.
    EXPECT_EQ(field(129029, "Latitude").offset, std::nullopt);
    EXPECT_EQ(field(65007, "Real Power").offset, -2000000000.0);
    EXPECT_NE(db.field_type_encoding("DATE").find("1 January 1970"), std::string::npos);
    const PgnLookup* engine = db.lookup_values("ENGINE_STATUS_1");
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->bits);
    EXPECT_EQ(db.lookup_values("NO_SUCH_LOOKUP"), nullptr);
}
#endif

} // namespace
