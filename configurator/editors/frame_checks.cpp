/*
 * Checks the rows of a receive or transmit frame list against their allowed ranges and turns the
 * first failure into a message. The check functions return just a row and a text entry, without
 * needing a language table; the two Controllo_dati functions add the wording. No failure is
 * nullopt at both levels. Rows are taken from 1 to used_rows() and checking stops at the first
 * fault, so correcting one may reveal the next.
 */
#include "configurator/editors/frame_checks.h"

#include "common/text_to_number.h"

namespace {

std::int32_t number(const FrameList& list, int row, int col)
{
    // A cell that comes back as the -1 given here fails each range starting at 0 as well as the
    // count < 1 test.
    return Text_To_Number(list.cell(row, col), -1);
}

bool in_range(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

std::optional<std::string> message(const std::optional<FrameCheckFailure>& failure, const LangTable& table,
                                   Txt prefix_entry)
{
    if (!failure) return std::nullopt;
    // Joined without separators, so any spaces around the row number must be in the table's texts.
    return table.text(prefix_entry) + std::to_string(failure->row) + table.text(failure->entry);
}

} // namespace

std::optional<FrameCheckFailure> check_receive_frames(const FrameList& list)
{
    using C = ReceiveCol;
    std::int64_t sum = 0;
    const int used = list.used_rows();
    for (int row = 1; row <= used; ++row) {
        if (!in_range(number(list, row, C::PGN), 0, kPgnMax)) return FrameCheckFailure{row, Txt::ReceivePgnRange};
        if (!in_range(number(list, row, C::SourceAddress), 0, kSourceAddressMax)) return FrameCheckFailure{row, Txt::ReceiveSourceAddressRange};
        // A row with neither transport protocol nor fast packet counts as kFrameBytes, and its
        // start byte and byte count are not looked at.
        std::int64_t size = kFrameBytes;
        if (list.is_checked(row, C::TransportProtocol) || list.is_checked(row, C::FastPacket)) {
            const std::int32_t start = number(list, row, C::StartByte);
            if (!in_range(start, 0, kMessageBytesMax)) return FrameCheckFailure{row, Txt::ReceiveStartByteRange};
            const std::int32_t count = number(list, row, C::NumBytes);
            // Added in 64 bits, so a huge count can't overflow and slip through. With start 10,
            // the largest count accepted is kMessageBytesMax - 10.
            if (count < 1 || static_cast<std::int64_t>(start) + count > kMessageBytesMax)
                return FrameCheckFailure{row, Txt::ReceiveNumBytesRange};
            size = count;
        }
        sum += size;
        // The total runs over all rows so far, so the row reported is the one that passes the
        // limit, not necessarily the largest.
        if (sum > kProfibusInputBytes) return FrameCheckFailure{row, Txt::ReceiveProfibusBytesRange};
        // The time matters only while the row is on request; whatever an unticked row holds there
        // is ignored.
        if (list.is_checked(row, C::OnRequest) && !in_range(number(list, row, C::OnReq_Time), kReceiveTimeMsMin, kTimeMsMax))
            return FrameCheckFailure{row, Txt::ReceiveTimeRange};
    }
    return std::nullopt;
}

std::optional<FrameCheckFailure> check_transmit_frames(const FrameList& list)
{
    using C = TransmitCol;
    const int used = list.used_rows();
    // Each row stands alone here; a row with several faults reports priority before PGN, then
    // source address, then time.
    for (int row = 1; row <= used; ++row) {
        if (!in_range(number(list, row, C::Priority), 0, kPriorityMax)) return FrameCheckFailure{row, Txt::TransmitPriorityRange};
        if (!in_range(number(list, row, C::PGN), 0, kPgnMax)) return FrameCheckFailure{row, Txt::TransmitPgnRange};
        if (!in_range(number(list, row, C::SourceAddress), 0, kSourceAddressMax)) return FrameCheckFailure{row, Txt::TransmitSourceAddressRange};
        if (list.is_checked(row, C::OnTimer) && !in_range(number(list, row, C::OnTimer_Time), kTransmitTimeMsMin, kTimeMsMax))
            return FrameCheckFailure{row, Txt::TransmitTimeRange};
    }
    return std::nullopt;
}

std::optional<std::string> Controllo_dati_Receive(const FrameList& list, const LangTable& table)
{
    return message(check_receive_frames(list), table, Txt::ReceiveErrorInRow);
}

std::optional<std::string> Controllo_dati_Transmit(const FrameList& list, const LangTable& table)
{
    return message(check_transmit_frames(list), table, Txt::TransmitErrorInRow);
}
