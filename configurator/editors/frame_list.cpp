#include "configurator/editors/frame_list.h"

#include <stdexcept>

const FrameListFormat& receive_format()
{
    static const FrameListFormat format{
        {"PGN", "SourceAddress", "TransportProtocol", "FastPacket", "StartByte", "NumBytes", "CancelData",
         "OnRequest", "OnReq_Time", "Mnemonic"},
        {false, false, true, true, false, false, true, true, false, false}};
    return format;
}

const FrameListFormat& transmit_format()
{
    static const FrameListFormat format{
        {"Priority", "PGN", "SourceAddress", "OnRequest", "DataChange", "OnTimer", "OnTimer_Time", "Mnemonic"},
        {false, false, false, true, true, true, false, false}};
    return format;
}

FrameList::FrameList(const FrameListFormat& format)
    : format_(&format), cells_(static_cast<std::size_t>(kFrameRows) * format.attributes.size())
{
}

std::size_t FrameList::index(int row, int col) const
{
    if (row < 1 || row > kFrameRows || col < 1 || col > columns())
        throw std::out_of_range("frame list cell out of range");
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns()) +
           static_cast<std::size_t>(col - 1);
}

int FrameList::used_rows() const
{
    int row = 1;
    while (row <= kFrameRows && !is_blank(cell(row, 1))) ++row;
    return row - 1;
}

bool is_blank(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x20) return false;
    return true;
}

FrameListLoad load_frame_list(const std::filesystem::path& file, const FrameListFormat& format)
{
    FrameListLoad result{XmlLoadStatus::Missing, {}, FrameList(format)};
    pugi::xml_document doc;
    const XmlLoadResult loaded = load_xml_file(file, doc);
    result.status = loaded.status;
    result.message = loaded.message;
    if (loaded.status != XmlLoadStatus::Loaded) return result;
    int row = 1;
    for (pugi::xml_node frame = loaded.root.first_child(); frame && row <= kFrameRows;
         frame = frame.next_sibling()) {
        if (frame.type() != pugi::node_element) continue; // text and comments are no frames
        for (int col = 1; col <= result.list.columns(); ++col)
            result.list.set_cell(row, col, frame.attribute(format.attributes[col - 1]).value());
        ++row;
    }
    return result;
}

namespace {

pugi::xml_document make_document(const FrameList& list)
{
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, kFrameListRoot);
    const int used = list.used_rows();
    for (int row = 1; row <= used; ++row) {
        pugi::xml_node frame = root.append_child("row");
        for (int col = 1; col <= list.columns(); ++col)
            frame.append_attribute(list.format().attributes[col - 1]).set_value(list.cell(row, col).c_str());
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
