/*
 * Builds the GSD text from the project's sizes and writes it to disk. gsd_text gets the modules
 * from gsd_modules, refuses those the identifier bytes cannot carry, and only then lays template
 * runs and computed lines by turns into a Lines buffer. Save_GSD writes only after that has
 * succeeded, so a refused configuration does not touch an earlier file.
 */
#include "configurator/generators/gsd_generator.h"

#include "common/bytes.h"
#include "common/text.h"
#include "configurator/generators/gsd_modules.h"
#include "configurator/generators/gsd_template.h"
#include "configurator/generators/vendor_info.h"


namespace {

// The module's length and port number each travel in one byte of its identifier.
constexpr std::int64_t kMaxModuleBytes = 256;
constexpr std::int64_t kMaxModules = 255;
constexpr std::size_t kBoxWidth = 85;

// Collects the text and ends every line with CR LF. take() moves the text out, so it has to be the
// last call.
class Lines {
public:
    void add(std::string_view line)
    {
        text_.append(line);
        text_.append("\r\n");
    }
    void add(std::span<const std::string_view> lines)
    {
        for (std::string_view line : lines) add(line);
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// One byte of a module identifier or the ident number: two hex digits.
std::string hex2(std::int64_t value)
{
    return hex_upper(static_cast<std::uint32_t>(value & 0xFF), 2);
}

// Pads the line with blanks so that the closing star stands in column 85. The resize would also
// cut longer content, so callers must keep lead and content within 82 characters.
std::string box_line(std::string_view lead, std::string_view content)
{
    std::string line = ";*";
    line.append(lead).append(content);
    line.resize(kBoxWidth - 1, ' ');
    line.push_back('*');
    return line;
}

void add_contact_lines(Lines& out)
{
    using namespace vendor_info;
    // 71 is what the box leaves: 85 columns less the opening two characters, the lead of 11 and
    // the closing star. The labels of the last three lines take 7 more, leaving 64. A longer text
    // stops the build instead of being cut in box_line.
    static_assert(Company.size() <= 71 && Street.size() <= 71 && Town.size() <= 71 && Country.size() <= 71);
    static_assert(Telephone.size() <= 64 && Fax.size() <= 64 && Email.size() <= 64);
    constexpr std::string_view blank = "           ";
    out.add(box_line(" Vendor:   ", Company));
    out.add(box_line(blank, Street));
    out.add(box_line(blank, Town));
    out.add(box_line(blank, Country));
    out.add(box_line(blank, std::string("Tel. : ").append(Telephone)));
    out.add(box_line(blank, std::string("FAX. : ").append(Fax)));
    out.add(box_line(blank, std::string("eMail: ").append(Email)));
}

// A module takes three lines: name with identifier bytes, reference number, end mark. An 8-byte
// input module on port 1 gives Module="DI  (PORT1)    " 0x42,0x07,0x00,0x01, then 1, then
// EndModule.
void add_module(Lines& out, const GsdModule& m)
{
    const std::string p = std::to_string(m.port);
    out.add(std::string(m.input ? "Module=\"DI  (PORT" : "Module=\"DO  (PORT") + p + ")    \" 0x" + hex2(m.config[0]) +
            ",0x" + hex2(m.config[1]) + ",0x" + hex2(m.config[2]) + ",0x" + hex2(m.config[3]));
    out.add(p);
    out.add("EndModule");
}

} // namespace

GsdTextResult gsd_text(const GsdData& d)
{
    GsdTextResult result;
    // Blocks mode: ceil of each length over 64; module-per-frame: the list sizes.
    const std::vector<GsdModule> modules = gsd_modules(d);
    const std::int64_t module_count = static_cast<std::int64_t>(modules.size());
    if (module_count > kMaxModules) {
        result.error = {GeneratorError::Invalid, "The configuration needs " + std::to_string(module_count) +
                                                     " modules; a GSD file can describe at most 255"};
        return result;
    }
    // A length of 0 would wrap to 0xFF in the identifier and pass for 256 bytes, so the lower
    // bound matters as much as the upper. In module-per-frame mode a long multi-packet message is
    // refused here.
    for (const GsdModule& m : modules)
        if (m.length < 1 || m.length > kMaxModuleBytes) {
            result.error = {GeneratorError::Invalid, "A module of " + std::to_string(m.length) +
                                                         " bytes cannot be expressed in a GSD file (1 to 256)"};
            return result;
        }

    Lines out;
    out.add(gsd_template::head());
    add_contact_lines(out);
    out.add(gsd_template::general());
    out.add("Ident_Number = 0x" + hex_upper(vendor_info::Ident_Number, 4));
    out.add(gsd_template::slave());
    out.add("Max_Module=" + std::to_string(module_count));
    out.add("Modul_Offset=1");
    out.add("Max_Input_Len=" + std::to_string(d.Input_Length));
    out.add("Max_Output_Len=" + std::to_string(d.Output_Length));
    out.add("Max_Data_Len=" + std::to_string(d.Input_Length + d.Output_Length));
    out.add(gsd_template::user_prm());
    for (const GsdModule& m : modules) add_module(out, m);
    out.add(gsd_template::slot_head());
    // Ports run from 1 without a gap, so slot n can name module n by the same number, as its
    // default and as its only permitted module.
    for (std::int64_t s = 1; s <= module_count; ++s) {
        const std::string n = std::to_string(s);
        out.add("Slot(" + n + ") = \"Slot " + n + "\" " + n + " " + n);
    }
    out.add(gsd_template::tail());
    result.text = out.take();
    result.ok = true;
    return result;
}

WriteResult Save_GSD(const GsdData& data, const std::filesystem::path& file)
{
    const GsdTextResult text = gsd_text(data);
    if (!text.ok) return {false, text.error.message};
    return write_file_atomic(file, text.text);
}

// The ending is added, not exchanged: "plant.GSD" stays as it is and "plant.xml" becomes
// "plant.xml.gsd".
std::string gsd_file_name(const std::string& chosen)
{
    constexpr std::string_view ext = ".gsd";
    if (ends_with_ignore_case(chosen, ext)) return chosen;
    return chosen + std::string(ext);
}
