/*
 * Pairs the exit statuses of runs without a window with the words for them, in one table that the
 * help text lists and the failure message of such a run searches by number.
 */
#include "cantool/boot/command/exit_codes.h"

namespace {
// The numbers come from ToolExit alone; this adds the words.
int n(ToolExit e)
{
    return static_cast<int>(e);
}
} // namespace

const std::vector<ExitCodeText>& exit_code_table()
{
    // Built at the first call and kept for the life of the program, so callers may hold on to the
    // reference. Stopped_In_Window has no row, so a search for it finds nothing.
    static const std::vector<ExitCodeText> table = {
        {n(ToolExit::Ok), "every requested step ended OK"},
        {n(ToolExit::Device_Not_Found), "device not found"},
        {n(ToolExit::Protection_Refused), "protection word refused"},
        {n(ToolExit::File_Not_Found), "firmware or configuration file not found"},
        {n(ToolExit::Write_Error), "write error, a read-back that could not be made, a run stopped before its end, or a line that spoils the data"},
        {n(ToolExit::Verify_Mismatch), "read-back differs from the file"},
        {n(ToolExit::Port_Error), "serial port error (also: port in use)"},
        {n(ToolExit::Image_Refused), "image empty or too large for its area (nothing was sent)"},
        {n(ToolExit::Config_Checksum_Bad), "configuration read, but its checksum does not hold (--read-config)"},
        {n(ToolExit::Batch_Failed), "--batch: at least one job did not end OK or did not run (see its results)"},
        {n(ToolExit::Usage), "bad command line (--batch: a bad manifest; no job was started)"},
    };
    return table;
}
