#pragma once
#include <string>
#include <vector>

#include "configurator/generators/project_lists.h"
#include "configurator/pgn/pgn_database.h"

// The three editors' checks run on a project's stored files, as the windows
// would run them on OK. A missing file is what the editor shows for it (the
// defaults or an empty list) and so is checked as such. Then, when every file
// reads, the image compiler's and the GSD generator's own reading rules: a
// project without failures compiles with `bank` and `gsd`.
struct ProjectCheckReport {
    // "<file name>: <the editor's message>", in file order; then
    // "bank: <message>" and "gsd: <message>" for what the generators refuse.
    std::vector<std::string> failures;
    bool unreadable = false;           // a file could not be read or is not well-formed
    // What canboat's database suggests: "<file name>: <advice>", in file order.
    // Advice never makes a check fail.
    std::vector<std::string> advice;
};

ProjectCheckReport check_project(const ProjectFiles& files, const PgnDatabase& pgns = {});
