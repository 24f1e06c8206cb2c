/*
 * Builds the single request of the version check and parses the raw reply. read_version_reply does
 * the parsing and starts from NotHttp, so an early return reports that unless the step before it
 * has set another status; version_reply_body reduces the result to a body or nothing.
 */
#include "configurator/shell/version_request.h"

#include "common/text.h"
#include "configurator/shell/maker_site.h"

#include <charconv>

std::string version_request_text(const MakerSite& site)
{
    // The last literal is the empty line that ends the headers; without it a server would go on
    // waiting for more of them.
    return "GET " + site.version_check_target() + " HTTP/1.0\r\n"
           "Host: " + site.authority() + "\r\n"
           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
           "\r\n";
}

VersionReply read_version_reply(std::string_view raw)
{
    using Status = VersionReply::Status;
    VersionReply reply;
    // Servers end header lines with CR LF; a bare LF is tolerated.
    std::size_t head_end = raw.find("\r\n\r\n");
    std::size_t body_start = head_end + 4;
    // The earlier blank line wins, so a "\n\n" inside the body of a CR LF reply does not move the
    // split.
    if (const auto lf = raw.find("\n\n"); lf != std::string_view::npos && (head_end == std::string_view::npos || lf < head_end)) {
        head_end = lf;
        body_start = lf + 2;
    }
    if (head_end == std::string_view::npos) return reply;
    const std::string_view head = raw.substr(0, head_end);
    std::string_view body = raw.substr(body_start);

    const std::string_view status_line = head.substr(0, head.find('\n'));
    if (!starts_with_ignore_case(status_line, "HTTP/1.")) return reply;
    const auto blank = status_line.find(' ');
    // Three characters must follow the blank: in "HTTP/1.0 200" the blank is at 8 and the size is
    // 12, just enough.
    if (blank == std::string_view::npos || status_line.size() < blank + 4) return reply;
    const std::string_view code = status_line.substr(blank + 1, 3);
    for (const char c : code)
        if (c < '0' || c > '9') return reply;
    reply.http_status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (code[0] != '2') {
        reply.status = Status::HttpError;
        return reply;
    }

    std::size_t pos = status_line.size() + 1;
    while (pos < head.size()) {
        const auto end = head.find('\n', pos);
        const std::string_view line = head.substr(pos, end == std::string_view::npos ? head.npos : end - pos);
        pos = end == std::string_view::npos ? head.size() : end + 1;
        if (!starts_with_ignore_case(line, "Content-Length:")) continue;
        // Lines are split at LF alone, so a CR may still end this one; trim has to remove it, as
        // the number must reach the end of `digits`.
        const std::string_view digits = trim(line.substr(15));
        std::size_t length = 0;
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        // An empty, non-numeric or overflowing length leaves the status at NotHttp, although
        // http_status is already set.
        if (digits.empty() || ec != std::errc{} || p != digits.data() + digits.size()) return reply;
        if (length > body.size()) {
            reply.status = Status::CutShort;
            return reply;
        }
        body = body.substr(0, length);
    }
    reply.status = Status::Ok;
    reply.body = std::string(body);
    return reply;
}

std::optional<std::string> version_reply_body(std::string_view raw)
{
    VersionReply reply = read_version_reply(raw);
    if (reply.status != VersionReply::Status::Ok) return std::nullopt;
    return std::move(reply.body);
}
