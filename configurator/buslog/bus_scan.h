#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "configurator/buslog/fast_packet.h"
#include "configurator/buslog/log_formats.h"
#include "configurator/pgn/pgn_database.h"

// What a bus log holds, one row per PGN and source address.

inline constexpr std::size_t kLastMessages = 3;     // kept per row for decoding
inline constexpr std::size_t kMaxLineReports = 1000; // lines named one by one; the rest are counted
inline constexpr double kFastPacketIdleSeconds = 2.0; // a fast-packet message silent this long will not complete

struct LastMessage {
    double time = 0;
    std::vector<std::uint8_t> bytes;
};

struct ScanRow {
    std::uint32_t pgn = 0;
    std::uint8_t source = 0;
    std::string name;            // canboat's, of the last message's definition
    PgnType transport = PgnType::Other;
    std::uint32_t min_length = 0, max_length = 0; // bytes of a message
    std::uint64_t count = 0;     // messages (a fast-packet message counts once)
    std::uint64_t incomplete = 0; // fast-packet messages that never completed
    bool timed = false;
    double first = 0, last = 0;  // seconds, the log's clock
    std::optional<std::uint32_t> interval_ms; // canboat's TransmissionInterval
    std::optional<std::uint64_t> device_name; // NAME its source address claimed (PGN 60928)
    std::vector<std::uint8_t> name_addresses; // every address that NAME claimed in the log
    std::deque<LastMessage> last_messages;    // newest last

    bool fast() const { return transport == PgnType::Fast; }
    // Messages per second between the first and the last; nothing without two timed messages.
    std::optional<double> rate_hz() const;
};

struct LineReport {
    std::filesystem::path file;
    std::uint64_t line = 0; // from 1
    LineFault fault = LineFault::None;
    std::string text;       // the line's start, printable
};

struct FileSummary {
    std::filesystem::path file;
    LogFormat format = LogFormat::CandumpLog;
    std::uint64_t lines = 0, frames = 0;
};

struct ScanTotals {
    std::uint64_t frames = 0, messages = 0;
    std::uint64_t standard_frames = 0;  // 11-bit identifiers: not NMEA 2000
    std::uint64_t error_frames = 0;     // candump's error frames: a bus at another bit rate, or a fault
    std::uint64_t data_page_frames = 0; // the extended data page set: not NMEA 2000
    std::uint64_t bad_lines = 0;        // every line that is not a frame
    std::uint64_t incomplete = 0;
};

// Adds records one by one; memory holds the rows and the open fast-packet
// messages, never the log.
class BusScan {
public:
    explicit BusScan(const PgnDatabase& db);

    void add(const LogRecord& record, const std::filesystem::path& file, std::uint64_t line);
    void bad_line(const std::filesystem::path& file, std::uint64_t line, LineFault fault, std::string_view text);
    // The end of the logs: open messages count as incomplete, NAMEs are joined to rows, rows sorted.
    void finish();

    const std::vector<ScanRow>& rows() const { return rows_; }
    const ScanTotals& totals() const { return totals_; }
    const std::vector<LineReport>& line_reports() const { return reports_; }

private:
    ScanRow& row(std::uint32_t pgn, std::uint8_t source);
    void message(std::uint32_t pgn, std::uint8_t source, std::span<const std::uint8_t> bytes, const LogRecord& r);
    void frame(std::uint32_t pgn, std::uint8_t source, std::span<const std::uint8_t> bytes, const LogRecord& r,
               const std::filesystem::path& file, std::uint64_t line);
    PgnType transport(std::uint32_t pgn);

    const PgnDatabase& db_;
    std::vector<ScanRow> rows_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
    std::unordered_map<std::uint32_t, PgnType> transports_;
    FastPacketAssembler fast_;
    std::uint64_t fast_frames_ = 0;
    double now_ = 0;
    bool timed_ = false;
    std::unordered_map<std::uint8_t, std::uint64_t> claims_; // source address → NAME, the latest claim
    std::vector<std::pair<std::uint64_t, std::uint8_t>> claimed_; // every (NAME, address) seen
    ScanTotals totals_;
    std::vector<LineReport> reports_;
};

struct ScanResult {
    bool ok = false;
    std::string error; // the file and the reason, in one line
    std::vector<FileSummary> files;
};

// Reads the logs one after the other into `scan` in one streaming pass each.
// `format` forces the format; without it each file's first lines decide.
// `progress` hears the bytes read so far and the total of all files, and
// answers false to stop the scan.
ScanResult scan_log_files(const std::vector<std::filesystem::path>& files, std::optional<LogFormat> format,
                          BusScan& scan,
                          const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress = {});
