/*
 * Runs the generators for the open project and tells the user how they ended. Compile and Update
 * Device share compile_and_save and differ only in what follows: the first reports path and
 * checksum, the second returns whether an image was written. Create_GSD reads, checks, asks for a
 * file name and then writes. Each step that fails shows its own message and ends the action, so
 * callers need not report it again.
 */
#include "configurator/shell/ui/generator_actions.h"

#include "common/sha256.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

#include <optional>
#include <string>

#include <filesystem>

namespace {

ProjectFiles files_of(const AppState& state)
{
    return {state.File_ParGen, state.File_Receive, state.File_Transmit};
}

QString text_with(const AppState& state, Txt entry, const QString& value)
{
    // Fills the value in wherever the entry has "%1"; an entry without it is shown as it stands,
    // without the value.
    return qs(state.text(entry)).replace(QStringLiteral("%1"), value);
}

// Compiles and writes bin/bank.bin; the bytes written, or nothing after the
// failure was shown.
std::optional<std::string> compile_and_save(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    CompileResult compiled = Compile_Bank(files_of(state));
    // Saving comes only after a good compile, so a project with errors never reaches Save_Bank.
    if (!compiled) {
        dialogs.error(parent, qs(compiled.error.message));
        return std::nullopt;
    }
    const WriteResult saved = Save_Bank(compiled, state.Proj_Path);
    if (!saved) {
        dialogs.error(parent, qs(saved.error));
        return std::nullopt;
    }
    // The bytes are moved out last, because Save_Bank still needs them in the compile result.
    return std::move(compiled.bytes);
}

} // namespace

bool Update_Device_Compile(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    return compile_and_save(parent, state, dialogs).has_value();
}

void Compile_Only(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    // The checksum below is computed from these bytes in memory; the file is not read back.
    const std::optional<std::string> bytes = compile_and_save(parent, state, dialogs);
    if (!bytes) return;
    dialogs.information(parent, text_with(state, Txt::CompileWritten, qs(bank_path(state.Proj_Path).string())) +
                                    QLatin1Char('\n') +
                                    text_with(state, Txt::CompileChecksum, QString::fromStdString(sha256_hex(*bytes))));
}

void Create_GSD(QWidget* parent, AppState& state, Dialogs& dialogs)
{
    const GsdReadResult read = Read_GSD_Data(files_of(state));
    if (read.status == GsdReadResult::Failed) {
        dialogs.error(parent, qs(read.error.message));
        return;
    }
    // A missing ParGen file is reported but does not end the action; whether there is enough to
    // write is decided by the next test.
    if (read.status == GsdReadResult::ParGenMissing) dialogs.error(parent, qs(state.text(Txt::GsdNoParGen)));
    if (gsd_configuration_empty(read.data)) {
        dialogs.error(parent, qs(state.text(Txt::GsdNotCorrect)));
        return;
    }

    // The dialog offers <project>.gsd in the project's folder.
    const std::filesystem::path offered = state.Proj_Path / (state.Proj_Path.filename().string() + ".gsd");
    const std::optional<QString> chosen = dialogs.save_file(parent, qs(state.text(Txt::GsdSaveCaption)),
                                                            qs(offered.string()), qs(state.text(Txt::GsdFilter)));
    if (!chosen || chosen->isEmpty()) return;
    // From here on the name returned by gsd_file_name counts, not the one typed. The overwrite
    // question must concern the file really written, which is why it is asked here and not by the
    // file dialog.
    const std::filesystem::path file = gsd_file_name(chosen->toStdString());

    std::error_code ec;
    // With an error_code, exists does not throw; a path it cannot examine counts as absent and no
    // question is asked.
    if (std::filesystem::exists(file, ec) && !dialogs.question(parent, qs(state.text(Txt::GsdOverwrite)))) return;

    const WriteResult written = Save_GSD(read.data, file);
    if (!written) {
        dialogs.error(parent, qs(written.error));
        return;
    }
    dialogs.information(parent, text_with(state, Txt::GsdWritten, qs(file.string())));
}
