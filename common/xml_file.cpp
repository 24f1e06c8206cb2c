/*
 * Turns XML files into pugixml documents and back, reporting a failure as a status or flag with a
 * message. Loading reads the bytes, parses them and then looks for the root element, and the first
 * step that fails decides the status. Saving builds the whole text in memory before the atomic
 * writer gets it.
 */
#include "common/xml_file.h"

#include "common/atomic_file.h"

#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionComment = "SW_VERSION = 1.000";

// Byte offset to line:column, so a parse error points where an editor would.
std::string position_of(const std::string& text, std::ptrdiff_t offset)
{
    int line = 1, column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

XmlLoadResult load_xml_file(const fs::path& path, pugi::xml_document& doc, std::size_t max_bytes)
{
    // Emptied before the read, so a missing or unreadable file leaves no earlier content behind.
    // Node handles taken from `doc` before this call become invalid.
    doc.reset();
    XmlLoadResult result;
    std::string bytes;
    const ReadResult read = read_file_checked(path, bytes, max_bytes);
    if (read.status == ReadResult::Missing) {
        result.status = XmlLoadStatus::Missing;
        return result;
    }
    if (!read) {
        result.status = XmlLoadStatus::Unreadable;
        result.message = "Cannot read \"" + path.string() + "\": " + read.reason;
        return result;
    }
    // parse_default does not read the doctype: no custom entities, no external fetch.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        doc.reset();
        result.status = XmlLoadStatus::Malformed;
        result.message = "\"" + path.string() + "\" is not a valid XML file: " +
                         parsed.description() + " (" + position_of(bytes, parsed.offset) + ")";
        return result;
    }
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            // The root is a handle into `doc`, not a copy: the caller must keep `doc` alive and
            // unreset while using it.
            result.root = node;
            break;
        }
    }
    if (!result.root) {
        doc.reset();
        result.status = XmlLoadStatus::Malformed;
        result.message = "\"" + path.string() + "\" is not a valid XML file: no root element";
        return result;
    }
    result.status = XmlLoadStatus::Loaded;
    return result;
}

pugi::xml_node start_document(pugi::xml_document& doc, const char* root_name, bool version_comment)
{
    doc.reset();
    pugi::xml_node root = doc.append_child(root_name);
    // The comment becomes a sibling of the root, so it still follows the root's end after the
    // caller has filled it.
    if (version_comment) doc.append_child(pugi::node_comment).set_value(kVersionComment);
    return root;
}

std::string xml_to_string(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

bool save_xml_file(const pugi::xml_document& doc, const fs::path& path, std::string& error)
{
    const WriteResult written = write_file_atomic(path, xml_to_string(doc));
    error = written.error;
    return written.ok;
}

// An element without text gives "", and only a missing parent or child gives nullptr. The pointer
// refers to the document's own memory, so copy the text before the document is reset or destroyed.
const pugi::char_t* child_text_or_null(const pugi::xml_node& parent, const char* name)
{
    if (!parent) return nullptr;
    const pugi::xml_node child = parent.child(name);
    if (!child) return nullptr;
    return child.text().get();
}
