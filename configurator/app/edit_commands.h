#pragma once
#include "configurator/app/command_line.h"

// Sub-commands that fill a project without its windows: the communication
// settings, rows of the two frame lists, and both lists as one CSV table.
// Each change passes the windows' checks, is written atomically, and is
// followed by the project check, whose result is printed.
ExitStatus run_set(const SubCommandCall& call);
ExitStatus run_rx(const SubCommandCall& call);
ExitStatus run_tx(const SubCommandCall& call);
ExitStatus run_export_lists(const SubCommandCall& call);
ExitStatus run_import_lists(const SubCommandCall& call);
