#pragma once
#include <filesystem>
#include <string>

#include "configurator/datamap/data_map.h"
#include "configurator/generators/bank_compiler.h"

// A project's data map: the project compiled as Update Device compiles it,
// the mnemonics from its lists, the modules its GSD file would offer.
struct ProjectMap {
    bool ok = false;
    std::string error;        // when !ok: why the project does not compile
    CompileResult compiled;   // the image the map was taken from
    DataMap map;
};

ProjectMap load_project_map(const std::filesystem::path& project, const PgnDatabase& db);
