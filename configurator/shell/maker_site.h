#pragma once
#include <optional>
#include <string>
#include <string_view>

// The maker's web site: the version check, the download page and the home
// page all hang off one base address. The default can be replaced with the
// environment variable ORCHESTOR_MAKER_URL or the configurator's option
// --maker-url URL (the option wins), e.g. for a mirror or a test server.
struct MakerSite {
    static constexpr const char* Default_Base = "http://www.vantrel.com";
    static constexpr const char* Environment_Variable = "ORCHESTOR_MAKER_URL";
    static constexpr const char* Option = "--maker-url";

    std::string host = "www.vantrel.com";
    int port = 80;
    std::string prefix; // path in front of the site's own paths, without trailing "/"

    // "http://www.vantrel.com", with ":port" when not 80, and the prefix.
    std::string base() const;
    // Host header value: the host, with ":port" when not 80.
    std::string authority() const;

    // Path and query of the version check request, as sent on the request line.
    std::string version_check_target() const;
    std::string version_check_url() const { return base() + version_check_target(); }
    std::string download_url() const;
    std::string home_url() const;
    // What the windows show as the maker's web address.
    std::string display_address() const { return host; }

    // A base address of the plain form http://host[:port][/path]. Anything
    // else (other schemes, user info, queries, blanks or control characters,
    // a port outside 1-65535) is refused.
    static std::optional<MakerSite> parse(std::string_view url);

    // The site from the value of the option --maker-url (nothing when not
    // given) and the environment variable's value (may be null).
    struct Setting;
    static Setting from_settings(const std::optional<std::string>& option_value, const char* environment_value);
};

struct MakerSite::Setting {
    MakerSite site;
    // The option is unusable: the program says so and stops, as for any bad option.
    std::string error;
    // The environment's address is unusable: it is ignored, with this notice.
    std::string warning;
};
