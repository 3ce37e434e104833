#include "families/qlab/model/QLabEndpoint.h"

#include "families/qlab/model/QLabLog.h"
#include "families/qlab/model/QLabReplies.h"
#include "models/network/transport/OSCTCPClient.h"

namespace kestrin {

std::optional<QLabEndpoint> QLabEndpoint::make(const QString& host, std::int64_t port) {
    if (port < 0 || port > 65535) return std::nullopt;
    return hostPort(host, static_cast<std::uint16_t>(port));
}

QString QLabEndpoint::displayText() const {
    if (kind == Kind::service) return serviceName;
    return host + QLatin1Char(':') + QString::number(port);
}

std::unique_ptr<OSCTCPClient> makeQLabClient(const QLabEndpoint& endpoint, std::shared_ptr<SerialQueue> queue,
                                             std::weak_ptr<OSCTCPDelegate> delegate) {
    auto client = std::make_unique<OSCTCPClient>(endpoint.host.toStdString(), endpoint.port, OSCTransportFraming::slip,
                                                 std::move(queue), std::move(delegate), qlabClientTrace());
    client->setMaximumPacketSize(QLabReplies::maximumReplySize);
    // The workspace and the server hear of the received bytes, not of frames.
    client->setDecodeFailures(OSCDecodeFailures::oncePerRead);
    return client;
}

} // namespace kestrin
