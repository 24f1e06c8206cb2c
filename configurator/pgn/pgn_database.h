#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// canboat's PGN database, reduced to what the configurator shows: for each
// PGN its variants (proprietary PGNs have several), each with a name, how it
// travels, its length when fixed, and its fields.

enum class PgnType { Single, Fast, Iso, Mixed, Other };

struct PgnField {
    std::string name;
    std::optional<std::uint32_t> bit_offset; // unknown behind a field of variable length
    std::uint32_t bit_length = 0;            // 0: variable
    std::optional<double> resolution;
    std::string unit;
    bool is_signed = false;
    std::string field_type;             // canboat's FieldType: "NUMBER", "LOOKUP", "STRING_FIX", "RESERVED", …
    std::string lookup;                 // the LookupEnumeration (or LookupBitEnumeration) that names its values
    std::optional<std::int64_t> match;  // the value that picks this definition of a shared PGN
    std::optional<double> offset;       // added to the raw value times the resolution
    std::string description;            // canboat's words on the field ("Seconds since midnight")
};

// One named value of a lookup: a value, or for a bit lookup the bit's number.
struct PgnLookupValue {
    std::uint32_t value = 0;
    std::string name;
};

struct PgnLookup {
    bool bits = false;                  // a bit lookup: each value is a bit number
    std::vector<PgnLookupValue> values; // in the database's order
};

struct PgnVariant {
    std::uint32_t pgn = 0;
    std::string name;
    PgnType type = PgnType::Other;
    std::optional<std::uint32_t> length; // bytes, when fixed
    std::vector<PgnField> fields;
    std::optional<std::uint32_t> interval_ms; // canboat's TransmissionInterval
    bool fallback = false; // stands for a range of PGNs the database does not list one by one
};

class PgnDatabase {
public:
    // The variants of `pgn`, in the database's order; empty when unknown.
    std::span<const PgnVariant> find(std::uint32_t pgn) const;

    // The one definition that describes `pgn`'s bytes. Nothing when the PGN is
    // unknown or has several (a proprietary PGN's meaning depends on its maker).
    const PgnVariant* single_variant(std::uint32_t pgn) const;

    bool empty() const { return by_pgn_.empty(); }
    std::size_t pgn_count() const { return by_pgn_.size(); }
    std::size_t variant_count() const;

    void add(PgnVariant variant);

    // The name of `value` in canboat's list of values `lookup`; nothing when
    // the list or the value is unknown.
    const std::string* lookup_name(std::string_view lookup, std::int64_t value) const;
    void add_lookup_value(const std::string& lookup, std::int64_t value, std::string name);

    // A lookup by its name (a field's `lookup`); null when unknown.
    const PgnLookup* lookup_values(const std::string& name) const;
    void add_lookup(const std::string& name, PgnLookup lookup);

    // What a field type's values count from or how they are coded, in canboat's
    // words ("The date, in days since 1 January 1970."); empty when it says nothing.
    std::string field_type_encoding(const std::string& field_type) const;
    void add_field_type_encoding(const std::string& field_type, std::string encoding);

private:
    std::map<std::uint32_t, std::vector<PgnVariant>> by_pgn_;
    std::map<std::string, std::map<std::int64_t, std::string>, std::less<>> lookups_;
    std::map<std::string, PgnLookup, std::less<>> lookup_lists_;
    std::map<std::string, std::string, std::less<>> encodings_;
};

// Where the programs look for the database: PGN/canboat.json in their folder.
std::filesystem::path pgn_database_path(const std::filesystem::path& program_folder);

// The largest database file read; canboat's is about 1.5 MB.
inline constexpr std::uintmax_t kMaxPgnDatabaseBytes = 64u * 1024u * 1024u;
// Deeper nesting than canboat's few levels means the file is not a PGN database.
inline constexpr int kMaxPgnDatabaseDepth = 32;

struct PgnDatabaseLoad {
    PgnDatabase database;    // empty unless available
    bool available = false;
    std::string why;         // when not available: the file and the reason, in one line
};

// Reads a canboat.json. A missing, unreadable, oversized, malformed or
// wrongly typed file gives an empty database and the reason; it never throws.
PgnDatabaseLoad load_pgn_database(const std::filesystem::path& file);

// The same from text already in memory (`origin` names it in messages).
PgnDatabaseLoad parse_pgn_database(std::string_view text, const std::string& origin);
