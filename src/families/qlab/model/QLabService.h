#pragma once

#include "families/qlab/model/QLabEndpoint.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/services/NetworkService.h"
#include "platform/ServiceBrowser.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

class QLabConnection;
class QLabConnectionHandler;

// The one way every QLab connection reaches its server and workspace:
// browses Bonjour for "_qlab._tcp" servers (discovered), keeps one server per
// typed host and port for the connections that name one (subscribed), asks
// every server for its workspaces on a heartbeat (cutting off a subscribed
// server whose answers stop), and connects each workspace the handlers need,
// once. It is also where the workspaces' session outcomes become the status
// of the connections that follow them.
//
// Threads: main thread, but for the heartbeat's tick on
// QueueLabels::qLabServiceHeartbeat and the browser's own thread,
// both of which only post here.
class QLabService : public QObject,
                    public NetworkService,
                    public QLabWorkspaceConnectionDelegate,
                    public std::enable_shared_from_this<QLabService> {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "_qlab._tcp";
    static constexpr const char* heartbeatQueueLabel = QueueLabels::qLabServiceHeartbeat;

    // With the system's Avahi browser unless another is given.
    static std::shared_ptr<QLabService> make(ServiceBrowserFactory browser = {}, QLabTiming timing = {});
    QLabService(ServiceBrowserFactory browser, QLabTiming timing);
    ~QLabService() override;

    const QLabTiming& timing() const noexcept { return timing_; }

    // ---- NetworkService: started before the handlers, stopped after them ----
    Starts starts() const override { return Starts::beforeHandlers; }
    void startWithNetwork(NetworkModel& model) override;
    void stopWithNetwork() override;
    std::int64_t discoveredDevicesCount() const override { return discoveredWorkspacesCount_; }
    NetworkModel* networkModel() const noexcept { return networkModel_; }

    void start();
    void stop();

    // ---- Connections ----
    void connectWorkspaces(const std::vector<std::shared_ptr<QLabConnectionHandler>>& handlers);
    // The workspace to connect and the passcode to send; none when nothing is
    // to be done (an error may have been reported on the handler).
    std::optional<std::pair<std::shared_ptr<QLabWorkspace>, QString>> prepareWorkspace(QLabConnectionHandler& handler);
    std::shared_ptr<QLabWorkspace> workspace(const QLabConnectionHandler& handler) const;
    std::shared_ptr<QLabWorkspace> workspace(const QLabWorkspaceGlobalID& id) const;
    void subscribeServer(const QLabConnection& connection);
    void releaseServer(const QLabConnection& connection);
    std::shared_ptr<QLabServer> subscribedServer(const QLabEndpoint& endpoint) const;

    // ---- What the user interface lists ----
    const std::vector<std::shared_ptr<QLabServer>>& discoveredServers() const noexcept { return discoveredServers_; }
    const std::vector<std::shared_ptr<QLabServer>>& subscribedServers() const noexcept { return subscribedServers_; }
    std::int64_t discoveredWorkspacesCount() const noexcept { return discoveredWorkspacesCount_; }
    const std::vector<QLabWorkspaceGlobalID>& discoveredSupportedWorkspaceIds() const noexcept { return supportedIds_; }
    bool discoveryIsRunning() const noexcept { return discoveryIsRunning_; }
    void updateDiscoveredWorkspaces();
    // A found server added without browsing (the gallery's pictures, the
    // views' tests), owned by the service like a browsed one, so that its
    // workspace lists reach the service; none for an endpoint without a name.
    std::shared_ptr<QLabServer> addFoundServer(const QLabEndpoint& endpoint);

    // ---- Workspace outcomes (main thread) ----
    void workspaceDidConnect(QLabWorkspace& workspace, bool canView) override;
    void workspaceDidFailToConnect(QLabWorkspace& workspace, bool unknownError) override;
    void workspaceDidDisconnect(QLabWorkspace& workspace, const std::optional<QString>& error) override;
    void workspaceDidChangeViewPermission(QLabWorkspace& workspace, bool canView) override;

    // One beat: keep the browser running, ask every server for its workspaces.
    void heartbeat();

Q_SIGNALS:
    // A server came or went, or a server's workspaces (or one of them) changed.
    void serversChanged();
    void discoveredWorkspacesCountChanged();
    void discoveryIsRunningChanged();

private:
    QLabServer::Owner serverOwner();
    void scheduleHeartbeat(std::uint64_t generation);
    void startDiscovery();
    void stopDiscovery();
    void addDiscoveredServer(const BrowsedService& service);
    void removeDiscoveredServers(const QString& name);
    void setDiscoveryIsRunning(bool running);
    // The enabled handlers bound to the workspace, in the model's order.
    std::vector<std::shared_ptr<QLabConnectionHandler>> boundHandlers(const QLabWorkspace& workspace) const;

    const ServiceBrowserFactory browserFactory_;
    const QLabTiming timing_;
    const std::shared_ptr<SerialQueue> heartbeatQueue_;
    NetworkModel* networkModel_ = nullptr;
    std::vector<std::shared_ptr<QLabServer>> discoveredServers_;
    std::vector<std::shared_ptr<QLabServer>> subscribedServers_;
    std::int64_t discoveredWorkspacesCount_ = 0;
    std::vector<QLabWorkspaceGlobalID> supportedIds_;
    std::unique_ptr<ServiceBrowser> browser_;
    bool discoveryIsRunning_ = false;
    // The browser reported a failure it does not come back from by itself.
    bool browserFailed_ = false;
    std::uint64_t generation_ = 0; // heartbeat chains: a stop ends the running one
    std::shared_ptr<WorkItem> heartbeatTask_; // heartbeat queue
};

} // namespace kestrin
