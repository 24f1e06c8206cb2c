#pragma once
#include "common/xml_file.h"

#include <QString>
#include <filesystem>
#include <optional>

class Dialogs;
class QWidget;

// What the editor windows do with a project file they could not read: the
// reader's words in an error box, and a name under which the old bytes will
// be kept before OK replaces the file. Nothing is promised when there is no
// regular file to keep (a folder in its place, say).
std::optional<std::filesystem::path> report_unreadable_file(QWidget* window, Dialogs& dialogs,
                                                            const std::filesystem::path& file,
                                                            const std::string& message);

// Copies the unreadable file to `keep_as` (if set). On failure shows why and
// answers false: the window must then not replace the file.
bool keep_unreadable_file(QWidget* window, Dialogs& dialogs, const std::filesystem::path& file,
                          std::optional<std::filesystem::path>& keep_as);
