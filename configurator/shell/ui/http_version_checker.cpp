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
                    std::function<void(const VersionAnswer&)> done, QObject* parent)
        : QObject(parent), done_(std::move(done)), max_bytes_(limits.max_reply_bytes)
    {
        request_ = QByteArray::fromStdString(version_request_text(site));
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(VersionAnswer::failed(VersionAnswer::Failure::NoAnswer)); });
        connect(&socket_, &QTcpSocket::connected, this, [this] { socket_.write(request_); });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { take_bytes(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { reply_complete(); });
        connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // The server closing the connection ends a reply; every other error fails the check.
            if (error == QAbstractSocket::RemoteHostClosedError) reply_complete();
            else finish(VersionAnswer::failed(VersionAnswer::Failure::NoConnection, 0, socket_.errorString().toStdString()));
        });
        timer_.start(limits.time_limit);
        socket_.connectToHost(QString::fromStdString(site.host), static_cast<quint16>(site.port));
    }

private:
    void take_bytes()
    {
        if (finished_) return;
        reply_ += socket_.readAll();
        if (static_cast<std::size_t>(reply_.size()) > max_bytes_)
            finish(VersionAnswer::failed(VersionAnswer::Failure::Unreadable));
    }

    void reply_complete()
    {
        if (finished_) return;
        take_bytes();
        if (finished_) return;
        const VersionReply reply =
            read_version_reply(std::string_view(reply_.constData(), static_cast<std::size_t>(reply_.size())));
        using Failure = VersionAnswer::Failure;
        switch (reply.status) {
        case VersionReply::Status::HttpError: return finish(VersionAnswer::failed(Failure::HttpStatus, reply.http_status));
        case VersionReply::Status::NotHttp:
            // A server that closes without a byte gave no answer at all.
            return finish(VersionAnswer::failed(reply_.isEmpty() ? Failure::NoAnswer : Failure::Unreadable));
        case VersionReply::Status::CutShort: return finish(VersionAnswer::failed(Failure::Unreadable));
        case VersionReply::Status::Ok: break;
        }
        switch (judge_version_reply(reply.body)) {
        case VersionVerdict::Newer: return finish({VersionAnswer::Outcome::Newer});
        case VersionVerdict::NotNewer: return finish({VersionAnswer::Outcome::NotNewer});
        case VersionVerdict::Unreadable: return finish(VersionAnswer::failed(Failure::Unreadable));
        }
    }

    void finish(const VersionAnswer& answer)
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
            parent(), [done = std::move(done_), answer] { done(answer); }, Qt::QueuedConnection);
    }

    std::function<void(const VersionAnswer&)> done_;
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

void HttpVersionChecker::check_version(std::function<void(const VersionAnswer&)> done)
{
    new VersionExchange(site_, limits_, std::move(done), this);
}
