#pragma once

#include "families/qlab/model/QLabEndpoint.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServerOrigin.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "foundation/UuidIndex.h"
#include "models/network/osc/OSCPacket.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class OSCTCPClient;

// One QLab host: asks it for its open workspaces over a client of its own
// (which carries nothing else) and keeps a workspace session object for each
// one it lists. Found by Bonjour (discovered) or reached at a typed address
// for the connections that name it (subscribed; observerIds holds them).
//
// Threads: the workspace list, the name and the observers are main-thread
// state; the client calls back on QueueLabels::qLabServer, shared
// by all servers, where replies are decoded before the merge goes to the
// main thread.
class QLabServer : public std::enable_shared_from_this<QLabServer> {
public:
    static constexpr const char* queueLabel = QueueLabels::qLabServer;
    static const std::shared_ptr<SerialQueue>& queue();

    struct Owner {
        // The workspaces' session outcomes go here.
        std::weak_ptr<QLabWorkspaceConnectionDelegate> delegate;
        // After every change of the list or of a workspace (main thread).
        std::function<void()> workspacesChanged;
        QLabTiming timing;
    };

    // None for an endpoint without a name.
    static std::shared_ptr<QLabServer> discovered(const QLabEndpoint& service, Owner owner);
    // None for a port outside 0-65535.
    static std::shared_ptr<QLabServer> subscribed(const QUuid& connectionId, const QString& host, std::int64_t port,
                                                  Owner owner);
    ~QLabServer();

    const QLabEndpoint& endpoint() const noexcept { return endpoint_; }
    const QLabServerOrigin& origin() const noexcept { return origin_; }
    const QString& name() const noexcept { return name_; }
    const std::vector<std::shared_ptr<QLabWorkspace>>& workspaces() const noexcept { return workspaces_; }
    void setWorkspaces(std::vector<std::shared_ptr<QLabWorkspace>> workspaces);
    std::optional<std::chrono::steady_clock::time_point> lastReceivedWorkspaces() const noexcept { return lastReceived_; }
    const UuidSet& observerIds() const noexcept { return observerIds_; }
    void addObserver(const QUuid& id) { observerIds_.insert(id); }
    void removeObserver(const QUuid& id) { observerIds_.erase(id); }

    bool isClientConnected() const;
    void disconnectClient();
    // "/workspaces", now or as soon as the client connects (and on every
    // later connection).
    void requestWorkspaces();
    void connect(const OSCMessage& message);
    // One answer, merged into the list by workspace id. Main thread.
    void applyWorkspaces(const std::vector<QLabReplyWorkspace>& records);

    std::string description() const;

    QLabServer(QLabEndpoint endpoint, QLabServerOrigin origin, QString name, Owner owner);

private:
    class ClientDelegate;
    friend class ClientDelegate;
    // The failure, when the client cannot write it, is logged.
    void send(const OSCMessage& message);
    // Server queue.
    void clientDidConnect();
    void received(const OSCPacket& packet);

    const QLabEndpoint endpoint_;
    const QLabServerOrigin origin_;
    const QString name_;
    const Owner owner_;
    std::shared_ptr<ClientDelegate> clientDelegate_;
    std::unique_ptr<OSCTCPClient> client_;

    // Main thread.
    std::vector<std::shared_ptr<QLabWorkspace>> workspaces_;
    std::optional<std::chrono::steady_clock::time_point> lastReceived_;
    UuidSet observerIds_;

    // Server queue: one message per address, sent on every connection.
    std::map<std::string, OSCMessage> connectMessages_;
};

} // namespace kestrin
