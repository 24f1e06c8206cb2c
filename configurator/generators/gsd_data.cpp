/*
 * Turns a project's XML files into the sizes a GSD file describes, and on request into the
 * finished text. Read_GSD_Data reads the communication settings, then the receive list, then the
 * transmit list, through one reused document, and stops at the first failure. The module setting
 * from the first file decides whether the lists also yield a size per row, so it must be known
 * before them. project_gsd_text turns the outcome of that read into an error or hands the data to
 * gsd_text.
 */
#include "configurator/generators/gsd_generator.h"

#include "common/text_to_number.h"
#include "common/xml_file.h"

namespace fs = std::filesystem;

namespace {

// Loads an existing file into `doc`; false with the reader's words in `result`.
bool load(const fs::path& file, pugi::xml_document& doc, XmlLoadResult& loaded, GsdReadResult& result)
{
    // A missing file is no error at this point: the result is true and loaded.status says Missing,
    // so each caller decides what absence means.
    if (auto error = load_project_file(file, doc, loaded)) {
        result.status = GsdReadResult::Failed;
        result.error = *error;
        return false;
    }
    return true;
}

// A receive row's byte count: 8, or its NumBytes for a multi-packet message.
// A byte count that is not a whole number of 1 to 1785 bytes would give a
// module of no or negative size; it is refused rather than written.
bool receive_byte_count(const fs::path& file, std::size_t index, const pugi::xml_node& row,
                        std::int64_t& count, GsdReadResult& result)
{
    // A single frame has a fixed size, so whatever NumBytes its row carries is not looked at.
    if (!receive_row_multi_packet(row)) {
        count = kFrameBytes;
        return true;
    }
    const char* name = receive_schema().attribute(ReceiveCol::NumBytes);
    const pugi::xml_attribute attr = row.attribute(name);
    if (!attr) {
        result.status = GsdReadResult::Failed;
        result.error = missing_attribute(file, index, name);
        return false;
    }
    const std::optional<std::int32_t> n = Try_Text_To_Number(attr.value());
    if (!n || *n < 1 || *n > kMessageBytesMax) {
        std::string shown = attr.value();
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        result.status = GsdReadResult::Failed;
        result.error = {GeneratorError::Invalid,
                        row_prefix(file, index) + name + " \"" + shown + "\" is not a whole number from 1 to " +
                            std::to_string(kMessageBytesMax)};
        return false;
    }
    count = *n;
    return true;
}

} // namespace

// A missing ParGen.xml ends the read, while a missing list counts as an empty one. A single-frame
// receive row, a 20-byte multi-packet row and two transmit rows give Input_Length 28 and
// Output_Length 16.
GsdReadResult Read_GSD_Data(const ProjectFiles& files)
{
    GsdReadResult result;
    GsdData& d = result.data;
    pugi::xml_document doc;
    XmlLoadResult loaded;

    if (!load(files.par_gen, doc, loaded, result)) return result;
    if (loaded.status == XmlLoadStatus::Missing) {
        result.status = GsdReadResult::ParGenMissing;
        return result;
    }
    const char* module = child_text_or_null(loaded.root, par_gen_element(&ParGenSettings::PROFIBUS_SLAVE_MODULE).name);
    // Without the element the setting is 0, for which gsd_modules cuts the data into blocks.
    d.Module_Per_Frame = module ? Text_To_Number(module, 0) : 0;

    if (!load(files.receive, doc, loaded, result)) return result;
    if (loaded.status == XmlLoadStatus::Loaded) {
        const auto rows = list_rows(loaded.root);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::int64_t count = 0;
            if (!receive_byte_count(files.receive, i, rows[i], count, result)) return result;
            // The limit applies to the module list alone; the length goes on counting, so 40
            // single frames give 31 entries and 320 bytes.
            if (d.Module_Per_Frame == 1 && d.Input_Modules.size() < kMaxModuleListEntries)
                d.Input_Modules.push_back(count);
            d.Input_Length += count;
        }
    }

    if (!load(files.transmit, doc, loaded, result)) return result;
    if (loaded.status == XmlLoadStatus::Loaded) {
        const auto rows = list_rows(loaded.root);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (d.Module_Per_Frame == 1 && d.Output_Modules.size() < kMaxModuleListEntries)
                d.Output_Modules.push_back(kFrameBytes);
            d.Output_Length += kFrameBytes;
        }
    }
    return result;
}

GsdTextResult project_gsd_text(const ProjectFiles& files)
{
    const GsdReadResult read = Read_GSD_Data(files);
    GsdTextResult refused;
    // The status is tested before the lengths because a failed read can leave partial sums in the
    // data.
    if (read.status == GsdReadResult::Failed) refused.error = read.error;
    else if (read.status == GsdReadResult::ParGenMissing) refused.error.message = kGsdNoParGenText;
    else if (gsd_configuration_empty(read.data)) refused.error.message = kGsdNotCorrectText;
    else return gsd_text(read.data);
    return refused;
}
