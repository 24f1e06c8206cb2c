#include <gtest/gtest.h>

#include <set>

#include "common/serial_ports.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for /sys/class/tty: an entry per name, with a "device" link
// where a device stands behind it.
void add_tty(const TempDir& sys, const std::string& name, bool with_device)
{
    fs::create_directories(sys / name);
    if (with_device) fs::create_directory_symlink(sys.path(), sys / name / "device");
}

TEST(SerialPorts, ListsDeviceBackedUsbAcmAndAnsweringUarts)
{
    TempDir sys;
    add_tty(sys, "ttyUSB1", true);
    add_tty(sys, "ttyUSB0", true);
    add_tty(sys, "ttyACM0", true);
    add_tty(sys, "ttyS10", true);
    add_tty(sys, "ttyS2", true);
    add_tty(sys, "ttyS3", true);  // registered, but no chip answers
    add_tty(sys, "ttyUSB7", false); // no device behind it
    add_tty(sys, "tty1", true);     // console
    add_tty(sys, "ttyAMA0", true);  // not one of the listed kinds
    add_tty(sys, "ptmx", false);
    const std::set<std::string> answering = {"ttyS2", "ttyS10"};
    const auto ports = enum_ports_in(sys.path(), [&](const std::string& n) { return answering.count(n) > 0; });
    EXPECT_EQ(ports, (std::vector<std::string>{"ttyACM0", "ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1"}));
}

TEST(SerialPorts, MissingFolderGivesAnEmptyList)
{
    TempDir sys;
    EXPECT_TRUE(enum_ports_in(sys / "nothing", [](const std::string&) { return true; }).empty());
}

TEST(SerialPorts, SystemListHoldsOnlyExistingDevices)
{
    for (const std::string& name : EnumPorts()) EXPECT_TRUE(fs::exists("/dev/" + name)) << name;
}

} // namespace
