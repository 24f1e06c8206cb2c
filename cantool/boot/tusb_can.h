#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cantool/link/serial_port.h"
#include "cantool/link/timing.h"

// The worker of one connection: it opens the converter's port on its own
// thread and is the only thread that ever touches that port. Callers (the
// window, the command line, the automatic sequence) post requests; the
// worker carries them out and puts `stato` back to 0 as its very last act.
//
// Typical use:
//     TUSB_CAN w("ttyUSB0", Timing{});      // bare name = /dev/ttyUSB0 ("\\.\ttyUSB0" too); absolute paths as given
//     w.start();                            // thread starts, opens the port after open_delay
//     w.wait_open(1s); if (w.res_connessione() != 1) { show(w.open_error()); }
//     w.start_search(0);  ... while (w.busy()) repaint();  int r = w.search_result;
//     w.read_protection(); ... wait ...; if (!w.fErrorLastCommand) use(w.Protection);
//     w.filename = image; int dim; w.write_mem_prg(0, dim); ... bar(w.progress_percent()) ... wait ...
//     w.Write_Internal_Data(12, 0, 2);      // firmware record from the last write
//     w.Write_Data = {...}; w.Write_Internal_Data(4, 0, 0);   // protection word, MSB first
//     w.Write_Data = {...}; w.Write_Internal_Data(16, 0, 1);  // project header (command 02)
//     w.filename = readback; w.read_mem_prg(0, dim); ... wait ...
//     w.start_go_to_app(); ... wait ...
//     w.stop();                             // or just destroy: stops, joins, closes the port
//
// Requests return 1 when started, -1 while another request runs (or the
// worker no longer serves), -2 when the image file cannot be opened or
// created, -3 for an argument outside what the device takes (section not
// 0–3, more than 64 bytes of internal data). Nothing is started unless 1.
//
// Memory ordering: a request writes all its fields and then `stato`
// (release); the worker writes every result before it sets `stato` to 0
// (release). Read results only after busy() returned false (acquire).
// The progress fields (stato, indice_memoria*, nciclo) may be read at any time.
//
// Unlike the bootloader's plain retry-for-ever, every request ends: a block
// that fails block_retry_limit + 1 times in a row, a port I/O error or a stop
// ends it with fErrorLastCommand = 1 and last_outcome / last_error saying why.
class TUSB_CAN {
public:
    // States. 20 and 21 are the device search and the start of the
    // application: they run here too, so that only this thread uses the port.
    enum State : int {
        kIdle = 0,
        kBlockRead = 5,
        kBlockWrite = 6,
        kRead16 = 10,
        kInternalWrite = 11,
        kSearch = 20,
        kGoToApp = 21,
    };

    enum class Outcome {
        None,             // nothing finished yet
        Done,             // the request did what it was asked
        AnswerFailed,     // a 16-byte read or internal-data write got no good answer
        RetriesExhausted, // a block kept failing; the transfer gave up
        PortError,        // the serial line failed (or never opened); see last_error
        FileError,        // the read-back file could not be written; see last_error
        Cancelled,        // the worker was stopped during the request
    };

    using PortOpener = std::function<std::unique_ptr<SerialPort>(const std::string&, const Timing&)>;

    explicit TUSB_CAN(std::string Com_Port, const Timing& timing = Timing{},
                      PortOpener opener = open_serial_port);
    ~TUSB_CAN(); // stop()
    TUSB_CAN(const TUSB_CAN&) = delete;
    TUSB_CAN& operator=(const TUSB_CAN&) = delete;

    // --- Connection -------------------------------------------------------
    void start();                        // starts the thread (init_USB runs there)
    // Waits until the port open has been tried; true when it has.
    bool wait_open(std::chrono::milliseconds limit);
    int res_connessione() const { return res_connessione_.load(std::memory_order_acquire); }
    std::string open_error() const;      // the system's words when the open failed
    // Tells the worker to end (a request in progress ends as Cancelled at its
    // next pause or poll), joins it and closes the port. Idempotent.
    void stop();
    void deinit_USB() { stop(); }

    // --- Requests (see the result codes above) -----------------------------
    int write_mem_prg(std::uint8_t section, int& Dim); // file `filename` into section 0–3
    int read_mem_prg(std::uint8_t section, int Dim);   // Dim bytes of section into new `filename`
    int read_protection();                             // 16 bytes at 0x78000 → Protection
    int Read_Project();                                // 16 bytes at 0x67800 → Read_Dati
    int read_MACAddress();                             // 16 bytes at 0x78004 → MacAdd
    // NByte (1–64) bytes of Write_Data: Type_data 0 = protection area
    // (0x78000 + offset), 1 = project area (0x67800 + offset), 2 = firmware
    // record at 0x78100 + offset, filled here from the last write.
    int Write_Internal_Data(int NByte, int offset, int Type_data);
    // Device search at bit-rate index baud (0 = indices 3 … 11); result in
    // search_result: the index that answered, or -1 (also after a port error,
    // then last_outcome = PortError and last_error holds the words).
    int start_search(int baud);
    int start_go_to_app();

    // Posts and waits: for callers without a window. A port error is
    // thrown as LinkError; -1 from Search_Slave also when the worker is busy.
    // A worker that outlives the request's bound is stopped (-1 from the search).
    int Search_Slave(int baud);
    void GO_TO_APP();

    // --- Waiting and progress ---------------------------------------------
    bool busy() const { return stato.load(std::memory_order_acquire) != kIdle; }
    // Waits until the worker is idle; false when limit passed first.
    bool wait_idle(std::chrono::milliseconds limit);

    // Position for a progress bar, 0–100: how far indice_memoria has come
    // from indice_memoria_start towards indice_memoria_end (0 when either
    // distance is 0). Safe to call while the worker runs.
    int progress_percent() const;

    std::atomic<int> stato{kIdle};
    std::atomic<std::uint32_t> indice_memoria{0};       // address of the next block
    std::atomic<std::uint32_t> indice_memoria_start{0}; // first address of the request
    std::atomic<std::uint32_t> indice_memoria_end{0};   // first address + byte count
    std::atomic<int> nciclo{0};                         // blocks done
    std::atomic<std::uint8_t> fErrorLastCommand{0};     // 1 when the last answer failed
    std::atomic<std::uint8_t> fReceiveAnswer{0};

    // --- Set by the caller while idle --------------------------------------
    std::string filename;                  // image file of a block transfer
    std::array<std::uint8_t, 4096> Write_Data{};
    int tipo_memoria = 0;                  // memory type in the command texts, always 0

    // --- Results, valid once idle --------------------------------------
    std::uint32_t Protection = 0xFFFFFFFF;
    std::array<std::uint8_t, 6> MacAdd{};
    std::array<std::uint8_t, 16> Read_Dati{};
    std::uint32_t Start_Add_FW = 0;        // first address of the last image written
    std::uint32_t Stop_Add_FW = 0;         // first address + size
    std::uint32_t CRC_FW = 0;              // byte sum of the image, modulo 2^32
    int search_result = -1;
    Outcome last_outcome = Outcome::None;
    std::string last_error;

    const std::string& Com_Port() const { return com_port_; }
    const Timing& timing() const { return timing_; }

private:
    struct Session;                        // port, link and bootloader of the worker thread

    void Execute();
    void init_USB(Session& s);
    void run_request(Session& s, int state);
    void block_read(Session& s);
    void block_write(Session& s);
    void read16(Session& s);
    void internal_write(Session& s);
    void finish(Outcome outcome, std::string error = {});
    bool can_post() const;                 // serving and idle; caller holds request_mutex_
    int post(int state);                   // sets stato last; caller holds request_mutex_
    static bool first_address(std::uint8_t section, std::uint32_t& address);
    int begin_read16(std::uint32_t address, bool is_protection);

    std::string com_port_;
    Timing timing_;
    PortOpener opener_;

    std::atomic<int> res_connessione_{0};
    std::atomic<bool> open_tried_{false};
    std::atomic<bool> terminate_{false};
    std::atomic<bool> serving_{false};
    std::string open_error_;               // written before open_tried_ (release)

    // Request parameters (written by the caller while idle).
    int N_PP = 0;
    int Type_request = 0;
    int search_baud_ = 0;
    std::string image_;                    // the file to write, read whole at set-up
    std::string readback_;                 // the blocks read so far
    std::size_t image_pos_ = 0;
    int failures_in_row_ = 0;

    std::mutex request_mutex_;             // callers' check-and-post; the worker takes it only to stop serving
    std::mutex wake_mutex_;
    std::condition_variable wake_;         // worker: a request or a stop arrived
    std::condition_variable idle_;         // callers: a request ended
    std::thread thread_;
};
