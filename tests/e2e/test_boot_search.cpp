#include "e2e/test_boot_fixture.h"

namespace {

using namespace std::chrono_literals;

class WorkerDevsimSearch : public BootDevsimFixture {};

struct SearchCase {
    const char* name;
    int device_index;
    int asked;
    int found;
};

class WorkerDevsimSearchRates : public BootDevsimFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(WorkerDevsimSearchRates, FindsTheDeviceAtItsRate)
{
    const SearchCase& c = GetParam();
    start_devsim({"--baud-index", std::to_string(c.device_index)});
    auto w = connect();
    EXPECT_EQ(w->Search_Slave(c.asked), c.found);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Worker, WorkerDevsimSearchRates,
    ::testing::Values(SearchCase{"AtIndexEight", 8, 8, 8}, SearchCase{"SearchFinds125k", 7, 0, 7},
                      SearchCase{"SearchFinds20k", 3, 0, 3}, SearchCase{"SearchFinds1M", 11, 0, 11},
                      SearchCase{"WrongRateIsNotFound", 7, 8, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerDevsimSearch, NoDeviceAnswersAfterNineTries)
{
    start_devsim({"--no-device"});
    auto w = connect();
    EXPECT_EQ(w->Search_Slave(0), -1);
    // Nine tries: each sends three dummy frames, the boot request, and the
    // in-boot query (three frames) as often as the settle time allows.
    const auto c = counters();
    // Before them, the in-boot query at 1 Mbit/s: no bootloader listens yet.
    EXPECT_EQ(c.at("setup_lines"), 6 + 1 + 2 * 9);
    EXPECT_EQ(c.at("frames_sent") + c.at("frames_not_sent"), 3 + 9 * (3 + 1 + 3 * w->timing().boot_query_tries));
}

// The pause after the switch to 1 Mbit/s is what lets a restarting
// bootloader hear the in-boot query; where the query came too early, it is
// sent again within the same wait and heard then.
TEST_F(WorkerDevsimSearch, WaitsForTheBootloaderToStart)
{
    start_devsim({"--boot-start-ms", "150"});
    // Without the query before the boot request: here the first boot request
    // already started the bootloader, which would answer it at once.
    Timing patient = e2e_timing();
    patient.boot_probe_wait = std::chrono::milliseconds(0);
    patient.boot_start_pause = std::chrono::milliseconds(400);
    patient.boot_query_tries = 1;
    Timing hasty = e2e_timing();
    hasty.boot_probe_wait = std::chrono::milliseconds(0);
    hasty.boot_start_pause = std::chrono::milliseconds(1);
    hasty.boot_request_pause_single = std::chrono::milliseconds(1);
    Timing hasty_once = hasty;
    hasty_once.boot_query_tries = 1;
    {
        auto w = connect(hasty_once);
        EXPECT_EQ(w->Search_Slave(8), -1);
    }
    {
        auto w = connect(hasty);
        EXPECT_EQ(w->Search_Slave(8), 8);
    }
    auto w = connect(patient);
    EXPECT_EQ(w->Search_Slave(8), 8);
}

TEST_F(WorkerDevsimSearch, AsynchronousSearchKeepsTheCallerFree)
{
    start_devsim({"--baud-index", "5"});
    auto w = connect();
    ASSERT_EQ(w->start_search(0), 1);
    EXPECT_TRUE(w->busy());
    EXPECT_EQ(w->read_protection(), -1); // one request at a time
    finish(*w);
    EXPECT_EQ(w->result().search_index, 5);
}

TEST_F(WorkerDevsimSearch, GoToApplicationReachesTheDevice)
{
    start_devsim();
    auto w = connect_in_boot();
    w->GO_TO_APP();
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Done);
    // Nothing answers the start of the application: wait until devsim saw it.
    EXPECT_EQ(counter_reaching("go_to_app", 1), 1);
    EXPECT_EQ(counters().at("command_41"), 1);
}

TEST_F(WorkerDevsimSearch, PortThatDidNotOpenMakesTheSearchFailWithItsWords)
{
    auto w = std::make_unique<TUSB_CAN>((dir / "no-port").string(), e2e_timing());
    w->start();
    ASSERT_TRUE(w->wait_open(10s));
    EXPECT_EQ(w->res_connessione(), 0);
    EXPECT_NE(w->open_error().find("no-port"), std::string::npos) << w->open_error();
    EXPECT_THROW(w->Search_Slave(8), LinkError);
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::PortError);
}

TEST_F(WorkerDevsimSearch, StopDuringTheSearchEndsPromptly)
{
    start_devsim({"--no-device"});
    auto w = connect(Timing{}); // product pacing: a full search would take minutes
    ASSERT_EQ(w->start_search(0), 1);
    std::this_thread::sleep_for(300ms);
    const auto t0 = std::chrono::steady_clock::now();
    w->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->result().outcome, TUSB_CAN::Outcome::Cancelled);
    EXPECT_EQ(w->read_protection(), -1); // a stopped worker serves nothing
}

} // namespace
