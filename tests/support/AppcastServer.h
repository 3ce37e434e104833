#pragma once

#include "support/ChildProcess.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace kestrin::test {

// A python3 HTTP server on 127.0.0.1 (an ephemeral port) that serves update
// feeds below a case's folder, "/<case>/changelog.xml":
//   newer       builds 412 (the "running" one), 413 with notes, and 500 on
//               the feed channel "beta"
//   same        build 412 only
//   malformed   tags that do not close
//   not-rss     an HTML page
//   huge        an endless body without a length
//   announced   a length of 10 GB, then nothing
//   loop        a redirect to itself
//   slow        one byte every 300 ms
//   missing     404
// and records every POST: the contacts path answers 201, below "/reject"
// 400. "/repos/<owner>/<name>/license" answers a licence text for the name
// "licensed", asked with the code host's raw Accept and API version headers,
// and 404 for any other. Over https it serves a certificate of its own for
// 127.0.0.1, which this process then trusts. Ends with the object.
class AppcastServer {
public:
    enum class Transport { http, https };
    explicit AppcastServer(Transport transport = Transport::http);
    bool started() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>/<folder>" ("https://" over https)
    QString base(const QString& folder) const;
    // The next POST the server received: "path", "authorization",
    // "contentType" and "body" (the body's text); empty when none came in time.
    QJsonObject nextPost(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    std::unique_ptr<Child> child_;
    Transport transport_;
    std::uint16_t port_ = 0;
};

} // namespace kestrin::test
