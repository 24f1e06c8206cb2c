/*
 * Turns a PGN and its message bytes into readable fields with the help of the PGN database.
 * pgn_transport tells how a PGN travels; pgn_definition picks the entry that describes one
 * message, and decode_message then walks that entry's fields over the same bytes. When the
 * database has no entry for the PGN itself, the first two look for a fallback entry whose
 * description names a range around it. No state is kept between calls.
 */
#include "configurator/buslog/pgn_decode.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A fallback entry's range, from its description: "0x1F000-0x1FEFF: …",
// "0x1ED00 - 0x1EE00: …" or "0xEF00: …". The end takes its whole last PDU
// format (PDU1 PGNs end in 00).
std::optional<std::pair<std::uint32_t, std::uint32_t>> fallback_range(const std::string& description)
{
    unsigned first = 0, last = 0;
    char sep = 0;
    // The closing %c makes sscanf return 3 only when text follows the second number. Setting the
    // low byte widens an end of 0x1EE00 to 0x1EEFF.
    if (std::sscanf(description.c_str(), "0x%x - 0x%x%c", &first, &last, &sep) == 3 ||
        std::sscanf(description.c_str(), "0x%x-0x%x%c", &first, &last, &sep) == 3)
        return std::pair{first, last | 0xFFu};
    // Asking for the colon keeps a half-read range from passing as a single PGN.
    if (std::sscanf(description.c_str(), "0x%x%c", &first, &sep) == 2 && sep == ':')
        return std::pair{first, first | 0xFFu};
    return std::nullopt;
}

// Steps down one PDU format at a time: for 0x1F805 it tries 0x1F800, 0x1F700 and so on to 0x1F000,
// where an entry reaching to 0x1FEFF takes it. The signed 64-bit base can drop below zero and so
// end the loop instead of wrapping.
const PgnVariant* fallback_for(std::uint32_t pgn, const PgnDatabase& db)
{
    // The fallback entries sit at the first PGN of their range, at most 16 PDU formats below.
    for (std::int64_t base = pgn & ~0xFFu; base >= 0 && pgn - base <= 0x1000; base -= 0x100)
        for (const PgnVariant& v : db.find(static_cast<std::uint32_t>(base)))
            if (v.fallback)
                if (const auto range = fallback_range(v.name); range && pgn >= range->first && pgn <= range->second)
                    return &v;
    return nullptr;
}

// False for a field without a fixed place, of zero or more than 64 bits, or reaching past the
// message.
bool bits_fit(const PgnField& f, std::size_t bytes)
{
    return f.bit_offset && f.bit_length > 0 && f.bit_length <= 64 && *f.bit_offset + f.bit_length <= bytes * 8;
}

// Bits count from the lowest bit of the first byte: bytes 50 C3 at offset 4 and length 8 give
// 0x35. Nothing is checked here, so the caller must first make sure that the field lies inside the
// message and has at most 64 bits.
std::uint64_t read_bits(std::span<const std::uint8_t> m, std::uint32_t offset, std::uint32_t length)
{
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t bit = offset + i;
        if ((m[bit / 8] >> (bit % 8)) & 1) v |= std::uint64_t{1} << i;
    }
    return v;
}

std::string number_text(double value, double resolution)
{
    int decimals = 0;
    // Resolutions of 0.01 and 0.0125 both give two decimals; taking off 1e-9 keeps a rounding
    // error in log10 from adding a third to 0.01.
    if (resolution > 0 && resolution < 1) decimals = std::min(16, static_cast<int>(std::ceil(-std::log10(resolution) - 1e-9)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string hex_bytes(std::span<const std::uint8_t> m, std::uint32_t offset, std::uint32_t length)
{
    std::string out;
    char buf[4];
    for (std::uint32_t i = 0; i < (length + 7) / 8; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", m[offset / 8 + i]);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

// An entry without fixed values matches whatever the message holds; one whose fixed field is cut
// off by a short message does not match.
bool definition_matches(const PgnVariant& v, std::span<const std::uint8_t> m)
{
    for (const PgnField& f : v.fields) {
        if (!f.match) continue;
        if (!bits_fit(f, m.size()) || read_bits(m, *f.bit_offset, f.bit_length) != static_cast<std::uint64_t>(*f.match))
            return false;
    }
    return true;
}

} // namespace

PgnType pgn_transport(std::uint32_t pgn, const PgnDatabase& db)
{
    const auto variants = db.find(pgn);
    if (!variants.empty()) {
        const PgnType first = variants.front().type;
        for (const PgnVariant& v : variants)
            if (v.type != first) return PgnType::Mixed;
        return first;
    }
    const PgnVariant* fallback = fallback_for(pgn, db);
    return fallback ? fallback->type : PgnType::Other;
}

const PgnVariant* pgn_definition(std::uint32_t pgn, std::span<const std::uint8_t> message, const PgnDatabase& db)
{
    const auto variants = db.find(pgn);
    // A lone entry is taken without comparing its fixed values.
    if (variants.size() == 1) return &variants.front();
    const PgnVariant* fallback = nullptr;
    for (const PgnVariant& v : variants) {
        if (v.fallback) {
            fallback = &v;
            continue;
        }
        if (definition_matches(v, message)) return &v;
    }
    // Once the PGN has entries of its own the range search is not tried, so the result can be
    // null.
    return fallback ? fallback : variants.empty() ? fallback_for(pgn, db) : nullptr;
}

std::vector<DecodedField> decode_message(const PgnVariant& definition, std::span<const std::uint8_t> m,
                                         const PgnDatabase& db)
{
    std::vector<DecodedField> out;
    for (const PgnField& f : definition.fields) {
        // Skipped ahead of the place check, so a reserved field without a fixed place does not end
        // the decoding.
        if (f.field_type == "RESERVED" || f.field_type == "SPARE") continue;
        // A field of variable length moves every later one: stop there.
        if (!f.bit_offset || f.bit_length == 0) break;
        if (*f.bit_offset + f.bit_length > m.size() * 8) break;
        DecodedField d{f.name, {}};
        if (f.field_type == "STRING_FIX") {
            std::string text;
            for (std::uint32_t i = 0; i < f.bit_length / 8; ++i) {
                const std::uint8_t c = m[*f.bit_offset / 8 + i];
                if (c == 0 || c == 0xFF) break;
                text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
            }
            while (!text.empty() && (text.back() == ' ' || text.back() == '@')) text.pop_back();
            d.value = "\"" + text + "\"";
        } else if (f.bit_length > 64 || f.field_type == "BINARY" || f.field_type == "ISO_NAME") {
            d.value = hex_bytes(m, *f.bit_offset, f.bit_length);
        } else {
            const std::uint64_t raw = read_bits(m, *f.bit_offset, f.bit_length);
            // A shift by 64 would be undefined, hence the separate case. For 16 bits, all is
            // 0xFFFF and top_positive is 0x7FFF.
            const std::uint64_t all = f.bit_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f.bit_length) - 1;
            const std::uint64_t top_positive = all >> 1;
            // The top values of a field of two bits or more mean "no data" (NMEA 2000).
            const bool no_data = f.bit_length >= 2 && (f.is_signed ? raw == top_positive : raw == all);
            if (f.field_type == "LOOKUP" && !f.lookup.empty()) {
                // The lookup comes first, so a name given to the all-ones value wins over "no
                // data".
                if (const std::string* name = db.lookup_name(f.lookup, static_cast<std::int64_t>(raw)))
                    d.value = *name;
                else
                    d.value = no_data ? "no data" : std::to_string(raw);
            } else if (no_data) {
                d.value = "no data";
            } else {
                double value = 0;
                // Filling the bits above the field extends the sign: a 16-bit 0xFFFE becomes -2
                // and prints as -0.02 at resolution 0.01.
                if (f.is_signed && f.bit_length < 64 && (raw >> (f.bit_length - 1)) & 1)
                    value = static_cast<double>(static_cast<std::int64_t>(raw | ~all));
                else if (f.is_signed)
                    value = static_cast<double>(static_cast<std::int64_t>(raw));
                else
                    value = static_cast<double>(raw);
                const double res = f.resolution.value_or(1.0);
                d.value = number_text(value * res, res);
                if (!f.unit.empty()) d.value += " " + f.unit;
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}
