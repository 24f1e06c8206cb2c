#include "configurator/editors/par_gen.h"

#include "common/text_to_number.h"

#include <array>
#include <utility>

namespace {

using Field = std::string ParGenSettings::*;

// Element names in the order the file holds them.
constexpr std::array<std::pair<const char*, Field>, 7> kFields{{
    {"NMEA2000_BAUDRATE", &ParGenSettings::NMEA2000_BAUDRATE},
    {"NMEA2000_TIMEOUT", &ParGenSettings::NMEA2000_TIMEOUT},
    {"NMEA2000_PEER_TO_PEER", &ParGenSettings::NMEA2000_PEER_TO_PEER},
    {"NMEA2000_ID_DEV", &ParGenSettings::NMEA2000_ID_DEV},
    {"PROFIBUS_SLAVE_ID_DEV", &ParGenSettings::PROFIBUS_SLAVE_ID_DEV},
    {"PROFIBUS_SLAVE_BAUDRATE", &ParGenSettings::PROFIBUS_SLAVE_BAUDRATE},
    {"PROFIBUS_SLAVE_MODULE", &ParGenSettings::PROFIBUS_SLAVE_MODULE},
}};

bool in_range(const std::string& text, int low, int high)
{
    const std::int32_t value = Text_To_Number(text, -1);
    return value >= low && value <= high;
}

pugi::xml_document make_document(const ParGenSettings& settings)
{
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, "Par_Gen");
    for (const auto& [name, field] : kFields)
        root.append_child(name).text().set((settings.*field).c_str());
    return doc;
}

} // namespace

ParGenLoad load_par_gen(const std::filesystem::path& file)
{
    ParGenLoad result;
    pugi::xml_document doc;
    const XmlLoadResult loaded = load_xml_file(file, doc);
    result.status = loaded.status;
    result.message = loaded.message;
    if (loaded.status != XmlLoadStatus::Loaded) return result;
    for (const auto& [name, field] : kFields)
        if (const pugi::char_t* text = child_text_or_null(loaded.root, name)) result.settings.*field = text;
    return result;
}

std::string par_gen_bytes(const ParGenSettings& settings)
{
    return xml_to_string(make_document(settings));
}

bool save_par_gen(const std::filesystem::path& file, const ParGenSettings& settings, std::string& error)
{
    return save_xml_file(make_document(settings), file, error);
}

std::optional<int> Controllo_Dati(const ParGenSettings& settings)
{
    if (!in_range(settings.NMEA2000_TIMEOUT, 0, 100000)) return 413;
    if (!in_range(settings.NMEA2000_ID_DEV, 0, 239)) return 415;
    if (!in_range(settings.PROFIBUS_SLAVE_ID_DEV, 1, 125)) return 414;
    return std::nullopt;
}

ParGenGeometry RePosition_Objects_252(bool GB_NMEA2000_Visible, bool GB_PROFIBUS_Slave_Visible)
{
    using namespace par_gen_layout;
    ParGenGeometry g;
    g.nmea_top = kNmeaTop;
    g.nmea_height = GB_NMEA2000_Visible ? kIdNmeaTop + kIdNmeaHeight + kGroupBottomMargin : kCollapsedHeight;
    g.profibus_top = g.nmea_top + g.nmea_height + kGroupGap;
    g.profibus_height =
        GB_PROFIBUS_Slave_Visible ? kModuleTop + kModuleHeight + kGroupBottomMargin : kCollapsedHeight;
    const int profibus_bottom = g.profibus_top + g.profibus_height;
    g.buttons_top = profibus_bottom + kButtonGap;
    g.client_width = kClientWidth;
    g.client_height = profibus_bottom + kClientBottomMargin;
    return g;
}
