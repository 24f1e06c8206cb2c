#include "configurator/buslog/bus_scan.h"

#include "configurator/generators/can_identifier.h"
#include "configurator/buslog/pgn_decode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kAddressClaim = 60928;
constexpr std::size_t kChunk = 1u << 20;
constexpr std::size_t kDetectBytes = 64u * 1024u;
constexpr std::size_t kExcerpt = 80;
constexpr std::uint64_t kSweepEvery = 4096; // fast-packet frames between looks for idle messages

std::string printable(std::string_view text)
{
    std::string out;
    for (char c : text.substr(0, kExcerpt)) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    if (text.size() > kExcerpt) out += "...";
    return out;
}

std::uint64_t little_endian(std::span<const std::uint8_t> b)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return v;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::optional<double> ScanRow::rate_hz() const
{
    if (!timed || count < 2 || last <= first) return std::nullopt;
    return static_cast<double>(count - 1) / (last - first);
}

BusScan::BusScan(const PgnDatabase& db)
    : db_(db), fast_([this](std::uint32_t pgn, std::uint8_t source) {
          ++row(pgn, source).incomplete;
          ++totals_.incomplete;
      })
{
}

PgnType BusScan::transport(std::uint32_t pgn)
{
    const auto it = transports_.find(pgn);
    if (it != transports_.end()) return it->second;
    return transports_[pgn] = pgn_transport(pgn, db_);
}

ScanRow& BusScan::row(std::uint32_t pgn, std::uint8_t source)
{
    const std::uint32_t key = (pgn << 8) | source;
    const auto it = index_.find(key);
    if (it != index_.end()) return rows_[it->second];
    index_.emplace(key, rows_.size());
    ScanRow& r = rows_.emplace_back();
    r.pgn = pgn;
    r.source = source;
    r.transport = transport(pgn);
    const auto variants = db_.find(pgn);
    if (!variants.empty()) r.interval_ms = variants.front().interval_ms;
    return r;
}

void BusScan::message(std::uint32_t pgn, std::uint8_t source, std::span<const std::uint8_t> bytes, const LogRecord& rec)
{
    ScanRow& r = row(pgn, source);
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (r.count == 0 || length < r.min_length) r.min_length = length;
    r.max_length = std::max(r.max_length, length);
    if (rec.has_time) {
        if (!r.timed) r.first = rec.time;
        r.timed = true;
        r.last = rec.time;
    }
    ++r.count;
    ++totals_.messages;
    if (r.last_messages.size() == kLastMessages) {
        // Reuse the oldest buffer: no allocation once a row has its three.
        LastMessage oldest = std::move(r.last_messages.front());
        r.last_messages.pop_front();
        oldest.bytes.assign(bytes.begin(), bytes.end());
        oldest.time = rec.time;
        r.last_messages.push_back(std::move(oldest));
    } else {
        r.last_messages.push_back(LastMessage{rec.time, {bytes.begin(), bytes.end()}});
    }
    if (pgn == kAddressClaim && bytes.size() >= 8) {
        const std::uint64_t name = little_endian(bytes);
        claims_[source] = name;
        const std::pair<std::uint64_t, std::uint8_t> seen{name, source};
        if (std::find(claimed_.begin(), claimed_.end(), seen) == claimed_.end() && claimed_.size() < 4096)
            claimed_.push_back(seen);
    }
}

void BusScan::frame(std::uint32_t pgn, std::uint8_t source, std::span<const std::uint8_t> bytes, const LogRecord& rec,
                    const fs::path& file, std::uint64_t line)
{
    if (transport(pgn) != PgnType::Fast) {
        message(pgn, source, bytes, rec);
        return;
    }
    if (rec.has_time) {
        now_ = rec.time;
        timed_ = true;
    }
    if (++fast_frames_ % kSweepEvery == 0 && timed_ && fast_.open_messages() > 0)
        fast_.expire(now_, kFastPacketIdleSeconds);
    switch (fast_.add(pgn, source, bytes, rec.time)) {
    case FastPacketAssembler::Outcome::Complete:
        message(pgn, source, fast_.message(), rec);
        break;
    case FastPacketAssembler::Outcome::Pending:
        break;
    case FastPacketAssembler::Outcome::BadLength:
        bad_line(file, line, LineFault::FastBadLength, {});
        break;
    case FastPacketAssembler::Outcome::PastEnd:
        bad_line(file, line, LineFault::FastPastEnd, {});
        break;
    case FastPacketAssembler::Outcome::TooShort:
        bad_line(file, line, LineFault::BadLength, {});
        break;
    }
}

void BusScan::add(const LogRecord& rec, const fs::path& file, std::uint64_t line)
{
    ++totals_.frames;
    const std::span<const std::uint8_t> bytes(rec.data.data(), rec.length);
    if (rec.kind == LogRecord::Kind::Message) {
        // canboat's plain text: up to 8 bytes of a fast-packet PGN are one
        // frame of it; more are the whole message.
        if (rec.length <= 8)
            frame(rec.pgn, rec.source, bytes, rec, file, line);
        else
            message(rec.pgn, rec.source, bytes, rec);
        return;
    }
    if (rec.error_frame) {
        ++totals_.error_frames;
        return;
    }
    if (!rec.extended) {
        ++totals_.standard_frames;
        return;
    }
    const CanIdentifier id = decode_can_identifier(rec.id);
    if (id.extended_data_page()) {
        ++totals_.data_page_frames;
        return;
    }
    frame(id.pgn(), id.source, bytes, rec, file, line);
}

void BusScan::bad_line(const fs::path& file, std::uint64_t line, LineFault fault, std::string_view text)
{
    ++totals_.bad_lines;
    if (reports_.size() < kMaxLineReports) reports_.push_back(LineReport{file, line, fault, printable(text)});
}

void BusScan::finish()
{
    fast_.finish();
    for (ScanRow& r : rows_) {
        const std::span<const std::uint8_t> last =
            r.last_messages.empty() ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(r.last_messages.back().bytes);
        if (const PgnVariant* def = pgn_definition(r.pgn, last, db_)) r.name = def->name;
        const auto claim = claims_.find(r.source);
        if (claim == claims_.end()) continue;
        r.device_name = claim->second;
        r.name_addresses.clear();
        for (const auto& [name, address] : claimed_)
            if (name == claim->second) r.name_addresses.push_back(address);
        std::sort(r.name_addresses.begin(), r.name_addresses.end());
    }
    std::sort(rows_.begin(), rows_.end(),
              [](const ScanRow& a, const ScanRow& b) { return a.pgn != b.pgn ? a.pgn < b.pgn : a.source < b.source; });
    index_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace((rows_[i].pgn << 8) | rows_[i].source, i);
}

ScanResult scan_log_files(const std::vector<fs::path>& files, std::optional<LogFormat> format, BusScan& scan,
                          const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    ScanResult result;
    std::uint64_t total = 0, done = 0;
    for (const fs::path& file : files) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (!ec) total += size;
    }
    std::vector<char> buffer(kChunk);
    std::string carry; // a line cut by the end of a chunk
    LogRecord record;
    for (const fs::path& file : files) {
        errno = 0;
        std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.string().c_str(), "rb"));
        if (!in) {
            result.error = file.string() + ": " + std::strerror(errno);
            return result;
        }
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            result.error = file.string() + ": " + std::strerror(EISDIR);
            return result;
        }
        FileSummary summary;
        summary.file = file;
        std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (std::ferror(in.get())) {
            result.error = file.string() + ": " + std::strerror(errno);
            return result;
        }
        if (got == 0) {
            result.error = file.string() + ": the file is empty";
            return result;
        }
        if (format) {
            summary.format = *format;
        } else if (const auto found = detect_log_format(std::string_view(buffer.data(), std::min(got, kDetectBytes)))) {
            summary.format = *found;
        } else {
            result.error = file.string() +
                           ": not a bus log of a known format (candump -l, candump, canboat plain text, Yacht Devices "
                           "raw); --format names one";
            return result;
        }
        carry.clear();
        bool skipping = false; // inside a line too long to be a frame
        double day = 0, previous = -1; // Yacht Devices' clock turns at midnight
        const auto take = [&](std::string_view line) {
            ++summary.lines;
            if (line.empty() || (line.size() == 1 && line[0] == '\r')) return;
            const LineFault fault = parse_log_line(summary.format, line, record);
            if (fault != LineFault::None) {
                scan.bad_line(file, summary.lines, fault, line);
                return;
            }
            if (summary.format == LogFormat::YachtRaw) {
                if (previous >= 0 && record.time + 43200 < previous) day += 86400;
                previous = record.time;
                record.time += day;
            }
            ++summary.frames;
            scan.add(record, file, summary.lines);
        };
        while (got > 0) {
            done += got;
            std::string_view chunk(buffer.data(), got);
            while (!chunk.empty()) {
                const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
                if (!nl) {
                    if (!skipping) carry.append(chunk);
                    if (carry.size() > kMaxLogLine) {
                        if (!skipping) scan.bad_line(file, summary.lines + 1, LineFault::TooLong, carry);
                        skipping = true;
                        carry.clear();
                    }
                    break;
                }
                const std::size_t n = static_cast<const char*>(nl) - chunk.data();
                if (skipping) {
                    ++summary.lines;
                    skipping = false;
                } else if (!carry.empty()) {
                    carry.append(chunk.substr(0, n));
                    if (carry.size() > kMaxLogLine) {
                        ++summary.lines;
                        scan.bad_line(file, summary.lines, LineFault::TooLong, carry);
                    } else {
                        take(carry);
                    }
                    carry.clear();
                } else if (n > kMaxLogLine) {
                    ++summary.lines;
                    scan.bad_line(file, summary.lines, LineFault::TooLong, chunk.substr(0, n));
                } else {
                    take(chunk.substr(0, n));
                }
                chunk.remove_prefix(n + 1);
            }
            if (progress && !progress(done, total)) {
                result.error = file.string() + ": the scan was stopped";
                return result;
            }
            got = std::fread(buffer.data(), 1, buffer.size(), in.get());
            if (std::ferror(in.get())) {
                result.error = file.string() + ": " + std::strerror(errno);
                return result;
            }
        }
        if (skipping) ++summary.lines;
        else if (!carry.empty()) take(carry);
        result.files.push_back(summary);
    }
    result.ok = true;
    return result;
}
