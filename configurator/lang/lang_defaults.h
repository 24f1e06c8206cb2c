#pragma once
#include <vector>

struct LangDefault {
    int index;
    const char* text; // UTF-8
};

// The entries of the string table that hold English texts by default.
const std::vector<LangDefault>& built_in_english();
