#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class OSCTCPClient;
class OSCTCPDelegate;
class SerialQueue;

// Where a QLab server is reached: a typed host and port, or a Bonjour service
// (by its name; the address it resolved to is where it is dialled, and is no
// part of its identity).
struct QLabEndpoint {
    enum class Kind { hostPort, service };

    Kind kind = Kind::hostPort;
    QString host;
    std::uint16_t port = 0;
    QString serviceName;

    static QLabEndpoint hostPort(QString host, std::uint16_t port) { return {Kind::hostPort, std::move(host), port, {}}; }
    static QLabEndpoint service(QString name, QString resolvedHost, std::uint16_t resolvedPort) {
        return {Kind::service, std::move(resolvedHost), resolvedPort, std::move(name)};
    }
    // A host and port; none for a port outside 0-65535.
    static std::optional<QLabEndpoint> make(const QString& host, std::int64_t port);

    // "host:port", or the service name.
    QString displayText() const;

    friend bool operator==(const QLabEndpoint& a, const QLabEndpoint& b) noexcept {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::hostPort ? (a.host == b.host && a.port == b.port) : a.serviceName == b.serviceName;
    }
};

// A client of QLab's OSC over TCP to the endpoint's host and port: SLIP, room
// for QLab's largest replies, bytes that hold no packet told once per read,
// and the "[NWTcpOSC] " lines. It opens nothing yet.
std::unique_ptr<OSCTCPClient> makeQLabClient(const QLabEndpoint& endpoint, std::shared_ptr<SerialQueue> queue,
                                             std::weak_ptr<OSCTCPDelegate> delegate);

// The waits of the QLab connection; tests shorten them.
struct QLabTiming {
    // The next thump after a thump reply; a check each second while one is missing.
    std::chrono::milliseconds thumpInterval{5000};
    std::chrono::milliseconds heartbeatCheck{1000};
    std::chrono::milliseconds serviceBeat{5000};
    // A subscribed server whose last workspace list is older is cut off.
    std::chrono::milliseconds staleWorkspaces{10000};
};

} // namespace kestrin
