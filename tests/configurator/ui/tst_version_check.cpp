// The version check against a real HTTP server on the loopback interface.
#include "configurator/shell/ui/http_version_checker.h"
#include "support/ui/http_test_server.h"

#include <QElapsedTimer>
#include <QtTest>
#include <optional>

namespace {

// Runs one check and waits for its answer; nothing when none came in time.
std::optional<bool> check_once(HttpVersionChecker& checker, int wait_ms = 20000)
{
    std::optional<bool> answer;
    int calls = 0;
    checker.Check_Version([&](bool newer) {
        answer = newer;
        ++calls;
    });
    // qWaitFor keeps the event loop running, which the checker needs to deliver its answer.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, wait_ms)) return std::nullopt;
    // The answer comes once only.
    QTest::qWait(50);
    // A second answer is reported like a missing one, so a caller's has_value() check fails on
    // both.
    if (calls != 1) return std::nullopt;
    return answer;
}

MakerSite site_of(const HttpTestServer& server)
{
    // The parse result is dereferenced directly, so the server's base address must be one that
    // MakerSite::parse accepts.
    return *MakerSite::parse(server.base_url());
}

QByteArray ok_reply(const QByteArray& body)
{
    // No Content-Length is sent: in HTTP/1.0 the body then runs until the connection closes.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

} // namespace

// Each test starts its own loopback server, sets the canned reply, runs a checker against it and
// looks at the answer and at the requests the server recorded. Qt Test pairs answer_follows_reply
// with the slot of the same name ending in _data and runs it once per row.
class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void answer_follows_reply_data();
    void answer_follows_reply();
    void request_carries_path_query_and_headers();
    void redirection_is_not_followed();
    void silent_server_ends_at_time_limit();
    void refused_connection_answers_no();
    void checker_gone_before_answer_calls_nothing();
};

void TestVersionCheck::answer_follows_reply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("newer");

    // The first rows fix the version compared against: 1.001 counts as newer, 1.000 and 0.999 do
    // not. If the program's own version moves past 1.000, these rows have to move with it.
    QTest::newRow("newer version") << ok_reply("VER. 1.002") << true;
    QTest::newRow("lower case and blanks") << ok_reply("  ver. 1.001\r\n") << true;
    QTest::newRow("same version") << ok_reply("VER. 1.000") << false;
    QTest::newRow("older version") << ok_reply("VER. 0.999") << false;
    QTest::newRow("server knows no version") << ok_reply("VER. 0.000") << false;
    QTest::newRow("empty reply") << ok_reply("") << false;
    QTest::newRow("nothing at all") << QByteArray() << false;
    // As a plain number 10.01 would beat 1.000, so the false shows that the form with two digits
    // before the point is refused.
    QTest::newRow("unreadable version") << ok_reply("VER. 10.01") << false;
    // This row and the next three carry 9.999, which would give true if the body were believed.
    // The false therefore comes from the status or the framing, not from the number.
    QTest::newRow("status 404") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999") << false;
    QTest::newRow("status 500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\nVER. 9.999") << false;
    QTest::newRow("no status line") << QByteArray("VER. 9.999") << false;
    // The header announces 400 bytes but only the 10 of "VER. 9.999" follow.
    QTest::newRow("body shorter than announced")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 400\r\n\r\nVER. 9.999") << false;
    // The blanks would trim away; only a size limit keeps the check from reading them all.
    QTest::newRow("huge reply") << ok_reply("VER. 9.999" + QByteArray(4 * 1024 * 1024, ' ')) << false;
}

void TestVersionCheck::answer_follows_reply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, newer);
    HttpTestServer server;
    server.reply = reply;
    HttpVersionChecker checker(site_of(server));
    const auto answer = check_once(checker);
    // Even a failed check must answer, with false; silence would fail here before the value is
    // compared.
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, newer);
}

void TestVersionCheck::request_carries_path_query_and_headers()
{
    HttpTestServer server;
    // A cookie the server hands out must not come back with the next check.
    server.reply = "HTTP/1.0 200 OK\r\nSet-Cookie: session=abc\r\n\r\nVER. 1.000";
    // One checker makes both requests, since a cookie kept from the first reply could only show up
    // in the second.
    HttpVersionChecker checker(site_of(server));
    QVERIFY(check_once(checker).has_value());
    QVERIFY(check_once(checker).has_value());
    QCOMPARE(server.requests.size(), 2);

    for (const QByteArray& request : server.requests) {
        // Splitting at the line feed leaves the carriage return on each line, hence the \r at the
        // end of the expected request line.
        const QList<QByteArray> lines = request.split('\n');
        QCOMPARE(lines.value(0), QByteArray("GET /home/download/GetversionSW.asp?nomesw=SW40918 HTTP/1.0\r"));
        QVERIFY(request.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
        QVERIFY(request.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
        QVERIFY(request.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n"));
        // Lower-casing first finds a cookie header in whatever case it is written.
        QVERIFY(!request.toLower().contains("cookie"));
    }

    // A base address with a path puts the site's paths below it.
    HttpVersionChecker mirrored(*MakerSite::parse(server.base_url() + "/mirror/"));
    QVERIFY(check_once(mirrored).has_value());
    // The base ends in a slash and the path begins with one, yet only a single slash may stand
    // between mirror and home.
    QVERIFY(server.requests.last().startsWith("GET /mirror/home/download/GetversionSW.asp?nomesw=SW40918 HTTP/1.0\r\n"));
}

void TestVersionCheck::redirection_is_not_followed()
{
    HttpTestServer server;
    // Following it would reach this same server a second time.
    server.reply = "HTTP/1.0 302 Found\r\nLocation: " + QByteArray::fromStdString(server.base_url()) +
                   "/newer\r\n\r\nVER. 9.999";
    HttpVersionChecker checker(site_of(server));
    const auto answer = check_once(checker);
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, false);
    // A followed redirection could arrive after the answer, so the server gets another 200 ms to
    // record it.
    QTest::qWait(200);
    QCOMPARE(server.requests.size(), 1);
}

void TestVersionCheck::silent_server_ends_at_time_limit()
{
    HttpTestServer server;
    server.silent = true;
    HttpVersionChecker::Limits limits;
    // Far below the 20 s that check_once allows, so the answer has to come from the checker's own
    // limit.
    limits.time_limit = std::chrono::milliseconds(300);
    HttpVersionChecker checker(site_of(server), limits);
    QElapsedTimer clock;
    clock.start();
    const auto answer = check_once(checker);
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, false);
    // An answer well before 300 ms would mean the checker gave up for some other reason; 50 ms are
    // left for timer tolerance.
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(server.requests.size(), 1);
}

void TestVersionCheck::refused_connection_answers_no()
{
    HttpTestServer server;
    // The address is taken while the server is still open; after close() the check goes to a port
    // where this server no longer listens.
    const MakerSite site = site_of(server);
    server.close();
    HttpVersionChecker checker(site);
    const auto answer = check_once(checker);
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, false);
}

void TestVersionCheck::checker_gone_before_answer_calls_nothing()
{
    HttpTestServer server;
    server.reply = ok_reply("VER. 1.002");
    bool called = false;
    {
        HttpVersionChecker checker(site_of(server));
        // The flag is declared outside the block, so a late callback would still have a live
        // variable to set. The checker is destroyed before the event loop runs again.
        checker.Check_Version([&](bool) { called = true; });
    }
    // The loop runs on for 300 ms to give a leftover reply the chance to call back.
    QTest::qWait(300);
    QVERIFY(!called);
}

QTEST_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
