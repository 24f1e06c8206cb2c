#pragma once
#include <QString>
#include <QStringList>

enum class StartProgramResult {
    FailedToStart, // returned at once
    Finished,      // the program ended within the limit
    TimedOut       // still running at the limit; it goes on by itself
};

inline constexpr int kStartProgramLimitMs = 150000;

// Starts `program` with `arguments` (a list: no shell ever reads them) in the
// current folder and waits until it ends, at most `limit_ms`. Meanwhile the
// windows keep repainting and their timers run, but user input and window
// closing are swallowed, so nothing can start twice or vanish under the
// wait. `tipo` 0 asks for the program's window to be shown; other values
// would hide it where the system allows (on Linux a program shows itself).
// When it ended within the limit, `exit_code` (if given) receives its exit
// status (-1 when it crashed).
StartProgramResult Start_Program(const QString& program, const QStringList& arguments, int tipo,
                                 int limit_ms = kStartProgramLimitMs, int* exit_code = nullptr);
