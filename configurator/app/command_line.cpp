#include "configurator/app/command_line.h"

std::optional<int> run_command_line(int, char*[])
{
    return std::nullopt;
}
