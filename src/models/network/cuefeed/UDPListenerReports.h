#pragma once

#include <QString>

#include <optional>

namespace kestrin {

class Connection;

// What a connection's UDP listener tells the operator. Main thread.

// The log line of its state (listening, disconnected with an error, stopped
// listening) and, when post, the matching event.
void reportUDPListenerStatus(const Connection& connection, bool listening, const std::optional<QString>& error,
                             bool post);

// After its socket closed, when it does not listen again: the status becomes
// disconnected (with the error's text) once, and is reported; posted while
// the connection is enabled and canPost.
void reportUDPListenerClosed(Connection& connection, const std::optional<QString>& error, bool canPost);

} // namespace kestrin
