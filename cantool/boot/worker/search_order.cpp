/*
 * Keeps the bit-rate indices each kind of adapter can use, and builds search orders and display
 * texts from them. port_rates() chooses the table from the port text, and the functions that take
 * a table stay within its lists. An index is a position in bit_rate_table().
 */
#include "cantool/boot/worker/search_order.h"

#include "cantool/can/open_channel.h"

#include <algorithm>

#include "cantool/boot/worker/requests.h"
#include "cantool/link/bit_rates.h"

namespace {

constexpr int kNmea2000Index = 8; // 250 kbit/s

bool holds(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

const AdapterRates& converter_rates()
{
    static const AdapterRates rates = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {3, 4, 5, 6, 7, 8, 9, 10, 11}};
    return rates;
}

const AdapterRates& slcan_rates()
{
    // Index 5 is in neither list, so search_order() drops it for this adapter even when it is the
    // remembered one.
    static const AdapterRates rates = {{2, 3, 4, 6, 7, 8, 9, 10, 11}, {3, 4, 6, 7, 8, 9, 10, 11}};
    return rates;
}

const AdapterRates& port_rates(const std::string& port)
{
    return read_port(port).kind == AdapterKind::Slcan ? slcan_rates() : converter_rates();
}

std::string rates_owner(const std::string& port)
{
    return read_port(port).kind == AdapterKind::Slcan ? "the SLCAN adapter" : "the converter";
}

std::vector<int> search_order(std::optional<int> try_first, std::optional<int> remembered, const AdapterRates& rates)
{
    // Without a hint the table's own order stands, and kNmea2000Index is not moved forward.
    if (!try_first && !remembered) return rates.searched;
    std::vector<int> order;
    auto add = [&](int index, const std::vector<int>& allowed) {
        if (holds(allowed, index) && !holds(order, index)) order.push_back(index);
    };
    // Hints are checked against the settable rates, not the searched ones. With the converter's
    // table and only 5 remembered, the order is 5, 8, 3, 4, 6, 7, 9, 10, 11.
    if (try_first) add(*try_first, rates.settable);
    if (remembered) add(*remembered, rates.settable);
    add(kNmea2000Index, rates.searched);
    for (int index : rates.searched) add(index, rates.searched);
    return order;
}

std::optional<int> rate_index_of(std::uint32_t bit_rate, const AdapterRates& rates)
{
    // Takes exact matches only; a rate this adapter cannot be set to gives nullopt too.
    for (int index : rates.settable)
        if (bit_rate_table().at(static_cast<std::size_t>(index)).rate == bit_rate) return index;
    return std::nullopt;
}

std::string settable_rates_text(const AdapterRates& rates)
{
    std::string text;
    for (int index : rates.settable) {
        if (!text.empty()) text += ", ";
        text += std::to_string(bit_rate_table().at(static_cast<std::size_t>(index)).rate);
    }
    return text;
}

std::string rate_words(int index)
{
    // Empty text marks an index without a rate; search_words() relies on it.
    if (index < 1 || index >= static_cast<int>(bit_rate_table().size())) return {};
    const std::uint32_t rate = bit_rate_table().at(static_cast<std::size_t>(index)).rate;
    if (rate % 1000000 == 0) return std::to_string(rate / 1000000) + " Mbit/s";
    std::string words = std::to_string(rate / 1000);
    // One decimal, cut and not rounded: 83333 becomes "83.3 kbit/s".
    if (rate % 1000) words += "." + std::to_string(rate % 1000 / 100);
    return words + " kbit/s";
}

std::string search_words(int search_index)
{
    // Tested first, since this value is above 0 too and would otherwise be looked up as a rate.
    if (search_index == Found_In_Bootloader) return "device found in its bootloader";
    if (search_index > 0 && !rate_words(search_index).empty()) return "device found at " + rate_words(search_index);
    return "device not found";
}
