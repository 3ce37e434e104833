#include "families/qlab/model/QLabEndpoint.h"

namespace kestrin {

std::optional<QLabEndpoint> QLabEndpoint::make(const QString& host, std::int64_t port) {
    if (port < 0 || port > 65535) return std::nullopt;
    return hostPort(host, static_cast<std::uint16_t>(port));
}

QString QLabEndpoint::displayText() const {
    if (kind == Kind::service) return serviceName;
    return host + QLatin1Char(':') + QString::number(port);
}

} // namespace kestrin
