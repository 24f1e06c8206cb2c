#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace devsim {

// What a real converter and device can take. Off unless enabled: then lines
// take their serial time, frames their exact bus time, and the device its
// time per frame and per programmed block.
struct WireOptions {
    bool enabled = false;
    std::uint32_t serial_bit_rate = 3000000;      // the port's side of the converter
    std::size_t tx_queue = 16;                    // frames the converter holds for the bus
    std::size_t rx_fifo = 2;                      // frames the device holds until it has taken them
    std::chrono::microseconds frame_time{50};     // the device's time per frame received
    std::chrono::microseconds flash_time{2000};   // programming one written block
    std::chrono::microseconds usb_latency{1000};  // converter output until the host can read it
};

// Ten bits a character on the serial line: start, eight data bits, stop.
constexpr unsigned kSerialBitsPerChar = 10;

} // namespace devsim
