#include "devsim/device.h"

namespace devsim {

std::optional<std::uint32_t> bit_rate_of_index(int index)
{
    static constexpr std::uint32_t rates[] = {0,      5000,   10000,  20000,  50000,  62500,
                                              100000, 125000, 250000, 500000, 800000, 1000000};
    if (index < 1 || index > 11) return std::nullopt;
    return rates[index];
}

Device::Device(SparseMemory& memory, Counters& counters, std::uint32_t application_bit_rate,
               BootloaderFaults faults)
    : counters_(counters), application_bit_rate_(application_bit_rate), bootloader_(memory, counters, faults)
{
}

std::optional<CommandOutcome> Device::on_frame(const CanFrame& frame, std::uint32_t bit_rate)
{
    if (!in_boot_) {
        if (frame.id != kBootRequestId || frame.data != kBootRequestData) return std::nullopt;
        if (bit_rate != application_bit_rate_) {
            // On a real bus the frame would not even be understood; count it
            // so a run can show that the request went out at the wrong rate.
            ++counters_.boot_requests_missed;
            return std::nullopt;
        }
        ++counters_.boot_requests;
        in_boot_ = true;
        bootloader_.reset();
        return std::nullopt;
    }
    if (bit_rate != kBootBitRate) return std::nullopt;
    auto outcome = bootloader_.on_frame(frame);
    if (outcome && outcome->go_to_app) in_boot_ = false;
    return outcome;
}

} // namespace devsim
