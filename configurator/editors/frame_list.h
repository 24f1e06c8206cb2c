#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/xml_file.h"

// The two frame lists share one shape: 30 slots of text cells, stored as one
// `row` element per frame whose attributes are the cells in column order.
struct FrameListFormat {
    std::vector<const char*> attributes; // column 1 … N, in file order
    std::vector<bool> check_column;      // per data column: a "Y"/"N"/"" check box
};

// Receive list: PGN … Mnemonic (10 columns); transmit list: Priority … Mnemonic (8).
const FrameListFormat& receive_format();
const FrameListFormat& transmit_format();

constexpr int kFrameRows = 30;

// Both files carry this root name; readers never look at it.
constexpr const char* kFrameListRoot = "ReceiveNMEA2000";

// Cells as text, held exactly as typed. Rows and columns count from 1, as in
// the table (row 0 is its header, column 0 its row numbers).
class FrameList {
public:
    explicit FrameList(const FrameListFormat& format);

    const FrameListFormat& format() const { return *format_; }
    int columns() const { return static_cast<int>(format_->attributes.size()); }

    const std::string& cell(int row, int col) const { return cells_[index(row, col)]; }
    void set_cell(int row, int col, std::string text) { cells_[index(row, col)] = std::move(text); }
    bool is_checked(int row, int col) const { return cell(row, col) == "Y"; }

    // Rows 1 … n up to (not including) the first row whose key cell (column 1) is blank.
    int used_rows() const;

    bool operator==(const FrameList& other) const { return format_ == other.format_ && cells_ == other.cells_; }

private:
    std::size_t index(int row, int col) const;
    const FrameListFormat* format_;
    std::vector<std::string> cells_;
};

// Empty after removing blanks and control characters at both ends.
bool is_blank(std::string_view text);

struct FrameListLoad {
    XmlLoadStatus status = XmlLoadStatus::Missing;
    std::string message; // the parser's or the system's words when not loaded
    FrameList list;      // empty unless Loaded
};

// Reads a frame-list file: each child element of the root is one frame,
// whatever its name; a missing attribute reads as empty; only the first 30
// frames are taken.
FrameListLoad load_frame_list(const std::filesystem::path& file, const FrameListFormat& format);

// The file's bytes: root, one `row` per used row, then the version comment.
std::string frame_list_bytes(const FrameList& list);

// Writes the file atomically; false with the system's words in `error`.
bool save_frame_list(const std::filesystem::path& file, const FrameList& list, std::string& error);
