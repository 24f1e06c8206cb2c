#include "configurator/buslog/log_formats.h"

#include "common/hex_digits.h"

#include <array>
#include <cstdint>

namespace {

constexpr LogFormatName kNames[] = {
    {LogFormat::CandumpLog, "candump-log", "candump -l"},
    {LogFormat::CandumpScreen, "candump", "candump screen output"},
    {LogFormat::CanboatPlain, "canboat", "canboat plain text"},
    {LogFormat::YachtRaw, "yd-raw", "Yacht Devices raw"},
};

constexpr std::uint32_t kMax29 = 0x1FFFFFFF;
constexpr std::uint32_t kMax11 = 0x7FF;
constexpr std::uint32_t kErrorFlag = 0x20000000; // candump's CAN_ERR_FLAG

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whitespace-separated words of a line, read one after the other.
struct Words {
    std::string_view rest;
    std::string_view next()
    {
        std::size_t i = 0;
        while (i < rest.size() && is_blank(rest[i])) ++i;
        std::size_t j = i;
        while (j < rest.size() && !is_blank(rest[j])) ++j;
        const std::string_view word = rest.substr(i, j - i);
        rest.remove_prefix(j);
        return word;
    }
    bool done() const
    {
        for (char c : rest)
            if (!is_blank(c)) return false;
        return true;
    }
};

bool parse_hex(std::string_view text, std::uint32_t& value)
{
    const auto v = hex_value(text);
    if (v) value = *v;
    return v.has_value();
}

bool parse_decimal(std::string_view text, std::uint32_t& value, std::uint32_t max)
{
    if (text.empty() || text.size() > 9) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (v > max) return false;
    value = v;
    return true;
}

// "1436509052.249713": seconds with an optional fraction.
bool parse_seconds(std::string_view text, double& seconds)
{
    const std::size_t dot = text.find('.');
    const std::string_view int_part = text.substr(0, dot);
    if (int_part.size() > 10 || int_part.empty()) return false;
    double w = 0;
    for (char c : int_part) {
        if (c < '0' || c > '9') return false;
        w = w * 10 + (c - '0');
    }
    double f = 0, scale = 1;
    if (dot != std::string_view::npos) {
        const std::string_view frac = text.substr(dot + 1);
        if (frac.empty() || frac.size() > 9) return false;
        for (char c : frac) {
            if (c < '0' || c > '9') return false;
            f = f * 10 + (c - '0');
            scale *= 10;
        }
    }
    seconds = w + f / scale;
    return true;
}

// "19:07:21.014": seconds since midnight.
bool parse_time_of_day(std::string_view text, double& seconds)
{
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
    std::uint32_t h = 0, m = 0;
    double s = 0;
    if (!parse_decimal(text.substr(0, 2), h, 23) || !parse_decimal(text.substr(3, 2), m, 59)) return false;
    if (!parse_seconds(text.substr(6), s) || s >= 61) return false;
    seconds = h * 3600.0 + m * 60.0 + s;
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// canboat's "2011-11-24-22:42:04.388", also "2011-11-24T22:42:04.388Z".
bool parse_date_time(std::string_view text, double& seconds)
{
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != '-' && text[10] != 'T' && text[10] != ' '))
        return false;
    std::uint32_t y = 0, mo = 0, d = 0;
    if (!parse_decimal(text.substr(0, 4), y, 9999) || !parse_decimal(text.substr(5, 2), mo, 12) || mo == 0 ||
        !parse_decimal(text.substr(8, 2), d, 31) || d == 0)
        return false;
    double tod = 0;
    if (!parse_time_of_day(text.substr(11), tod)) return false;
    seconds = static_cast<double>(days_from_civil(y, mo, d)) * 86400.0 + tod;
    return true;
}

// An identifier of 3 hex digits is an 11-bit one, of 8 a 29-bit one.
// candump marks its error frames with bit 29 (CAN_ERR_FLAG).
LineFault read_identifier(std::string_view text, LogRecord& r, bool any_width, bool error_flag = true)
{
    std::uint32_t id = 0;
    if (!parse_hex(text, id)) return LineFault::BadIdentifier;
    r.error_frame = false;
    if (text.size() == 8 || (any_width && id > kMax11)) {
        if (error_flag && (id & kErrorFlag)) {
            r.error_frame = true;
            id &= kMax29;
        } else if (id > kMax29) {
            return LineFault::BadIdentifier;
        }
        r.extended = true;
    } else if (text.size() <= 3 || any_width) {
        if (id > kMax11) return LineFault::BadIdentifier;
        r.extended = false;
    } else {
        return LineFault::BadIdentifier;
    }
    r.id = id;
    return LineFault::None;
}

LineFault read_hex_run(std::string_view hex, LogRecord& r)
{
    if (hex.size() % 2) return LineFault::BadLength;
    if (hex.size() > 16) return LineFault::TooManyBytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto byte = hex_byte(hex[i], hex[i + 1]);
        if (!byte) return LineFault::BadByte;
        r.data[i / 2] = *byte;
    }
    r.length = static_cast<std::uint16_t>(hex.size() / 2);
    return LineFault::None;
}

LineFault read_byte_word(std::string_view word, std::uint8_t& byte)
{
    if (word.size() > 2) return LineFault::BadByte;
    const auto v = hex_value(word);
    if (!v) return LineFault::BadByte;
    byte = static_cast<std::uint8_t>(*v);
    return LineFault::None;
}

LineFault parse_candump_log(std::string_view line, LogRecord& r)
{
    Words w{line};
    const std::string_view stamp = w.next();
    if (stamp.size() < 3 || stamp.front() != '(' || stamp.back() != ')') return LineFault::NotAFrame;
    const std::string_view iface = w.next();
    const std::string_view frame = w.next();
    if (iface.empty() || frame.empty()) return LineFault::NotAFrame;
    const std::size_t hash = frame.find('#');
    if (hash == std::string_view::npos) return LineFault::NotAFrame;
    if (!parse_seconds(stamp.substr(1, stamp.size() - 2), r.time)) return LineFault::BadTime;
    r.has_time = true;
    r.kind = LogRecord::Kind::Frame;
    if (const LineFault f = read_identifier(frame.substr(0, hash), r, false); f != LineFault::None) return f;
    const std::string_view data = frame.substr(hash + 1);
    if (!data.empty() && data.front() == '#') return LineFault::FdFrame;
    if (!data.empty() && (data.front() == 'R' || data.front() == 'r')) return LineFault::RemoteFrame;
    if (const LineFault f = read_hex_run(data, r); f != LineFault::None) return f;
    // Newer candump versions add a direction flag ("T" or "R"); nothing else may follow.
    const std::string_view flag = w.next();
    if (!flag.empty() && !(flag.size() == 1 && (flag[0] == 'T' || flag[0] == 'R'))) return LineFault::NotAFrame;
    return w.done() ? LineFault::None : LineFault::NotAFrame;
}

LineFault parse_candump_screen(std::string_view line, LogRecord& r)
{
    Words w{line};
    std::string_view word = w.next();
    r.has_time = false;
    if (!word.empty() && word.front() == '(') {
        if (word.size() < 3 || word.back() != ')') return LineFault::NotAFrame;
        if (!parse_seconds(word.substr(1, word.size() - 2), r.time)) return LineFault::BadTime;
        r.has_time = true;
        word = w.next();
    }
    const std::string_view iface = word;
    const std::string_view id = w.next();
    const std::string_view count = w.next();
    if (iface.empty() || id.empty() || count.size() < 3 || count.front() != '[' || count.back() != ']')
        return LineFault::NotAFrame;
    r.kind = LogRecord::Kind::Frame;
    if (const LineFault f = read_identifier(id, r, false); f != LineFault::None) return f;
    std::uint32_t n = 0;
    if (!parse_decimal(count.substr(1, count.size() - 2), n, 64)) return LineFault::BadLength;
    if (n > 8) return LineFault::TooManyBytes;
    std::uint32_t got = 0;
    for (std::string_view b = w.next(); !b.empty(); b = w.next()) {
        if (b == "remote") return LineFault::RemoteFrame;
        if (b.front() == '\'') break; // candump -a: the bytes as text
        if (got == 8) return LineFault::TooManyBytes;
        if (const LineFault f = read_byte_word(b, r.data[got]); f != LineFault::None) return f;
        ++got;
    }
    if (got != n) return LineFault::BadLength;
    r.length = static_cast<std::uint16_t>(n);
    return LineFault::None;
}

LineFault parse_yacht_raw(std::string_view line, LogRecord& r)
{
    Words w{line};
    const std::string_view time = w.next();
    const std::string_view dir = w.next();
    if (time.size() < 8 || time[2] != ':' || !(dir == "R" || dir == "T")) return LineFault::NotAFrame;
    if (!parse_time_of_day(time, r.time)) return LineFault::BadTime;
    r.has_time = true;
    r.kind = LogRecord::Kind::Frame;
    if (const LineFault f = read_identifier(w.next(), r, true, false); f != LineFault::None) return f;
    std::uint32_t got = 0;
    for (std::string_view b = w.next(); !b.empty(); b = w.next()) {
        if (got == 8) return LineFault::TooManyBytes;
        if (const LineFault f = read_byte_word(b, r.data[got]); f != LineFault::None) return f;
        ++got;
    }
    r.length = static_cast<std::uint16_t>(got);
    return LineFault::None;
}

LineFault parse_canboat(std::string_view line, LogRecord& r)
{
    // time, priority, PGN, source, destination, length, then the bytes
    std::array<std::string_view, 6> head;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos && i + 1 < head.size()) return LineFault::NotAFrame;
        head[i] = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    if (!parse_date_time(head[0], r.time)) {
        // A line of numbers behind an unreadable time is still a frame line gone wrong.
        std::uint32_t pgn = 0;
        return parse_decimal(head[2], pgn, 0x1FFFF) ? LineFault::BadTime : LineFault::NotAFrame;
    }
    r.has_time = true;
    r.kind = LogRecord::Kind::Message;
    std::uint32_t prio = 0, pgn = 0, src = 0, dst = 0, len = 0;
    if (!parse_decimal(head[1], prio, 7) || !parse_decimal(head[2], pgn, 0x1FFFF) ||
        !parse_decimal(head[3], src, 255) || !parse_decimal(head[4], dst, 255))
        return LineFault::BadIdentifier;
    if (!parse_decimal(head[5], len, 999999)) return LineFault::BadLength;
    if (len > kLogMaxBytes) return LineFault::TooManyBytes;
    r.priority = static_cast<std::uint8_t>(prio);
    r.pgn = pgn;
    r.source = static_cast<std::uint8_t>(src);
    r.destination = static_cast<std::uint8_t>(dst);
    std::uint32_t got = 0;
    while (!line.empty()) {
        const std::size_t comma = line.find(',');
        std::string_view b = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        while (!b.empty() && is_blank(b.back())) b.remove_suffix(1);
        while (!b.empty() && is_blank(b.front())) b.remove_prefix(1);
        if (got == len) return LineFault::TooManyBytes;
        if (const LineFault f = read_byte_word(b, r.data[got]); f != LineFault::None) return f;
        ++got;
    }
    if (got != len) return LineFault::BadLength;
    r.length = static_cast<std::uint16_t>(len);
    return LineFault::None;
}

} // namespace

std::span<const LogFormatName> log_format_names()
{
    return kNames;
}

std::optional<LogFormat> log_format_from_name(std::string_view name)
{
    for (const LogFormatName& n : kNames)
        if (name == n.name) return n.format;
    return std::nullopt;
}

const char* log_format_title(LogFormat format)
{
    for (const LogFormatName& n : kNames)
        if (n.format == format) return n.title;
    return "";
}

const char* line_fault_text(LineFault fault)
{
    switch (fault) {
    case LineFault::None: return "";
    case LineFault::NotAFrame: return "not a frame";
    case LineFault::BadTime: return "unreadable time";
    case LineFault::BadIdentifier: return "bad identifier";
    case LineFault::BadLength: return "byte count does not match the bytes";
    case LineFault::TooManyBytes: return "too many bytes";
    case LineFault::BadByte: return "bad data byte";
    case LineFault::RemoteFrame: return "remote request frame (no data)";
    case LineFault::FdFrame: return "CAN FD frame (not NMEA 2000)";
    case LineFault::Binary: return "binary data";
    case LineFault::TooLong: return "line too long";
    case LineFault::FastBadLength: return "fast-packet length out of 1 to 223 bytes";
    case LineFault::FastPastEnd: return "fast-packet frame counter past the message's end";
    }
    return "";
}

LineFault parse_log_line(LogFormat format, std::string_view line, LogRecord& record)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return LineFault::Binary;
    switch (format) {
    case LogFormat::CandumpLog: return parse_candump_log(line, record);
    case LogFormat::CandumpScreen: return parse_candump_screen(line, record);
    case LogFormat::CanboatPlain: return parse_canboat(line, record);
    case LogFormat::YachtRaw: return parse_yacht_raw(line, record);
    }
    return LineFault::NotAFrame;
}

std::optional<LogFormat> detect_log_format(std::string_view head)
{
    constexpr int kLines = 200;
    std::array<int, std::size(kNames)> read{};
    LogRecord record;
    int lines = 0;
    while (!head.empty() && lines < kLines) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        if (line.size() > kMaxLogLine) continue;
        ++lines;
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (parse_log_line(kNames[i].format, line, record) == LineFault::None) ++read[i];
    }
    std::optional<LogFormat> best;
    int most = 0;
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (read[i] > most) {
            most = read[i];
            best = kNames[i].format;
        }
    return best;
}
