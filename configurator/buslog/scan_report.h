#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "configurator/buslog/bus_scan.h"

// The scan's table in words: on a terminal, as CSV (one line per row) and as
// JSON (one object per row, with the last message decoded).

// "0x00A0B1C2D3E4F506"
std::string device_name_text(std::uint64_t name);
// "single frame", "fast packet", "ISO transport", "mixed", "unknown"
const char* transport_text(PgnType type);
// "10.00"; "" without a rate
std::string rate_text(std::optional<double> hz);
// canboat's rate from its TransmissionInterval: "10.00"; "" without one
std::string nominal_rate_text(const std::optional<std::uint32_t>& interval_ms);
// "1436509052.249713"; "" without a time
std::string time_text(const ScanRow& row, bool first);
// "8" or "9-43"
std::string length_text(const ScanRow& row);

std::string scan_table_text(const BusScan& scan, const ScanResult& result);
std::string scan_csv(const BusScan& scan);
std::string scan_json(const BusScan& scan, const PgnDatabase& db);
// The decoded last message of a row, one "name: value" line per field;
// the raw bytes when the database has no definition for it.
std::string last_message_text(const ScanRow& row, const PgnDatabase& db);
