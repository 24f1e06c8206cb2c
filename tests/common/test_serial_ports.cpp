/*
 * Tests the serial port listing on folder trees in a TempDir that imitate the kernel's tty folder
 * and the folder of stable links, so no hardware is needed. The list functions take these folders
 * as arguments, with a callable that says whether a UART answers. add_tty builds the flat tree for
 * filtering by name; add_usb_tty and add_by_id build the deeper one, in which products and stable
 * names are found. One test asks the real system and must hold with or without ports.
 */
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
    // The link has to lead to an existing folder. The root of the tree will do, as nothing in it
    // describes a USB device.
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
    // Only UARTs are in this set. The USB and ACM ports must be listed although the callable would
    // say no to them.
    const std::set<std::string> answering = {"ttyS2", "ttyS10"};
    // Numbers are ordered by value: ttyS2 comes before ttyS10, where plain string order would turn
    // them round.
    const auto ports = enum_ports_in(sys.path(), [&](const std::string& n) { return answering.count(n) > 0; });
    // Converters first, then the UARTs.
    EXPECT_EQ(ports, (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyUSB1", "ttyS2", "ttyS10"}));
}

// A USB serial port as the kernel shows it: the tty's device folder lies
// below the USB interface, below the USB device that names its product.
void add_usb_tty(const TempDir& sys, const std::string& name, const std::string& usb_device,
                 const std::string& product, bool acm)
{
    const fs::path device = sys / "devices" / usb_device;
    const fs::path interface = device / (usb_device + ":1.0");
    // The product file lies one level above an ACM port's folder and two above a ttyUSB one:
    // devices/1-3/1-3:1.0 for ttyACM0, but devices/1-2/1-2:1.0/ttyUSB1. A search has to climb to
    // find both.
    const fs::path tty_device = acm ? interface : interface / name;
    fs::create_directories(tty_device);
    // The newline must be stripped by the reader, as the expected products have none. An empty
    // product leaves the file out altogether.
    if (!product.empty()) spit(device / "product", product + "\n");
    fs::create_directories(sys / "class" / "tty" / name);
    fs::create_directory_symlink(tty_device, sys / "class" / "tty" / name / "device");
}

void add_by_id(const TempDir& sys, const std::string& link, const std::string& name)
{
    fs::create_directories(sys / "by-id");
    // The link leads out of the tree to a name that nothing here creates, so the port must be
    // taken from the link's text and not from an existing target.
    fs::create_symlink("../../" + name, sys / "by-id" / link);
}

TEST(SerialPorts, UsbConvertersComeFirstWithStableNamesAndProducts)
{
    TempDir sys;
    add_usb_tty(sys, "ttyUSB1", "1-2", "FT232R USB UART", false);
    add_usb_tty(sys, "ttyACM0", "1-3", "CANable", true);
    add_usb_tty(sys, "ttyUSB0", "1-1", "", false); // a converter that names no product
    fs::create_directories(sys / "class" / "tty" / "ttyS0");
    fs::create_directory_symlink(sys.path(), sys / "class" / "tty" / "ttyS0" / "device");
    add_by_id(sys, "usb-FTDI_FT232R_USB_UART_A9X1-if00-port0", "ttyUSB1");
    add_by_id(sys, "usb-CANable_8c005eb_4e7a-if00", "ttyACM0");
    // ttyACM0 has two links. The expected one comes first by name, so the order in which the
    // folder is read must not matter.
    add_by_id(sys, "usb-zz_second_link_to_ttyACM0", "ttyACM0");
    add_by_id(sys, "not-a-link", "ttyUSB9");
    // The link must go first: writing to its name would follow it and leave it in place. A plain
    // file in this folder has to be passed over.
    fs::remove(sys / "by-id" / "not-a-link");
    spit(sys / "by-id" / "not-a-link", "plain file");

    const auto ports = list_serial_ports_in(sys / "class" / "tty", sys / "by-id", [](const std::string&) { return true; });
    // Stops on a wrong size, since the loop below indexes four entries.
    ASSERT_EQ(ports.size(), 4u);
    struct Row {
        const char* name;
        const char* by_id;
        const char* product;
        bool usb;
    };
    const Row rows[] = {
        {"ttyACM0", "usb-CANable_8c005eb_4e7a-if00", "CANable", true},
        {"ttyUSB0", "", "", true},
        {"ttyUSB1", "usb-FTDI_FT232R_USB_UART_A9X1-if00-port0", "FT232R USB UART", true},
        {"ttyS0", "", "", false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(ports[i].name, rows[i].name);
        const std::string link = *rows[i].by_id ? (sys / "by-id" / rows[i].by_id).string() : std::string();
        EXPECT_EQ(ports[i].by_id, link);
        // The stable link is preferred for opening, because a ttyUSB number can change when
        // devices are plugged in again.
        EXPECT_EQ(ports[i].open_name(), link.empty() ? ports[i].name : link);
        EXPECT_EQ(ports[i].product, rows[i].product);
        EXPECT_EQ(ports[i].usb, rows[i].usb);
    }
    EXPECT_EQ(enum_ports_in(sys / "class" / "tty", [](const std::string&) { return true; }),
              (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyUSB1", "ttyS0"}));
}

TEST(SerialPorts, PermissionAdviceNamesThePortAndBothFixes)
{
    const std::string advice = port_permission_advice("/dev/ttyUSB0");
    for (const char* word : {"/dev/ttyUSB0", "dialout", "usermod", "udev"})
        EXPECT_NE(advice.find(word), std::string::npos) << word;
}

TEST(SerialPorts, MissingFolderGivesAnEmptyList)
{
    TempDir sys;
    EXPECT_TRUE(enum_ports_in(sys / "nothing", [](const std::string&) { return true; }).empty());
}

TEST(SerialPorts, SystemListHoldsOnlyExistingDevices)
{
    // Without ports the loop does not run and the test passes. The names come without "/dev/".
    for (const std::string& name : EnumPorts()) EXPECT_TRUE(fs::exists("/dev/" + name)) << name;
}

} // namespace
