/*
 * Exercises open_serial_port and the port it returns against a pseudo-terminal, whose far side the
 * test reads and writes as the device would. The cases cover names and refused opens first, then
 * the bytes carried in both directions, then a write that nobody drains. A failed open is reported
 * by a LinkError, a failed write by a negative result.
 */
#include <gtest/gtest.h>

#include "support/pty.h"
#include "cantool/link/serial_port.h"
#include "support/temp_dir.h"

namespace {

TEST(LinkSerialPort, OpenFailuresCarryTheSystemsWords)
{
    TempDir dir;
    spit(dir / "plain_file", "x");
    struct Case {
        std::string name;
        std::string words;
    };
    for (const Case& c : {Case{(dir / "missing").string(), "No such file"},
                          Case{(dir / "plain_file").string(), "not a serial port"},
                          Case{"orchestor-no-such-tty", "/dev/orchestor-no-such-tty"}}) {
        try {
            open_serial_port(c.name, Timing{});
            ADD_FAILURE() << c.name << " opened";
        } catch (const LinkError& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

TEST(LinkSerialPort, SecondOpenOfAPortInUseFails)
{
    Pty peer;
    auto first = open_serial_port(peer.path(), Timing{});
    EXPECT_THROW(open_serial_port(peer.path(), Timing{}), LinkError);
    // The port stays held up to this close, so the throw above comes from a port in use and the
    // open below from one given back.
    first->close();
    EXPECT_NO_THROW(open_serial_port(peer.path(), Timing{}));
}

TEST(LinkSerialPort, BareAndWindowsFormNamesOpenUnderDev)
{
    Pty peer;
    const std::string bare = peer.path().substr(5); // "pts/N"
    for (const std::string& name : {bare, "\\\\.\\" + bare}) {
        auto port = open_serial_port(name, Timing{});
        EXPECT_EQ(port->write("x", 1), 1) << name;
        EXPECT_EQ(peer.read_bytes(1), "x") << name;
    }
}

TEST(LinkSerialPort, RawModeCarriesEveryByteUnchanged)
{
    Pty peer;
    auto port = open_serial_port(peer.path(), Timing{});
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    ASSERT_TRUE(peer.write(all));
    std::string got;
    // The bytes may arrive in pieces, so they are collected over at most 200 waits of 50 ms, 10 s
    // in all; a swallowed byte then fails the comparison instead of hanging the test.
    for (int i = 0; i < 200 && got.size() < all.size(); ++i) {
        char buf[512];
        if (port->wait_readable(std::chrono::milliseconds(50))) got.append(buf, port->read(buf, sizeof buf));
    }
    EXPECT_EQ(got, all);
    EXPECT_EQ(port->write(all.data(), all.size()), 256);
    EXPECT_EQ(peer.read_bytes(256), all);
}

TEST(LinkSerialPort, WriteThatCannotFinishGivesUpAfterItsLimit)
{
    Pty peer; // never reads: the pty fills up
    Timing t;
    t.io_limit = std::chrono::milliseconds(100);
    auto port = open_serial_port(peer.path(), t);
    const std::string block(4096, 'x');
    long r = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // Offers up to 200 blocks of 4096 bytes, 819200 in all, and stops at the first negative
    // result. Blocks that still fit in the pty succeed, so the failure may come only after several
    // rounds.
    for (int i = 0; i < 200 && r >= 0; ++i) r = port->write(block.data(), block.size());
    EXPECT_EQ(r, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
}

} // namespace
