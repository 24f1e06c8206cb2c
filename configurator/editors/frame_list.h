#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/xml_file.h"
#include "configurator/editors/project_schema.h"

// The two frame lists share one shape (see project_schema.h): 30 slots of
// text cells, stored as one `row` element per frame whose attributes are the
// cells in column order.

// Cells as text, held exactly as typed. Rows and columns count from 1, as in
// the table (row 0 is its header, column 0 its row numbers).
class FrameList {
public:
    explicit FrameList(const FrameListSchema& schema);

    const FrameListSchema& schema() const { return *schema_; }
    int columns() const { return schema_->count(); }

    const std::string& cell(int row, int col) const { return cells_[index(row, col)]; }
    void set_cell(int row, int col, std::string text) { cells_[index(row, col)] = std::move(text); }
    bool is_checked(int row, int col) const { return editor_check_on(cell(row, col)); }

    // Rows 1 … n up to (not including) the first row whose key cell (column 1) is blank.
    int used_rows() const;
    // The last row that holds anything (a text or a tick), 0 when none does.
    // Rows after used_rows() up to it are not part of the list and are not stored.
    int last_held_row() const;

    bool operator==(const FrameList& other) const { return schema_ == other.schema_ && cells_ == other.cells_; }

private:
    std::size_t index(int row, int col) const;
    const FrameListSchema* schema_;
    std::vector<std::string> cells_;
};

struct FrameListLoad {
    XmlLoadStatus status = XmlLoadStatus::Missing;
    std::string message; // the parser's or the system's words when not loaded
    FrameList list;      // empty unless Loaded
};

// Reads a frame-list file: each child element of the root is one frame,
// whatever its name; a missing attribute reads as empty; only the first 30
// frames are taken.
FrameListLoad load_frame_list(const std::filesystem::path& file, const FrameListSchema& schema);

// The file's bytes: root, one `row` per used row, then the version comment.
std::string frame_list_bytes(const FrameList& list);

// Writes the file atomically; false with the system's words in `error`.
bool save_frame_list(const std::filesystem::path& file, const FrameList& list, std::string& error);
