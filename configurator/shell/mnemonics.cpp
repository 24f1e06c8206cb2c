/*
 * Hands out access keys in caption order, so an earlier caption has first choice and a later one
 * takes what is left.
 */
#include "configurator/shell/mnemonics.h"

#include <cwctype>
#include <set>

namespace {

bool usable(char32_t c)
{
    // The range test precedes the cast because wint_t has only 16 bits on some platforms.
    return c < 0x10000 && std::iswalnum(static_cast<wint_t>(c));
}

char32_t folded(char32_t c)
{
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

bool word_start(const std::u32string& text, std::size_t i)
{
    return i == 0 || !usable(text[i - 1]);
}

} // namespace

std::vector<int> choose_mnemonics(const std::vector<std::u32string>& captions)
{
    std::vector<int> chosen(captions.size(), -1);
    std::set<char32_t> taken;
    for (std::size_t k = 0; k < captions.size(); ++k) {
        const std::u32string& text = captions[k];
        // With "Save" and "Save as", the first takes S at 0; the second finds it taken and gets
        // the "a" at 5.
        for (const bool words_only : {true, false}) {
            for (std::size_t i = 0; i < text.size() && chosen[k] < 0; ++i) {
                if (!usable(text[i]) || (words_only && !word_start(text, i))) continue;
                if (taken.insert(folded(text[i])).second) chosen[k] = static_cast<int>(i);
            }
        }
    }
    return chosen;
}
