/*
 * Holds the language files in the LANGUAGE folder of the source tree against the built-in English
 * texts. A file is loaded the way the program does it, over the defaults, and the resulting table
 * is compared entry by entry, so a forgotten, damaged or wrongly padded translation is reported
 * with its number.
 */
#include "configurator/lang/lang_defaults.h"
#include "configurator/lang/lang_table.h"

#include <gtest/gtest.h>
#include <set>

namespace {

const std::filesystem::path Shipped = std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE";

bool leading_blank(const std::string& s) { return !s.empty() && s.front() == ' '; }
bool trailing_blank(const std::string& s) { return !s.empty() && s.back() == ' '; }

// Load_Language changes the name to English when it finds no file, so for Italiano an unchanged
// name proves that the file itself was used and not the fallback.
LangTable load(const std::string& language)
{
    LangTable table;
    std::string chosen = language;
    Load_Language(table, chosen, Shipped);
    EXPECT_EQ(chosen, language) << language << ".lng is missing";
    return table;
}

TEST(ShippedLanguages, ItalianTranslatesEveryText)
{
    const LangTable italian = load("Italiano");
    // Texts that read the same in Italian: OK, codes, numbers, names of protocols.
    const std::set<int> same_in_italian = {103, 203, 306, 312, 318, 402, 404, 502, 506, 507, 510, 602, 606, 608, 1018, 1027,
                                           1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                                           1102, 1125, 1129, 1201, 1206, 1241};
    for (const LangDefault& entry : built_in_english()) {
        const std::string& text = italian.text(entry.index);
        SCOPED_TRACE("entry " + std::to_string(entry.index) + ": \"" + text + "\"");
        EXPECT_FALSE(text.empty());
        // Works in both directions: an untranslated text outside the set fails, and so does an
        // entry of the set whose translation now differs from the English.
        EXPECT_EQ(text == entry.text, same_in_italian.count(entry.index) == 1);
        // Texts that are joined with others keep their blanks.
        EXPECT_EQ(leading_blank(text), leading_blank(entry.text));
        EXPECT_EQ(trailing_blank(text), trailing_blank(entry.text));
        // A decoding slip would show as a replacement character or a stray "Ã".
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(text.find("\xC3\x83"), std::string::npos);
    }
    // Every other entry stays the single blank of the defaults.
    EXPECT_EQ(italian.text(33), " ");
    EXPECT_EQ(italian.Lang_Count(), LangTable::kLangCount);
}

// Sentences are put together from several entries with names or numbers between them, so the
// blanks at the joints must come from the file.
TEST(ShippedLanguages, ItalianComposedTexts)
{
    const LangTable it = load("Italiano");
    EXPECT_EQ(it.text(316) + "English" + it.text(317) + "Italiano" + it.text(318),
              "Vuoi cambiare la lingua da English a Italiano?");
    EXPECT_EQ(it.text(305) + "1" + it.text(306) + "2", "Pagina 1 / 2");
    EXPECT_EQ(it.text(107), "Errore! Il nome del progetto non è valido");
}

TEST(ShippedLanguages, EnglishFileRepeatsTheBuiltInTexts)
{
    const LangTable english = load("English");
    LangTable defaults;
    defaults.Default_Lang_Table();
    // Runs over the unused numbers too, so English.lng may not fill an entry that the defaults
    // leave blank.
    for (int i = 0; i < LangTable::kLangCount; ++i) EXPECT_EQ(english.text(i), defaults.text(i)) << "entry " << i;
}

} // namespace
