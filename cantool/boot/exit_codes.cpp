/*
 * Supplies the meaning of each exit status as one table in ascending order.
 */
#include "cantool/boot/exit_codes.h"

const std::vector<ExitCodeText>& exit_code_table()
{
    // Built on the first call and kept for the program's lifetime, so the returned reference stays
    // valid.
    static const std::vector<ExitCodeText> table = {
        {0, "every requested step ended OK"},
        {2, "device not found"},
        {3, "protection word refused"},
        {4, "firmware or configuration file not found"},
        {5, "write error (or a read-back that could not be made)"},
        {6, "read-back differs from the file"},
        {7, "serial port error (also: port in use)"},
        {8, "image empty or too large for its area (nothing was sent)"},
        {9, "configuration read, but its checksum does not hold (--read-config)"},
        {64, "bad command line"},
    };
    return table;
}
