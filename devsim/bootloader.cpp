/*
 * Gathers a command text from CAN frames that may come in any order, then carries it out on the
 * memory when the length frame arrives. on_frame files each data frame by its identifier;
 * close_text checks the length and that no piece is missing, and execute runs the finished text
 * through carry_out, which reads the header and picks the read, the write or a fixed answer. The
 * text buffer and its received marks are shared between frames and cleared at each length frame,
 * so data frames must come before the length frame they belong to. Refusals are counted and
 * answered with an error text.
 */
#include "devsim/bootloader.h"

namespace devsim {

namespace {
CommandOutcome answer_with(int code, std::string_view text)
{
    CommandOutcome outcome;
    outcome.code = code;
    outcome.answer.push_back(answer_frame(text));
    return outcome;
}

bool all_digits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

CanFrame answer_frame(std::string_view eight_chars)
{
    return CanFrame{kAnswerId, pack_text(eight_chars)};
}

Bootloader::Bootloader(SparseMemory& memory, Counters& counters, BootloaderFaults faults)
    : memory_(memory), counters_(counters), faults_(faults), text_(kMaxFrames * 8, '0')
{
}

void Bootloader::reset()
{
    text_.assign(kMaxFrames * 8, '0');
    received_.reset();
}

std::optional<CommandOutcome> Bootloader::on_frame(const CanFrame& frame)
{
    if (frame.id == kLengthFrameId) return close_text(frame);
    if (frame.id < kFirstDataFrameId) return std::nullopt;
    // Identifiers step by eight, one character position each: 22055010 gives offset 16, so piece
    // 2, characters 16 to 23. The identifier 220559FF gives offset 9FF, which is no multiple of
    // eight, and is passed over here.
    const std::uint32_t offset = frame.id - kFirstDataFrameId;
    if (offset % 8 != 0 || offset / 8 >= kMaxFrames) return std::nullopt;
    const std::size_t k = offset / 8;
    // unpack_text returns exactly eight characters, so the buffer keeps its size. A frame sent
    // twice simply overwrites its own piece.
    text_.replace(8 * k, 8, unpack_text(frame.data));
    received_.set(k);
    return std::nullopt;
}

std::optional<CommandOutcome> Bootloader::close_text(const CanFrame& length_frame)
{
    const std::string length_text = unpack_text(length_frame.data);
    // Copies are taken before the reset so that each way out below, refusals included, leaves an
    // empty collector for the next command.
    const std::string text = text_;
    const auto received = received_;
    reset();

    // "14400000": three decimal digits of the length, then five zeros.
    if (!all_digits(length_text.substr(0, 3)) || length_text.substr(3) != "00000") {
        ++counters_.bad_commands;
        auto outcome = answer_with(-1, kAnswerBadCommand);
        outcome.note = "length frame " + printable_excerpt(length_text);
        return outcome;
    }
    // The three characters are known to be digits, so stoi cannot throw. A length of 144 needs 18
    // frames and 13 needs 2; the largest, 999, needs 125, which is just the size of the received
    // marks. Length 0 needs none and is refused later as too short a header.
    const std::size_t n = static_cast<std::size_t>(std::stoi(length_text.substr(0, 3)));
    const std::size_t frames = (n + 7) / 8;
    for (std::size_t k = 0; k < frames; ++k) {
        if (!received[k]) { // a frame of the text went missing
            ++counters_.bad_commands;
            auto outcome = answer_with(-1, kAnswerBadCommand);
            outcome.note = "data frame " + hex_upper(kFirstDataFrameId + 8 * static_cast<std::uint32_t>(k), 8)
                           + " missing for a text of " + std::to_string(n) + " characters";
            return outcome;
        }
    }
    return execute(std::string_view(text).substr(0, n));
}

CommandOutcome Bootloader::execute(std::string_view text)
{
    CommandOutcome outcome = carry_out(text);
    outcome.note = printable_excerpt(text);
    return outcome;
}

// The header is type (2 digits), address (6), code (2) and count (4), all hexadecimal:
// "00008000030010" is type 0, address 8000, code 03, count 16. The size test comes first because
// substr throws when it starts past the end of a shorter text.
CommandOutcome Bootloader::carry_out(std::string_view text)
{
    std::uint32_t type = 0, address = 0, code = 0, count = 0;
    if (text.size() < 14 || !parse_hex_upper(text.substr(0, 2), type) || !parse_hex_upper(text.substr(2, 6), address)
        || !parse_hex_upper(text.substr(8, 2), code) || !parse_hex_upper(text.substr(10, 4), count) || type != 0
        || (code != kCodeWrite && code != kCodeWriteInternal && text.size() != 14)) {
        // Only the writes carry data after the 14 header characters.
        ++counters_.bad_commands;
        return answer_with(-1, kAnswerBadCommand);
    }
    ++counters_.commands[static_cast<std::uint8_t>(code)];
    // With stop_after at 3, three commands with a good header are carried out and the fourth stays
    // silent. Refused writes and unknown codes use up the number too, and reset() does not set
    // carried_out_ back, so a restart does not revive the device.
    if (faults_.stop_after && carried_out_ >= *faults_.stop_after) {
        ++counters_.unanswered_commands; // a hung device: nothing done, nothing said
        return CommandOutcome{static_cast<int>(code), {}, false};
    }
    ++carried_out_;

    switch (code) {
    case kCodeInBoot: {
        CommandOutcome outcome;
        outcome.code = static_cast<int>(code);
        for (std::string_view part : kInBootAnswer) outcome.answer.push_back(answer_frame(part));
        return outcome;
    }
    case kCodeGoToApp:
        ++counters_.go_to_app;
        return CommandOutcome{static_cast<int>(code), {}, true};
    case kCodeRead:
        return read_memory(address, count);
    case kCodeWrite:
    case kCodeWriteInternal:
        return write_memory(static_cast<std::uint8_t>(code), address, count, text);
    default:
        break;
    }
    // An unknown code with a good header is counted under its own code as well as here, and the
    // outcome keeps that code instead of -1.
    ++counters_.bad_commands;
    return answer_with(static_cast<int>(code), kAnswerBadCommand);
}

CommandOutcome Bootloader::read_memory(std::uint32_t address, std::uint32_t count)
{
    if (count == 0 || count > kMaxReadCount) {
        ++counters_.bad_commands;
        return answer_with(kCodeRead, kAnswerBadCommand);
    }
    CommandOutcome outcome;
    outcome.code = kCodeRead;
    // A byte takes two characters, so a frame holds four bytes. The answer is made of whole
    // frames: a count of 6 gives two, the second also showing the two bytes after the range.
    for (std::uint32_t i = 0; i < count; i += 4) {
        std::string chars;
        for (std::uint32_t j = 0; j < 4; ++j) chars += hex_upper(memory_.read(address + i + j), 2);
        outcome.answer.push_back(answer_frame(chars));
    }
    return outcome;
}

CommandOutcome Bootloader::write_memory(std::uint8_t code, std::uint32_t address, std::uint32_t count,
                                        std::string_view text)
{
    // 14 header characters, two for each byte and two for the check: 64 bytes make 144 characters.
    if (count == 0 || text.size() != 2 * static_cast<std::size_t>(count) + 16) {
        ++counters_.bad_commands;
        return answer_with(code, kAnswerBadCommand);
    }
    // The data is decoded in full before memory is touched, so a bad digit or a wrong check leaves
    // the old contents in place.
    std::string bytes;
    std::uint8_t x = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        if (!parse_hex_upper(text.substr(14 + 2 * i, 2), value)) {
            ++counters_.bad_commands;
            return answer_with(code, kAnswerBadCommand);
        }
        bytes += static_cast<char>(value);
        // The check is the XOR of the data bytes alone, without the header: bytes 12 and 34 need
        // the check 26.
        x = static_cast<std::uint8_t>(x ^ value);
    }
    std::uint32_t check = 0;
    if (!parse_hex_upper(text.substr(14 + 2 * count, 2), check) || check != x) {
        ++counters_.bad_check;
        return answer_with(code, kAnswerBadCheck);
    }
    // Memory writes go to the sections and the project area; internal data
    // (protection word, MAC address, firmware record) only through 0B. The
    // bootloader below 0x8000 is never written.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + count;
    // end is one past the last byte. With code 02, 64 bytes at 77FC0 end at 78000 and are
    // accepted; one byte further the block would cross into the internal data and is refused
    // whole.
    const bool inside = code == kCodeWrite ? address >= kFirmwareStart && end <= kProtectionAddress
                                           : address >= kProtectionAddress && end <= kInternalDataEnd;
    if (!inside) {
        ++counters_.refused_writes;
        return answer_with(code, kAnswerBadAddress);
    }
    memory_.write_range(address, bytes);
    // The byte is flipped after the check has passed and the answer is still O.K., so only reading
    // back reveals it.
    if (faults_.corrupt_byte && *faults_.corrupt_byte >= address && *faults_.corrupt_byte < end)
        memory_.write(*faults_.corrupt_byte, static_cast<std::uint8_t>(memory_.read(*faults_.corrupt_byte) ^ 0xFF));
    auto outcome = answer_with(code, kAnswerOk);
    outcome.programmed = true;
    return outcome;
}

} // namespace devsim
