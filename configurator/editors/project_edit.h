#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/editors/frame_list.h"
#include "configurator/editors/project_schema.h"
#include "configurator/lang/lang_table.h"

// Editing a project without its windows: the communication settings by
// NAME=VALUE, frame rows by ATTRIBUTE=VALUE, and both frame lists as one CSV
// table. Every change passes the same checks as the windows' OK; a refusal is
// one line that names what was refused and where.

// ---- Communication settings ---------------------------------------------

// Applies "NAME=VALUE" texts (element names of ParGen.xml, in any case) to
// `settings`. The NMEA 2000 bit rate takes its list index 0 … 8 or the
// window's text ("250K"); the two switches take 1/0 or Y/N; the PROFIBUS bit
// rate only 0 (its one entry, "Auto Baudrate"); the three whole numbers are
// kept as typed and checked by the window's check. The refusal names the
// assignment; `settings` is then unusable.
std::optional<std::string> apply_settings(ParGenSettings& settings, const std::vector<std::string>& assignments,
                                          const LangTable& table);

// ---- Frame rows ---------------------------------------------------------

// One frame row from "ATTRIBUTE=VALUE" texts (the file's attribute names,
// in any case): cells in column order, the others empty. Check boxes take
// Y/N (any case) or 1/0 and are stored as "Y"/"N". The key (PGN, resp.
// Priority) must be given. Refusal: an unknown or repeated name, no "=", a
// check box that is none of those, a missing key.
std::optional<std::string> row_from_assignments(const FrameListSchema& schema,
                                                const std::vector<std::string>& assignments,
                                                std::vector<std::string>& cells);

// The windows' check of a whole list, as one line naming the row and the
// column: "row 3, column SourceAddress: Source Address must be between 0 and 255".
// `row_number` turns the list's row into the number shown (the list's own by default).
std::optional<std::string> check_list_message(const FrameList& list, const LangTable& table,
                                              const std::function<int(int)>& row_number = {});

// Appends `cells` after the list's last row. Refused when the list is full
// or when rows after its end hold anything (they would be lost).
std::optional<std::string> append_row(FrameList& list, const std::vector<std::string>& cells);

// Removes row `row` (1 … used_rows()); later rows move up.
std::optional<std::string> remove_row(FrameList& list, std::string_view row);

// One line per row: "3: PGN=127250 SourceAddress=1 FastPacket=Y Mnemonic=\"Heading\"",
// empty cells left out.
std::string list_text(const FrameList& list);

// A single-frame receive row always brings its 8 bytes: a note when the row
// has StartByte or NumBytes that the image will not use.
std::optional<std::string> single_frame_note(const FrameList& list, int row);

// ---- Both lists as one CSV table ------------------------------------------

// The CSV's columns, in order: "List" (receive or transmit), then every
// attribute of either list once.
const std::vector<std::string>& lists_csv_columns();

// Both lists, a header line and one line per row, comma-separated, cells
// quoted when they hold a comma, a quote or a line break; UTF-8 without BOM.
std::string lists_csv(const FrameList& receive, const FrameList& transmit);

struct ListsFromCsv {
    std::optional<std::string> error; // "row R, column C: …"; rows count the header as row 1
    FrameList receive{receive_schema()};
    FrameList transmit{transmit_schema()};
};

// Reads such a CSV back: every column must be there (in any order), each row
// says its list and leaves the other list's columns empty, and each list
// passes the windows' check. A UTF-8 BOM is skipped; a UTF-16 file, another
// separator, a missing or unknown column or a bad row is refused whole.
ListsFromCsv lists_from_csv(std::string_view text, const LangTable& table);
