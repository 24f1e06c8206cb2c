/*
 * Gathers check's reasons for a list row, a setting or a line of the data map into one text, empty
 * when there is no refusal.
 */
#include "configurator/datamap/report.h"

namespace {

void join(std::string& to, const std::string& reason)
{
    // Drops a reason already contained in the text, so the same mark reached by two paths appears
    // once.
    if (reason.empty() || to.find(reason) != std::string::npos) return;
    to += (to.empty() ? "" : "; ") + reason;
}

} // namespace

std::string row_refusal(const ReportInput& in, ReportList list, int row)
{
    std::string out;
    for (const ReportMark& m : in.marks)
        if (m.list == list && m.row == row) join(out, m.reason);
    return out;
}

std::string setting_refusal(const ReportInput& in, const std::string& element)
{
    std::string out;
    for (const ReportMark& m : in.marks)
        if (m.list == ReportList::Settings && m.column == element) join(out, m.reason);
    return out;
}

std::string map_row_refusal(const ReportInput& in, const DataArea& area, const MapRow& row)
{
    std::string out = row_refusal(in, area.input ? ReportList::Receive : ReportList::Transmit, row.block->row);
    // Bytes count from 0, so the one numbered kProfibusLimit is the first too many. A row that
    // merely ends past the limit is marked too.
    if (row.last_byte >= kProfibusLimit) {
        join(out, "PROFIBUS " + std::string(area.input ? "input" : "output") + " bytes past " +
                      std::to_string(kProfibusLimit - 1) + ": a DP slave exchanges at most " +
                      std::to_string(kProfibusLimit));
        // Marks with row 0 concern the list as a whole; they are added just to the rows past the
        // limit.
        for (const ReportMark& m : in.marks)
            if (m.row == 0 && m.list == (area.input ? ReportList::Receive : ReportList::Transmit)) join(out, m.reason);
    }
    return out;
}
