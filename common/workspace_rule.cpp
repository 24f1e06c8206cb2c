/*
 * Picks the workspace folder and reads the language saved in it. Each call asks the disk afresh;
 * nothing is cached.
 */
#include "common/workspace_rule.h"

#include "common/xml_file.h"

#include <pugixml.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

bool folder_writable(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status st = fs::status(folder, ec);
    if (ec || !fs::is_directory(st)) return false;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
    return ::access(folder.c_str(), W_OK) == 0;
}

fs::path default_workspace(const fs::path& program_folder, const fs::path& user_data_folder)
{
    // Without a user data folder there is no alternative, so the program folder is returned
    // unprobed.
    if (user_data_folder.empty()) return program_folder;
    std::error_code ec;
    if (folder_writable(program_folder) && !fs::exists(program_folder / Installed_Marker, ec)) return program_folder;
    return user_data_folder;
}

std::string workspace_language(const fs::path& workspace)
{
    pugi::xml_document doc;
    // 1 MiB replaces the loader's default of 64 MiB; a larger file ends in the fallback.
    const XmlLoadResult loaded = load_xml_file(workspace / Workspace_Settings_File, doc, 1024u * 1024u);
    if (loaded.status != XmlLoadStatus::Loaded) return "English";
    const pugi::char_t* text = child_text_or_null(loaded.root.child("lastlang"), "language");
    // An empty element gives "" rather than nullptr, hence both tests.
    return text && *text ? std::string(text) : std::string("English");
}
