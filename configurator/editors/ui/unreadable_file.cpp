#include "configurator/editors/ui/unreadable_file.h"

#include "configurator/editors/keep_aside.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

std::optional<std::filesystem::path> report_unreadable_file(QWidget* window, Dialogs& dialogs,
                                                            const std::filesystem::path& file,
                                                            const std::string& message)
{
    std::error_code ec;
    std::optional<std::filesystem::path> keep_as;
    QString text = qs(message);
    if (std::filesystem::is_regular_file(file, ec)) {
        keep_as = keep_aside_name(file, std::chrono::system_clock::now());
        text += QStringLiteral("\n\nOK keeps a copy of this file as \"%1\" before replacing it.")
                    .arg(qs(keep_as->filename().string()));
    }
    dialogs.error(window, text);
    return keep_as;
}

bool keep_unreadable_file(QWidget* window, Dialogs& dialogs, const std::filesystem::path& file,
                          std::optional<std::filesystem::path>& keep_as)
{
    if (!keep_as) return true;
    std::error_code ec;
    // Another copy may have taken the announced name meanwhile: never overwrite it.
    if (std::filesystem::exists(std::filesystem::symlink_status(*keep_as, ec)))
        keep_as = keep_aside_name(file, std::chrono::system_clock::now());
    std::string error;
    if (!keep_aside(file, *keep_as, error)) {
        dialogs.error(window, qs(error));
        return false;
    }
    keep_as.reset();
    return true;
}
