// Project files are hand-edited or come from other machines: the image
// compiler and the GSD generator either compile or refuse, never crash; the
// gate before them (check) judges every row and passes only what both make.
//
// Input: one letter naming the file the rest replaces (P ParGen.xml,
// R receive list, T transmit list; any other byte picks by its value), one
// byte choosing the valid set the two other files come from, then the bytes.
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "configurator/generators/project_check.h"
#include "project_seeds.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kNames[] = {"ParGen.xml", "Receive_NMEA_2000_Frames.xml", "Transmit_NMEA_2000_Frames.xml"};

std::size_t slot_for(std::uint8_t byte)
{
    switch (byte) {
    case 'P': return 0;
    case 'R': return 1;
    case 'T': return 2;
    default: return byte % 3u;
    }
}

// Writes only what differs from the last input: most inputs change one file.
void place(const TempDir& dir, std::size_t slot, const std::string& bytes)
{
    static std::string written[3];
    static bool known[3] = {false, false, false};
    if (known[slot] && written[slot] == bytes) return;
    spit(dir / kNames[slot], bytes);
    written[slot] = bytes;
    known[slot] = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    if (size < 2) return -1;
    const std::size_t slot = slot_for(data[0]);
    const ProjectSeedSet& set = project_seed_sets()[data[1] % project_seed_sets().size()];
    const char* valid[3] = {set.par_gen, set.receive, set.transmit};
    for (std::size_t i = 0; i < 3; ++i)
        place(dir, i, i == slot ? std::string(reinterpret_cast<const char*>(data + 2), size - 2) : valid[i]);

    const ProjectFiles files = ProjectFiles::in_folder(dir.path());
    const CompileResult compiled = Compile_Bank(files);
    if (compiled && compiled.bytes.size() != kBankSize) std::abort();
    if (!compiled && compiled.error.message.empty()) std::abort();
    const GsdReadResult read = Read_GSD_Data(files);
    if (read.status == GsdReadResult::Ok && !gsd_configuration_empty(read.data)) {
        const GsdTextResult text = gsd_text(read.data);
        if (!text.ok && text.error.message.empty()) std::abort();
    }
    const ProjectCheckReport judged = check_project(files);
    if (judged.passes() && !compiled) std::abort();
    for (const CheckFinding& f : judged.findings)
        if (f.message.empty()) std::abort();
    return 0;
}
