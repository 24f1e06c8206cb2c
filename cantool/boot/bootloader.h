#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "cantool/boot/command_text.h"
#include "cantool/link/converter_link.h"

// The bootloader protocol over one converter link: command texts sent as
// frames, the three answer interpreters, the device search and the start of
// the application. Runs on the thread that owns the link; port failures
// leave as LinkError, a stop request as LinkCancelled.
class Bootloader {
public:
    explicit Bootloader(ConverterLink& link) : link_(link) {}

    // Command text being sent, all '0' before each command is built.
    std::string Buff_Ser = std::string(kBuffSerSize, '0');
    // Data of the current block: bytes to write, or bytes read.
    std::array<std::uint8_t, 129> buf_rd{};
    // Bytes the last successful read put in buf_rd.
    std::uint8_t buf_count = 0;

    void Send_CAN_Frames(std::size_t Num_Byte);
    void Write_Read_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                            std::uint8_t Comando, std::uint16_t NByte);
    // Sends the first NByte (at most 64) bytes of buf_rd.
    void Write_Write_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                             std::uint8_t Comando, std::uint16_t NByte);

    bool wait_responce_Is_in_Boot();
    bool Wait_Responce_Read_CMD(std::size_t Num_Byte);
    bool Wait_Responce_Write_CMD();

    // Sets the converter up, asks the device into its bootloader and checks
    // that it answers. baud is a bit-rate index; 0 searches indices 3 … 11.
    // Returns the index at which the device answered, or -1.
    int Search_Slave(int baud);
    // Tells the bootloader to start the application; no answer is awaited.
    void GO_TO_APP();

private:
    void set_fixed_command(const char* text14);
    // Dummy frames, boot request, switch to 1 Mbit/s, in-boot query.
    bool boot_try(Timing::ms pause_after_request);

    ConverterLink& link_;
};
