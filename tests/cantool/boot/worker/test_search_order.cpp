// The order the device search tries the bit rates, and the rate remembered
// per port between runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cantool/boot/procedures/rate_memory.h"
#include "cantool/boot/worker/search_order.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: what is known beforehand and the full list of rate indexes expected back.
// An empty optional means no hint or nothing remembered.
struct OrderCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::optional<int> try_first, remembered;
    AdapterRates rates;
    // Compared as a whole, so a rate missing, repeated or out of place fails the case.
    std::vector<int> order;
};

class SearchOrder : public ::testing::TestWithParam<OrderCase> {};

// Index 8 (250 kbit/s) moves ahead once a hint or a memory is given, even one the adapter cannot
// set; with neither, the order stays plainly ascending.
TEST_P(SearchOrder, HintThenMemoryThen250kThenTodaysOrder)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(search_order(c.try_first, c.remembered, c.rates), c.order);
}

const std::vector<int> kToday = {3, 4, 5, 6, 7, 8, 9, 10, 11};
const AdapterRates kConverter = converter_rates();
// An adapter without 5 and 62.5 kbit/s.
const AdapterRates kFewer = {{2, 3, 4, 6, 7, 8, 9, 10, 11}, {3, 4, 6, 7, 8, 9, 10, 11}};

// HintThenMemory traced: 11 from the hint, 3 from the memory, then 8, then what kToday has left:
// 4, 5, 6, 7, 9, 10. A rate already placed is not repeated, so a hint and a memory of 7 give a
// single 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchOrder,
    ::testing::Values(OrderCase{"NothingKnownIsTodaysOrder", {}, {}, kConverter, kToday},
                      OrderCase{"HintFirst", 10, {}, kConverter, {10, 8, 3, 4, 5, 6, 7, 9, 11}},
                      OrderCase{"HintIs250k", 8, {}, kConverter, {8, 3, 4, 5, 6, 7, 9, 10, 11}},
                      OrderCase{"MemoryAlone", {}, 4, kConverter, {4, 8, 3, 5, 6, 7, 9, 10, 11}},
                      OrderCase{"HintThenMemory", 11, 3, kConverter, {11, 3, 8, 4, 5, 6, 7, 9, 10}},
                      OrderCase{"HintAndMemoryAgree", 7, 7, kConverter, {7, 8, 3, 4, 5, 6, 9, 10, 11}},
                      // 10 kbit/s is never searched, but tried when asked for.
                      OrderCase{"HintOutsideTodaysSearch", 2, {}, kConverter, {2, 8, 3, 4, 5, 6, 7, 9, 10, 11}},
                      // A rate the adapter cannot set is left out, wherever it comes from.
                      OrderCase{"UnsettableHintAndMemory", 5, 1, kFewer, {8, 3, 4, 6, 7, 9, 10, 11}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchOrderRates, RatesByBitPerSecondAndInWords)
{
    EXPECT_EQ(rate_index_of(250000), 8);
    EXPECT_EQ(rate_index_of(20000), 3);
    EXPECT_EQ(rate_index_of(1000000), 11);
    EXPECT_EQ(rate_index_of(5000), 1);
    EXPECT_EQ(rate_index_of(62500), 5);
    // The same 62500 that is index 5 above has no index here, because kFewer lacks it.
    EXPECT_EQ(rate_index_of(62500, kFewer), std::nullopt);
    // Matching is exact: one bit per second off finds nothing, not the nearest rate.
    EXPECT_EQ(rate_index_of(250001), std::nullopt);
    EXPECT_EQ(rate_index_of(0), std::nullopt);
    EXPECT_EQ(settable_rates_text(kFewer), "10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000");
    EXPECT_EQ(rate_words(8), "250 kbit/s");
    EXPECT_EQ(rate_words(5), "62.5 kbit/s");
    EXPECT_EQ(rate_words(11), "1 Mbit/s");
    EXPECT_EQ(rate_words(1), "5 kbit/s");
    // Indexes 0 and 12 lie just outside 1 to 11 and give empty text.
    EXPECT_EQ(rate_words(0), "");
    EXPECT_EQ(rate_words(12), "");
}

class RateMemoryFile : public ::testing::Test {
protected:
    // Members are built in this order: the path needs the folder, and the memory needs the path.
    TempDir dir;
    fs::path file = dir / "config" / "Orchestor" / "CAN_40918_Update.rates";
    RateMemory memory{file};
};

TEST_F(RateMemoryFile, RemembersPerPortNewestFirstAndFollowsLinks)
{
    EXPECT_EQ(memory.recall("/dev/ttyUSB0"), std::nullopt); // no file yet
    // The link needs an existing target, since canonical fails on a missing path.
    spit(dir / "port", "");
    fs::create_symlink(dir / "port", dir / "by-id");
    ASSERT_TRUE(memory.remember((dir / "port").string(), 8)); // the folder is made
    ASSERT_TRUE(memory.remember("/dev/ttyUSB7", 3));
    EXPECT_EQ(memory.recall((dir / "by-id").string()), 8); // two names of one port
    EXPECT_EQ(memory.recall("ttyUSB7"), 3);                // a bare name is /dev/NAME
    ASSERT_TRUE(memory.remember("/dev/ttyUSB7", 11));
    EXPECT_EQ(memory.recall("/dev/ttyUSB7"), 11);
    // The newer port stands first, and its earlier rate 3 is replaced, not kept as a second line.
    // The link's port is stored under its resolved path.
    EXPECT_EQ(slurp(file), "11 /dev/ttyUSB7\n8 " + fs::canonical(dir / "port").string() + "\n");
}

TEST_F(RateMemoryFile, KeepsOnlyRatesAndAFewPorts)
{
    EXPECT_FALSE(memory.remember("/dev/ttyUSB0", 0));
    EXPECT_FALSE(memory.remember("/dev/ttyUSB0", 12)); // found in its bootloader: no rate learnt
    // The rates run through 3 to 11, so none is refused; port 39 gets 3 + 39 % 9 = 6.
    for (int n = 0; n < 40; ++n) ASSERT_TRUE(memory.remember("/dev/ttyS" + std::to_string(n), 3 + n % 9));
    EXPECT_EQ(memory.recall("/dev/ttyS39"), 3 + 39 % 9);
    EXPECT_EQ(memory.recall("/dev/ttyS0"), std::nullopt); // the oldest went
}

// A memory that cannot be read only costs the order.
TEST_F(RateMemoryFile, DamagedOrUnwritableMemoryIsNoMemory)
{
    fs::create_directories(file.parent_path());
    // Lines without a port, without a number or with a rate out of range are skipped singly, so
    // the good last line still counts.
    spit(file, "8\n x /dev/ttyUSB0\n99 /dev/ttyUSB0\n-8 /dev/ttyUSB0\n\x01\x02\n7 /dev/ttyUSB1\n");
    EXPECT_EQ(memory.recall("/dev/ttyUSB0"), std::nullopt);
    EXPECT_EQ(memory.recall("/dev/ttyUSB1"), 7);
    RateMemory nowhere{dir / "file-not-folder" / "rates"};
    // A plain file where the parent folder should be keeps that folder from being made; remember
    // then returns false.
    spit(dir / "file-not-folder", "x");
    EXPECT_FALSE(nowhere.remember("/dev/ttyUSB0", 8));
    EXPECT_FALSE(RateMemory{fs::path()}.remember("/dev/ttyUSB0", 8));
}

TEST(RateMemoryPlace, UserConfigurationFolder)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards xdg serves
    // just to tell whether the variable was set.
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(RateMemory::default_file(), fs::path("/x/conf/Orchestor/CAN_40918_Update.rates"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1); // not a place: the home's .config then
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        EXPECT_EQ(RateMemory::default_file(), fs::path(home) / ".config/Orchestor/CAN_40918_Update.rates");
    // Restores the environment for later tests in this process, keeping unset distinct from empty.
    // The checks above are EXPECTs, so a mismatch still reaches this point.
    if (xdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
