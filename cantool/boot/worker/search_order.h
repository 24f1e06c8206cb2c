#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The order in which the device search tries the bit rates (by their index,
// bit_rates.h). Today's order is 20 kbit/s up to 1 Mbit/s (indices 3 … 11).
// A device whose rate is known is found at the first try instead of the
// sixth: the rate given to try first (the project's NMEA 2000 rate), then the
// rate last found on this port, then 250 kbit/s (NMEA 2000's own), then the
// others in today's order. Without a hint and without a remembered rate the
// order is today's. Only the order changes; each try is the same.

// The rates an adapter can set, and those its search tries in today's order.
struct AdapterRates {
    std::vector<int> settable;
    std::vector<int> searched;
};
// The converter: every index of the selectors (5 and 10 kbit/s only when asked for).
const AdapterRates& converter_rates();

// An SLCAN adapter: every rate with an SLCAN code (not 5000 and 62500 bit/s).
const AdapterRates& slcan_rates();
// The rates of the adapter the PORT item names (read_port in can/open_channel.h).
const AdapterRates& port_rates(const std::string& port);
// "the converter", "the SLCAN adapter": who cannot be set to a rate, in words.
std::string rates_owner(const std::string& port);

std::vector<int> search_order(std::optional<int> try_first, std::optional<int> remembered,
                              const AdapterRates& rates = converter_rates());

// The index of a rate in bit/s that the adapter can set (--try-first);
// nothing when it cannot.
std::optional<int> rate_index_of(std::uint32_t bit_rate, const AdapterRates& rates = converter_rates());
// "5000, 10000, 20000, …, 1000000": the rates the adapter can set, in bit/s.
std::string settable_rates_text(const AdapterRates& rates = converter_rates());
// "250 kbit/s", "62.5 kbit/s", "1 Mbit/s": a rate index in words; empty outside the table.
std::string rate_words(int index);
// A search's result in words: "device found at 250 kbit/s", "device found in
// its bootloader", "device not found".
std::string search_words(int search_index);
