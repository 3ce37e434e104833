/*
 * Keeps the settings shared by the multicast cue feeds: it checks the port, tells whether a
 * hostname is a multicast group, and publishes from any thread whether the group is joined.
 */
#include "models/network/cuefeed/CueFeedConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace kestrin {

CueFeedConnection::CueFeedConnection(QString defaultName, QString defaultHostname, std::int64_t defaultPort)
    : Connection(std::move(defaultName)), port_(defaultPort) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(defaultHostname);
}

bool CueFeedConnection::setPort(std::int64_t port) {
    if (port < minimumPort || port > maximumPort) return false;
    assign(port_, port);
    return true;
}

void CueFeedConnection::setMulticastReady(bool ready) {
    // The exchange compares and stores in one step, so of two threads setting the same new value
    // only one posts the signal.
    if (multicastReady_.exchange(ready) == ready) return;
    postToMain(this, [this] { Q_EMIT multicastReadyChanged(); });
}

QString CueFeedConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface();
}

std::optional<std::uint32_t> CueFeedConnection::multicastGroup(const QString& hostname) {
    in_addr address{};
    // Takes dotted IPv4 text only; a host name is not looked up and gives none.
    if (::inet_pton(AF_INET, hostname.toStdString().c_str(), &address) != 1) return std::nullopt;
    const std::uint32_t host = ntohl(address.s_addr);
    // The macro expects host byte order, hence ntohl() first; it accepts first octets 224 to 239.
    if (!IN_MULTICAST(host)) return std::nullopt;
    return host;
}

} // namespace kestrin
