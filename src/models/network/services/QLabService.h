#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

class ConnectionHandler;
class NetworkModel;

// The application-wide QLab discovery and server subscriptions, as far as the
// network model drives them; the QLab family fills it in.
class QLabService {
public:
    virtual ~QLabService() = default;
    virtual void setNetworkModel(NetworkModel* model) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Every QLab handler, enabled or not; the service decides what to connect.
    virtual void connectWorkspaces(const std::vector<std::shared_ptr<ConnectionHandler>>& handlers) = 0;
    virtual std::int64_t discoveredWorkspacesCount() const = 0;
};

} // namespace kestrin
