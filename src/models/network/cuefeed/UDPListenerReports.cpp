#include "models/network/cuefeed/UDPListenerReports.h"

#include "foundation/EventStore.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionBase.h"
#include "models/network/NetworkTexts.h"
#include "models/network/cuefeed/CueFeedLog.h"

#include <exception>
#include <system_error>

namespace kestrin {

bool udpListenerStopRequired(const ConnectionBase* connection, bool listening) {
    if (!connection) return true;
    return !connection->enabled() && listening;
}

bool udpListenerStartRequired(const ConnectionBase* connection, bool listening) {
    return connection && connection->enabled() && !listening;
}

std::optional<std::uint16_t> udpListenerPort(std::int64_t port) {
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

bool startUDPListener(Connection& connection, std::int64_t port, const std::function<void(std::uint16_t)>& listen,
                      bool post) {
    auto& info = connection.info();
    std::optional<QString> failure;
    if (const auto bound = udpListenerPort(port)) {
        try {
            listen(*bound);
        } catch (const std::system_error& error) {
            failure = QString::fromStdString(error.code().message());
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
    } else {
        failure = Texts::connectionCommonPortOutOfRangeError(port).resolved();
    }
    if (failure) {
        const auto status = ConnectionStatus::disconnected(failure, false);
        if (info.status() == status) return false;
        info.setStatus(status);
        reportUDPListenerStatus(connection, false, failure, post);
        return false;
    }
    info.setStatus(ConnectionStatus::listening());
    reportUDPListenerStatus(connection, true, std::nullopt, post);
    return true;
}

std::optional<std::string> udpListenerInterface(const ConnectionBase* connection) {
    if (!connection || connection->interface().isEmpty()) return std::nullopt;
    return connection->interface().toStdString();
}

std::string udpListenerStatusText(const Connection& connection) {
    const auto& status = connection.info().status();
    // The JSON cue feeds' lines also tell whether the error is shown.
    const auto kind = connection.kind();
    if (kind == ConnectionKind::absolute || kind == ConnectionKind::emtech) return plainTextWithShowError(status);
    return plainText(status);
}

void reportUDPListenerStatus(const Connection& connection, bool listening, const std::optional<QString>& error,
                             bool post) {
    const auto& info = connection.info();
    const QString name = info.name();
    const auto kind = title(connection.kind()).resolved().toStdString();
    const auto status = udpListenerStatusText(connection);
    if (listening) {
        Log::udpListeningStarted(kind, status, connection.id());
    } else if (error) {
        // grandMA2's line puts a colon after "with error".
        Log::udpDisconnectedWithError(kind, error->toStdString(), status, connection.hostname().toStdString(),
                                      connection.id(), connection.kind() == ConnectionKind::ma2);
    } else {
        Log::udpListeningStopped(kind, status, connection.id());
    }
    if (!post) return;
    if (listening) {
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(name));
    } else if (error) {
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(name, *error));
    } else {
        postEvent(AppEventSeverity::info, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnected(name));
    }
}

void reportUDPListenerClosed(Connection& connection, const std::optional<QString>& error, bool canPost) {
    auto& info = connection.info();
    if (error) {
        const auto status = ConnectionStatus::disconnected(error, false);
        if (info.status() == status) return;
        if (connection.enabled()) info.setStatus(status);
        reportUDPListenerStatus(connection, false, error, connection.enabled() && canPost);
        return;
    }
    if (!connection.enabled()) return;
    const auto status = ConnectionStatus::disconnected(std::nullopt, false);
    if (info.status() == status) return;
    info.setStatus(status);
    reportUDPListenerStatus(connection, false, std::nullopt, canPost);
}

} // namespace kestrin
