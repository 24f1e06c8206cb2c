/*
 * Locates and loads a project's XML files, then gives row-level access to the frame lists. Row
 * indexes count from 0 in the code and from 1 in error messages. Cells are found by the attribute
 * name a schema gives for a column number, so row and schema must match.
 */
#include "configurator/generators/project_lists.h"

#include "common/path_ci.h"

ProjectFiles ProjectFiles::in_folder(const std::filesystem::path& project)
{
    return {resolve_ci(project, kParGenFile), resolve_ci(project, kReceiveFile), resolve_ci(project, kTransmitFile)};
}

std::optional<GeneratorError> load_project_file(const std::filesystem::path& file, pugi::xml_document& doc,
                                                XmlLoadResult& loaded)
{
    loaded = load_xml_file(file, doc);
    if (loaded.status == XmlLoadStatus::Loaded || loaded.status == XmlLoadStatus::Missing) return std::nullopt;
    return GeneratorError{GeneratorError::Unreadable, loaded.message};
}

std::vector<pugi::xml_node> list_rows(const pugi::xml_node& root, std::size_t limit)
{
    std::vector<pugi::xml_node> rows;
    // Text and comment nodes are passed over and do not count towards `limit`; a limit of 0 gives
    // no rows.
    for (pugi::xml_node row = root.first_child(); row && rows.size() < limit; row = row.next_sibling())
        if (row.type() == pugi::node_element) rows.push_back(row);
    return rows;
}

std::string row_prefix(const std::filesystem::path& file, std::size_t index)
{
    return "Row " + std::to_string(index + 1) + " of " + file.filename().string() + ": ";
}

GeneratorError missing_attribute(const std::filesystem::path& file, std::size_t index, const char* name)
{
    return {GeneratorError::Invalid, row_prefix(file, index) + "the attribute \"" + name + "\" is missing",
            file.filename().string(), static_cast<int>(index + 1), name};
}

const char* row_cell(const pugi::xml_node& row, const FrameListSchema& schema, int col)
{
    // pugixml gives "" for an absent attribute, so absent and empty look alike here; first_missing
    // tells them apart.
    return row.attribute(schema.attribute(col)).value();
}

std::optional<int> first_missing(const pugi::xml_node& row, const FrameListSchema& schema,
                                 std::initializer_list<int> cols)
{
    // The order of `cols` decides which gap is reported; an attribute that is present but empty is
    // not missing.
    for (int col : cols)
        if (!row.attribute(schema.attribute(col))) return col;
    return std::nullopt;
}

bool receive_row_multi_packet(const pugi::xml_node& row)
{
    const FrameListSchema& rx = receive_schema();
    return generator_check_on(row_cell(row, rx, ReceiveCol::TransportProtocol)) ||
           generator_check_on(row_cell(row, rx, ReceiveCol::FastPacket));
}
