/*
 * Splits a base address into host, port and path prefix, and builds the addresses of the site's
 * pages from these parts. The parser accepts a narrow set of characters, so what it returns can be
 * put into a request line or a Host header without escaping. The choice between option,
 * environment and default is made in one place, which reports problems as text instead of printing
 * them.
 */
#include "configurator/shell/maker_site.h"

#include "common/text.h"

#include <charconv>

namespace {

constexpr std::string_view Scheme = "http://";

// The ranges are spelled out because isalnum depends on the locale. "@" and "[" are not among
// them, so user info and bracketed IPv6 addresses are refused.
bool host_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters a path may carry on a request line without escaping.
bool path_char(char c)
{
    // As unsigned values, bytes from 0x80 up fall under the 0x7F test even where char is signed.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F) return false;
    return c != '?' && c != '#' && c != '"' && c != '<' && c != '>' && c != '\\' && c != '{' && c != '}' &&
           c != '|' && c != '^' && c != '`';
}

} // namespace

std::string MakerSite::authority() const
{
    return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string MakerSite::base() const
{
    return std::string(Scheme) + authority() + prefix;
}

std::string MakerSite::version_check_target() const
{
    return prefix + "/home/download/GetversionSW.asp?nomesw=SW40918";
}

// The part after "#" is a fragment: a browser uses it to find the place in the page and does not
// send it to the server.
std::string MakerSite::download_url() const
{
    return base() + "/Home/download/download.asp#DV40918";
}

std::string MakerSite::home_url() const
{
    return base() + "/HOME/default.asp?frompg=SW40918";
}

std::optional<MakerSite> MakerSite::parse(std::string_view url)
{
    if (!starts_with_ignore_case(url, Scheme)) return std::nullopt;
    url.remove_prefix(Scheme.size());

    const auto slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : url.substr(slash);

    MakerSite site;
    site.port = 80;
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        int port = 0;
        // from_chars stops at the first character that is no digit, so the end must be compared:
        // "80a" is refused, and so is "80:90", as the second colon lands in the digits. A number
        // too large for int sets ec.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535)
            return std::nullopt;
        site.port = port;
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) return std::nullopt;
    for (const char c : authority)
        if (!host_char(c)) return std::nullopt;
    for (const char c : path)
        if (!path_char(c)) return std::nullopt;
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);

    site.host = std::string(authority);
    site.prefix = std::string(path);
    return site;
}

MakerSite::Setting MakerSite::from_settings(const std::optional<std::string>& given, const char* environment_value)
{
    const std::string option = Option;
    const std::string form = " is not of the form http://host[:port][/path]";
    Setting result;
    // A given option settles the matter: even when it is unusable, the environment is not
    // consulted.
    if (given) {
        if (given->empty()) {
            result.error = option + " needs an address of the form http://host[:port][/path]";
        } else if (const auto site = parse(*given)) {
            result.site = *site;
        } else {
            result.error = option + " " + *given + form;
        }
        return result;
    }
    // A variable set to nothing counts as not set, without a warning.
    if (environment_value && *environment_value) {
        if (const auto site = parse(environment_value)) {
            result.site = *site;
        } else {
            result.warning = std::string(Environment_Variable) + "=" + environment_value + form + "; " +
                             Default_Base + " is used";
        }
    }
    return result;
}
