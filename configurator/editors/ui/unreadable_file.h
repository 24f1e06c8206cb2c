#pragma once
#include "common/xml_file.h"

#include <QString>
#include <filesystem>
#include <optional>

class Dialogs;
class LangTable;
class QWidget;

// What the editor windows do with a project file they could not read: an
// error box in the user's language around the reader's words and the line
// and column where it stopped, and a name under which the old bytes will be
// kept before OK replaces the file. Nothing is promised when there is no
// regular file to keep (a folder in its place, say).
std::optional<std::filesystem::path> report_unreadable_file(QWidget* window, Dialogs& dialogs,
                                                            const LangTable& texts,
                                                            const std::filesystem::path& file);

// Copies the unreadable file to `keep_as` (if set). On failure shows why and
// answers false: the window must then not replace the file.
bool keep_unreadable_file(QWidget* window, Dialogs& dialogs, const std::filesystem::path& file,
                          std::optional<std::filesystem::path>& keep_as);
