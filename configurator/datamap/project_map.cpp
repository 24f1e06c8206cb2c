/*
 * Compiles a project folder into its bank image and builds the data map from that image, adding
 * the mnemonics of the two frame lists and the modules from the GSD data. Only a failed compile
 * ends the load early with an error.
 */
#include "configurator/datamap/project_map.h"

#include "configurator/editors/frame_list.h"

namespace {

std::vector<std::string> mnemonics(const std::filesystem::path& file, const FrameListSchema& format)
{
    std::vector<std::string> out;
    const FrameListLoad loaded = load_frame_list(file, format);
    // A list that does not load gives no mnemonics and no error. Otherwise index 0 holds row 1.
    if (loaded.status != XmlLoadStatus::Loaded) return out;
    const int column = loaded.list.columns(); // the mnemonic is the last column of both lists
    for (int row = 1; row <= kFrameRows; ++row) out.push_back(loaded.list.cell(row, column));
    return out;
}

} // namespace

ProjectMap load_project_map(const std::filesystem::path& project, const PgnDatabase& db)
{
    ProjectMap result;
    const ProjectFiles files = ProjectFiles::in_folder(project);
    result.compiled = Compile_Bank(files);
    if (!result.compiled) {
        result.error = result.compiled.error.message;
        return result;
    }
    const ListMnemonics names{mnemonics(files.receive, receive_schema()), mnemonics(files.transmit, transmit_schema())};
    std::optional<std::vector<GsdModule>> modules;
    const GsdReadResult gsd = Read_GSD_Data(files);
    // Stays empty when the GSD data cannot be read; the map is still built and ok still becomes
    // true.
    if (gsd.status == GsdReadResult::Ok) modules = gsd_modules(gsd.data);
    result.map = build_data_map(result.compiled.image, names, db, modules);
    result.ok = true;
    return result;
}
