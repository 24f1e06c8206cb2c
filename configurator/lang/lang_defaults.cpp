#include "configurator/lang/lang_defaults.h"

#include "configurator/lang/txt_entries.h"

// The built-in English texts. Every index not listed holds a single blank.
const std::vector<LangDefault>& built_in_english()
{
    static const std::vector<LangDefault> table = {
#define ORCH_TXT_DEFAULT(index, name, text) {index, text},
        ORCH_TXT_ENTRIES(ORCH_TXT_DEFAULT)
#undef ORCH_TXT_DEFAULT
    };
    return table;
}
