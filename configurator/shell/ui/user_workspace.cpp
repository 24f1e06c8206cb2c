/*
 * Hands the program's folder and the user's writable data folder to default_workspace and returns
 * the path it picks.
 */
#include "configurator/shell/ui/user_workspace.h"

#include "configurator/shell/workspace.h"

#include <QCoreApplication>
#include <QStandardPaths>

std::filesystem::path workspace_without_option()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return default_workspace(QCoreApplication::applicationDirPath().toStdString(), data.toStdString());
}
