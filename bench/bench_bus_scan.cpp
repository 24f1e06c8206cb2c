// How fast `scan` reads a recorded bus log, and whether its memory stays flat
// as the log grows: a generated candump -l log of a busy boat (single frames
// at their rates, fast-packet GNSS and AIS messages from several sources).
#include "configurator/buslog/bus_scan.h"
#include "configurator/pgn/pgn_database.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Writes `frames` frames; answers the file.
std::filesystem::path write_log(const TempDir& dir, std::int64_t frames)
{
    const auto file = dir / ("bus_" + std::to_string(frames) + ".log");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.string().c_str(), "wb"), &std::fclose);
    double t = 1436509052.0;
    std::int64_t n = 0;
    unsigned seq = 0;
    const auto frame = [&](std::uint32_t id, const std::uint8_t* d) {
        std::fprintf(out.get(), "(%.6f) can0 %08X#%02X%02X%02X%02X%02X%02X%02X%02X\n", t, id, d[0], d[1], d[2], d[3], d[4],
                     d[5], d[6], d[7]);
        t += 0.0004;
        ++n;
    };
    while (n < frames) {
        for (std::uint8_t src = 1; src <= 20 && n < frames; ++src) {
            const std::uint8_t single[8] = {src, 0xFC, 0x39, 0x30, 0x6F, 0x02, 0xFF, 0xFF};
            frame(0x09F80200u | src, single);            // 129026
            frame(0x09F11200u | src, single);            // 127250
            if (src % 4 == 0) {                          // 129029, 43 bytes in 7 frames
                std::uint8_t f[8] = {static_cast<std::uint8_t>((seq & 7) << 5), 43, 1, 2, 3, 4, 5, 6};
                for (unsigned c = 0; c < 7 && n < frames; ++c) {
                    if (c > 0) {
                        f[0] = static_cast<std::uint8_t>(((seq & 7) << 5) | c);
                        for (int k = 1; k < 8; ++k) f[k] = static_cast<std::uint8_t>(c * 7 + k);
                    }
                    frame(0x0DF80500u | src, f);
                }
                ++seq;
            }
        }
    }
    return file;
}

std::map<std::int64_t, std::filesystem::path>& logs()
{
    static std::map<std::int64_t, std::filesystem::path> files;
    return files;
}

void BM_ScanLog(benchmark::State& state)
{
    static TempDir dir;
    const std::int64_t frames = state.range(0);
    auto& files = logs();
    if (!files.count(frames)) files[frames] = write_log(dir, frames);
    static const PgnDatabaseLoad db = load_pgn_database(pgn_database_path(ORCH_BIN_DIR));
    if (!db.available) state.SkipWithError(db.why.c_str());
    std::uint64_t scanned = 0;
    for (auto _ : state) {
        BusScan scan(db.database);
        const ScanResult r = scan_log_files({files[frames]}, std::nullopt, scan);
        scan.finish();
        if (!r.ok) state.SkipWithError(r.error.c_str());
        scanned += r.files.at(0).frames;
        benchmark::DoNotOptimize(scan.rows().size());
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(scanned), benchmark::Counter::kIsRate);
    state.counters["peak_rss_kB"] = static_cast<double>(peak_rss_kb());
    state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(files[frames])) / 1e6;
}
// 100,000 frames first, then 1,000,000 and 3,000,000: a flat memory keeps the same peak.
// The rate is per second of the scanning thread's CPU time, so a busy machine does not hide it.
BENCHMARK(BM_ScanLog)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

} // namespace
