#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <string>

// A tiny HTTP server on 127.0.0.1 for the version check tests. It reads a
// request up to its empty line, records it, sends `reply` as it stands and
// closes the connection, as an HTTP/1.0 server does. With `silent` it accepts
// connections and never answers.
class HttpTestServer final : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject* parent = nullptr);

    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>"
    std::string base_url() const;

    QByteArray reply;
    bool silent = false;
    QList<QByteArray> requests; // each request head as received

    // Stops listening: later connections are refused.
    void close() { server_.close(); }

private:
    void take_connection();

    QTcpServer server_;
};
