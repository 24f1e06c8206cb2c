/*
 * Checks the update check piece by piece on plain strings: choosing and parsing the maker's site,
 * building the request text, taking the body out of the raw reply, and comparing the version in
 * that body with the program's own. Version texts become whole numbers, with -1 for what cannot be
 * read. The later tests also pin down how a useless reply is told apart from an answer that is
 * simply not newer.
 */
#include "configurator/shell/maker_site.h"
#include "configurator/shell/version_request.h"
#include "configurator/shell/version_text.h"

#include <gtest/gtest.h>

namespace {

// The value is the version times 1000, so "1.001" gives 1001, or -1 if the text has no readable
// version.
struct ConvCase {
    const char* text;
    int value;
};

class ConvVersion : public testing::TestWithParam<ConvCase> {};

TEST_P(ConvVersion, ReadsDigitsAroundThePoint)
{
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// What follows the first blank is read by position, or the whole text if it has no blank. "VER.
// 2.015" leaves "2.015": the digit 2, a character that is skipped, then 015, which makes 2015.
// "VER. 10.01" leaves "10.01", whose third character is the point where a digit must stand, so it
// gives -1.
INSTANTIATE_TEST_SUITE_P(Texts, ConvVersion, testing::Values(
    ConvCase{"1.000", 1000},
    ConvCase{"VER. 2.015", 2015},
    ConvCase{"ver. 1.001", 1001},
    ConvCase{"VER.   1.002  ", 1002},     // trimmed after the first blank
    ConvCase{"VER. 1.5", -1},             // too short
    ConvCase{"VER. 10.01", -1},           // the point lands among the digits
    ConvCase{"VER. 1.00x", -1},
    ConvCase{"VER. 1,234", 1234},         // the second character is never looked at
    ConvCase{"VER. 1.0005", 1000},        // characters past the fifth are ignored
    ConvCase{"VER. 2.015 beta", 2015},    // only the first blank splits
    ConvCase{"", -1},
    ConvCase{"VER.", -1},
    ConvCase{"VER. -.123", -1}));

struct ReplyCase {
    const char* reply;
    bool newer;
};

class ReplyNewer : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyNewer, ComparesWithOwnVersion)
{
    EXPECT_EQ(reply_names_newer_version(GetParam().reply), GetParam().newer) << '"' << GetParam().reply << '"';
}

// The limit lies between 1.000 and 1.001, as the program's own version is 1.000. In the reply that
// starts with a line break, the first blank stands before VER., so the outer white space has to go
// before the text is split there. Unreadable replies count as not newer.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyNewer, testing::Values(
    ReplyCase{"VER. 1.002", true},
    ReplyCase{"ver. 1.001", true},
    ReplyCase{"\r\n VER. 1.001 \r\n", true},
    ReplyCase{"VER. 1.000", false},
    ReplyCase{"VER. 0.999", false},
    ReplyCase{"VER. 0.000", false},
    ReplyCase{"ver. 0.000", false},
    ReplyCase{"", false},
    ReplyCase{"   ", false},
    ReplyCase{"VER. 10.01", false},
    ReplyCase{"<html>Service Unavailable</html>", false}));

struct SiteCase {
    const char* url;
    bool valid;
    const char* host;
    int port;
    const char* prefix;
};

class MakerSiteParse : public testing::TestWithParam<SiteCase> {};

TEST_P(MakerSiteParse, AcceptsOnlyPlainHttpBases)
{
    const SiteCase& c = GetParam();
    const auto site = MakerSite::parse(c.url);
    // The fatal form stops here on a mismatch, so the fields below are read only from a site that
    // was really parsed.
    ASSERT_EQ(site.has_value(), c.valid) << c.url;
    if (!site) return;
    EXPECT_EQ(site->host, c.host);
    EXPECT_EQ(site->port, c.port);
    EXPECT_EQ(site->prefix, c.prefix);
}

// The scheme is matched without regard to case, the port defaults to 80 and must lie between 1 and
// 65535, and a slash at the end of the prefix is dropped, because the page paths bring their own.
// A line break has to be refused since the host is written into the request's head, where it would
// start another header line.
INSTANTIATE_TEST_SUITE_P(Urls, MakerSiteParse, testing::Values(
    SiteCase{"http://www.vantrel.com", true, "www.vantrel.com", 80, ""},
    SiteCase{"HTTP://example.org/", true, "example.org", 80, ""},
    SiteCase{"http://127.0.0.1:8080/mirror/site/", true, "127.0.0.1", 8080, "/mirror/site"},
    SiteCase{"https://www.vantrel.com", false, "", 0, ""},
    SiteCase{"ftp://www.vantrel.com", false, "", 0, ""},
    SiteCase{"www.vantrel.com", false, "", 0, ""},
    SiteCase{"http://", false, "", 0, ""},
    SiteCase{"http://:80", false, "", 0, ""},
    SiteCase{"http://host:0", false, "", 0, ""},
    SiteCase{"http://host:65536", false, "", 0, ""},
    SiteCase{"http://host:80x", false, "", 0, ""},
    SiteCase{"http://user@host", false, "", 0, ""},
    SiteCase{"http://host/a b", false, "", 0, ""},
    SiteCase{"http://host/a?x=1", false, "", 0, ""},
    SiteCase{"http://host\r\nX-Injected: 1", false, "", 0, ""}));

// The three page paths spell their first folder differently, as Home, HOME and home, and must be
// kept that way: a server may treat paths as case-sensitive.
TEST(MakerSite, AddressesHangOffOneBase)
{
    const MakerSite def;
    EXPECT_EQ(def.base(), MakerSite::Default_Base);
    EXPECT_EQ(def.download_url(), "http://www.vantrel.com/Home/download/download.asp#DV40918");
    EXPECT_EQ(def.home_url(), "http://www.vantrel.com/HOME/default.asp?frompg=SW40918");
    EXPECT_EQ(def.version_check_url(), "http://www.vantrel.com/home/download/GetversionSW.asp?nomesw=SW40918");

    const MakerSite mirror = *MakerSite::parse("http://127.0.0.1:8080/m");
    EXPECT_EQ(mirror.download_url(), "http://127.0.0.1:8080/m/Home/download/download.asp#DV40918");
    EXPECT_EQ(mirror.home_url(), "http://127.0.0.1:8080/m/HOME/default.asp?frompg=SW40918");
    EXPECT_EQ(mirror.authority(), "127.0.0.1:8080");
}

struct SettingCase {
    const char* name;
    // An absent option is not the same as an empty one: nullopt lets the environment decide, while
    // "" is an error.
    std::optional<std::string> option; // the value given to --maker-url
    const char* environment;
    const char* base;     // the site chosen
    const char* error;    // part of the error, or "" for none
    const char* warning;  // part of the warning, or "" for none
};

class MakerSiteSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(MakerSiteSetting, OptionWinsOverEnvironment)
{
    const SettingCase& c = GetParam();
    const MakerSite::Setting setting = MakerSite::from_settings(c.option, c.environment);
    EXPECT_EQ(setting.site.base(), c.base);
    // Searching for "" succeeds in any string, so the find checks prove nothing when no message is
    // expected. This comparison covers that case: an empty expectation demands an empty message.
    EXPECT_EQ(setting.error.empty(), !*c.error) << setting.error;
    EXPECT_NE(setting.error.find(c.error), std::string::npos) << setting.error;
    EXPECT_EQ(setting.warning.empty(), !*c.warning) << setting.warning;
    EXPECT_NE(setting.warning.find(c.warning), std::string::npos) << setting.warning;
}

// A bad option is an error and gives the default site, even when the environment holds a valid
// address. A bad environment value only gives a warning. Both messages repeat the value, so the
// user can see which setting is meant.
INSTANTIATE_TEST_SUITE_P(Choices, MakerSiteSetting, testing::Values(
    SettingCase{"Default", std::nullopt, nullptr, "http://www.vantrel.com", "", ""},
    SettingCase{"EmptyEnvironment", std::nullopt, "", "http://www.vantrel.com", "", ""},
    SettingCase{"Environment", std::nullopt, "http://env.example:81", "http://env.example:81", "", ""},
    SettingCase{"Option", "http://opt.example/", "http://env.example", "http://opt.example", "", ""},
    SettingCase{"OptionEmpty", "", nullptr, "http://www.vantrel.com", "needs an address", ""},
    SettingCase{"OptionNotHttp", "https://opt.example", "http://env.example",
                "http://www.vantrel.com", "--maker-url https://opt.example", ""},
    SettingCase{"EnvironmentNotHttp", std::nullopt, "file:///etc/passwd", "http://www.vantrel.com", "",
                "ORCHESTOR_MAKER_URL=file:///etc/passwd"}),
    [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// The port is left out of the Host line when it is 80. With HTTP/1.0 the server may not send a
// chunked body, so the reply can be read as it comes. The empty line at the end closes the head;
// without it the server would go on waiting.
TEST(VersionRequest, IsOneHttp10GetWithTheMakersHeaders)
{
    EXPECT_EQ(version_request_text(MakerSite{}),
              "GET /home/download/GetversionSW.asp?nomesw=SW40918 HTTP/1.0\r\n"
              "Host: www.vantrel.com\r\n"
              "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
              "\r\n");
}

struct BodyCase {
    const char* name;
    std::string raw;
    bool success;
    const char* body;
};

class VersionReplyBody : public testing::TestWithParam<BodyCase> {};

TEST_P(VersionReplyBody, TakesTheBodyOfSuccessesOnly)
{
    const auto body = version_reply_body(GetParam().raw);
    ASSERT_EQ(body.has_value(), GetParam().success);
    if (body) EXPECT_EQ(*body, GetParam().body);
}

// Only 2xx replies have a body to give. The refused ones mostly carry VER. 9.999, which would
// count as newer if the status were ignored. "VER. 1.002" has 10 characters, so a Content-Length
// of 10 cuts off the markup behind it, while 11 means that a character is missing and the reply is
// refused.
INSTANTIATE_TEST_SUITE_P(Replies, VersionReplyBody, testing::Values(
    BodyCase{"Ok", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nVER. 1.002", true, "VER. 1.002"},
    BodyCase{"Http11", "HTTP/1.1 200 OK\r\n\r\nVER. 1.002\r\n", true, "VER. 1.002\r\n"},
    BodyCase{"NoContent", "HTTP/1.0 204 No Content\r\n\r\n", true, ""},
    BodyCase{"BareLineFeeds", "HTTP/1.0 200 OK\nServer: x\n\nVER. 1.002", true, "VER. 1.002"},
    BodyCase{"LengthCuts", "HTTP/1.0 200 OK\r\ncontent-length: 10\r\n\r\nVER. 1.002<html>", true, "VER. 1.002"},
    BodyCase{"LengthTooLong", "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nVER. 1.002", false, ""},
    BodyCase{"LengthNotANumber", "HTTP/1.0 200 OK\r\nContent-Length: ten\r\n\r\nVER. 1.002", false, ""},
    BodyCase{"NotFound", "HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999", false, ""},
    BodyCase{"Redirect", "HTTP/1.0 301 Moved\r\nLocation: http://x/\r\n\r\nVER. 9.999", false, ""},
    BodyCase{"Informational", "HTTP/1.1 100 Continue\r\n\r\nVER. 9.999", false, ""},
    BodyCase{"NoHead", "VER. 9.999", false, ""},
    BodyCase{"HeadNeverEnds", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, ""},
    BodyCase{"ShortStatus", "HTTP/1.0 2\r\n\r\nVER. 9.999", false, ""},
    BodyCase{"Empty", "", false, ""}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// Why a check failed, for the user: the status of an error reply, a reply cut
// short, or something that is no HTTP reply at all.
TEST(VersionReply, SaysWhyItIsNoAnswer)
{
    using S = VersionReply::Status;
    const auto status = [](std::string_view raw) { return read_version_reply(raw).status; };
    EXPECT_EQ(status("HTTP/1.0 200 OK\r\n\r\nVER. 1.002"), S::Ok);
    EXPECT_EQ(status("HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999"), S::HttpError);
    EXPECT_EQ(read_version_reply("HTTP/1.0 404 Not Found\r\n\r\n").http_status, 404);
    EXPECT_EQ(read_version_reply("HTTP/1.0 301 Moved\r\n\r\n").http_status, 301);
    EXPECT_EQ(status("HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nVER. 1.002"), S::CutShort);
    EXPECT_EQ(status("VER. 9.999"), S::NotHttp);
    // A status that is not a number makes the whole reply no HTTP, rather than an HTTP error with
    // an odd code.
    EXPECT_EQ(status("HTTP/1.0 2x0 OK\r\n\r\n"), S::NotHttp);
    EXPECT_EQ(status(""), S::NotHttp);
}

// Splits the plain "not newer" in two: "VER. 0.999" was understood, "VER. 10.01" was not, although
// reply_names_newer_version answers false for both.
TEST(VersionReply, AnAnswerThatIsNoVersionIsUnreadable)
{
    EXPECT_EQ(judge_version_reply(" ver. 1.001\r\n"), VersionVerdict::Newer);
    EXPECT_EQ(judge_version_reply("VER. 1.000"), VersionVerdict::NotNewer);
    EXPECT_EQ(judge_version_reply("VER. 0.000"), VersionVerdict::NotNewer);
    EXPECT_EQ(judge_version_reply("VER. 0.999"), VersionVerdict::NotNewer);
    EXPECT_EQ(judge_version_reply(""), VersionVerdict::Unreadable);
    EXPECT_EQ(judge_version_reply("<html>moved</html>"), VersionVerdict::Unreadable);
    EXPECT_EQ(judge_version_reply("VER. 10.01"), VersionVerdict::Unreadable);
}

} // namespace
