#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/xml_file.h"
#include "configurator/editors/project_schema.h"

// Reading rules shared by the image compiler and the GSD generator.

// The three files of one project.
struct ProjectFiles {
    std::filesystem::path par_gen;
    std::filesystem::path receive;
    std::filesystem::path transmit;

    // The standard names inside a project folder, each found in any mix of case.
    static ProjectFiles in_folder(const std::filesystem::path& project);
};

// Why a generator stopped. Unreadable: a file that cannot be read or is not
// well-formed XML. Invalid: a file that reads but holds something that cannot
// be compiled (an attribute missing, a number that does not convert).
struct GeneratorError {
    enum Kind { Unreadable, Invalid } kind = Invalid;
    std::string message;
    // Where, when the error is one row's or one element's: the file's name,
    // the row from 1 (0 for ParGen.xml), the attribute or element name.
    std::string file;
    int row = 0;
    std::string attribute;
};

// Loads a project file. A missing file is no error (its part keeps its
// defaults, `loaded.status` tells); one that exists but does not load gives
// the reader's words.
std::optional<GeneratorError> load_project_file(const std::filesystem::path& file, pugi::xml_document& doc,
                                                XmlLoadResult& loaded);

// The rows of a frame list: the root's child elements in document order, at most `limit`.
std::vector<pugi::xml_node> list_rows(const pugi::xml_node& root,
                                      std::size_t limit = static_cast<std::size_t>(-1));

// "Row 3 of Receive_NMEA_2000_Frames.xml: " — the prefix of a row's error message.
std::string row_prefix(const std::filesystem::path& file, std::size_t index);

// The error of a row that lacks an attribute which has no default.
GeneratorError missing_attribute(const std::filesystem::path& file, std::size_t index, const char* name);

// The text of a row's cell in column `col` of `schema`; empty when missing.
const char* row_cell(const pugi::xml_node& row, const FrameListSchema& schema, int col);

// The first of `cols` whose attribute `row` lacks, or nothing.
std::optional<int> first_missing(const pugi::xml_node& row, const FrameListSchema& schema,
                                 std::initializer_list<int> cols);

// A receive row arrives as a multi-packet message (transport protocol or
// fast packet), read as the generators read check boxes.
bool receive_row_multi_packet(const pugi::xml_node& row);
