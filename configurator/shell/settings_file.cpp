/*
 * Carries the settings record to and from its XML file. Loading resets the record and then
 * overwrites it value by value; saving builds the complete document in memory before handing it to
 * the file writer. The element names appear once in the reader and once in the writer and must
 * agree, or a saved value comes back as its default.
 */
#include "configurator/shell/settings_file.h"

#include "common/xml_file.h"
#include "configurator/editors/project_schema.h"

#include <pugixml.hpp>

namespace {

// A missing container needs no check of its own: pugixml answers child() with a null node, which
// can be passed on like any other. A null text then selects the fallback.
std::string text_or(const pugi::xml_node& parent, const char* container, const char* name,
                    const char* fallback)
{
    const pugi::char_t* text = child_text_or_null(parent.child(container), name);
    return text ? std::string(text) : std::string(fallback);
}

// No trimming: "1 ", "01" and "true" are all off, as the file format says.
bool switch_on(const pugi::xml_node& parent, const char* name)
{
    const pugi::char_t* text = child_text_or_null(parent, name);
    // The null test must come first, as a string_view may not be built from a null pointer.
    return text && std::string_view(text) == "1";
}

// Each call appends a new container, so this suits containers with a single element. The four
// switches share one container and are therefore written separately in build_document.
void add_text(pugi::xml_node parent, const char* container, const char* name, const std::string& value)
{
    pugi::xml_node element = parent.append_child(container).append_child(name);
    // An empty value stays an empty element rather than an empty text node.
    if (!value.empty()) element.text().set(value.c_str());
}

} // namespace

SettingsLoadResult Load_Setting(const std::filesystem::path& file, ConfSettings& settings)
{
    // Done before any return, so that a failed load leaves defaults and not the values the caller
    // had before.
    settings = ConfSettings{};
    pugi::xml_document doc;
    const XmlLoadResult loaded = load_xml_file(file, doc, 1024u * 1024u);
    SettingsLoadResult result;
    switch (loaded.status) {
    case XmlLoadStatus::Missing:
        result.status = SettingsLoadStatus::Missing;
        return result;
    case XmlLoadStatus::Malformed:
    case XmlLoadStatus::Unreadable:
        result.status = SettingsLoadStatus::Damaged;
        result.message = loaded.message;
        return result;
    case XmlLoadStatus::Loaded:
        break;
    }
    const pugi::xml_node root = loaded.root;
    settings.projectname = text_or(root, "lastproj", "projectname", "");
    // The fallbacks for address and language repeat the initial values in ConfSettings. Change
    // both together, or a missing file and a missing element would give different defaults.
    settings.ipaddress = text_or(root, "lastipadd", "ipaddress", "192.168.2.205");
    settings.language = text_or(root, "lastlang", "language", "English");
    const pugi::xml_node internet = root.child("lastinternet");
    settings.enable_internet = switch_on(internet, "enable_internet");
    settings.enable_update = switch_on(internet, "enable_update");
    settings.enable_jump_field_tables = switch_on(internet, "enable_jump_field_tables");
    settings.Double_Click_Auto_Size = switch_on(internet, "Double_Click_Auto_Size");
    // Empty entries do not use up a place, and reading keeps the file's order. Of seven filled
    // entries the first five stay, which are the latest projects.
    for (pugi::xml_node project : root.child("recentproj").children("projectname"))
        if (settings.recent_projects.size() < kRecentProjects && *project.text().get())
            settings.recent_projects.emplace_back(project.text().get());
    result.status = SettingsLoadStatus::Loaded;
    return result;
}

namespace {

void build_document(pugi::xml_document& doc, const ConfSettings& settings)
{
    const XmlFileKind& kind = xml_file_kind(kSettingsFile);
    pugi::xml_node root = start_document(doc, kind.root, kind.version_comment);
    add_text(root, "lastproj", "projectname", settings.projectname);
    add_text(root, "lastipadd", "ipaddress", settings.ipaddress);
    add_text(root, "lastlang", "language", settings.language);
    pugi::xml_node internet = root.append_child("lastinternet");
    // The switch is written as the text "1" or "0": given a bool, pugixml would write "true",
    // which switch_on reads as off.
    const auto flag = [&](const char* name, bool on) { internet.append_child(name).text().set(on ? "1" : "0"); };
    flag("enable_internet", settings.enable_internet);
    flag("enable_update", settings.enable_update);
    flag("enable_jump_field_tables", settings.enable_jump_field_tables);
    flag("Double_Click_Auto_Size", settings.Double_Click_Auto_Size);
    // Added after the elements above, only once there is a project to list;
    // a reader that looks its values up by name passes over it.
    if (settings.recent_projects.empty()) return;
    pugi::xml_node recent = root.append_child("recentproj");
    // The order carries meaning, the last project first. Every entry is written here; the limit is
    // applied again on loading.
    for (const std::string& name : settings.recent_projects) recent.append_child("projectname").text().set(name.c_str());
}

} // namespace

bool Save_Setting(const std::filesystem::path& file, const ConfSettings& settings, std::string& error)
{
    pugi::xml_document doc;
    build_document(doc, settings);
    // Building the document reports no errors of its own, so the result and the error text are
    // those of the file writer.
    return save_xml_file(doc, file, error);
}
