#include "configurator/editors/frame_checks.h"

#include "common/text_to_number.h"

namespace {

constexpr int kPgnMax = 0x1FFFF;
constexpr int kSourceMax = 255;
constexpr int kMessageMax = 1785;    // largest multi-packet message: 255 packets of 7 bytes
constexpr int kProfibusBytes = 244;  // what all receive frames together may fill
constexpr int kSingleFrameBytes = 8;
constexpr int kTimeMax = 10000000;

std::int32_t number(const FrameList& list, int row, int col)
{
    return Text_To_Number(list.cell(row, col), -1);
}

bool in_range(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

std::optional<std::string> message(const std::optional<FrameCheckFailure>& failure, const LangTable& table,
                                   int prefix_entry)
{
    if (!failure) return std::nullopt;
    return table.text(prefix_entry) + std::to_string(failure->row) + table.text(failure->entry);
}

} // namespace

std::optional<FrameCheckFailure> check_receive_frames(const FrameList& list)
{
    // Receive columns: 1 PGN, 2 Source, 3 Transport, 4 Fast Packet, 5 Start, 6 Count,
    // 7 Cancel Data, 8 On Request, 9 Time(ms), 10 Mnemonic.
    std::int64_t sum = 0;
    for (int row = 1; row <= kFrameRows; ++row) {
        if (is_blank(list.cell(row, 1))) break;
        if (!in_range(number(list, row, 1), 0, kPgnMax)) return FrameCheckFailure{row, 518};
        if (!in_range(number(list, row, 2), 0, kSourceMax)) return FrameCheckFailure{row, 519};
        std::int64_t size = kSingleFrameBytes;
        if (list.is_checked(row, 3) || list.is_checked(row, 4)) {
            const std::int32_t start = number(list, row, 5);
            if (!in_range(start, 0, kMessageMax)) return FrameCheckFailure{row, 520};
            const std::int32_t count = number(list, row, 6);
            if (count < 1 || static_cast<std::int64_t>(start) + count > kMessageMax)
                return FrameCheckFailure{row, 521};
            size = count;
        }
        sum += size;
        if (sum > kProfibusBytes) return FrameCheckFailure{row, 522};
        if (list.is_checked(row, 8) && !in_range(number(list, row, 9), 2, kTimeMax))
            return FrameCheckFailure{row, 523};
    }
    return std::nullopt;
}

std::optional<FrameCheckFailure> check_transmit_frames(const FrameList& list)
{
    // Transmit columns: 1 Priority, 2 PGN, 3 Source, 4 On Request, 5 Data Change,
    // 6 On Timer, 7 Time(ms), 8 Mnemonic.
    for (int row = 1; row <= kFrameRows; ++row) {
        if (is_blank(list.cell(row, 1))) break;
        if (!in_range(number(list, row, 1), 0, 7)) return FrameCheckFailure{row, 616};
        if (!in_range(number(list, row, 2), 0, kPgnMax)) return FrameCheckFailure{row, 617};
        if (!in_range(number(list, row, 3), 0, kSourceMax)) return FrameCheckFailure{row, 618};
        if (list.is_checked(row, 6) && !in_range(number(list, row, 7), 1, kTimeMax))
            return FrameCheckFailure{row, 619};
    }
    return std::nullopt;
}

std::optional<std::string> Controllo_dati_Receive(const FrameList& list, const LangTable& table)
{
    return message(check_receive_frames(list), table, 517);
}

std::optional<std::string> Controllo_dati_Transmit(const FrameList& list, const LangTable& table)
{
    return message(check_transmit_frames(list), table, 615);
}
