// The worker's requests: set up on the caller's thread while the worker is
// idle, then handed over by setting `stato` last.
#include "cantool/boot/worker/tusb_can.h"

#include <algorithm>

#include "cantool/boot/protocol/command_text.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/worker_wait.h"

using namespace device_map;

// --- Requests (caller's thread) -------------------------------------------

bool TUSB_CAN::can_post() const
{
    // Callers hold request_mutex_ from this test until post has set stato, so two threads cannot
    // both find the worker idle. False before start() and once the worker has left its loop.
    return serving_.load(std::memory_order_acquire) && !busy();
}

int TUSB_CAN::post(int state, Job job)
{
    // The worker is idle here, so its plain fields can be written without a lock. result_ is left
    // alone: result() goes on giving the previous request's result until this one finishes.
    job_ = std::move(job);
    next_ = 0;
    failures_in_row_ = 0;
    running_ = RequestResult{};
    running_.first_address = job_.first;
    running_.end_address = job_.end;
    running_.byte_sum = job_.byte_sum;
    if (job_.code == kCmdReadMemory) running_.bytes.reserve(job_.keep);
    nciclo.store(0);
    {
        std::lock_guard lock(wake_mutex_);
        // The hand-over: the release store makes all that was written above visible to the worker,
        // so nothing of the job may be set after it.
        stato.store(state, std::memory_order_release);
    }
    wake_.notify_all();
    return 1;
}

int TUSB_CAN::write_mem_prg(std::uint8_t section, std::vector<std::uint8_t> image)
{
    const auto first = section_address(section);
    // No lock is held yet: write_memory takes request_mutex_ itself, and a std::mutex must not be
    // locked twice by one thread.
    if (!first) return -3;
    // Past its area an image would overwrite what follows it (the
    // configuration, the protection word); the empty image is the caller's call.
    if (!image.empty() && !image_refusal(section, image.size()).empty()) return -3;
    return write_memory(*first, std::move(image));
}

int TUSB_CAN::write_memory(std::uint32_t address, std::vector<std::uint8_t> image)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    // Addresses have 24 bits. The span is tested, not the image size, because the padding is
    // written too: a span of 64 fits at 0xFFFFC0 (the sum is exactly 0x1000000) but not at
    // 0xFFFFC1.
    if (address >= 0x1000000 || address + transfer_span(image.size()) > 0x1000000) return -3;
    Job job;
    job.first = address;
    job.code = kCmdWriteMemory;
    job.chunk = Block_Size;
    job.commands = transfer_span(image.size()) / Block_Size;
    job.transfer = true;
    const auto size = static_cast<std::uint32_t>(image.size());
    Start_Add_FW = address;
    Stop_Add_FW = address + size;
    // Summed before the image is moved and padded, so it covers the image's own bytes only. These
    // three fields are set at posting and feed a later firmware record.
    CRC_FW = byte_sum(image);
    job.data = std::move(image);
    // command_step copies a full chunk for each command, so the last block is filled up with
    // zeros; without that it would read past the data.
    job.data.resize(job.commands * Block_Size, 0);
    job.end = Stop_Add_FW;
    job.byte_sum = CRC_FW;
    indice_memoria_start.store(address);
    indice_memoria.store(address);
    indice_memoria_end.store(address + size);
    return post(kBlockWrite, std::move(job));
}

int TUSB_CAN::read_mem_prg(std::uint8_t section, int Dim)
{
    const auto first = section_address(section);
    // A negative Dim would turn into a huge count in the cast below.
    if (!first || Dim < 0) return -3;
    return read_memory(*first, static_cast<std::size_t>(Dim));
}

int TUSB_CAN::read_memory(std::uint32_t address, std::size_t count)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    // count is bounded by itself first, so that rounding it up and adding the address cannot
    // overflow.
    if (address >= 0x1000000 || count > 0x1000000 || address + transfer_span(count) > 0x1000000) return -3;
    Job job;
    job.first = address;
    job.code = kCmdReadMemory;
    job.chunk = Block_Size;
    job.commands = transfer_span(count) / Block_Size;
    // keep is the whole span while end uses count: the result may hold more bytes than asked for,
    // but progress is measured against count.
    job.keep = transfer_span(count);
    job.transfer = true;
    job.end = address + static_cast<std::uint32_t>(count);
    indice_memoria_start.store(address);
    indice_memoria.store(address);
    indice_memoria_end.store(job.end);
    return post(kBlockRead, std::move(job));
}

int TUSB_CAN::begin_read16(std::uint32_t address)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    // transfer stays false, so the observer gets no progress calls and failed answers end as
    // AnswerFailed, not RetriesExhausted.
    Job job;
    job.first = address;
    job.code = kCmdReadMemory;
    job.chunk = Internal_Read_Size;
    job.commands = 1;
    job.keep = Internal_Read_Size;
    job.end = address + static_cast<std::uint32_t>(Internal_Read_Size);
    indice_memoria_start.store(address);
    indice_memoria.store(address);
    indice_memoria_end.store(job.end);
    return post(kRead16, std::move(job));
}

int TUSB_CAN::read_protection() { return begin_read16(Protection_Address); }
int TUSB_CAN::Read_Project() { return begin_read16(Project_Address); }
int TUSB_CAN::read_MACAddress() { return begin_read16(Mac_Address); }

int TUSB_CAN::write_internal(std::uint32_t address, std::uint8_t command, std::vector<std::uint8_t> data)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    // The data goes out as a single command, so it must fit one block; empty data would still send
    // a command, since commands is 1.
    if (data.empty() || data.size() > Block_Size || address >= 0x1000000) return -3;
    Job job;
    job.first = address;
    job.code = command;
    // Read before data is moved away below. There is no padding here: 12 bytes are sent as a chunk
    // of 12.
    job.chunk = data.size();
    job.commands = 1;
    job.data = std::move(data);
    job.end = address + static_cast<std::uint32_t>(job.chunk);
    indice_memoria_start.store(address);
    indice_memoria.store(address);
    indice_memoria_end.store(job.end);
    return post(kInternalWrite, std::move(job));
}

int TUSB_CAN::Write_Internal_Data(int NByte, int offset, int Type_data, std::span<const std::uint8_t> given)
{
    if (NByte < 1 || NByte > 64 || offset < 0 || offset > 0xFFFF || Type_data < 0 || Type_data > 2) return -3;
    if (Type_data != 2 && given.size() < static_cast<std::size_t>(NByte)) return -3;
    std::uint32_t first = 0;
    std::uint8_t command = kCmdWriteInternal;
    std::vector<std::uint8_t> data;
    switch (Type_data) {
    case 0: first = Protection_Address; break;
    case 1:
        first = Project_Address;
        // The project area is written with the memory write command, unlike the other two areas.
        command = kCmdWriteMemory;
        break;
    default: {
        // The three values belong to the last write_memory call; with none so far they are all 0.
        // write_internal tests for a running request again under the lock.
        if (busy()) return -1;
        const auto record = encode_firmware_record({Start_Add_FW, Stop_Add_FW, CRC_FW});
        data.assign(record.begin(), record.end());
        // An NByte below the record's length cuts its end off, a larger one adds zeros.
        data.resize(static_cast<std::size_t>(NByte), 0);
        first = Firmware_Record_Address;
        break;
    }
    }
    if (Type_data != 2) data.assign(given.begin(), given.begin() + NByte);
    // offset is at most 0xFFFF, so the highest address stays far below the 24-bit limit.
    return write_internal(first + static_cast<std::uint32_t>(offset), command, std::move(data));
}

int TUSB_CAN::start_search(int baud, std::vector<int> order)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    Job job;
    // baud and order are passed on unchecked to the bootloader's search. The address counters are
    // not set, so position() keeps the value of the request before.
    job.baud = baud;
    job.order = std::move(order);
    return post(kSearch, std::move(job));
}

int TUSB_CAN::start_go_to_app()
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    return post(kGoToApp, Job{});
}

int TUSB_CAN::Search_Slave(int baud)
{
    if (start_search(baud) != 1) return -1;
    // Past the search's own bound the worker is stopped (and joined), so
    // nothing is read while it could still be writing.
    if (!wait_idle(search_limit(timing_))) {
        // This ends the worker for good: later requests return -1.
        stop();
        return -1;
    }
    const RequestResult r = result();
    // Only a port error is thrown; other outcomes return whatever index the result holds.
    if (r.outcome == Outcome::PortError) throw LinkError(r.error);
    return r.search_index;
}

void TUSB_CAN::GO_TO_APP()
{
    // A refused post returns silently, so the caller cannot tell it from a request that was
    // carried out.
    if (start_go_to_app() != 1) return;
    if (!wait_idle(single_request_limit(timing_))) {
        stop();
        return;
    }
    const RequestResult r = result();
    if (r.outcome == Outcome::PortError) throw LinkError(r.error);
}
