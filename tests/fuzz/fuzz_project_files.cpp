// Project files are hand-edited or come from other machines: the image
// compiler and the GSD generator either compile or refuse, never crash.
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    // The same bytes serve as each of the three files in turn.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const char* names[] = {"ParGen.xml", "Receive_NMEA_2000_Frames.xml", "Transmit_NMEA_2000_Frames.xml"};
    for (const char* name : names) {
        spit(dir / name, bytes);
        const ProjectFiles files = ProjectFiles::in_folder(dir.path());
        const CompileResult compiled = Compile_Bank(files);
        if (compiled && compiled.bytes.size() != 4096) std::abort();
        const GsdReadResult read = Read_GSD_Data(files);
        if (read.status == GsdReadResult::Ok) (void)gsd_text(read.data);
        spit(dir / name, "");
    }
    return 0;
}
