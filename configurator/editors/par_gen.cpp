/*
 * Loads, checks and saves the communication settings and computes their window's layout. Loading
 * and saving both walk par_gen_elements(), which ties each element name to a member, so that table
 * decides what is read and in what order it is written. The range check is separate: saving does
 * not run it.
 */
#include "configurator/editors/par_gen.h"

#include "common/text_to_number.h"


namespace {

bool in_range(const std::string& text, int low, int high)
{
    // The -1 lies below the two ranges that start at 0, so a text that yields it fails there.
    const std::int32_t value = Text_To_Number(text, -1);
    return value >= low && value <= high;
}

pugi::xml_document make_document(const ParGenSettings& settings)
{
    pugi::xml_document doc;
    pugi::xml_node root = start_document(doc, kParGenRoot, xml_file_kind(kParGenFile).version_comment);
    for (const SettingsElement& e : par_gen_elements())
        root.append_child(e.name).text().set((settings.*e.field).c_str());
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
    for (const SettingsElement& e : par_gen_elements())
        if (const pugi::char_t* text = child_text_or_null(loaded.root, e.name)) result.settings.*e.field = text;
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

std::optional<Txt> Controllo_Dati(const ParGenSettings& settings)
{
    if (!in_range(settings.NMEA2000_TIMEOUT, 0, kTimeoutSecondsMax)) return Txt::ParGenTimeoutRange;
    if (!in_range(settings.NMEA2000_ID_DEV, 0, kNmea2000IdMax)) return Txt::ParGenNmea2000IdRange;
    if (!in_range(settings.PROFIBUS_SLAVE_ID_DEV, kProfibusIdMin, kProfibusIdMax)) return Txt::ParGenProfibusIdRange;
    return std::nullopt;
}

ParGenGeometry RePosition_Objects_252(bool GB_NMEA2000_Visible, bool GB_PROFIBUS_Slave_Visible)
{
    using namespace par_gen_layout;
    // Places are worked out top down, each from the one above. Both groups open: the first is 123
    // + 21 + 15 = 159 high, the second starts at 70 + 159 + 6 = 235 and ends at 359, the buttons
    // sit at 372 and the height is 413. Both collapsed: 102, 128, 141 and 182.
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
