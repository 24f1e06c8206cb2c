/*
 * Runs one connection on a thread of its own: opens the channel, then carries out one posted
 * request at a time. Execute sleeps until stato leaves kIdle and calls run_request again and
 * again; a transfer moves one command per call, so stops are noticed between blocks. finish ends a
 * request: it publishes the result, then sets stato back to kIdle and wakes the waiting callers.
 * Plain fields such as job_ and running_ have no lock; they belong to the caller while stato is
 * kIdle and to the worker otherwise.
 */
#include "cantool/boot/worker/tusb_can.h"

#include <algorithm>

#include "cantool/boot/worker/bootloader.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/pace.h"
#include "cantool/boot/worker/search_order.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/can/open_channel.h"
#include "cantool/can/socketcan_channel.h"
#include "cantool/link/converter_text.h"
#include "cantool/link/trace.h"
#include "common/bytes.h"

using namespace device_map;

// Lives on the stack of Execute, so only the worker thread reaches the port. Each member may point
// to ones above it (link to port, boot to link and pace), which is why Execute takes boot, link
// and port down in that order.
struct TUSB_CAN::Session {
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<CanChannel> link;
    std::unique_ptr<Bootloader> boot;
    std::unique_ptr<Pace> pace;
};

TUSB_CAN::TUSB_CAN(std::string Com_Port, const Timing& timing, PortOpener opener, LinkClock& clock)
    : com_port_(std::move(Com_Port)), timing_(timing), opener_(std::move(opener)), clock_(clock)
{
}

TUSB_CAN::~TUSB_CAN()
{
    // The thread uses this object's members, so it has to be joined before they are destroyed.
    stop();
}

void TUSB_CAN::set_observer(WorkerObserver observer)
{
    std::lock_guard lock(request_mutex_);
    // The worker reads observer_ without a lock, so a change is ignored once the thread exists.
    // The same holds for trace_ and stop_ below.
    if (!thread_.joinable()) observer_ = std::move(observer);
}

void TUSB_CAN::set_trace(Trace* trace)
{
    std::lock_guard lock(request_mutex_);
    if (!thread_.joinable()) trace_ = trace;
}

void TUSB_CAN::set_stop_request(StopRequest* stop)
{
    std::lock_guard lock(request_mutex_);
    // Null selects the worker's own request, so stop_ can be used everywhere without a test.
    if (!thread_.joinable()) stop_ = stop ? stop : &own_stop_;
}

void TUSB_CAN::start()
{
    std::lock_guard lock(request_mutex_);
    // terminate_ is never reset, so a worker that was stopped cannot be started again; a new
    // object is needed.
    if (thread_.joinable() || terminate_.load()) return;
    // Set before the thread runs, so that a request may be posted as soon as start() returns. It
    // then waits in stato until init_USB is through.
    serving_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { Execute(); });
}

bool TUSB_CAN::wait_open(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Waits for the attempt to end, not for its success: true is also returned after a failed
    // open, and res_connessione() tells the two apart.
    while (!open_tried_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string TUSB_CAN::open_error() const
{
    // The acquire load pairs with the release store at the end of init_USB. Before it the string
    // may still be being written, so an empty one is returned.
    return open_tried_.load(std::memory_order_acquire) ? open_error_ : std::string();
}

int TUSB_CAN::open_error_code() const
{
    return open_tried_.load(std::memory_order_acquire) ? open_error_code_ : 0;
}

void TUSB_CAN::stop()
{
    {
        // Taking wake_mutex_ keeps the flag from changing between the worker's test of its
        // predicate and its falling asleep, where the notification would be lost.
        std::lock_guard lock(wake_mutex_);
        terminate_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    // An observer callback runs on the worker thread and may call stop(); a thread cannot join
    // itself, so there only the flag is set.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool TUSB_CAN::wait_idle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(wake_mutex_);
    // True means that result() already holds the finished request, since finish stores it before
    // stato. The observer's finished call may still be to come.
    return idle_.wait_for(lock, limit, [this] { return !busy(); });
}

int progress_percent(std::uint32_t first, std::uint32_t at, std::uint32_t end)
{
    // Signed: an address read before the request set its start is no progress.
    const std::int64_t start = first;
    // From 0x1000 to 0x1100, at 0x1080: done is 128, total is 256, the result is 50.
    const std::int64_t done = static_cast<std::int64_t>(at) - start;
    const std::int64_t total = static_cast<std::int64_t>(end) - start;
    if (done <= 0 || total <= 0) return 0;
    // The last block can carry the address past the end, hence the cap at 100.
    return static_cast<int>(std::min<std::int64_t>(100, 100 * done / total));
}

int TUSB_CAN::progress_percent() const
{
    return ::progress_percent(indice_memoria_start.load(), indice_memoria.load(), indice_memoria_end.load());
}

RequestResult TUSB_CAN::result() const
{
    std::lock_guard lock(result_mutex_);
    return result_;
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
            // The predicate is tested under wake_mutex_, which post and stop also take. idle_poll
            // bounds each sleep; afterwards the loop reads both flags afresh.
            wake_.wait_for(lock, timing_.idle_poll,
                           [this] { return terminate_.load() || stato.load() != kIdle; });
            continue;
        }
        run_request(s, state);
        // Between the blocks of a transfer the next one follows at once: a
        // yield there hands a loaded machine's processor away for a whole slice.
        if (!busy()) std::this_thread::yield();
    }
    {
        // No request may be posted once we stop serving; one that came in
        // before ends as cancelled, so nobody waits for it.
        std::lock_guard lock(request_mutex_);
        // can_post reads serving_ under the same mutex, so a post either lands before this line
        // and is cancelled below, or is refused with -1.
        serving_.store(false, std::memory_order_release);
        if (busy()) finish(Outcome::Cancelled, "the connection was closed");
    }
    s.boot.reset();
    if (s.link) s.link->close();
    s.link.reset();
    if (s.port) s.port->close();
    if (trace_) trace_->flush();
}

void TUSB_CAN::init_USB(Session& s)
{
    // In short slices, so that a stop during the delay is not kept waiting.
    const auto end = clock_.now() + timing_.open_delay;
    // With a delay of 25 ms the sleeps are 10, 10 and 5 ms, and terminate_ is read before each.
    for (auto now = clock_.now(); now < end && !terminate_.load(); now = clock_.now())
        clock_.sleep_for(std::min<LinkClock::duration>(end - now, std::chrono::milliseconds(10)));
    try {
        const PortChoice choice = read_port(com_port_);
        // Thrown so that a bad PORT item takes the same way out as a port that fails to open.
        if (!choice.error.empty()) throw LinkError(choice.error);
        if (choice.kind == AdapterKind::SocketCan) {
            // SocketCAN needs no serial port, so s.port stays null here; Execute tests it before
            // closing.
            s.link = open_socketcan(choice.device, timing_, &terminate_, clock_);
        } else {
            s.port = opener_(choice.device, timing_);
            s.link = serial_channel(choice.kind, *s.port, choice.device, timing_, &terminate_, clock_);
        }
        s.link->set_trace(trace_);
        s.pace = std::make_unique<Pace>(timing_);
        s.boot = std::make_unique<Bootloader>(*s.link);
        s.boot->set_pace(s.pace.get());
        // Called on the worker thread from within Search_Slave, once the bootloader has a try to
        // report; the observer must therefore be ready for calls from that thread.
        s.boot->on_search_try = [this](int index, int k, int n) {
            if (trace_) trace_->note("search: bit-rate index " + std::to_string(index) + ", try " + std::to_string(k) +
                                     " of " + std::to_string(n));
            if (!observer_.progress) return;
            WorkerProgress p;
            p.kind = WorkerProgress::Kind::Search;
            p.baud_index = index;
            p.try_number = k;
            p.tries = n;
            observer_.progress(p);
        };
        res_connessione_.store(1, std::memory_order_release);
    } catch (const LinkError& e) {
        open_error_ = e.what();
        open_error_code_ = e.code();
        res_connessione_.store(0, std::memory_order_release);
    } catch (const std::exception& e) {
        open_error_ = e.what();
        res_connessione_.store(0, std::memory_order_release);
    }
    if (trace_) trace_->note("open " + com_port_ + ": " + (open_error_.empty() ? "done" : open_error_));
    // Must come last: the release store makes open_error_ and open_error_code_ visible to the
    // threads that wait for it.
    open_tried_.store(true, std::memory_order_release);
}

void TUSB_CAN::finish(Outcome outcome, std::string error)
{
    running_.outcome = outcome;
    running_.error = std::move(error);
    running_.commands_done = nciclo.load();
    if (trace_) {
        static const char* const kWords[] = {"none",       "done",       "no good answer", "gave up after retries",
                                             "port error", "file error", "cancelled",      "stopped"};
        // The words are picked by the numeric value of the outcome, so their order must follow the
        // enumerators of RequestOutcome.
        std::string line = "end: " + std::string(kWords[static_cast<int>(outcome)]);
        if (!running_.error.empty()) line += ": " + running_.error;
        line += " (" + std::to_string(running_.commands_done) + " commands, " + std::to_string(running_.retries) +
                " retries, " + std::to_string(running_.stray_reports) + " stray reports; pace " + running_.pace + ")";
        trace_->note(line);
        trace_->flush();
    }
    RequestResult copy;
    {
        std::lock_guard lock(result_mutex_);
        result_ = running_;
        // As soon as stato is kIdle a caller may post again and overwrite running_, so the
        // observer gets this copy and running_ is not touched below.
        copy = result_;
    }
    {
        std::lock_guard lock(wake_mutex_);
        // Stored after result_, so whoever sees the worker idle finds the new result; the lock
        // keeps wait_idle from missing the change.
        stato.store(kIdle, std::memory_order_release);
    }
    idle_.notify_all();
    if (observer_.finished) observer_.finished(copy);
}

std::string TUSB_CAN::describe(int state) const
{
    const std::string at = " at 0x" + hex_upper(job_.first, 6);
    switch (state) {
    case kBlockWrite:
        return "write " + std::to_string(job_.end - job_.first) + " bytes in " + std::to_string(job_.commands) +
               " blocks" + at;
    case kBlockRead: return "read " + std::to_string(job_.keep) + " bytes" + at;
    case kRead16: return "read 16 bytes" + at;
    case kInternalWrite: return "write " + std::to_string(job_.chunk) + " bytes, command " + hex_upper(job_.code, 2) + at;
    case kSearch: {
        std::string order;
        for (int i : job_.order) order += " " + std::to_string(i);
        return "search at bit-rate index " + std::to_string(job_.baud) + (order.empty() ? "" : ", order" + order);
    }
    case kGoToApp: return "go to application";
    default: return "request " + std::to_string(state);
    }
}

void TUSB_CAN::run_request(Session& s, int state)
{
    // boot is the last of the objects built in init_USB, so null means the open failed. Each
    // request posted after that ends here with the reason.
    if (!s.boot) {
        finish(Outcome::PortError, "the port is not open: " + open_error_);
        return;
    }
    // This method is entered again for each block and each retry; both counters are zero only
    // before the first answer, so the request is noted once.
    if (next_ == 0 && failures_in_row_ == 0 && trace_) trace_->note("request: " + describe(state));
    // Between two blocks (or before the first): the place a stop request takes effect.
    if (state != kGoToApp && stop_->requested()) {
        finish_stopped(state);
        return;
    }
    try {
        switch (state) {
        case kBlockRead:
        // One step only. Unless it calls finish, stato stays as it is and Execute comes back for
        // the next block or the retry.
        case kRead16: command_step(s, false); break;
        case kBlockWrite:
        case kInternalWrite: command_step(s, true); break;
        case kSearch: {
            // Nothing is written in a search: it may end at any pause.
            s.link->set_interrupt(&stop_->flag());
            struct Restore {
                CanChannel& link;
                // Detached on exceptions too; otherwise a later transfer could be interrupted in
                // the middle of a block.
                ~Restore() { link.set_interrupt(nullptr); }
            } restore{*s.link};
            running_.search_index = s.boot->Search_Slave(job_.baud, job_.order);
            if (trace_) trace_->note("search: " + search_words(running_.search_index));
            running_.stray_reports = s.link->stray_reports();
            finish(Outcome::Done);
            break;
        }
        case kGoToApp:
            s.boot->GO_TO_APP();
            running_.stray_reports = s.link->stray_reports();
            running_.pace = s.pace->describe();
            finish(Outcome::Done);
            break;
        // Even an unknown state has to pass through finish, or busy() would stay true and Execute
        // would call this for ever.
        default: finish(Outcome::Done); break;
        }
    } catch (const LinkError& e) {
        // A port error is not retried; the retry bound in command_step concerns only answers that
        // failed.
        running_.stray_reports = s.link->stray_reports();
        finish(Outcome::PortError, e.what());
    } catch (const LinkCancelled&) {
        // Both stop() and a stop request during a search end a wait this way. When both are set,
        // closing the connection wins.
        if (!terminate_.load() && stop_->requested()) {
            finish_stopped(state);
            return;
        }
        finish(Outcome::Cancelled, "the connection was closed");
    }
}

void TUSB_CAN::finish_stopped(int state)
{
    std::string when = "before its command was sent";
    if (job_.transfer)
        when = "after " + std::to_string(next_) + " of " + std::to_string(job_.commands) + " blocks";
    else if (state == kSearch)
        when = "during the device search";
    finish(Outcome::Stopped, when);
}

// One command of the running request: sent, its answer awaited, and on a
// failed answer the same command again in the next step, within the bound.
void TUSB_CAN::command_step(Session& s, bool write)
{
    Bootloader& b = *s.boot;
    // With first 0x1000 and chunk 64, the third command (next_ is 2) goes to 0x1080. A failed
    // answer leaves next_ alone, so the retry repeats the same address and data.
    const std::uint32_t address = job_.first + static_cast<std::uint32_t>(next_ * job_.chunk);
    const auto count = static_cast<std::uint16_t>(job_.chunk);
    bool ok = false;
    if (write) {
        // buf_rd also receives the read answers; clearing it keeps old bytes from standing behind
        // a chunk shorter than the buffer.
        std::fill(b.buf_rd.begin(), b.buf_rd.end(), std::uint8_t{0});
        std::copy_n(job_.data.begin() + static_cast<std::ptrdiff_t>(next_ * job_.chunk), job_.chunk, b.buf_rd.begin());
        b.Write_Write_Command(tipo_memoria, address, job_.code, count);
        ok = b.Wait_Responce_Write_CMD();
    } else {
        b.Write_Read_Command(tipo_memoria, address, kCmdReadMemory, count);
        ok = b.Wait_Responce_Read_CMD(job_.chunk);
        // Appended only after a good answer, so a retried block leaves neither partial nor double
        // bytes.
        if (ok) running_.bytes.insert(running_.bytes.end(), b.buf_rd.begin(), b.buf_rd.begin() + b.buf_count);
    }
    s.pace->answered(!ok ? Pace::Answer::Failed
                         : b.last_answer_time > timing_.late_answer ? Pace::Answer::Late : Pace::Answer::Good,
                     b.last_answer_time);
    running_.pace = s.pace->describe();
    running_.stray_reports = s.link->stray_reports();
    if (!ok) {
        if (trace_) trace_->note("no valid answer for " + hex_upper(job_.code, 2) + " at 0x" + hex_upper(address, 6));
        // The limit counts repeats: with 3, the fourth failure in a row ends the request, after
        // one first try and three retries.
        if (++failures_in_row_ > timing_.block_retry_limit) {
            const std::string why = "no valid answer for the " + std::string(job_.transfer ? "block" : "command") +
                                    " at 0x" + hex_upper(address, 6);
            finish(job_.transfer ? Outcome::RetriesExhausted : Outcome::AnswerFailed, why);
            return;
        }
        ++running_.retries;
        if (!write) s.link->pause(timing_.read_failure_pause);
        return;
    }
    // Only failures in a row count, so a long transfer may have more retries in total than the
    // limit.
    failures_in_row_ = 0;
    ++next_;
    nciclo.fetch_add(1);
    // Counts whole blocks: a 100-byte image at 0x1000 ends at 0x1064, but after two blocks of 64
    // this is 0x1080.
    indice_memoria.store(job_.first + static_cast<std::uint32_t>(next_ * job_.chunk));
    if (observer_.progress && job_.transfer) {
        WorkerProgress p;
        const std::size_t total = indice_memoria_end.load() - indice_memoria_start.load();
        p.total = total;
        // Capped for the same reason, so the observer is not told more than the real byte count.
        p.done = std::min(total, next_ * job_.chunk);
        observer_.progress(p);
    }
    if (next_ < job_.commands) return;
    // min keeps resize from growing the vector with zeros when the answers brought fewer bytes
    // than keep.
    if (!write) running_.bytes.resize(std::min(running_.bytes.size(), job_.keep));
    finish(Outcome::Done);
}

