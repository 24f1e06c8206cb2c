#include "configurator/generators/project_lists.h"

#include "common/path_ci.h"
#include "common/text_to_number.h"

#include <cctype>
#include <cstring>

ProjectFiles ProjectFiles::in_folder(const std::filesystem::path& project)
{
    return {resolve_ci(project, "ParGen.xml"), resolve_ci(project, "Receive_NMEA_2000_Frames.xml"),
            resolve_ci(project, "Transmit_NMEA_2000_Frames.xml")};
}

std::optional<GeneratorError> load_project_file(const std::filesystem::path& file, pugi::xml_document& doc,
                                                XmlLoadResult& loaded)
{
    loaded = load_xml_file(file, doc);
    if (loaded.status == XmlLoadStatus::Loaded || loaded.status == XmlLoadStatus::Missing) return std::nullopt;
    return GeneratorError{GeneratorError::Unreadable, loaded.message};
}

bool list_flag_on(const char* text)
{
    return text && std::toupper(static_cast<unsigned char>(text[0])) == 'Y' && text[1] == '\0';
}

std::vector<pugi::xml_node> list_rows(const pugi::xml_node& root, std::size_t limit)
{
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node row = root.first_child(); row && rows.size() < limit; row = row.next_sibling())
        if (row.type() == pugi::node_element) rows.push_back(row);
    return rows;
}

std::optional<std::int32_t> whole_number(const char* text)
{
    if (!text) return std::nullopt;
    return Try_Text_To_Number(text);
}

std::string row_prefix(const std::filesystem::path& file, std::size_t index)
{
    return "Row " + std::to_string(index + 1) + " of " + file.filename().string() + ": ";
}

GeneratorError missing_attribute(const std::filesystem::path& file, std::size_t index, const char* name)
{
    return {GeneratorError::Invalid, row_prefix(file, index) + "the attribute \"" + name + "\" is missing"};
}

bool receive_row_multi_packet(const pugi::xml_node& row)
{
    return list_flag_on(row.attribute("TransportProtocol").value()) ||
           list_flag_on(row.attribute("FastPacket").value());
}
