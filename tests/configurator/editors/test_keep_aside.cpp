/*
 * Checks that a broken project file can be copied to a time-stamped name before it is replaced.
 * The name and the copy are separate steps, and the time and the target are passed in, so the
 * tests can fix both.
 */
#include "configurator/editors/keep_aside.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(KeepAside, NameCarriesTheTimeAndNeverReusesAnEarlierKeep)
{
    TempDir dir;
    const auto when = std::chrono::system_clock::from_time_t(1797224400); // 2026-12-14 05:00:00 UTC
    const auto first = keep_aside_name(dir / "ParGen.xml", when);
    EXPECT_EQ(first, dir / "ParGen.xml.unreadable-20261214-050000");
    // Creating the first name is what makes the next call, for the same second, add -2.
    spit(first, "older keep");
    const auto second = keep_aside_name(dir / "ParGen.xml", when);
    EXPECT_EQ(second, dir / "ParGen.xml.unreadable-20261214-050000-2");
}

TEST(KeepAside, CopiesTheBytesAndRefusesToOverwrite)
{
    TempDir dir;
    spit(dir / "ParGen.xml", "<broken");
    std::string error;
    ASSERT_TRUE(keep_aside(dir / "ParGen.xml", dir / "kept", error)) << error;
    EXPECT_EQ(slurp(dir / "kept"), "<broken");
    EXPECT_EQ(slurp(dir / "ParGen.xml"), "<broken");
    // The source changes here so that an overwrite would show up in the kept copy.
    spit(dir / "ParGen.xml", "<other");
    EXPECT_FALSE(keep_aside(dir / "ParGen.xml", dir / "kept", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(dir / "kept"), "<broken");
}

TEST(KeepAside, AVanishedFileNeedsNoCopy)
{
    TempDir dir;
    std::string error;
    // A missing source counts as success and leaves no empty copy behind.
    EXPECT_TRUE(keep_aside(dir / "gone.xml", dir / "kept", error));
    EXPECT_FALSE(std::filesystem::exists(dir / "kept"));
}

} // namespace
