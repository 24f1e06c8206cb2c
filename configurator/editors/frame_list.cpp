/*
 * Turns one frame list between its in-memory grid and its XML file. Loading fills the slots from
 * the root's child elements; saving and frame_list_bytes both build their document from the rows
 * used_rows counts, so rows behind a blank key cell stay in memory but are not written. The grid
 * keeps only the schema's address, so the schema must outlive every list made from it.
 */
#include "configurator/editors/frame_list.h"

#include <stdexcept>

FrameList::FrameList(const FrameListSchema& schema)
    : schema_(&schema), cells_(static_cast<std::size_t>(kFrameRows) * schema.columns.size())
{
}

std::size_t FrameList::index(int row, int col) const
{
    // Throws instead of clamping. With 5 columns, row 2, column 3 lands at 1 * 5 + 2 = 7.
    if (row < 1 || row > kFrameRows || col < 1 || col > columns())
        throw std::out_of_range("frame list cell out of range");
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns()) +
           static_cast<std::size_t>(col - 1);
}

int FrameList::used_rows() const
{
    // The bound is tested first because cell() throws for row kFrameRows + 1; a full list ends
    // there.
    int row = 1;
    while (row <= kFrameRows && !is_blank(cell(row, 1))) ++row;
    return row - 1;
}

int FrameList::last_held_row() const
{
    // Searches from the bottom. A check box counts only when ticked, so an "off" text does not
    // make a row held.
    for (int row = kFrameRows; row >= 1; --row)
        for (int col = 1; col <= columns(); ++col)
            if (schema_->is_check_box(col) ? is_checked(row, col) : !is_blank(cell(row, col))) return row;
    return 0;
}

FrameListLoad load_frame_list(const std::filesystem::path& file, const FrameListSchema& schema)
{
    FrameListLoad result{XmlLoadStatus::Missing, {}, FrameList(schema)};
    pugi::xml_document doc;
    const XmlLoadResult loaded = load_xml_file(file, doc);
    result.status = loaded.status;
    result.message = loaded.message;
    if (loaded.status != XmlLoadStatus::Loaded) return result;
    int row = 1;
    for (pugi::xml_node frame = loaded.root.first_child(); frame && row <= kFrameRows;
         frame = frame.next_sibling()) {
        // Skipped before row advances, so a comment between two frames leaves no blank slot, which
        // would end the list early.
        if (frame.type() != pugi::node_element) continue; // text and comments are no frames
        for (int col = 1; col <= result.list.columns(); ++col)
            result.list.set_cell(row, col, frame.attribute(schema.attribute(col)).value());
        ++row;
    }
    return result;
}

namespace {

pugi::xml_document make_document(const FrameList& list)
{
    pugi::xml_document doc;
    const XmlFileKind& kind = xml_file_kind(list.schema().file_name);
    pugi::xml_node root = start_document(doc, kind.root, kind.version_comment);
    const int used = list.used_rows();
    for (int row = 1; row <= used; ++row) {
        pugi::xml_node frame = root.append_child("row");
        for (int col = 1; col <= list.columns(); ++col)
            frame.append_attribute(list.schema().attribute(col)).set_value(list.cell(row, col).c_str());
    }
    return doc;
}

} // namespace

std::string frame_list_bytes(const FrameList& list)
{
    return xml_to_string(make_document(list));
}

bool save_frame_list(const std::filesystem::path& file, const FrameList& list, std::string& error)
{
    return save_xml_file(make_document(list), file, error);
}
