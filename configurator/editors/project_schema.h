#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The three files of a project, defined once. The editors and their checks,
// the image compiler, the GSD generator and every reader that turns an image
// or a data map back into names take file, element and attribute names,
// column places and limits from here.

inline constexpr const char* kParGenFile = "ParGen.xml";
inline constexpr const char* kReceiveFile = "Receive_NMEA_2000_Frames.xml";
inline constexpr const char* kTransmitFile = "Transmit_NMEA_2000_Frames.xml";
inline constexpr const char* kSettingsFile = "Orchestor.xml"; // in the workspace, not in a project

inline constexpr const char* kParGenRoot = "Par_Gen";
inline constexpr const char* kFrameListRoot = "ReceiveNMEA2000"; // both lists; readers never look at it
inline constexpr const char* kSettingsRoot = "Conf_Settings";

// The XML files the configurator writes, and which of them carry the comment
// "SW_VERSION = 1.000" after their root: the three project files do, the
// settings file holds its root alone.
struct XmlFileKind {
    const char* file_name;
    const char* root;
    bool version_comment;
};
inline constexpr XmlFileKind kXmlFiles[] = {
    {kParGenFile, kParGenRoot, true},
    {kReceiveFile, kFrameListRoot, true},
    {kTransmitFile, kFrameListRoot, true},
    {kSettingsFile, kSettingsRoot, false},
};
// The row of `file_name` (std::invalid_argument for another name).
const XmlFileKind& xml_file_kind(std::string_view file_name);

// ---- Limits -------------------------------------------------------------

inline constexpr int kFrameRows = 30;                  // frame slots of either table
inline constexpr std::int32_t kPgnMax = 0x1FFFF;       // PGN with its data page
inline constexpr std::int32_t kSourceAddressMax = 255;
inline constexpr std::int32_t kPriorityMax = 7;
inline constexpr std::int32_t kMessageBytesMax = 1785; // largest multi-packet message: 255 packets of 7 bytes
inline constexpr std::int32_t kProfibusInputBytes = 244; // what all receive frames together may fill
inline constexpr std::int32_t kFrameBytes = 8;         // a single-frame message; every transmit frame
inline constexpr std::int32_t kTimeMsMax = 10000000;
inline constexpr std::int32_t kReceiveTimeMsMin = 2;   // request period of a receive frame
inline constexpr std::int32_t kTransmitTimeMsMin = 1;  // timer period of a transmit frame
inline constexpr std::int32_t kTimeoutSecondsMax = 100000;
inline constexpr std::int32_t kNmea2000IdMax = 239;
inline constexpr std::int32_t kProfibusIdMin = 1;
inline constexpr std::int32_t kProfibusIdMax = 125;

// The NMEA 2000 bit rates of the settings window, in list order:
// NMEA2000_BAUDRATE holds a position in this list.
inline constexpr std::array<std::uint32_t, 9> kNmea2000BitRates = {10000,  20000,  50000,  100000, 125000,
                                                                   250000, 500000, 800000, 1000000};
inline constexpr int kNmea2000DefaultRateIndex = 5; // 250 kbit/s, the NMEA 2000 rate

// The window's text for a rate of the list: "250K".
std::string nmea2000_rate_text(std::uint32_t rate);

// ---- Switches and check boxes -------------------------------------------

inline constexpr const char* kCheckOn = "Y";  // a ticked check-box cell
inline constexpr const char* kCheckOff = "N"; // a cell the user cleared
inline constexpr const char* kSwitchOn = "1"; // a ParGen.xml switch
inline constexpr const char* kSwitchOff = "0";

// Two readings of one check-box cell, both intended:
// the editors (the table's tick, the checks) count only exactly "Y" as ticked;
bool editor_check_on(std::string_view cell);
// the generators (image compiler, GSD generator) upper-case first, so "y"
// counts too; " Y" and "YES" do not.
bool generator_check_on(std::string_view cell);

// A ParGen.xml switch is on only when its text is exactly "1" ("01", " 1" are off).
bool setting_switch_on(std::string_view text);

// ---- The two frame lists ------------------------------------------------

enum class CellKind { Number, CheckBox, Text };

struct FrameColumn {
    const char* attribute;              // its attribute in the file
    CellKind kind;
    std::int32_t generator_default = 0; // what the generators take for a text that is no number
};

// Column places of the receive list (1 … 10, as in the table and the file).
struct ReceiveCol {
    enum : int { PGN = 1, SourceAddress, TransportProtocol, FastPacket, StartByte, NumBytes, CancelData,
                 OnRequest, OnReq_Time, Mnemonic, Count = Mnemonic };
};

// Column places of the transmit list (1 … 8).
struct TransmitCol {
    enum : int { Priority = 1, PGN, SourceAddress, OnRequest, DataChange, OnTimer, OnTimer_Time, Mnemonic,
                 Count = Mnemonic };
};

// A frame list file: one element per frame under the root, whatever its
// name, its cells as attributes in column order. Column 1 is the key: a
// blank key cell ends the list.
struct FrameListSchema {
    const char* file_name;            // its row of kXmlFiles names the root
    std::vector<FrameColumn> columns; // columns 1 … N

    int count() const { return static_cast<int>(columns.size()); }
    // Column `col` (1 … count()); std::out_of_range outside.
    const FrameColumn& column(int col) const;
    const char* attribute(int col) const { return column(col).attribute; }
    bool is_check_box(int col) const;
    // The column that stores `attribute`, or nothing.
    std::optional<int> column_of(std::string_view attribute) const;
    // One entry per column, true for the check boxes (the grid's view).
    std::vector<bool> check_box_columns() const;
};

const FrameListSchema& receive_schema();
const FrameListSchema& transmit_schema();

// The transmit frame's byte count is read by the image compiler from this
// attribute, which no editor writes: every edited transmit frame takes 8 bytes.
inline constexpr const char* kTransmitNumBytesAttribute = "NumByte";

// ---- ParGen.xml -----------------------------------------------------------

// The seven communication settings as the texts stored in ParGen.xml; the
// initial values are what the window shows when the file or an element is
// missing. Numbers stay as typed ("$64" stays "$64").
struct ParGenSettings {
    std::string NMEA2000_BAUDRATE = "5";       // index into the NMEA 2000 bit-rate list, 5 = "250K"
    std::string NMEA2000_TIMEOUT = "0";        // seconds
    std::string NMEA2000_PEER_TO_PEER = "0";   // switch
    std::string NMEA2000_ID_DEV = "0";
    std::string PROFIBUS_SLAVE_ID_DEV = "10";
    std::string PROFIBUS_SLAVE_BAUDRATE = "0"; // single entry "Auto Baudrate"
    std::string PROFIBUS_SLAVE_MODULE = "0";   // switch

    bool operator==(const ParGenSettings&) const = default;
};

using ParGenField = std::string ParGenSettings::*;

struct SettingsElement {
    const char* name;                   // the element's name in the file
    ParGenField field;
    CellKind kind;                      // Number or CheckBox (a switch)
    std::int32_t generator_default = 0; // what the generators take when the element is missing
};

// The elements in the order the file holds them.
std::span<const SettingsElement> par_gen_elements();
const SettingsElement& par_gen_element(ParGenField field);
