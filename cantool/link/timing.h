#pragma once
#include <chrono>
#include <cstddef>

// How the lines of a command text are spaced (see boot/worker/pace.h).
enum class PaceMode {
    Standard,  // line_pause after every frame line (the 10 ms line pace the bootloader was built for)
    Fixed,     // pace_gap after every frame line
    Adaptive,  // from one CAN frame time up to line_pause, by what the device answers
};

// Every pause and wait limit of the converter link and the bootloader
// protocol, in one place. The defaults are the pacing the converter and the
// bootloader are built for; tests and simulator runs pass shorter pauses.
struct Timing {
    using ms = std::chrono::milliseconds;

    // Pacing of the exchange.
    ms line_pause{10};            // after every command line and every frame line
    ms baud_change_pause{100};    // after "BAUDRATE_CAN=" before the next line
    ms boot_request_pause_single{1000}; // after the boot request, one bit rate tried
    ms boot_request_pause_search{500};  // after the boot request, inside the search
    ms boot_start_pause{3000};    // for the bootloader to start after the request
    ms open_delay{200};           // the worker waits this long before opening the port
    ms read_failure_pause{10};    // after a failed block read, before asking again

    // Pauses of the automatic sequence and of the manual firmware step.
    ms step_pause{500};           // before the record, before each image step, before go-to-application
    ms record_pause{100};         // after the firmware record, record_pauses times
    int record_pauses = 11;
    ms manual_record_pause{1000}; // the manual window's single pause after the record
    ms connect_pause{700};        // after the worker was started, for its port to open

    // Pace of the command texts' frame lines.
    PaceMode pace_mode = PaceMode::Standard;
    std::chrono::microseconds pace_gap{0}; // Fixed: the gap
    int pace_good_run = 8;                 // Adaptive: blocks in a row that shorten the gap
    ms late_answer{50};                    // Adaptive: an answer later than this widens the gap
    // Adaptive: once pace_good_run answers in a row came, a block's answer
    // counts as missing after answer_bound_factor times the slowest recent
    // answer (at least answer_bound_floor) instead of the full empty-poll
    // limit; after any failure the full limit holds again until the next run.
    int answer_bound_factor = 20;
    ms answer_bound_floor{250};

    // The in-boot query is sent up to this many times within one settle
    // wait's time, so one lost query or answer does not lose a bit rate.
    int boot_query_tries = 3;
    // Before the first boot request the search asks whether the bootloader
    // already listens (a stopped or failed update left it there), and waits
    // this long for its answer; 0 leaves the question out.
    ms boot_probe_wait{250};

    // Reply waits: one poll every poll_pause.
    ms poll_pause{10};
    int settle_empty_poll_limit = 1100;  // boot answer: empty polls before "no answer"
    int settle_poll_limit = 1100;        // boot answer: all polls, so a stream that never
                                         // settles cannot hold the wait open
    int silence_quiet_polls = 2;         // read/write answer: complete after this many empty polls
    int silence_empty_poll_limit = 1100; // read/write answer: "no answer" after more empty polls
    int silence_poll_limit = 2200;       // read/write answer: all polls, bounds a trickling stream
    std::size_t settle_buffer = 2560;    // bytes kept of a boot answer
    std::size_t silence_buffer = 10000;  // bytes kept of a read/write answer

    // Serial port limits.
    ms io_limit{2000};            // a single read or write gives up after this long

    // A block of a transfer that keeps failing is asked again at most this
    // many times in a row. Dropped or garbled answers on a working bus are
    // single events and cost one retry; eight failures in a row mean the
    // device or the bus is gone, and with no answer at all each try already
    // costs the full empty-poll wait (about 11 s), so the user learns about
    // it in about a minute and a half instead of never.
    int block_retry_limit = 8;
    // A block of a read-back that differs from the image is read again, up
    // to this many times: a difference counts only when a read of the block
    // repeats the one before it; a block that reads back as the image was
    // spoiled on the way. A block that keeps reading differently means a
    // line that spoils the data.
    int verify_rereads = 3;
    // The whole read-back reads blocks again at most 8 + this share (in
    // percent) of its blocks times: ample for a line that spoils one answer
    // in seven, and a bound on a line that spoils them all.
    int verify_reread_share = 34;

    // How often an idle worker looks at its stop flag.
    ms idle_poll{20};
    // Added to the computed bounds of the waits for the worker, for a loaded machine.
    ms wait_slack{5000};

    // Short pauses for tests against the simulator: the same sequence, only faster.
    static Timing fast()
    {
        Timing t;
        t.line_pause = ms{1};
        t.baud_change_pause = ms{2};
        t.boot_request_pause_single = ms{5};
        t.boot_request_pause_search = ms{3};
        t.boot_start_pause = ms{5};
        t.boot_probe_wait = ms{150};
        t.open_delay = ms{1};
        t.read_failure_pause = ms{1};
        t.poll_pause = ms{2};
        t.settle_empty_poll_limit = 150;
        t.settle_poll_limit = 150;
        t.silence_quiet_polls = 5;
        t.silence_empty_poll_limit = 150;
        t.silence_poll_limit = 300;
        t.idle_poll = ms{5};
        t.step_pause = ms{5};
        t.record_pause = ms{1};
        t.manual_record_pause = ms{10};
        t.late_answer = ms{20};
        return t;
    }
};
