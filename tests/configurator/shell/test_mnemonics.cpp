/*
 * Checks how keyboard letters are given to a set of captions shown together. choose_mnemonics
 * receives all captions at once and returns one index into each, negative when no letter is left;
 * letters turns those indexes into a short string that the table can compare. A letter counts as
 * taken in either case.
 */
#include "configurator/shell/mnemonics.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>

namespace {

// Widens each char to one code point, so captions have to be plain ASCII; a multi-byte UTF-8
// character would become several.
std::vector<std::u32string> of(std::initializer_list<const char*> captions)
{
    std::vector<std::u32string> out;
    for (const char* c : captions) out.emplace_back(std::u32string(c, c + std::char_traits<char>::length(c)));
    return out;
}

// The letters chosen, lower case, one per caption ('-' for none).
std::string letters(const std::vector<std::u32string>& captions)
{
    std::string out;
    const std::vector<int> chosen = choose_mnemonics(captions);
    for (std::size_t k = 0; k < captions.size(); ++k)
        out += chosen[k] < 0 ? '-' : static_cast<char>(std::tolower(static_cast<int>(captions[k][static_cast<std::size_t>(chosen[k])])));
    return out;
}

struct MnemonicCase {
    std::vector<std::u32string> captions;
    std::string expected;
};

class Mnemonics : public testing::TestWithParam<MnemonicCase> {};

TEST_P(Mnemonics, FirstFreeWordStartThenAnyFreeLetter)
{
    EXPECT_EQ(letters(GetParam().captions), GetParam().expected);
}

// In "Copy Row" the C has gone to "Cancel", so the next word start, R, is used. "Options" has no
// free word start and takes its p, and "Oo" has nothing left. Digits count as word starts: "Step
// 2" gets 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mnemonics,
    testing::Values(
        // The receive list's buttons in English and in Italian.
        MnemonicCase{of({"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"}), "ocdirp"},
        MnemonicCase{of({"OK", "Annulla", "Elimina riga", "Inserisci riga", "Copia riga", "Incolla riga"}), "oaeicr"},
        // Word starts taken: any free letter of the caption; none left: no key.
        MnemonicCase{of({"Open", "Options", "Oo"}), "op-"},
        MnemonicCase{of({"a&b", "", "A"}), "a--"},
        MnemonicCase{of({"Step 1", "Step 2"}), "s2"}));

TEST(Mnemonics, NoTwoCaptionsShareALetter)
{
    // Three of these captions begin with C, so two of them have to move to another letter.
    const auto captions = of({"Check Available Update", "Check Software Update at Start of Program",
                              "Enable Internet Connection", "Previous", "Next", "OK", "Cancel"});
    const std::vector<int> chosen = choose_mnemonics(captions);
    std::set<char32_t> used;
    for (std::size_t k = 0; k < captions.size(); ++k) {
        // Stops before a negative result could be used as an index.
        ASSERT_GE(chosen[k], 0) << k;
        EXPECT_TRUE(used.insert(static_cast<char32_t>(std::tolower(static_cast<int>(captions[k][static_cast<std::size_t>(chosen[k])])))).second) << k;
    }
}

} // namespace
