/*
 * Turns version texts into comparable integers and judges the server's reply against the program's
 * own version. judge_version_reply adds to reply_names_newer_version the distinction between an
 * unreadable reply and one that is merely not newer.
 */
#include "configurator/shell/version_text.h"

#include "common/text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int Conv_Version(std::string_view Ver_str)
{
    const auto blank = Ver_str.find(' ');
    const std::string_view t = trim(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    if (t.size() < 5) return -1;
    // "1.000" gives 1, 0, 0, 0 and so 1000. The skipped second character is not checked, and
    // characters after the fifth are ignored.
    const char digits[4] = {t[0], t[2], t[3], t[4]};
    int value = 0;
    for (const char d : digits) {
        if (!is_digit(d)) return -1;
        value = value * 10 + (d - '0');
    }
    return value;
}

bool reply_names_newer_version(std::string_view reply)
{
    const std::string_view t = trim(reply);
    const std::string upper = to_upper_ascii(t);
    if (upper.empty() || upper == Unknown_Version_Reply) return false;
    const int own = Conv_Version(Own_Version);
    const int latest = Conv_Version(t);
    return own != -1 && latest != -1 && latest > own;
}

VersionVerdict judge_version_reply(std::string_view reply)
{
    const std::string_view t = trim(reply);
    if (to_upper_ascii(t) == Unknown_Version_Reply) return VersionVerdict::NotNewer;
    // Tested before the comparison, which answers false for an unreadable text too.
    if (Conv_Version(t) == -1) return VersionVerdict::Unreadable;
    return reply_names_newer_version(t) ? VersionVerdict::Newer : VersionVerdict::NotNewer;
}
