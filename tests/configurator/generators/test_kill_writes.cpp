// `bank` and `gsd` killed at random moments: the output file is always the
// earlier one or the complete new one, never torn; and the next write that
// succeeds removes the temporary files the kills left.
//
// The number of kills is the one docs/development.md's Reliability section states
// ("0 torn in N"), so the figure there is the figure this test proves.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <thread>

#include "project_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORCH_BIN_DIR) + "/Orchestor_NMEA2000_DOZODEZEZarar";
const std::string kEarlier = "the earlier file, whole";

// The N of "0 torn in N" in docs/development.md.
int kills_stated_in_readme()
{
    std::ifstream in(std::string(ORCH_SOURCE_DIR) + "/docs/development.md");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("0 torn in ([0-9]+)"))) return 0;
    return std::stoi(m[1]);
}

std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, ChildProcess::Options{ChildProcess::Errors::Capture, true, {}});
}

// Runs to the end; how long it took.
std::chrono::microseconds timed_run(const std::vector<std::string>& args)
{
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(start(args)->wait_exit(std::chrono::minutes(2)), 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
}

std::size_t temporaries_of(const fs::path& file)
{
    std::size_t n = 0;
    const std::string prefix = "." + file.filename().string() + ".";
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().starts_with(prefix) && e.path().extension() == ".tmp") ++n;
    return n;
}

struct KillFigures {
    int runs = 0, killed = 0, torn = 0;
};

// Kills `args` `runs` times at a moment drawn from the whole length of a run.
KillFigures kill_repeatedly(const std::vector<std::string>& args, const fs::path& output, int runs,
                            std::mt19937& random)
{
    const std::string complete = (timed_run(args), slurp(output));
    EXPECT_FALSE(complete.empty());
    auto longest = timed_run(args);
    for (int i = 0; i < 2; ++i) longest = std::max(longest, timed_run(args));
    std::uniform_int_distribution<long> moment(0, longest.count());

    KillFigures f;
    for (int i = 0; i < runs; ++i) {
        spit(output, kEarlier);
        const auto child = start(args);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        child->signal(SIGKILL);
        ++f.runs;
        if (child->wait_exit(std::chrono::minutes(2)) == 128 + SIGKILL) ++f.killed;
        const std::string now = slurp(output);
        if (now != kEarlier && now != complete) ++f.torn;
    }
    return f;
}

} // namespace

TEST(KillWhileWriting, NoTornFileAndLeftoversGoAtTheNextWrite)
{
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
    const int stated = kills_stated_in_readme();
    ASSERT_GT(stated, 0) << "docs/development.md states no \"0 torn in N\"";

    ProjectFolder project;
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}, {"NMEA2000_ID_DEV", "12"}});
    std::vector<std::string> rx, tx;
    for (int i = 0; i < 30; ++i) {
        rx.push_back(rx_row(std::to_string(127000 + i), std::to_string(i)));
        tx.push_back(tx_row("3", std::to_string(130000 + i), "12"));
    }
    project.receive(rx);
    project.transmit(tx);
    const fs::path bank = project.path() / "bin" / "bank.bin";
    const fs::path gsd = project.path() / "Orch.gsd";

    std::mt19937 random(std::random_device{}());
    const KillFigures b = kill_repeatedly({"bank", project.path().string()}, bank, stated / 2, random);
    const KillFigures g = kill_repeatedly({"gsd", project.path().string(), gsd.string()}, gsd, stated - stated / 2, random);
    EXPECT_EQ(b.runs + g.runs, stated);
    EXPECT_EQ(b.torn + g.torn, 0);
    std::cout << (b.torn + g.torn) << " torn in " << (b.runs + g.runs) << " (bank " << b.killed << " and gsd "
              << g.killed << " killed before they ended; " << temporaries_of(bank) + temporaries_of(gsd)
              << " temporary files left)\n";

    // A run that ends takes the leftovers of its own file with it.
    timed_run({"bank", project.path().string()});
    timed_run({"gsd", project.path().string(), gsd.string()});
    EXPECT_EQ(temporaries_of(bank), 0u);
    EXPECT_EQ(temporaries_of(gsd), 0u);
}
