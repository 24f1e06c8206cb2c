#include "configurator/shell/ui/http_version_checker.h"

#include "configurator/shell/version_request.h"
#include "configurator/shell/version_text.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

// One check: connect, send the request, read until the server closes, then
// answer once. Lives as a child of the checker and deletes itself.
class VersionExchange final : public QObject {
public:
    VersionExchange(const MakerSite& site, const HttpVersionChecker::Limits& limits,
                    std::function<void(bool)> done, QObject* parent)
        : QObject(parent), done_(std::move(done)), max_bytes_(limits.max_reply_bytes)
    {
        request_ = QByteArray::fromStdString(version_request_text(site));
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(false); });
        connect(&socket_, &QTcpSocket::connected, this, [this] { socket_.write(request_); });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { take_bytes(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { reply_complete(); });
        connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // The server closing the connection ends a reply; every other error fails the check.
            if (error == QAbstractSocket::RemoteHostClosedError) reply_complete();
            else finish(false);
        });
        timer_.start(limits.time_limit);
        socket_.connectToHost(QString::fromStdString(site.host), static_cast<quint16>(site.port));
    }

private:
    void take_bytes()
    {
        if (finished_) return;
        reply_ += socket_.readAll();
        if (static_cast<std::size_t>(reply_.size()) > max_bytes_) finish(false);
    }

    void reply_complete()
    {
        if (finished_) return;
        take_bytes();
        if (finished_) return;
        const auto body = version_reply_body(std::string_view(reply_.constData(), static_cast<std::size_t>(reply_.size())));
        finish(body && reply_names_newer_version(*body));
    }

    void finish(bool newer)
    {
        if (finished_) return;
        finished_ = true;
        timer_.stop();
        socket_.abort();
        deleteLater();
        // Answered from the event loop on the checker, never from inside a
        // socket signal: the callback may delete the checker. A checker gone
        // by then drops the answer with it.
        QMetaObject::invokeMethod(
            parent(), [done = std::move(done_), newer] { done(newer); }, Qt::QueuedConnection);
    }

    std::function<void(bool)> done_;
    std::size_t max_bytes_;
    QByteArray request_;
    QByteArray reply_;
    QTcpSocket socket_{this};
    QTimer timer_{this};
    bool finished_ = false;
};

} // namespace

HttpVersionChecker::HttpVersionChecker(MakerSite site, QObject* parent)
    : HttpVersionChecker(std::move(site), Limits{}, parent)
{
}

HttpVersionChecker::HttpVersionChecker(MakerSite site, Limits limits, QObject* parent)
    : QObject(parent), site_(std::move(site)), limits_(limits)
{
}

void HttpVersionChecker::Check_Version(std::function<void(bool newer)> done)
{
    new VersionExchange(site_, limits_, std::move(done), this);
}
