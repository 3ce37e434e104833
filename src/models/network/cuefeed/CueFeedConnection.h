#pragma once

#include "models/network/Connection.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace kestrin {

template <class C>
struct ConnectionField;

// The settings every JSON-over-multicast cue feed shares (Absolute, Emtech):
// the common members, the multicast group in hostname, the UDP port, and
// whether the group is joined right now. A family adds its kind, defaults
// and own members. Main thread, as every connection; multicastReady is also
// read by the handler and so is atomic.
class CueFeedConnection : public Connection {
    Q_OBJECT
public:
    static constexpr std::int64_t minimumPort = 1;
    static constexpr std::int64_t maximumPort = 65535;

    std::int64_t port() const { return port_; }
    // A port outside 1 to 65535 is refused (false) and nothing changes.
    bool setPort(std::int64_t port);

    // True while the group in hostname is joined; never stored.
    bool multicastReady() const { return multicastReady_.load(); }
    // Any thread; multicastReadyChanged follows on the main thread.
    void setMulticastReady(bool ready);

    // interface, or the localized default label when none is chosen.
    QString interfaceLabel() const;

    // The IPv4 multicast group hostname names; none for a unicast or
    // malformed address.
    static std::optional<std::uint32_t> multicastGroup(const QString& hostname);

    // "port" as the family's class C stores it: required, and kept as
    // stored (a port no socket takes stops only this connection). The body
    // is in CueFeedFields.h.
    template <class C>
    static ConnectionField<C> portField();

Q_SIGNALS:
    void multicastReadyChanged();

protected:
    CueFeedConnection(QString defaultName, QString defaultHostname, std::int64_t defaultPort);

    std::int64_t port_;

private:
    std::atomic<bool> multicastReady_{false};
};

} // namespace kestrin
