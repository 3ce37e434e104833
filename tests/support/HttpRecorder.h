#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <cstdint>
#include <vector>

namespace kestrin::test {

// A tiny HTTP server on 127.0.0.1 that answers every request with 200 and
// keeps what it received. Main thread (the test's event loop serves it).
class HttpRecorder : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };

    HttpRecorder();
    bool isListening() const { return server_.isListening(); }
    std::uint16_t port() const { return server_.serverPort(); }
    QString url(const QString& path = "/") const;
    const std::vector<Request>& requests() const { return requests_; }

private:
    QTcpServer server_;
    std::vector<Request> requests_;
};

} // namespace kestrin::test
