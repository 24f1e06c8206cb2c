// Language files come from translators in any encoding: whatever the bytes,
// the table keeps its kLangCount entries and nothing crashes.
#include "configurator/lang/lang_table.h"
#include "common/text_decoding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LangTable table;
    table.Default_Lang_Table();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    table.apply_lines(split_lines(decode_text_file(bytes)));
    if (table.Lang_Count() != LangTable::kLangCount) std::abort();
    return 0;
}
