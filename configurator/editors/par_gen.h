#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "common/xml_file.h"
#include "configurator/editors/project_schema.h"
#include "configurator/lang/txt.h"

struct ParGenLoad {
    XmlLoadStatus status = XmlLoadStatus::Missing;
    std::string message;      // the parser's or the system's words when not loaded
    ParGenSettings settings;  // defaults unless Loaded; each missing element keeps its default
};

// Reads ParGen.xml (ParGenSettings: project_schema.h). The first top-level
// element is the root whatever its name; each value is looked up by element
// name on its own.
ParGenLoad load_par_gen(const std::filesystem::path& file);

// The file's bytes: root Par_Gen with the seven elements in order, then the
// version comment.
std::string par_gen_bytes(const ParGenSettings& settings);

// Writes the file atomically; false with the system's words in `error`.
bool save_par_gen(const std::filesystem::path& file, const ParGenSettings& settings,
                  std::string& error);

// The window's check: the string-table entry of the first failing value
// (time-out, NMEA 2000 id, PROFIBUS id, in that order), or nothing when all pass.
std::optional<Txt> Controllo_Dati(const ParGenSettings& settings);

// Fixed places of the communication settings window (client coordinates;
// rows relative to their group).
namespace par_gen_layout {
constexpr int kGroupLeft = 8, kGroupWidth = 296, kNmeaTop = 70, kGroupGap = 6;
constexpr int kCollapsedHeight = 26;
constexpr int kIdNmeaTop = 123, kIdNmeaHeight = 21;          // E_ID_NMEA2000
constexpr int kModuleTop = 92, kModuleHeight = 17;           // CB_Module_PROFI_Slave
constexpr int kGroupBottomMargin = 15, kButtonGap = 13, kClientBottomMargin = 54;
constexpr int kClientWidth = 312;
constexpr int kToggleLeft = 280, kToggleTop = 10, kToggleSize = 11;
} // namespace par_gen_layout

struct ParGenGeometry {
    int nmea_top = 0, nmea_height = 0;
    int profibus_top = 0, profibus_height = 0;
    int buttons_top = 0;
    int client_width = 0, client_height = 0;
};

// Where the two groups, the buttons and the window's bottom go for the given
// expanded/collapsed state of each group.
ParGenGeometry RePosition_Objects_252(bool GB_NMEA2000_Visible, bool GB_PROFIBUS_Slave_Visible);
