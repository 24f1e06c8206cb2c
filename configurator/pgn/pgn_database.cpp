/*
 * Reads canboat's JSON into in-memory maps and answers lookups by PGN, value list and field type.
 * Loading runs from file checks to parsing, then variants, lookups and field type descriptions.
 * The helper readers report a bad entry by throwing Damaged with its place in the file, and
 * parse_pgn_database turns that into a reason text. One bad entry therefore rejects the whole
 * file, and a half-filled database is not handed out.
 */
#include "configurator/pgn/pgn_database.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// 131071, the largest 17-bit number and the same upper limit the frame list rows are held to.
constexpr std::uint32_t kMaxPgn = 0x1FFFF;
// Works out to 28560 bits; read_variant divides it by 8 for its limit of 3570 bytes.
constexpr std::uint32_t kMaxBits = 1785 * 8 * 2; // beyond any message the transport protocol carries

// A place in the file that holds something the database cannot hold.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Since this never returns, callers can use a value right after the check that would have called
// it.
[[noreturn]] void damaged(const std::string& where, const char* what)
{
    throw Damaged(where + " " + what);
}

// A JSON null counts as absent, so the readers treat "Unit": null like no Unit at all. The pointer
// leads into the parsed document and must not outlive it.
const json* member(const json& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// "Required" asks for presence only: an empty text passes. An optional text that is absent also
// comes back empty, so callers can't tell the two apart.
std::string text(const json& object, const char* name, const std::string& where, bool required)
{
    const json* v = member(object, name);
    if (!v) {
        if (required) damaged(where + "." + name, "is missing");
        return {};
    }
    if (!v->is_string()) damaged(where + "." + name, "is not a text");
    return v->get<std::string>();
}

// Absent gives nothing, but a present value of the wrong kind is damage: -1, 8.0 and "8" are all
// refused. The comparison is made in 64 bits before the cast, so 4294967296 can't wrap to 0 and
// slip through.
std::optional<std::uint32_t> whole(const json& object, const char* name, const std::string& where,
                                   std::uint32_t max)
{
    const json* v = member(object, name);
    if (!v) return std::nullopt;
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() > max)
        damaged(where + "." + name, "is not a whole number in range");
    return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

bool flag(const json& object, const char* name, const std::string& where)
{
    const json* v = member(object, name);
    if (!v) return false;
    if (!v->is_boolean()) damaged(where + "." + name, "is not true or false");
    return v->get<bool>();
}

// The match is exact, and a name not listed becomes Other instead of damage, so a new type in the
// file does not stop it from loading.
PgnType type_of(const std::string& name)
{
    if (name == "Single") return PgnType::Single;
    if (name == "Fast") return PgnType::Fast;
    if (name == "ISO") return PgnType::Iso;
    if (name == "Mixed") return PgnType::Mixed;
    return PgnType::Other;
}

// Only the name is required. A missing BitOffset stays unset, because 0 is a real position, while
// a missing BitLength becomes 0, which stands for variable.
PgnField read_field(const json& f, const std::string& where)
{
    if (!f.is_object()) damaged(where, "is not an object");
    PgnField field;
    field.name = text(f, "Name", where, true);
    field.bit_offset = whole(f, "BitOffset", where, kMaxBits);
    field.bit_length = whole(f, "BitLength", where, kMaxBits).value_or(0);
    if (const json* r = member(f, "Resolution")) {
        if (!r->is_number()) damaged(where + ".Resolution", "is not a number");
        field.resolution = r->get<double>();
    }
    field.unit = text(f, "Unit", where, false);
    field.is_signed = flag(f, "Signed", where);
    field.field_type = text(f, "FieldType", where, false);
    field.lookup = text(f, "LookupEnumeration", where, false);
    // A bit lookup is consulted only if no value lookup is named; when both are present, the value
    // lookup wins.
    if (field.lookup.empty()) field.lookup = text(f, "LookupBitEnumeration", where, false);
    if (const json* m = member(f, "Match")) {
        if (!m->is_number_integer()) damaged(where + ".Match", "is not a whole number");
        field.match = m->get<std::int64_t>();
    }
    if (const json* o = member(f, "Offset")) {
        if (!o->is_number()) damaged(where + ".Offset", "is not a number");
        field.offset = o->get<double>();
    }
    field.description = text(f, "Description", where, false);
    return field;
}

// LookupEnumerations ("EnumValues": Name, Value) or LookupBitEnumerations
// ("EnumBitValues": Name, Bit). Optional: an older file without them still reads.
void read_lookup_lists(const json& doc, const char* list, const char* values, const char* number, bool bits,
                       PgnDatabase& db)
{
    const json* all = member(doc, list);
    if (!all) return;
    if (!all->is_array()) damaged(list, "is not a list");
    for (std::size_t i = 0; i < all->size(); ++i) {
        const json& e = (*all)[i];
        const std::string where = std::string(list) + "[" + std::to_string(i) + "]";
        if (!e.is_object()) damaged(where, "is not an object");
        PgnLookup lookup;
        lookup.bits = bits;
        // An entry without its values is still added as an empty lookup, so lookup_values finds it
        // and returns a list with nothing in it.
        if (const json* v = member(e, values)) {
            if (!v->is_array()) damaged(where + "." + values, "is not a list");
            for (std::size_t k = 0; k < v->size(); ++k) {
                const std::string at = where + "." + values + "[" + std::to_string(k) + "]";
                if (!(*v)[k].is_object()) damaged(at, "is not an object");
                // whole reports a missing number as an empty result, not as damage, hence the
                // separate check. The limit is the width of PgnLookupValue::value.
                const auto value = whole((*v)[k], number, at, UINT32_MAX);
                if (!value) damaged(at + "." + number, "is missing");
                lookup.values.push_back({*value, text((*v)[k], "Name", at, true)});
            }
        }
        // Value and bit lookups share one map by name. A later lookup of the same name replaces
        // the earlier one, and the bit lookups are read last.
        db.add_lookup(text(e, "Name", where, true), std::move(lookup));
    }
}

void read_field_types(const json& doc, PgnDatabase& db)
{
    const json* all = member(doc, "FieldTypes");
    if (!all) return;
    if (!all->is_array()) damaged("FieldTypes", "is not a list");
    for (std::size_t i = 0; i < all->size(); ++i) {
        const std::string where = "FieldTypes[" + std::to_string(i) + "]";
        if (!(*all)[i].is_object()) damaged(where, "is not an object");
        std::string encoding = text((*all)[i], "EncodingDescription", where, false);
        // Types without a description are skipped, and their Name is not even checked;
        // field_type_encoding then answers with an empty text for them.
        if (!encoding.empty()) db.add_field_type_encoding(text((*all)[i], "Name", where, true), std::move(encoding));
    }
}

// PGN, Description and Type must be present. Length and TransmissionInterval stay unset when
// absent, and a variant without Fields is kept with an empty field list.
PgnVariant read_variant(const json& p, const std::string& where)
{
    if (!p.is_object()) damaged(where, "is not an object");
    PgnVariant v;
    const auto pgn = whole(p, "PGN", where, kMaxPgn);
    if (!pgn) damaged(where + ".PGN", "is missing");
    v.pgn = *pgn;
    v.name = text(p, "Description", where, true);
    v.type = type_of(text(p, "Type", where, true));
    v.length = whole(p, "Length", where, kMaxBits / 8);
    // The upper limit is one day, 86400000 ms.
    v.interval_ms = whole(p, "TransmissionInterval", where, 24u * 3600u * 1000u);
    v.fallback = flag(p, "Fallback", where);
    if (const json* fields = member(p, "Fields")) {
        if (!fields->is_array()) damaged(where + ".Fields", "is not a list");
        for (std::size_t i = 0; i < fields->size(); ++i)
            v.fields.push_back(read_field((*fields)[i], where + ".Fields[" + std::to_string(i) + "]"));
    }
    return v;
}

// canboat's lists of values: {"Name": …, "EnumValues": [{"Name": …, "Value": …}, …]}.
void read_lookups(const json& doc, PgnDatabase& db)
{
    const json* lists = member(doc, "LookupEnumerations");
    if (!lists) return;
    if (!lists->is_array()) damaged("LookupEnumerations", "is not a list");
    for (std::size_t i = 0; i < lists->size(); ++i) {
        const std::string where = "LookupEnumerations[" + std::to_string(i) + "]";
        const json& list = (*lists)[i];
        if (!list.is_object()) damaged(where, "is not an object");
        const std::string name = text(list, "Name", where, true);
        const json* values = member(list, "EnumValues");
        // A list without values leaves no trace in this map, whereas read_lookup_lists stores it
        // as an empty lookup.
        if (!values) continue;
        if (!values->is_array()) damaged(where + ".EnumValues", "is not a list");
        for (std::size_t k = 0; k < values->size(); ++k) {
            const std::string at = where + ".EnumValues[" + std::to_string(k) + "]";
            const json& v = (*values)[k];
            if (!v.is_object()) damaged(at, "is not an object");
            const json* value = member(v, "Value");
            // Negative numbers pass here, but read_lookup_lists later walks the same list with
            // whole, which refuses them, so such a file is still rejected.
            if (!value || !value->is_number_integer()) damaged(at + ".Value", "is not a whole number");
            db.add_lookup_value(name, value->get<std::int64_t>(), text(v, "Name", at, true));
        }
    }
}

// The load is otherwise left at its defaults: an empty database with available false.
PgnDatabaseLoad unavailable(const std::string& origin, const std::string& reason)
{
    PgnDatabaseLoad load;
    load.why = origin + ": " + reason;
    return load;
}

} // namespace

// The span views the stored vector without copying it. Adding another variant of the same PGN can
// move that vector and leave the span dangling.
std::span<const PgnVariant> PgnDatabase::find(std::uint32_t pgn) const
{
    const auto it = by_pgn_.find(pgn);
    if (it == by_pgn_.end()) return {};
    return it->second;
}

const PgnVariant* PgnDatabase::single_variant(std::uint32_t pgn) const
{
    const auto variants = find(pgn);
    return variants.size() == 1 ? &variants.front() : nullptr;
}

// Counts definitions, not PGNs: a PGN with three variants adds 3 here and 1 to pgn_count.
std::size_t PgnDatabase::variant_count() const
{
    std::size_t n = 0;
    for (const auto& [pgn, variants] : by_pgn_) n += variants.size();
    return n;
}

// Appending keeps the variants of a PGN in file order and never replaces an earlier one.
void PgnDatabase::add(PgnVariant variant)
{
    by_pgn_[variant.pgn].push_back(std::move(variant));
}

// The map's transparent comparison lets the string_view be searched without building a string. The
// returned pointer belongs to the database.
const std::string* PgnDatabase::lookup_name(std::string_view lookup, std::int64_t value) const
{
    const auto list = lookups_.find(lookup);
    if (list == lookups_.end()) return nullptr;
    const auto it = list->second.find(value);
    return it == list->second.end() ? nullptr : &it->second;
}

void PgnDatabase::add_lookup_value(const std::string& lookup, std::int64_t value, std::string name)
{
    // Creates the list on its first value; a value given twice keeps the later name.
    lookups_[lookup][value] = std::move(name);
}

const PgnLookup* PgnDatabase::lookup_values(const std::string& name) const
{
    const auto it = lookup_lists_.find(name);
    return it == lookup_lists_.end() ? nullptr : &it->second;
}

void PgnDatabase::add_lookup(const std::string& name, PgnLookup lookup)
{
    lookup_lists_[name] = std::move(lookup);
}

std::string PgnDatabase::field_type_encoding(const std::string& field_type) const
{
    const auto it = encodings_.find(field_type);
    return it == encodings_.end() ? std::string() : it->second;
}

void PgnDatabase::add_field_type_encoding(const std::string& field_type, std::string encoding)
{
    encodings_[field_type] = std::move(encoding);
}

fs::path pgn_database_path(const fs::path& program_folder)
{
    return program_folder / "PGN" / "canboat.json";
}

// Every exception raised inside the try block ends as a reason text. The handlers go from specific
// to general, since std::exception placed first would also catch the other two and lose their
// prefixes.
PgnDatabaseLoad parse_pgn_database(std::string_view text_in, const std::string& origin)
{
    // The parser itself keeps its own stack, but a file nested far deeper than
    // canboat's is not a PGN database: stop there rather than build it.
    const json::parser_callback_t limit_depth = [](int depth, json::parse_event_t, json&) {
        if (depth > kMaxPgnDatabaseDepth) throw Damaged("nests deeper than " + std::to_string(kMaxPgnDatabaseDepth) + " levels");
        return true;
    };
    try {
        const json doc = json::parse(text_in.begin(), text_in.end(), limit_depth);
        if (!doc.is_object()) return unavailable(origin, "not a PGN database (no object at the top)");
        const json* pgns = member(doc, "PGNs");
        if (!pgns || !pgns->is_array()) return unavailable(origin, "not a PGN database (no list \"PGNs\")");
        PgnDatabaseLoad load;
        for (std::size_t i = 0; i < pgns->size(); ++i)
            load.database.add(read_variant((*pgns)[i], "PGNs[" + std::to_string(i) + "]"));
        // Catches "PGNs": [], which passes the list check above but would give a database that
        // knows nothing.
        if (load.database.empty()) return unavailable(origin, "the list \"PGNs\" is empty");
        // This fills the map behind lookup_name; the next call reads the same JSON list again for
        // lookup_values, which keeps file order and the bits mark.
        read_lookups(doc, load.database);
        read_lookup_lists(doc, "LookupEnumerations", "EnumValues", "Value", false, load.database);
        read_lookup_lists(doc, "LookupBitEnumerations", "EnumBitValues", "Bit", true, load.database);
        read_field_types(doc, load.database);
        // Set only after all readers have returned, so available means that the whole file was
        // accepted.
        load.available = true;
        return load;
    } catch (const Damaged& e) {
        return unavailable(origin, std::string("damaged: ") + e.what());
    } catch (const json::exception& e) {
        return unavailable(origin, std::string("not readable JSON: ") + e.what());
    } catch (const std::exception& e) {
        return unavailable(origin, e.what());
    }
}

// The file system calls take an error code, so a failure becomes a reason and not an exception.
// The size is checked before any content is read, which keeps an oversized file out of memory.
PgnDatabaseLoad load_pgn_database(const fs::path& file)
{
    const std::string origin = file.string();
    std::error_code ec;
    if (!fs::exists(file, ec)) return unavailable(origin, "not found");
    if (!fs::is_regular_file(file, ec)) return unavailable(origin, "not a file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return unavailable(origin, ec.message());
    if (size > kMaxPgnDatabaseBytes)
        return unavailable(origin, "too large (" + std::to_string(size) + " bytes, at most " +
                                       std::to_string(kMaxPgnDatabaseBytes) + ")");
    // Binary mode hands the bytes to the parser without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return unavailable(origin, "cannot be opened");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return unavailable(origin, "cannot be read");
    return parse_pgn_database(buffer.str(), origin);
}
