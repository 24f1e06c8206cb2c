// How long the configurator takes to turn a full project into bank.bin and a
// GSD file: both run on every Update Device and every GSD click.
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

namespace {

// A project with 30 receive and 30 transmit frames, the largest the image holds.
struct FullProject {
    // Both benchmarks keep their FullProject until the last iteration, because the ProjectFiles
    // they measure with are built from this folder's path.
    TempDir dir;
    FullProject()
    {
        spit(dir / "ParGen.xml",
             "<Par_Gen><NMEA2000_BAUDRATE>5</NMEA2000_BAUDRATE><NMEA2000_TIMEOUT>10</NMEA2000_TIMEOUT>"
             "<NMEA2000_PEER_TO_PEER>0</NMEA2000_PEER_TO_PEER><NMEA2000_ID_DEV>35</NMEA2000_ID_DEV>"
             "<PROFIBUS_SLAVE_ID_DEV>12</PROFIBUS_SLAVE_ID_DEV><PROFIBUS_SLAVE_BAUDRATE>0</PROFIBUS_SLAVE_BAUDRATE>"
             "<PROFIBUS_SLAVE_MODULE>1</PROFIBUS_SLAVE_MODULE></Par_Gen><!--SW_VERSION = 1.000-->");
        std::string rx = "<ReceiveNMEA2000>", tx = "<ReceiveNMEA2000>";
        // One pass fills both tables. The receive PGN is hex text with a decimal count at its end:
        // i = 0 gives $1F810 and i = 29 gives $1F839, so the 30 rows differ in PGN and source
        // address. The transmit rows share one PGN and differ only in the source address, 0 to 29.
        for (int i = 0; i < 30; ++i) {
            rx += "<row PGN=\"$1F8" + std::to_string(10 + i) + "\" SourceAddress=\"" + std::to_string(i) +
                  "\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"0\" NumBytes=\"8\" CancelData=\"Y\""
                  " OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"frame\"/>";
            tx += "<row Priority=\"3\" PGN=\"127488\" SourceAddress=\"" + std::to_string(i) +
                  "\" OnRequest=\"N\" DataChange=\"Y\" OnTimer=\"Y\" OnTimer_Time=\"100\" Mnemonic=\"out\"/>";
        }
        spit(dir / "Receive_NMEA_2000_Frames.xml", rx + "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->");
        spit(dir / "Transmit_NMEA_2000_Frames.xml", tx + "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->");
    }
};

// The project is written before the loop, where the clock is not yet running, so the time covers
// Compile_Bank on files that already exist.
void BM_CompileBank(benchmark::State& state)
{
    FullProject project;
    const ProjectFiles files = ProjectFiles::in_folder(project.dir.path());
    for (auto _ : state) {
        CompileResult compiled = Compile_Bank(files);
        if (!compiled) state.SkipWithError("compile failed");
        // Without this the compiler could drop work whose result nobody uses.
        benchmark::DoNotOptimize(compiled.bytes);
    }
}
BENCHMARK(BM_CompileBank);

// The project files are read again in each iteration, so the time covers both Read_GSD_Data and
// the making of the text.
void BM_GsdText(benchmark::State& state)
{
    FullProject project;
    const ProjectFiles files = ProjectFiles::in_folder(project.dir.path());
    for (auto _ : state) {
        const GsdReadResult read = Read_GSD_Data(files);
        GsdTextResult text = gsd_text(read.data);
        benchmark::DoNotOptimize(text.text);
    }
}
BENCHMARK(BM_GsdText);

} // namespace
