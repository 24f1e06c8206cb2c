#include "cantool/batch/batch_run.h"
#include "cantool/batch/job_process.h"
#include "cantool/boot/command/command_line.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/command/headless_run.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/boot/command/timing_options.h"
#include "cantool/listen/listen_run.h"
#include "cantool/ui/main_window.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/ui/tool_texts.h"
#include "common/serial_ports.h"

#include <QApplication>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM ask the run without a window to stop after its current
// block, so that the device is left in a state the run can name and the
// port's lock file goes with the port. A second signal asks the same again.
StopRequest signal_stop;

extern "C" void on_stop_signal(int)
{
    signal_stop.request();
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const ToolCommandLine cl = read_command_line(args);
    if (cl.options.help) {
        std::cout << command_line_help();
        return 0;
    }
    if (cl.options.version) {
        std::cout << version_line();
        return 0;
    }
    std::vector<std::string> errors = cl.options.errors;
    const Timing timing = timing_from_options(cl.options, errors);
    if (!errors.empty()) {
        for (const auto& e : errors) std::cerr << e << '\n';
        std::cerr << "See --help.\n";
        return static_cast<int>(ToolExit::Usage);
    }
    // A batch: each job is this program again, without a window; Ctrl+C
    // reaches every job (the terminal's group, and the batch passes it on).
    if (!cl.options.batch.empty()) {
        std::signal(SIGINT, on_stop_signal);
        std::signal(SIGTERM, on_stop_signal);
        BatchOptions batch;
        batch.manifest = cl.options.batch;
        batch.results = cl.options.results;
        batch.common = batch_common_options(args);
        batch.program = own_program_path(argv[0]);
        batch.terminal = isatty(STDOUT_FILENO) == 1;
        return run_batch(batch, std::cout, std::cerr, &signal_stop);
    }
    // Without a window no display is needed: no QApplication at all.
    if (cl.listens()) {
        std::signal(SIGINT, on_stop_signal);
        std::signal(SIGTERM, on_stop_signal);
        return run_listen(listen_request(cl, timing), std::cout, std::cerr, &signal_stop, ::isatty(STDOUT_FILENO) != 0);
    }
    if (cl.options.no_window) {
        std::signal(SIGINT, on_stop_signal);
        std::signal(SIGTERM, on_stop_signal);
        return run_without_window(cl, std::cout, std::cerr, &signal_stop);
    }

    QApplication app(argc, argv);
    QtToolMessages messages;
    TFMainSetup setup;
    setup.program_folder = QCoreApplication::applicationDirPath().toStdString();
    // The configurator's workspace and language: handed over by the
    // configurator, or found as it finds them when started by hand.
    setup.workspace = tool_workspace(cl.options.workspace, setup.program_folder, user_data_folder());
    if (const auto file = tool_language_file(cl.options.language, setup.workspace, setup.program_folder))
        setup.texts.load(*file);
    setup.port_list = list_serial_ports;
    setup.timing = timing;
    TFMain FMain(cl, messages, setup);
    FMain.show();
    app.exec();
    // The configurator reads how the automatic run ended from here.
    return FMain.exit_status();
}
