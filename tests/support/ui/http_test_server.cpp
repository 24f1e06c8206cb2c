/*
 * Serves requests from the Qt event loop, so the test must keep that loop running. Each socket
 * gathers bytes in a buffer of its own, since a request head may come in several pieces.
 */
#include "support/ui/http_test_server.h"

#include <QHostAddress>
#include <QTcpSocket>

HttpTestServer::HttpTestServer(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::take_connection);
}

std::string HttpTestServer::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

void HttpTestServer::take_connection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto* head = new QByteArray;
        // The buffer lives exactly as long as its socket, which deletes itself after
        // disconnecting.
        connect(socket, &QObject::destroyed, this, [head] { delete head; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            *head += socket->readAll();
            const auto end = head->indexOf("\r\n\r\n");
            if (end < 0 || head->isEmpty()) return;
            // The four bytes of the empty line are kept: for "GET / HTTP/1.0" the end is found at
            // 14 and 18 bytes are recorded.
            requests << head->left(end + 4);
            head->clear();
            if (silent) return;
            socket->write(reply);
            socket->disconnectFromHost(); // after the reply is written
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
