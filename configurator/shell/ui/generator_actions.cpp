#include "configurator/shell/ui/generator_actions.h"

#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

#include <filesystem>

namespace {

ProjectFiles files_of(const AppState& state)
{
    return {state.File_ParGen, state.File_Receive, state.File_Transmit};
}

// The save dialog's filter "Generic Station Description (*.gsd)|*.gsd" in Qt's form.
const QString kGsdFilter = QStringLiteral("Generic Station Description (*.gsd)");

} // namespace

bool Update_Device_Compile(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    const CompileResult compiled = Compile_Bank(files_of(state));
    if (!compiled) {
        dialogs.error(parent, qs(compiled.error.message));
        return false;
    }
    const WriteResult saved = Save_Bank(compiled, state.Proj_Path);
    if (!saved) {
        dialogs.error(parent, qs(saved.error));
        return false;
    }
    return true;
}

void Create_GSD(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    const GsdReadResult read = Read_GSD_Data(files_of(state));
    if (read.status == GsdReadResult::Failed) {
        dialogs.error(parent, qs(read.error.message));
        return;
    }
    if (read.status == GsdReadResult::ParGenMissing) dialogs.error(parent, qs(std::string(kGsdNoParGenText)));
    if (gsd_configuration_empty(read.data)) {
        dialogs.error(parent, qs(std::string(kGsdNotCorrectText)));
        return;
    }

    const std::optional<QString> chosen =
        dialogs.save_file(parent, QString(), qs(state.Proj_Path.string()), kGsdFilter);
    if (!chosen || chosen->isEmpty()) return;
    const std::filesystem::path file = gsd_file_name(chosen->toStdString());

    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !dialogs.question(parent, qs(std::string(kGsdOverwriteText)))) return;

    const WriteResult written = Save_GSD(read.data, file);
    if (!written) dialogs.error(parent, qs(written.error));
}
