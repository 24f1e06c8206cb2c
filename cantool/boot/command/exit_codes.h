#pragma once
#include <vector>

// Exit status of a run without a window: 0 only when every requested step
// ended OK; otherwise the first failure decides.
enum class ToolExit : int {
    Ok = 0,
    Device_Not_Found = 2,
    Protection_Refused = 3,
    File_Not_Found = 4,
    Write_Error = 5,
    Verify_Mismatch = 6,
    Port_Error = 7,
    Image_Refused = 8,
    Config_Checksum_Bad = 9,
    // With a window only: the user stopped the automatic run there (Stop, or
    // Yes to the question when closing during the run). A run without a
    // window that is stopped (SIGINT, SIGTERM) ends with Write_Error.
    Stopped_In_Window = 10,
    // --batch only: at least one job of the manifest did not end OK (or did
    // not run); the results say which and why.
    Batch_Failed = 11,
    Usage = 64,
};

struct ExitCodeText {
    int code;
    const char* meaning;
};

const std::vector<ExitCodeText>& exit_code_table();
