#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <cstdint>
#include <string>

namespace kestrin {

// How a QLab server was found: at a typed host and port, or as a Bonjour
// service by its name. Part of every workspace's identity.
struct QLabServerOrigin {
    enum class Kind { manual = 0, discovered = 1 };

    Kind kind = Kind::discovered;
    QString host;            // manual: as typed
    std::uint16_t port = 0;  // manual
    QString name;            // discovered: the service name

    static QLabServerOrigin manual(QString host, std::uint16_t port) { return {Kind::manual, std::move(host), port, {}}; }
    static QLabServerOrigin discovered(QString name) { return {Kind::discovered, {}, 0, std::move(name)}; }

    friend bool operator==(const QLabServerOrigin& a, const QLabServerOrigin& b) noexcept {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::manual ? (a.host == b.host && a.port == b.port) : a.name == b.name;
    }
    // For logs: manual(host: "h", port: 53000) or discovered(name: "n").
    std::string description() const;

    // {"origin", "host", "port"} or {"origin", "name"}; throws StoredValueError.
    stored::Json encode() const;
    static QLabServerOrigin decode(const stored::Json& json);
};

} // namespace kestrin
