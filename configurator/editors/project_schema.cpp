/*
 * Holds the fixed tables of files, frame columns and settings elements, and answers lookups over
 * them. Column numbers run from 1; column() is where they become vector indexes, and the other
 * column functions go through it. Each schema is built on its first call and handed out by
 * reference, so references to its columns stay valid while the program runs.
 */
#include "configurator/editors/project_schema.h"

#include <array>
#include <stdexcept>

const XmlFileKind& xml_file_kind(std::string_view file_name)
{
    for (const XmlFileKind& kind : kXmlFiles)
        if (file_name == kind.file_name) return kind;
    throw std::invalid_argument("not a file of the configurator");
}

std::string nmea2000_rate_text(std::uint32_t rate)
{
    // Whole-number division loses nothing because the listed rates are multiples of 1000: 250000
    // gives "250K", 1000000 gives "1000K".
    return std::to_string(rate / 1000) + "K";
}

bool editor_check_on(std::string_view cell)
{
    return cell == kCheckOn;
}

bool generator_check_on(std::string_view cell)
{
    // The size test comes first so that an empty cell is never indexed.
    return cell.size() == 1 && (cell[0] == 'Y' || cell[0] == 'y');
}

bool setting_switch_on(std::string_view text)
{
    return text == kSwitchOn;
}

const FrameColumn& FrameListSchema::column(int col) const
{
    // Must run before the cast: column 0 would otherwise become a huge unsigned index.
    if (col < 1 || col > count()) throw std::out_of_range("frame list column out of range");
    return columns[static_cast<std::size_t>(col - 1)];
}

bool FrameListSchema::is_check_box(int col) const
{
    // The range test makes a column outside the schema answer false instead of letting column()
    // throw.
    return col >= 1 && col <= count() && column(col).kind == CellKind::CheckBox;
}

std::optional<int> FrameListSchema::column_of(std::string_view attribute) const
{
    for (int col = 1; col <= count(); ++col)
        if (attribute == column(col).attribute) return col;
    return std::nullopt;
}

std::vector<bool> FrameListSchema::check_box_columns() const
{
    std::vector<bool> checks;
    for (int col = 1; col <= count(); ++col) checks.push_back(is_check_box(col));
    return checks;
}

const FrameListSchema& receive_schema()
{
    using K = CellKind;
    // The order must match ReceiveCol, whose values index this list: FastPacket stands fourth and
    // ReceiveCol::FastPacket is 4.
    static const FrameListSchema schema{kReceiveFile,
                                        {{"PGN", K::Number},
                                         {"SourceAddress", K::Number},
                                         {"TransportProtocol", K::CheckBox},
                                         {"FastPacket", K::CheckBox},
                                         {"StartByte", K::Number},
                                         {"NumBytes", K::Number},
                                         {"CancelData", K::CheckBox},
                                         {"OnRequest", K::CheckBox},
                                         {"OnReq_Time", K::Number},
                                         {"Mnemonic", K::Text}}};
    return schema;
}

const FrameListSchema& transmit_schema()
{
    using K = CellKind;
    // Same order as TransmitCol. OnTimer_Time carries its own generator default of 1000; the other
    // columns keep 0.
    static const FrameListSchema schema{kTransmitFile,
                                        {{"Priority", K::Number},
                                         {"PGN", K::Number},
                                         {"SourceAddress", K::Number},
                                         {"OnRequest", K::CheckBox},
                                         {"DataChange", K::CheckBox},
                                         {"OnTimer", K::CheckBox},
                                         {"OnTimer_Time", K::Number, 1000},
                                         {"Mnemonic", K::Text}}};
    return schema;
}

namespace {

using K = CellKind;
using S = ParGenSettings;

// The last value applies when the element is missing and may differ from the window's initial
// text: NMEA2000_TIMEOUT has 5 here but starts as "0" in ParGenSettings.
const std::array<SettingsElement, 7> kElements{{
    {"NMEA2000_BAUDRATE", &S::NMEA2000_BAUDRATE, K::Number, 5},
    {"NMEA2000_TIMEOUT", &S::NMEA2000_TIMEOUT, K::Number, 5},
    {"NMEA2000_PEER_TO_PEER", &S::NMEA2000_PEER_TO_PEER, K::CheckBox, 0},
    {"NMEA2000_ID_DEV", &S::NMEA2000_ID_DEV, K::Number, 1},
    {"PROFIBUS_SLAVE_ID_DEV", &S::PROFIBUS_SLAVE_ID_DEV, K::Number, 10},
    {"PROFIBUS_SLAVE_BAUDRATE", &S::PROFIBUS_SLAVE_BAUDRATE, K::Number, 0},
    {"PROFIBUS_SLAVE_MODULE", &S::PROFIBUS_SLAVE_MODULE, K::CheckBox, 0},
}};

} // namespace

std::span<const SettingsElement> par_gen_elements()
{
    return kElements;
}

const SettingsElement& par_gen_element(ParGenField field)
{
    // Compares member pointers, so a setting is found by its field, not by its name.
    for (const SettingsElement& e : kElements)
        if (e.field == field) return e;
    throw std::invalid_argument("not a ParGen.xml setting");
}
