#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cantool/boot/protocol/command_text.h"
#include "cantool/boot/worker/requests.h"
#include "cantool/can/can_channel.h"

class Pace;

// The bootloader protocol over one CAN channel: command texts sent as
// frames, the three answer interpreters, the device search and the start of
// the application. Runs on the thread that owns the channel; port failures
// leave as LinkError, a stop request as LinkCancelled.
class Bootloader {
public:
    explicit Bootloader(CanChannel& link) : link_(link) {}

    // Spaces the frame lines of command texts; without one, line_pause.
    void set_pace(Pace* pace) { pace_ = pace; }
    // Told before each try of the search: bit-rate index, try k of n.
    std::function<void(int index, int k, int n)> on_search_try;

    // How the last answer ended: complete by its content, and how long after
    // its command's length frame.
    bool last_answer_complete = false;
    std::chrono::microseconds last_answer_time{0};

    // Command text being sent, all '0' before each command is built.
    std::string Buff_Ser = std::string(kBuffSerSize, '0');
    // Data of the current block: bytes to write, or bytes read.
    std::array<std::uint8_t, 129> buf_rd{};
    // Bytes the last successful read put in buf_rd.
    std::uint8_t buf_count = 0;

    void Send_CAN_Frames(std::size_t Num_Byte);
    void Send_CAN_Frames(std::size_t Num_Byte, std::chrono::microseconds gap);
    void Write_Read_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                            std::uint8_t Comando, std::uint16_t NByte);
    // Sends the first NByte (at most 64) bytes of buf_rd.
    void Write_Write_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                             std::uint8_t Comando, std::uint16_t NByte);

    // Each answer wait ends the moment the answer is complete; the line-pace
    // silence and settle rules remain as its fallback, with their bounds.
    // A failed answer's late rest is drained, so it cannot start the next one.
    bool wait_responce_Is_in_Boot();
    bool Wait_Responce_Read_CMD(std::size_t Num_Byte);
    bool Wait_Responce_Write_CMD();

    // Sets the adapter up, asks the device into its bootloader and checks
    // that it answers. baud is a bit-rate index; 0 searches the indices of
    // `order` (empty: 3 … 11, today's order). Returns the index whose boot
    // request the device answered, -1, or Found_In_Bootloader (requests.h)
    // when it answered the in-boot query asked before any boot request.
    int Search_Slave(int baud, const std::vector<int>& order = {});
    // Tells the bootloader to start the application; no answer is awaited.
    void GO_TO_APP();

private:
    void set_fixed_command(const char* text14);
    // Dummy frames, boot request, switch to 1 Mbit/s, in-boot query (sent
    // again, within the same time, while no in-boot answer came).
    bool boot_try(Timing::ms pause_after_request);
    // The in-boot query at 1 Mbit/s before any boot request, answered within
    // boot_probe_wait: the bootloader is listening already.
    bool already_in_bootloader();

    std::vector<CanFrame> collect(const CanChannel::FramesComplete& complete);
    // A send of the last command the adapter refused: told to the trace; true when one was.
    bool send_refused();

    CanChannel& link_;
    Pace* pace_ = nullptr;
    std::chrono::steady_clock::time_point sent_at_{}; // the last command's last line
    bool sent_ = false;
};
