#include "cantool/boot/procedures/device_start.h"

#include "cantool/boot/procedures/rate_memory.h"
#include "cantool/boot/worker/search_order.h"
#include "cantool/boot/worker/tusb_can.h"

bool protection_accepted(std::uint32_t word, std::uint32_t key)
{
    return word == 0 || word == key;
}

DeviceStart start_device(TUSB_CAN& w, const DeviceStartRequest& rq, const PauseFn& pause,
                         const std::function<void(int)>& found)
{
    using Outcome = DeviceStart::Outcome;
    DeviceStart s;
    const Timing& t = w.timing();

    // 1. The port. An adapter may take longer to open than the pause given
    // for it: the search then waits in the worker's queue, and a port that
    // failed to open ends it as a port error with the system's words.
    const bool tried = wait_connected(w, t.open_delay + t.connect_pause, pause);
    if (tried && w.res_connessione() != 1) {
        s.error = w.open_error().empty() ? "the port could not be opened" : w.open_error();
        return s;
    }

    // 2. The device: searched in the order the hints and the memory give, or at one bit rate.
    const RateMemory memory(rq.rate_memory);
    std::vector<int> order;
    if (rq.baud == 0) order = search_order(rq.try_first, memory.recall(rq.port), port_rates(rq.port));
    if (w.start_search(rq.baud, order) != 1) {
        s.error = "the connection was closed";
        return s;
    }
    const AwaitedRequest search = await_request(w, search_limit(t), pause);
    if (search.line_failed) {
        s.error = search.error;
        return s;
    }
    if (search.stopped()) {
        s.outcome = Outcome::Stopped;
        return s;
    }
    s.search_index = search.result.search_index;
    if (!s.device_found()) {
        s.outcome = Outcome::NotFound;
        return s;
    }
    if (found) found(s.search_index);
    memory.remember(rq.port, s.search_index); // a device found in its bootloader names no rate: not kept

    // 3. Its protection word, believed when a second read repeats it.
    s.protection = read_protection_word(w, pause);
    switch (s.protection.outcome) {
    case ProtectionRead::Outcome::LineFailed:
        s.outcome = Outcome::PortFailed;
        s.error = s.protection.error;
        break;
    case ProtectionRead::Outcome::Stopped: s.outcome = Outcome::Stopped; break;
    case ProtectionRead::Outcome::Unsteady: s.outcome = Outcome::LineSpoils; break;
    case ProtectionRead::Outcome::NoAnswer: s.outcome = Outcome::ProtectionRefused; break;
    case ProtectionRead::Outcome::Read:
        s.outcome = protection_accepted(s.protection.word, rq.protection_key) ? Outcome::Ready
                                                                               : Outcome::ProtectionRefused;
        break;
    }
    return s;
}
