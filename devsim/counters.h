#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

// The time of one kind of command exchange, summed (see ExchangeTimes).
struct ExchangeStats {
    std::uint64_t count = 0;
    std::uint64_t repeated = 0; // same address and code as the command before: a retry
    std::chrono::nanoseconds send{0}, answer{0}, host{0}, unanswered{0};
};

// What the simulator saw, written to counters.txt as key=value lines so
// tests and users can check what reached the device.
struct Counters {
    std::map<std::uint8_t, std::uint64_t> commands; // bootloader commands by code
    std::uint64_t bad_check = 0;           // write commands whose XOR did not match
    std::uint64_t bad_commands = 0;        // command texts that could not be taken
    std::uint64_t refused_writes = 0;      // writes outside the area their code may write
    std::uint64_t unanswered_commands = 0; // commands after the device stopped answering
    std::uint64_t boot_requests = 0;       // boot requests that started the bootloader
    std::uint64_t boot_requests_missed = 0; // boot requests sent at another bit rate
    std::uint64_t go_to_app = 0;
    std::uint64_t frames_while_starting = 0; // frames the bootloader missed while starting
    std::uint64_t frames_too_close = 0;    // frames the bootloader missed: too soon after the one before
    std::uint64_t ignored_lines = 0;       // converter lines not understood (overlong ones too)
    std::uint64_t setup_lines = 0;         // converter command lines taken
    std::uint64_t frames_sent = 0;         // SEND_PACKET lines put on the bus
    std::uint64_t frames_not_sent = 0;     // SEND_PACKET lines while CAN RX/TX was off
    std::uint64_t reports = 0;             // PR= reports written to the line
    std::uint64_t answers_dropped = 0;
    std::uint64_t answers_corrupted = 0;
    std::map<std::uint8_t, ExchangeStats> exchanges; // by command code
    // How late devsim itself handed answers to the terminal (a busy machine):
    // part of the exchanges' host time, not the tool's.
    std::chrono::nanoseconds answers_late{0};
    // The wire model (all zero without it).
    std::uint64_t tx_queue_drops = 0;      // frames the converter's full queue refused
    std::uint64_t rx_fifo_drops = 0;       // frames the device's full FIFO lost
    std::uint64_t bus_frames = 0;
    std::chrono::nanoseconds bus_time{0};  // the bus carrying frames
    std::chrono::nanoseconds bus_span{0};  // from the first frame's start to the last one's end

    std::uint64_t command_count(std::uint8_t code) const;
    std::uint64_t total_commands() const;
    std::string to_text() const;
};
