#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a configuration image (the configurator's 4096-byte bank.bin, as it
// lies in the device at 0x67800) says, decoded for a person checking a
// device: whether its checksum holds, the NMEA 2000 bit rate, the PROFIBUS
// address and the two frame counts.
struct ConfigSummary {
    bool erased = false;          // every byte FF: nothing was ever written
    bool checksum_ok = false;
    std::uint32_t checksum_stored = 0;
    std::uint32_t checksum_computed = 0;
    std::uint32_t bit_rate = 0;   // Baud_NMEA2000, bit/s
    std::uint32_t profibus_address = 0;
    std::uint32_t receive_count = 0;
    std::uint32_t transmit_count = 0;
};

// Nothing when fewer than 4096 bytes are given; longer input (a read in whole
// blocks) is read up to 4096 bytes.
std::optional<ConfigSummary> decode_config_summary(const std::vector<std::uint8_t>& image);

// One line for the window: "Checksum OK · 250 kbit/s · PROFIBUS address 10 ·
// 3 receive, 2 transmit frames", or what is wrong.
std::string config_summary_text(const ConfigSummary& summary);
