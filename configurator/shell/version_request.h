#pragma once
#include <optional>
#include <string>
#include <string_view>

struct MakerSite;

// The version check speaks plain HTTP/1.0: one GET, the server closes the
// connection after the reply, no cookies, no redirections followed.

// The whole request, from the request line to the empty line that ends it.
std::string version_request_text(const MakerSite& site);

// The body of a complete reply (everything the server sent until it closed)
// when its status is a success (2xx); nothing for any other status, a
// redirection included, or a reply that is not HTTP. A Content-Length
// shorter than what arrived cuts the body; a longer one means the reply was
// cut short, which is a failure.
std::optional<std::string> version_reply_body(std::string_view raw);

// The same reply read for a user who must be told why a check failed.
struct VersionReply {
    enum class Status {
        Ok,        // a success status; `body` holds the answer
        HttpError, // any other status, a redirection included: `http_status`
        NotHttp,   // nothing, or something that is not an HTTP reply
        CutShort   // fewer bytes than the Content-Length announced
    };
    Status status = Status::NotHttp;
    int http_status = 0;
    std::string body;
};
VersionReply read_version_reply(std::string_view raw);
