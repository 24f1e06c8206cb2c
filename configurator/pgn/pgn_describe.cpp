/*
 * Builds the texts that name a PGN to the user and finds what its definitions have in common.
 * Everything starts from the variants the database holds for the number: none, one or several lead
 * to different wording. The common type and length feed the advice rules, which stay silent when
 * the definitions disagree.
 */
#include "configurator/pgn/pgn_describe.h"

#include "configurator/lang/txt.h"

#include <vector>

namespace {

// The pointers lead into the database, so the result must not be kept past a change to it.
std::vector<const PgnVariant*> relevant(std::uint32_t pgn, const PgnDatabase& db)
{
    std::vector<const PgnVariant*> all;
    for (const PgnVariant& v : db.find(pgn)) all.push_back(&v);
    return all;
}

Txt type_entry(PgnType type)
{
    switch (type) {
    case PgnType::Single: return Txt::PgnTypeSingle;
    case PgnType::Fast: return Txt::PgnTypeFast;
    case PgnType::Iso: return Txt::PgnTypeIso;
    // Other shares the text of Mixed, so a type the reader did not recognise is shown as "single
    // frame or multi-packet".
    default: return Txt::PgnTypeMixed;
    }
}

std::string describe(const PgnVariant& v, const LangTable& table)
{
    const std::string length = v.length ? fill_text(table.text(Txt::PgnLengthBytes), {std::to_string(*v.length)})
                                        : table.text(Txt::PgnLengthVariable);
    return std::to_string(v.pgn) + " " + v.name + " \u2014 " + table.text(type_entry(v.type)) + ", " + length;
}

} // namespace

// Works in one pass and does not scan inserted text again, so a PGN name containing "%1" is kept
// as it is. A placeholder without an argument stays visible: "%3" with two arguments is copied
// unchanged. Only one digit is read, so "%10" is argument 1 followed by "0".
std::string fill_text(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out.append(*(args.begin() + n));
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string pgn_title(std::uint32_t pgn, const PgnDatabase& db)
{
    if (const PgnVariant* v = db.single_variant(pgn)) return std::to_string(pgn) + " " + v->name;
    return std::to_string(pgn);
}

std::string pgn_hint(std::uint32_t pgn, const PgnDatabase& db, const LangTable& table)
{
    const auto variants = relevant(pgn, db);
    if (variants.empty()) return std::to_string(pgn) + " " + table.text(Txt::PgnNotInDatabase);
    if (variants.size() == 1) return describe(*variants.front(), table);
    std::string hint = std::to_string(pgn) + " \u2014 " +
                       fill_text(table.text(Txt::PgnSeveral), {std::to_string(variants.size())});
    for (const PgnVariant* v : variants) hint += "\n" + describe(*v, table);
    return hint;
}

// One differing variant is enough for no answer: Fast, Fast, Single gives nothing.
std::optional<PgnType> pgn_common_type(std::uint32_t pgn, const PgnDatabase& db)
{
    const auto variants = relevant(pgn, db);
    if (variants.empty()) return std::nullopt;
    for (const PgnVariant* v : variants)
        if (v->type != variants.front()->type) return std::nullopt;
    return variants.front()->type;
}

std::optional<std::uint32_t> pgn_common_length(std::uint32_t pgn, const PgnDatabase& db)
{
    const auto variants = relevant(pgn, db);
    // If the first variant has no fixed length, there is none to share. In the loop an unset
    // length differs from any set one, so 8 and variable also give nothing.
    if (variants.empty() || !variants.front()->length) return std::nullopt;
    for (const PgnVariant* v : variants)
        if (v->length != variants.front()->length) return std::nullopt;
    return variants.front()->length;
}
