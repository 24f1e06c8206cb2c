#pragma once
#include <optional>
#include <string>

// Numbers as a PLC programmer copies them out of the report: plain decimals,
// never in exponent form, with the decimal point or the decimal comma.

// The shortest decimal that reads back as `value`, written out in full:
// 100, 0.0001, 0.0000000000000001, -2000000000. `point` is '.' or ','.
std::string plain_decimal(double value, char point = '.');

// The same for an optional number: empty when there is none.
std::string plain_decimal(const std::optional<double>& value, char point = '.');
