#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace kestrin {

class Connection;
class ConnectionBase;

// A connection's UDP listener: when it runs, where it binds, and what it
// tells the operator. Main thread.

// A listening socket stops once its connection is gone or disabled; a closed
// one starts while the connection is enabled.
bool udpListenerStopRequired(const ConnectionBase* connection, bool listening);
bool udpListenerStartRequired(const ConnectionBase* connection, bool listening);
// The interface the socket binds to; none for every interface.
std::optional<std::string> udpListenerInterface(const ConnectionBase* connection);

// The connection's status as its lines write it after "for connection".
std::string udpListenerStatusText(const Connection& connection);

// The log line of its state (listening, disconnected with an error, stopped
// listening) and, when post, the matching event.
void reportUDPListenerStatus(const Connection& connection, bool listening, const std::optional<QString>& error,
                             bool post);

// The port a stored number names; none for one no socket takes (never cast).
std::optional<std::uint16_t> udpListenerPort(std::int64_t port);

// Starts an enabled connection's listener: listen binds the port (throwing
// the socket's error) unless the number names none. The status becomes
// listening, or disconnected with the reason, which is reported (posted
// when post) only when it differs from the status shown, so a failure
// retried on every revival is told once. True when listening.
bool startUDPListener(Connection& connection, std::int64_t port, const std::function<void(std::uint16_t)>& listen,
                      bool post);

// After its socket closed, when it does not listen again: the status becomes
// disconnected (with the error's text) once, and is reported; posted while
// the connection is enabled and canPost.
void reportUDPListenerClosed(Connection& connection, const std::optional<QString>& error, bool canPost);

// Asks the listener to share its port; a refusal is left to the bind, which
// reports it.
template <class Server>
void askUDPPortReuse(Server& server) noexcept {
    try {
        server.enablePortReuse();
    } catch (const std::exception&) {
    }
}

// Whether the listener must be bound again: it is on another interface or
// port than the one named, or the number names no port.
template <class Server>
bool udpListenerMoved(const Server& server, const std::optional<std::string>& interface,
                      std::optional<std::uint16_t> port) {
    return interface != server.interface() || !port || *port != server.port();
}

// Points the listener at the interface and, when there is one, the port of
// its next bind.
template <class Server>
void pointUDPListener(Server& server, std::optional<std::string> interface, std::optional<std::uint16_t> port) {
    server.setInterface(std::move(interface));
    if (port) server.setPort(*port);
    askUDPPortReuse(server);
}

} // namespace kestrin
