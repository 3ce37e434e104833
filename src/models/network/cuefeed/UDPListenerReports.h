#pragma once

#include <QString>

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

// The log line of its state (listening, disconnected with an error, stopped
// listening) and, when post, the matching event.
void reportUDPListenerStatus(const Connection& connection, bool listening, const std::optional<QString>& error,
                             bool post);

// After its socket closed, when it does not listen again: the status becomes
// disconnected (with the error's text) once, and is reported; posted while
// the connection is enabled and canPost.
void reportUDPListenerClosed(Connection& connection, const std::optional<QString>& error, bool canPost);

} // namespace kestrin
