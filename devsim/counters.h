#pragma once
#include <cstdint>
#include <map>
#include <string>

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
    std::uint64_t ignored_lines = 0;       // converter lines not understood (overlong ones too)
    std::uint64_t setup_lines = 0;         // converter command lines taken
    std::uint64_t frames_sent = 0;         // SEND_PACKET lines put on the bus
    std::uint64_t frames_not_sent = 0;     // SEND_PACKET lines while CAN RX/TX was off
    std::uint64_t reports = 0;             // PR= reports written to the line
    std::uint64_t answers_dropped = 0;
    std::uint64_t answers_corrupted = 0;

    std::uint64_t command_count(std::uint8_t code) const;
    std::uint64_t total_commands() const;
    std::string to_text() const;
};
