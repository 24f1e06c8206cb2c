#include "configurator/app/command_line.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto status = run_command_line(argc, argv)) return *status;
    QApplication app(argc, argv);
    return 0;
}
