/*
 * Writes a double without an exponent by taking the shortest scientific form from to_chars apart
 * and placing the point by hand.
 */
#include "configurator/datamap/report_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

std::string plain_decimal(double value, char point)
{
    // These have no digits to lay out, so they leave before the parsing below.
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    char buf[64];
    // Shortest round-trip digits, in scientific form so that digits and exponent are separate.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return {};
    const std::string text(buf, end);
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    // Skips the 'e'; atoi reads the sign, so "e-04" gives -4.
    const int exponent = std::atoi(text.c_str() + e + 1);
    // `digits` is d.ddd × 10^exponent: the point goes after digit (exponent + 1).
    const int point_at = exponent + 1;
    std::string out;
    // 1.25e-04 has digits 125 and point_at -3, giving 0.000125. 1e+02 has one digit and point_at
    // 3, so two zeros follow: 100. 1.25e+01 is split after two digits: 12.5.
    if (point_at <= 0) {
        out = "0" + std::string(1, point) + std::string(static_cast<std::size_t>(-point_at), '0') + digits;
    } else if (static_cast<std::size_t>(point_at) >= digits.size()) {
        out = digits + std::string(static_cast<std::size_t>(point_at) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<std::size_t>(point_at)) + point + digits.substr(static_cast<std::size_t>(point_at));
    }
    // Negative zero loses its minus sign here.
    if (out == "0") return "0";
    return negative ? "-" + out : out;
}

std::string plain_decimal(const std::optional<double>& value, char point)
{
    return value ? plain_decimal(*value, point) : std::string();
}
