/*
 * Finds where a frame row or a number text means something other than it shows, and supplies the
 * words and column headers for telling the user. Ticks are read through generator_check_on and
 * numbers through Try_Text_To_Number. The list is only read, never changed.
 */
#include "configurator/editors/row_advice.h"

#include "common/text_to_number.h"

#include <array>

namespace {

bool blank(std::string_view text)
{
    // Unsigned, so that UTF-8 bytes above 127 do not turn negative and pass as blanks; tabs and
    // control characters do count as blank.
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

bool ticked(const FrameList& list, int row, int col)
{
    return generator_check_on(list.cell(row, col));
}

// In ReceiveCol order, since frame_column_header indexes it with col - 1.
constexpr std::array<Txt, 10> kReceiveHeaders = {
    Txt::ReceivePgnHeader,       Txt::ReceiveSourceAddressHeader, Txt::ReceiveTransportProtocolHeader,
    Txt::ReceiveFastPacketHeader, Txt::ReceiveStartByteHeader,    Txt::ReceiveNumBytesHeader,
    Txt::ReceiveCancelDataHeader, Txt::ReceiveOnRequestHeader,    Txt::ReceiveTimeHeader,
    Txt::ReceiveMnemonicHeader};
constexpr std::array<Txt, 8> kTransmitHeaders = {
    Txt::TransmitPriorityHeader,  Txt::TransmitPgnHeader,   Txt::TransmitSourceAddressHeader,
    Txt::TransmitOnRequestHeader, Txt::TransmitDataChangeHeader, Txt::TransmitOnTimerHeader,
    Txt::TransmitTimeHeader,      Txt::TransmitMnemonicHeader};

} // namespace

std::vector<int> single_frame_ignored_columns(const FrameList& list, int row)
{
    using C = ReceiveCol;
    if (ticked(list, row, C::TransportProtocol) || ticked(list, row, C::FastPacket)) return {};
    std::vector<int> cols;
    const std::string& start = list.cell(row, C::StartByte);
    const std::string& count = list.cell(row, C::NumBytes);
    // An empty result also compares unequal to 0, so a text that is no number is reported too; the
    // byte count below works the same way with 8.
    if (!blank(start) && Try_Text_To_Number(start) != 0) cols.push_back(C::StartByte);
    if (!blank(count) && Try_Text_To_Number(count) != kFrameBytes) cols.push_back(C::NumBytes);
    return cols;
}

bool transmit_without_trigger(const FrameList& list, int row)
{
    using C = TransmitCol;
    return !ticked(list, row, C::OnRequest) && !ticked(list, row, C::DataChange) && !ticked(list, row, C::OnTimer);
}

std::optional<std::int32_t> reads_unlike_it_looks(std::string_view text)
{
    const std::optional<std::int32_t> value = Try_Text_To_Number(text);
    if (!value) return std::nullopt;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || text[at] != '-') return std::nullopt;
    const std::string_view digits = text.substr(at + 1);
    // Only hex patterns can surprise: "-10" is decimal and looks as it reads, while "-$FFFFFFF6"
    // negates a pattern worth -10 and gives 10.
    const bool hex = !digits.empty() && (digits[0] == '$' || digits[0] == 'x' || digits[0] == 'X' ||
                                         (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')));
    // "-$10" reads as -16, as it looks; a pattern with its top bit set does not.
    if (!hex || *value <= 0) return std::nullopt;
    return value;
}

std::string number_reading(std::string_view text)
{
    if (const auto value = Try_Text_To_Number(text)) return "reads as " + std::to_string(*value);
    if (blank(text)) return "is empty";
    // Reached only after the conversion failed and the text proved not blank, so a number's shape
    // here means its value did not fit.
    if (Has_Number_Shape(text)) return "is too large for a whole number (2147483647 at most)";
    return "is no number";
}

Txt frame_column_header(bool receive, int col)
{
    // A column outside the table gives Txt::None, which frame_column_header_text turns into an
    // empty string without asking the language table.
    if (receive) return col >= 1 && col <= 10 ? kReceiveHeaders[static_cast<std::size_t>(col - 1)] : Txt::None;
    return col >= 1 && col <= 8 ? kTransmitHeaders[static_cast<std::size_t>(col - 1)] : Txt::None;
}

std::string frame_column_header_text(bool receive, int col, const LangTable& table)
{
    const Txt entry = frame_column_header(receive, col);
    return entry == Txt::None ? std::string() : table.text(entry);
}
