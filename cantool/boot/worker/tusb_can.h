#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "cantool/boot/worker/requests.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/link/link_clock.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/timing.h"

class Trace;

// 0–100: how far `at` has come from `start` towards `end` (a request's progress).
int progress_percent(std::uint32_t start, std::uint32_t at, std::uint32_t end);

// The worker of one connection: it opens the converter's port on its own
// thread and is the only thread that ever touches that port. Callers (the
// window, the command line, the automatic sequence) post requests; the
// worker carries them out and puts `stato` back to 0 as its very last act.
//
// A request carries its arguments and data and ends with a RequestResult
// (outcome, the system's words, the bytes read). Files are the caller's:
// it reads the image and writes any read-back file itself.
//
//     TUSB_CAN w("ttyUSB0", Timing{});      // bare name = /dev/ttyUSB0; absolute paths as given
//     w.set_observer({on_progress, on_finished});   // optional, before start()
//     w.start();                            // thread starts, opens the port after open_delay
//     w.wait_open(1s); if (w.res_connessione() != 1) { show(w.open_error()); }
//     w.start_search(0);  ... wait ...      int r = w.result().search_index;
//     w.write_mem_prg(0, image_bytes); ... wait ...; w.result().ok()
//     w.Write_Internal_Data(12, 0, 2);      // firmware record from the last write
//     w.read_mem_prg(0, size); ... wait ...; w.result().bytes
//     w.read_protection(); ... wait ...; protection_word_of(w.result().bytes)
//     w.stop();                             // or just destroy: stops, joins, closes the port
//
// Requests return 1 when started, -1 while another request runs (or the
// worker no longer serves), -3 for an argument outside what the device
// takes (section not 0–3, an image past its area, more than 64 bytes of
// internal data). Nothing is started unless 1.
//
// Every command (a block, the protection read, the record write, any
// internal write) is sent again after a failed answer, up to
// block_retry_limit times in a row; then the request ends and its result
// says why. A port I/O error or stop() ends it at once. A stop request (request_stop(), or the StopRequest handed
// in) ends it after its current block, as Stopped: a transfer between two
// blocks, a search at its next pause (nothing is written there). Every
// request but go-to-application posted while the request stands ends as
// Stopped before its first command; go-to-application is the caller's
// choice after a stop that wrote nothing.
//
// Everything a request brings back is in its RequestResult (result(), or the
// observer's finished); the worker's own state is private. While a request
// runs, busy(), position() and progress_percent() may be read from any thread.
class TUSB_CAN {
public:
    enum State : int {
        kIdle = 0,
        kBlockRead = 5,
        kBlockWrite = 6,
        kRead16 = 10,
        kInternalWrite = 11,
        kSearch = 20,
        kGoToApp = 21,
    };

    using Outcome = RequestOutcome;
    using PortOpener = std::function<std::unique_ptr<SerialPort>(const std::string&, const Timing&)>;

    // Every wait of the worker thread for the device (the open delay, the
    // link's pauses and answer waits) takes its time from `clock`, which only
    // that thread uses. Waits between the threads stay on the real clock: the
    // caller's wait_open, wait_idle and the bounds of Search_Slave and
    // GO_TO_APP bound the worker, not the device, and an idle worker waits
    // for the caller's next request.
    explicit TUSB_CAN(std::string Com_Port, const Timing& timing = Timing{},
                      PortOpener opener = open_serial_port, LinkClock& clock = steady_link_clock());
    ~TUSB_CAN(); // stop()
    TUSB_CAN(const TUSB_CAN&) = delete;
    TUSB_CAN& operator=(const TUSB_CAN&) = delete;

    // --- Before start() ----------------------------------------------------
    void set_observer(WorkerObserver observer);
    void set_trace(Trace* trace);            // every line and request; the trace outlives the worker
    // The stop request this worker obeys (it outlives the worker); without
    // one, the worker's own. Lets a caller stop a worker it cannot reach
    // (one the automatic sequence makes on another thread).
    void set_stop_request(StopRequest* stop);

    // --- Connection -------------------------------------------------------
    void start();                        // starts the thread (init_USB runs there)
    bool wait_open(std::chrono::milliseconds limit);
    int res_connessione() const { return res_connessione_.load(std::memory_order_acquire); }
    std::string open_error() const;      // the system's words when the open failed
    int open_error_code() const;         // its error number (EBUSY: port in use), 0 if none
    // Tells the worker to end (a request in progress ends as Cancelled at its
    // next pause or poll), joins it and closes the port. Idempotent.
    void stop();
    // Asks the running request to end after its current block; thread-safe.
    // It stands until clear_stop_request() (or the StopRequest's clear()).
    void request_stop() { stop_->request(); }
    bool stop_requested() const { return stop_->requested(); }
    void clear_stop_request() { stop_->clear(); }

    // --- Requests ---------------------------------------------------------
    int write_mem_prg(std::uint8_t section, std::vector<std::uint8_t> image); // image into section 0–3
    int read_mem_prg(std::uint8_t section, int Dim);   // Dim bytes of section 0–3 → result().bytes
    int write_memory(std::uint32_t address, std::vector<std::uint8_t> image);
    int read_memory(std::uint32_t address, std::size_t count);
    // 16 bytes → result().bytes: at 0x78000 (the protection word first,
    // protection_word_of), 0x67800 (the configuration's header), 0x78004 (the MAC address).
    int read_protection();
    int Read_Project();
    int read_MACAddress();
    // 1–64 bytes as one command (02 or 0B) at address.
    int write_internal(std::uint32_t address, std::uint8_t command, std::vector<std::uint8_t> data);
    // NByte (1–64) bytes: Type_data 0 = the first NByte of `data` into the
    // protection area (0x78000 + offset), 1 = into the project area
    // (0x67800 + offset), 2 = the firmware record at 0x78100 + offset, made
    // here from the last write (`data` is not used). -3 when `data` is shorter than NByte.
    int Write_Internal_Data(int NByte, int offset, int Type_data, std::span<const std::uint8_t> data = {});
    // baud 0 searches the indices of `order` (empty: 3 … 11, see
    // search_order.h); result().search_index may be Found_In_Bootloader.
    int start_search(int baud, std::vector<int> order = {});
    int start_go_to_app();

    // Posts and waits, for callers without a window. A port error is
    // thrown as LinkError; -1 from Search_Slave also when the worker is busy.
    // A worker that outlives the request's bound is stopped (-1 from the search).
    int Search_Slave(int baud);
    void GO_TO_APP();

    // --- Waiting, progress, result -------------------------------------------
    bool busy() const { return stato.load(std::memory_order_acquire) != kIdle; }
    bool wait_idle(std::chrono::milliseconds limit);
    // The address the running request has reached (it moves with every
    // block that went through). Safe to call while the worker runs.
    std::uint32_t position() const { return indice_memoria.load(); }
    // 0–100: how far the running request has come from its first address
    // towards its end. Safe to call while the worker runs.
    int progress_percent() const;
    // The last finished request's result (a copy; empty while none ended).
    RequestResult result() const;

    const std::string& Com_Port() const { return com_port_; }
    const Timing& timing() const { return timing_; }

private:
    struct Session;

    // The request's state, as the bootloader's own names call it: which
    // request runs (kIdle: none), the address reached within
    // [indice_memoria_start, indice_memoria_end), the commands done.
    std::atomic<int> stato{kIdle};
    std::atomic<std::uint32_t> indice_memoria{0};
    std::atomic<std::uint32_t> indice_memoria_start{0};
    std::atomic<std::uint32_t> indice_memoria_end{0};
    std::atomic<int> nciclo{0};
    static constexpr std::uint8_t tipo_memoria = 0; // memory type in the command texts
    // The last block write, for the firmware record (Write_Internal_Data type 2).
    std::uint32_t Start_Add_FW = 0;
    std::uint32_t Stop_Add_FW = 0;
    std::uint32_t CRC_FW = 0;

    // One request: `commands` commands of `chunk` bytes from `first`.
    struct Job {
        std::uint32_t first = 0;
        std::uint8_t code = 0;
        std::size_t chunk = 0;
        std::size_t commands = 0;
        std::vector<std::uint8_t> data;    // writes: chunk × commands bytes
        std::size_t keep = 0;              // reads: bytes to hand back
        bool transfer = false;             // a block transfer (RetriesExhausted, progress)
        int baud = 0;
        std::vector<int> order;            // search: the indices to try, in order
        std::uint32_t end = 0;             // first address + byte count
        std::uint32_t byte_sum = 0;        // writes: of the image
    };

    void Execute();
    void init_USB(Session& s);
    void run_request(Session& s, int state);
    void command_step(Session& s, bool write);
    void finish(Outcome outcome, std::string error = {});
    void finish_stopped(int state);
    bool can_post() const;
    int post(int state, Job job);
    int begin_read16(std::uint32_t address);
    std::string describe(int state) const;

    std::string com_port_;
    Timing timing_;
    PortOpener opener_;
    LinkClock& clock_;
    WorkerObserver observer_;
    Trace* trace_ = nullptr;

    std::atomic<int> res_connessione_{0};
    std::atomic<bool> open_tried_{false};
    std::atomic<bool> terminate_{false};
    std::atomic<bool> serving_{false};
    StopRequest own_stop_;
    StopRequest* stop_ = &own_stop_;       // set before start() only
    std::string open_error_;               // written before open_tried_ (release)
    int open_error_code_ = 0;

    // The running request (written by the caller while idle, then the worker's).
    Job job_;
    std::size_t next_ = 0;                 // next command
    int failures_in_row_ = 0;
    RequestResult running_;

    mutable std::mutex result_mutex_;
    RequestResult result_;

    std::mutex request_mutex_;
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
};
