#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "configurator/buslog/log_record.h"

// The recorded-log formats the scan reads, one record a line.
enum class LogFormat {
    CandumpLog,    // candump -l / -L: "(1436509052.249713) can0 09F8017F#50C3B81347B4A1F6"
    CandumpScreen, // candump: "  can0  09F8017F   [8]  50 C3 B8 13 47 B4 A1 F6"
    CanboatPlain,  // "2011-11-24-22:42:04.388,2,127251,36,255,8,7d,0b,7d,02,00,ff,ff,ff"
    YachtRaw,      // Yacht Devices: "19:07:21.014 R 09F8017F 50 C3 B8 13 47 B4 A1 F6"
};

struct LogFormatName {
    LogFormat format;
    const char* name;  // as --format takes it
    const char* title; // as reports show it
};
std::span<const LogFormatName> log_format_names();
std::optional<LogFormat> log_format_from_name(std::string_view name);
const char* log_format_title(LogFormat format);

// Why a line is not a frame; the words of the line report.
enum class LineFault {
    None,
    NotAFrame,     // comment, header, or anything the format does not read
    BadTime,
    BadIdentifier,
    BadLength,     // the byte count does not match the bytes, or a wrong digit count
    TooManyBytes,
    BadByte,
    RemoteFrame,   // a remote request carries no data
    FdFrame,       // CAN FD, not NMEA 2000
    Binary,        // control characters or NUL bytes
    TooLong,       // longer than any frame line
    FastBadLength, // a fast-packet first frame naming 0 or more than 223 bytes
    FastPastEnd,   // a fast-packet frame counter past the message's last frame
};
const char* line_fault_text(LineFault fault);

// Reads one line (without its line end) into `record`.
LineFault parse_log_line(LogFormat format, std::string_view line, LogRecord& record);

// The format whose reader takes most of these first lines; nothing when no
// line is read by any.
std::optional<LogFormat> detect_log_format(std::string_view head);

// The longest line any format writes (canboat's plain text of a 1785-byte message).
inline constexpr std::size_t kMaxLogLine = 12000;
