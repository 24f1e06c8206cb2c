/*
 * Carries out requests to the converter one at a time on a worker thread. A request method checks
 * under request_mutex_ that the worker is free, fills in the request's fields and lets post() set
 * stato; Execute() then calls run_request() until finish() puts stato back to idle. A block
 * transfer does one block per call, so a stop is noticed between blocks. Plain result fields are
 * handed over through stato, which is why callers read them only once busy() is false. start()
 * must come before the first request, and after stop() the object takes no more.
 */
#include "cantool/boot/tusb_can.h"

#include <algorithm>

#include "cantool/boot/bootloader.h"
#include "cantool/boot/worker_wait.h"
#include "cantool/link/converter_link.h"
#include "cantool/link/converter_text.h"
#include "common/atomic_file.h"

// boot is built on link and link on port; members are destroyed in reverse order, so each goes
// before what it refers to.
struct TUSB_CAN::Session {
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<ConverterLink> link;
    std::unique_ptr<Bootloader> boot;
};

namespace {
constexpr std::uint32_t kProtectionAddress = 0x78000;
constexpr std::uint32_t kMacAddress = 0x78004;
constexpr std::uint32_t kProjectAddress = 0x67800;
constexpr std::uint32_t kFirmwareRecordAddress = 0x78100;

void put_le32(std::uint8_t* at, std::uint32_t v)
{
    // Least significant byte first: 0x8064 becomes 64 80 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace

TUSB_CAN::TUSB_CAN(std::string Com_Port, const Timing& timing, PortOpener opener)
    : com_port_(std::move(Com_Port)), timing_(timing), opener_(std::move(opener))
{
}

TUSB_CAN::~TUSB_CAN()
{
    stop();
}

// Works once per object: a second call, or one after stop(), does nothing. serving_ is set before
// the thread exists, so a request may be posted while the port is still opening; it waits in stato
// until init_USB() is through.
void TUSB_CAN::start()
{
    std::lock_guard lock(request_mutex_);
    if (thread_.joinable() || terminate_.load()) return;
    serving_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { Execute(); });
}

// True says only that the open was tried; res_connessione() tells whether it worked.
bool TUSB_CAN::wait_open(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!open_tried_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string TUSB_CAN::open_error() const
{
    // open_error_ is a plain string written by the worker, so it is read only after open_tried_ is
    // seen set.
    return open_tried_.load(std::memory_order_acquire) ? open_error_ : std::string();
}

void TUSB_CAN::stop()
{
    {
        // Under wake_mutex_ the flag cannot change between the worker's test and its sleep, where
        // the notify would be lost.
        std::lock_guard lock(wake_mutex_);
        terminate_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    // A thread cannot join itself, so a call from the worker only raises the flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool TUSB_CAN::wait_idle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(wake_mutex_);
    return idle_.wait_for(lock, limit, [this] { return !busy(); });
}

int TUSB_CAN::progress_percent() const
{
    // Signed: an address read before the request set its start is no progress.
    const std::int64_t start = indice_memoria_start.load();
    const std::int64_t done = static_cast<std::int64_t>(indice_memoria.load()) - start;
    const std::int64_t total = static_cast<std::int64_t>(indice_memoria_end.load()) - start;
    if (done <= 0 || total <= 0) return 0;
    // For 4096 bytes, 16 blocks give 100 * 1024 / 4096 = 25. The 65th and last block brings done
    // to 4160, which would come out as 101 without the cap.
    return static_cast<int>(std::min<std::int64_t>(100, 100 * done / total));
}

// --- Worker thread -------------------------------------------------------

void TUSB_CAN::Execute()
{
    Session s;
    init_USB(s);
    while (!terminate_.load(std::memory_order_acquire)) {
        const int state = stato.load(std::memory_order_acquire);
        if (state == kIdle) {
            std::unique_lock lock(wake_mutex_);
            // The condition is tested before sleeping, so a request posted since stato was loaded
            // is picked up at once.
            wake_.wait_for(lock, timing_.idle_poll,
                           [this] { return terminate_.load() || stato.load() != kIdle; });
            continue;
        }
        run_request(s, state);
        std::this_thread::yield();
    }
    {
        // No request may be posted once we stop serving; one that came in
        // before ends as cancelled, so nobody waits for it.
        std::lock_guard lock(request_mutex_);
        serving_.store(false, std::memory_order_release);
        if (busy()) {
            fErrorLastCommand.store(1);
            finish(Outcome::Cancelled, "the connection was closed");
        }
    }
    s.boot.reset();
    s.link.reset();
    if (s.port) s.port->close();
}

void TUSB_CAN::init_USB(Session& s)
{
    // The delay is slept in slices of at most 10 ms, so stop() does not have to sit through all of
    // it.
    const auto end = std::chrono::steady_clock::now() + timing_.open_delay;
    while (std::chrono::steady_clock::now() < end && !terminate_.load())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - std::chrono::steady_clock::now(),
                                                                                 std::chrono::milliseconds(10)));
    try {
        s.port = opener_(com_port_, timing_);
        s.link = std::make_unique<ConverterLink>(*s.port, timing_, &terminate_);
        s.boot = std::make_unique<Bootloader>(*s.link);
        res_connessione_.store(1, std::memory_order_release);
    } catch (const std::exception& e) {
        // A failed open does not end the thread: s.boot stays null and run_request() answers each
        // request with PortError.
        open_error_ = e.what();
        res_connessione_.store(0, std::memory_order_release);
    }
    open_tried_.store(true, std::memory_order_release);
}

// Ends the running request. The outcome and its text are written before stato turns idle, because
// a caller may read them from that moment on. Storing stato under wake_mutex_ keeps wait_idle()
// from missing the notify.
void TUSB_CAN::finish(Outcome outcome, std::string error)
{
    last_outcome = outcome;
    last_error = std::move(error);
    {
        std::lock_guard lock(wake_mutex_);
        stato.store(kIdle, std::memory_order_release);
    }
    idle_.notify_all();
}

// Does one step of the request in hand. Link exceptions are turned into an outcome here, so a
// failed line or a stop still leads to finish() and leaves no caller waiting.
void TUSB_CAN::run_request(Session& s, int state)
{
    if (!s.boot) {
        fErrorLastCommand.store(1);
        finish(Outcome::PortError, "the port is not open: " + open_error_);
        return;
    }
    try {
        switch (state) {
        case kBlockRead: block_read(s); break;
        case kBlockWrite: block_write(s); break;
        case kRead16: read16(s); break;
        case kInternalWrite: internal_write(s); break;
        case kSearch:
            // Done says only that the search ran to its end; search_result tells whether a device
            // answered.
            search_result = s.boot->Search_Slave(search_baud_);
            finish(Outcome::Done);
            break;
        case kGoToApp:
            s.boot->GO_TO_APP();
            finish(Outcome::Done);
            break;
        // An unknown state is finished as well, otherwise Execute() would pick it up again for
        // ever.
        default: finish(Outcome::Done); break;
        }
    } catch (const LinkError& e) {
        fErrorLastCommand.store(1);
        finish(Outcome::PortError, e.what());
    } catch (const LinkCancelled&) {
        fErrorLastCommand.store(1);
        finish(Outcome::Cancelled, "the connection was closed");
    }
}

void TUSB_CAN::block_read(Session& s)
{
    Bootloader& b = *s.boot;
    const std::uint32_t address = indice_memoria.load();
    b.Write_Read_Command(static_cast<std::uint8_t>(tipo_memoria), address, kCmdReadMemory, 64);
    if (!b.Wait_Responce_Read_CMD(64)) {
        fErrorLastCommand.store(1);
        // With a limit of 3 the fourth failure in a row gives up. Until then stato and
        // indice_memoria stay as they are, so the next step asks for the same block.
        if (++failures_in_row_ > timing_.block_retry_limit) {
            finish(Outcome::RetriesExhausted, "no valid answer for the block at 0x" + hex_digits(address, 6));
            return;
        }
        s.link->pause(timing_.read_failure_pause);
        return;
    }
    failures_in_row_ = 0;
    readback_.append(reinterpret_cast<const char*>(b.buf_rd.data()), b.buf_count);
    nciclo.fetch_add(1);
    indice_memoria.store(address + 64);
    // The test is strict: 100 bytes end after 2 blocks (128 > 100), and 64 bytes also take 2,
    // since 64 > 64 fails after the first. The file therefore holds whole blocks.
    if (address + 64 > indice_memoria_end.load()) {
        const WriteResult written = write_file_atomic(filename, readback_);
        if (!written) {
            fErrorLastCommand.store(1);
            finish(Outcome::FileError, written.error);
            return;
        }
        fErrorLastCommand.store(0);
        finish(Outcome::Done);
    }
}

void TUSB_CAN::block_write(Session& s)
{
    Bootloader& b = *s.boot;
    // A retry skips this part, so image_pos_ stays put and CRC_FW counts each image byte once.
    // Padding is not summed.
    if (failures_in_row_ == 0) {
        // A new block: up to 64 bytes of the image, zero padded.
        std::fill_n(b.buf_rd.begin(), 128, std::uint8_t{0});
        // 100 bytes give n = 64, then 36. 128 bytes give 64, 64 and then 0: the end test below
        // asks for a third block, which is all zeros.
        const std::size_t n = std::min<std::size_t>(64, image_.size() - image_pos_);
        for (std::size_t i = 0; i < n; ++i) {
            b.buf_rd[i] = static_cast<std::uint8_t>(image_[image_pos_ + i]);
            CRC_FW += b.buf_rd[i];
        }
        image_pos_ += n;
    }
    const std::uint32_t address = indice_memoria.load();
    b.Write_Write_Command(static_cast<std::uint8_t>(tipo_memoria), address, kCmdWriteMemory, 64);
    if (b.Wait_Responce_Write_CMD()) {
        failures_in_row_ = 0;
        fErrorLastCommand.store(0);
        nciclo.fetch_add(1);
        indice_memoria.store(address + 64);
    } else {
        fErrorLastCommand.store(1);
        if (++failures_in_row_ > timing_.block_retry_limit) {
            finish(Outcome::RetriesExhausted, "no valid answer for the block at 0x" + hex_digits(address, 6));
            return;
        }
    }
    // After a failed try the address has not moved, so this does not hold and the next step sends
    // the block again.
    if (indice_memoria.load() > indice_memoria_end.load()) finish(Outcome::Done);
}

// Makes a single try: unlike in a block transfer, one bad answer ends the request. The start
// address selects the result field to fill.
void TUSB_CAN::read16(Session& s)
{
    Bootloader& b = *s.boot;
    const std::uint32_t address = indice_memoria_start.load();
    b.Write_Read_Command(static_cast<std::uint8_t>(tipo_memoria), indice_memoria.load(), kCmdReadMemory, 16);
    const bool ok = b.Wait_Responce_Read_CMD(16);
    fErrorLastCommand.store(ok ? 0 : 1);
    // A failed read keeps the result fields as they were (Protection stays
    // FFFFFFFF) instead of filling them from a stale buffer.
    if (ok) {
        const auto& d = b.buf_rd;
        if (address == kProtectionAddress)
            Protection = std::uint32_t{d[0]} << 24 | std::uint32_t{d[1]} << 16 | std::uint32_t{d[2]} << 8 | d[3];
        else if (address == kMacAddress)
            std::copy_n(d.begin(), MacAdd.size(), MacAdd.begin());
        else if (address == kProjectAddress)
            std::copy_n(d.begin(), Read_Dati.size(), Read_Dati.begin());
    }
    // Set after a failure too: it says the wait is over, while fErrorLastCommand says whether the
    // answer was good.
    fReceiveAnswer.store(1);
    nciclo.fetch_add(1);
    indice_memoria.store(indice_memoria.load() + 16);
    finish(ok ? Outcome::Done : Outcome::AnswerFailed);
}

void TUSB_CAN::internal_write(Session& s)
{
    Bootloader& b = *s.boot;
    const int cycle = nciclo.load();
    // nciclo is 0 in this single step, so the data comes from the start of Write_Data whatever
    // offset was asked for; the offset moves only the device address. 64 bytes are copied, and
    // N_PP goes along as the count.
    std::copy_n(Write_Data.begin() + 64 * cycle, 64, b.buf_rd.begin());
    const std::uint32_t address = indice_memoria.load();
    // Type_request 1, the project area, uses the same write command as block transfers; the
    // protection area and the firmware record use the internal one.
    b.Write_Write_Command(static_cast<std::uint8_t>(tipo_memoria), address,
                          Type_request == 1 ? kCmdWriteMemory : kCmdWriteInternal,
                          static_cast<std::uint16_t>(N_PP));
    const bool ok = b.Wait_Responce_Write_CMD();
    if (!ok) fErrorLastCommand.store(1);
    fReceiveAnswer.store(1);
    nciclo.fetch_add(1);
    indice_memoria.store(address + 64);
    // At most 64 bytes: one step, done.
    finish(fErrorLastCommand.load() ? Outcome::AnswerFailed : Outcome::Done);
}

// --- Requests (caller's thread) -------------------------------------------

int TUSB_CAN::post(int state)
{
    // The old result is cleared before stato is set, since the worker may start and finish right
    // after. A failure count of 0 also makes block_write() load its first block.
    last_outcome = Outcome::None;
    last_error.clear();
    failures_in_row_ = 0;
    {
        std::lock_guard lock(wake_mutex_);
        stato.store(state, std::memory_order_release);
    }
    wake_.notify_all();
    return 1;
}

// Leaves address untouched when the section does not exist.
bool TUSB_CAN::first_address(std::uint8_t section, std::uint32_t& address)
{
    static constexpr std::uint32_t kFirst[] = {0x8000, 0x67800, 0x50000, 0x58000};
    if (section > 3) return false;
    address = kFirst[section];
    return true;
}

bool TUSB_CAN::can_post() const
{
    // The answer lasts only while request_mutex_ is held; without it two callers could both find
    // the worker idle and overwrite each other's fields.
    return serving_.load(std::memory_order_acquire) && !busy();
}

int TUSB_CAN::write_mem_prg(std::uint8_t section, int& Dim)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    std::uint32_t first = 0;
    if (!first_address(section, first)) return -3;
    std::string image;
    // Read before any field changes, so a missing file leaves the addresses and sum of the
    // previous write intact.
    if (!read_file(filename, image)) return -2;
    Start_Add_FW = first;
    // 100 bytes into section 0 give 0x8000 + 0x64 = 0x8064. CRC_FW starts at 0 and grows in
    // block_write(), so it is complete only when the transfer is done.
    Stop_Add_FW = first + static_cast<std::uint32_t>(image.size());
    CRC_FW = 0;
    fErrorLastCommand.store(0);
    tipo_memoria = 0;
    image_ = std::move(image);
    image_pos_ = 0;
    Dim = static_cast<int>(image_.size());
    indice_memoria_start.store(first);
    indice_memoria.store(first);
    indice_memoria_end.store(Stop_Add_FW);
    nciclo.store(0);
    return post(kBlockWrite);
}

int TUSB_CAN::read_mem_prg(std::uint8_t section, int Dim)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    std::uint32_t first = 0;
    if (!first_address(section, first) || Dim < 0) return -3;
    // The file is replaced now (so a folder in the way shows at once) and
    // written whole, atomically, when the last block is in.
    if (!write_file_atomic(filename, {})) return -2;
    fErrorLastCommand.store(0);
    tipo_memoria = 0;
    readback_.clear();
    // The 64 spare bytes take the extra block that is read when Dim is a multiple of 64.
    readback_.reserve(static_cast<std::size_t>(Dim) + 64);
    indice_memoria_start.store(first);
    indice_memoria.store(first);
    indice_memoria_end.store(first + static_cast<std::uint32_t>(Dim));
    nciclo.store(0);
    return post(kBlockRead);
}

int TUSB_CAN::begin_read16(std::uint32_t address, bool is_protection)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    // Preset so that the word of an earlier read cannot pass for the result of a failed one.
    if (is_protection) Protection = 0xFFFFFFFF;
    fErrorLastCommand.store(0);
    fReceiveAnswer.store(0);
    tipo_memoria = 0;
    indice_memoria_start.store(address);
    indice_memoria.store(address);
    indice_memoria_end.store(address + 16);
    nciclo.store(0);
    return post(kRead16);
}

int TUSB_CAN::read_protection() { return begin_read16(kProtectionAddress, true); }
int TUSB_CAN::Read_Project() { return begin_read16(kProjectAddress, false); }
int TUSB_CAN::read_MACAddress() { return begin_read16(kMacAddress, false); }

int TUSB_CAN::Write_Internal_Data(int NByte, int offset, int Type_data)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    if (NByte < 1 || NByte > 64 || offset < 0 || offset > 0xFFFF || Type_data < 0 || Type_data > 2) return -3;
    tipo_memoria = 0;
    std::uint32_t first = 0;
    switch (Type_data) {
    case 0: first = kProtectionAddress; Type_request = 0; break;
    case 1: first = kProjectAddress; Type_request = 1; break;
    default:
        // The record overwrites the first 12 bytes of Write_Data. Its values come from the last
        // write_mem_prg(), which must have ended as Done for the sum to cover the whole image.
        put_le32(&Write_Data[0], Start_Add_FW);
        put_le32(&Write_Data[4], Stop_Add_FW);
        put_le32(&Write_Data[8], CRC_FW);
        first = kFirmwareRecordAddress;
        Type_request = 0;
        break;
    }
    first += static_cast<std::uint32_t>(offset);
    // This request's own answer decides fErrorLastCommand, not one before it.
    fErrorLastCommand.store(0);
    fReceiveAnswer.store(0);
    indice_memoria_start.store(first);
    indice_memoria.store(first);
    indice_memoria_end.store(first + static_cast<std::uint32_t>(NByte));
    N_PP = NByte;
    nciclo.store(0);
    return post(kInternalWrite);
}

int TUSB_CAN::start_search(int baud)
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    search_baud_ = baud;
    // Preset so that a search cut short by a port error reads as no device.
    search_result = -1;
    fErrorLastCommand.store(0);
    return post(kSearch);
}

int TUSB_CAN::start_go_to_app()
{
    std::lock_guard lock(request_mutex_);
    if (!can_post()) return -1;
    fErrorLastCommand.store(0);
    return post(kGoToApp);
}

// Returns -1 alike for a refused post, an overrun and no device. After an overrun the worker is
// gone for good and later requests are refused.
int TUSB_CAN::Search_Slave(int baud)
{
    if (start_search(baud) != 1) return -1;
    // Past the search's own bound the worker is stopped (and joined), so
    // nothing is read while it could still be writing.
    if (!wait_idle(search_limit(timing_))) {
        stop();
        return -1;
    }
    // The worker caught the link's exception on its own thread; it is thrown anew here for the
    // caller.
    if (last_outcome == Outcome::PortError) throw LinkError(last_error);
    return search_result;
}

// A refused post or an overrun returns without a sign; only a port error throws.
void TUSB_CAN::GO_TO_APP()
{
    if (start_go_to_app() != 1) return;
    if (!wait_idle(single_request_limit(timing_))) {
        stop();
        return;
    }
    if (last_outcome == Outcome::PortError) throw LinkError(last_error);
}
