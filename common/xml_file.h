#pragma once
#include <filesystem>
#include <string>

#include <pugixml.hpp>

// Settings and project files: read whole, written whole. On disk a document
// holds its root element, for some files followed by the comment
// "SW_VERSION = 1.000", with no declaration and no indentation.

enum class XmlLoadStatus {
    Loaded,    // well-formed; root is the first top-level element
    Missing,   // no such file
    Malformed, // not well-formed XML (or no element at all)
    Unreadable // exists but cannot be read (rights, a folder, too large)
};

struct XmlLoadResult {
    XmlLoadStatus status = XmlLoadStatus::Missing;
    std::string message;   // the parser's or the system's words, for an error box
    pugi::xml_node root;   // valid when status == Loaded
};

// Loads `path` into `doc`. Readers take the first top-level element as the
// root whatever its name; a declaration, comment or doctype in front of it is
// skipped. No entity beyond the predefined ones is expanded and nothing is
// ever fetched. Files larger than max_bytes count as unreadable.
XmlLoadResult load_xml_file(const std::filesystem::path& path, pugi::xml_document& doc,
                            std::size_t max_bytes = 64u * 1024u * 1024u);

// Empties `doc`, adds the root element `root_name` and, when asked, the
// version comment after it; returns the root to fill.
pugi::xml_node start_document(pugi::xml_document& doc, const char* root_name, bool version_comment);

// The bytes of `doc` as written to disk: UTF-8, no declaration, no indentation.
std::string xml_to_string(const pugi::xml_document& doc);

// Writes `doc` atomically; false with the system's words in `error` on failure.
bool save_xml_file(const pugi::xml_document& doc, const std::filesystem::path& path,
                   std::string& error);

// Text of the child element `name` of `parent`, or nullptr when it is missing.
const pugi::char_t* child_text_or_null(const pugi::xml_node& parent, const char* name);
