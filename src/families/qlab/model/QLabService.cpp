#include "families/qlab/model/QLabService.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabConnectionHandler.h"
#include "families/qlab/model/QLabLog.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/LogText.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "platform/AvahiBrowser.h"
#include "platform/SystemLog.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

namespace {
constexpr std::string_view prefix = "[QLab Discovery] ";

// The discovery lines go to the system journal, never into the logs that the
// support export copies: a missing Avahi daemon repeats them every beat.
constexpr const char* discoveryCategory = "network";
void discoveryDebug(std::string_view message) { SystemLog::debug(discoveryCategory, message); }
void discoveryError(std::string_view message) { SystemLog::error(discoveryCategory, message); }

std::shared_ptr<QLabWorkspace> findWorkspace(const std::vector<std::shared_ptr<QLabServer>>& servers,
                                             const QLabWorkspaceGlobalID& id) {
    for (const auto& server : servers)
        for (const auto& workspace : server->workspaces())
            if (workspace->id() == id) return workspace;
    return nullptr;
}

bool isConnectedCase(const ConnectionStatus& status) {
    return status.statusCase() == ConnectionStatus::Case::connected ||
           status.statusCase() == ConnectionStatus::Case::connectedErrors;
}
} // namespace

std::shared_ptr<QLabService> QLabService::make(ServiceBrowserFactory browser, QLabTiming timing) {
    if (!browser) browser = [](const std::string& type, ServiceBrowser::Events events) {
        return AvahiBrowser::make(type, std::move(events));
    };
    return std::make_shared<QLabService>(std::move(browser), timing);
}

QLabService::QLabService(ServiceBrowserFactory browser, QLabTiming timing)
    : browserFactory_(std::move(browser)), timing_(timing), heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)) {}

// The tick chain holds the service weakly and ends with it.
QLabService::~QLabService() = default;

void QLabService::startWithNetwork(NetworkModel& model) {
    networkModel_ = &model;
    start();
}

void QLabService::stopWithNetwork() {
    networkModel_ = nullptr;
    stop();
}

void QLabService::start() {
    const auto generation = ++generation_;
    heartbeatQueue_->async([weak = weak_from_this(), generation] {
        if (auto self = weak.lock()) self->scheduleHeartbeat(generation);
    });
}

void QLabService::scheduleHeartbeat(std::uint64_t generation) {
    postToMain(weak_from_this(), [weak = weak_from_this(), generation] {
        if (auto self = weak.lock(); self && self->generation_ == generation) self->heartbeat();
    });
    heartbeatTask_ = heartbeatQueue_->asyncAfter(timing_.serviceBeat, [weak = weak_from_this(), generation] {
        if (auto self = weak.lock()) self->scheduleHeartbeat(generation);
    });
}

void QLabService::stop() {
    ++generation_;
    heartbeatQueue_->sync([this] {
        if (heartbeatTask_) heartbeatTask_->cancel();
    });
    stopDiscovery();
    discoveredServers_.clear();
    subscribedServers_.clear();
    updateDiscoveredWorkspaces();
    Q_EMIT serversChanged();
}

void QLabService::heartbeat() {
    if (!networkModel_) return;
    if (discoveryIsRunning_) {
        for (const auto& server : discoveredServers_) server->requestWorkspaces();
    } else {
        startDiscovery();
    }
    const auto now = std::chrono::steady_clock::now();
    for (const auto& server : std::vector(subscribedServers_)) {
        const auto last = server->lastReceivedWorkspaces();
        if (server->isClientConnected() && last && now - *last > timing_.staleWorkspaces) {
            server->disconnectClient();
            server->setWorkspaces({});
            continue;
        }
        server->requestWorkspaces();
    }
}

void QLabService::startDiscovery() {
    discoveryDebug(fmt::format("{}Starting{}", prefix, discoveryIsRunning_ ? ": Already started" : ""));
    if (discoveryIsRunning_) return;
    // A browser set up or waiting for its daemon goes on by itself; a failed one is replaced.
    if (browser_ && !browserFailed_) return;
    browser_.reset();
    browserFailed_ = false;
    ServiceBrowser::Events events;
    const auto weak = weak_from_this();
    events.state = [weak](bool running, const std::string& error) {
        if (running)
            discoveryDebug(fmt::format("{}Browser Ready", prefix));
        else if (!error.empty())
            discoveryError(fmt::format("{}Browser Failed: {}", prefix, e(error)));
        else
            discoveryError(fmt::format("{}Browser Waiting: {}", prefix, "the Bonjour daemon is not running"));
        // Waiting changes nothing: the browser reports ready once the daemon is there.
        if (!running && error.empty()) return;
        postToMain(weak, [weak, running, failed = !error.empty()] {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->browserFailed_ = true;
            self->setDiscoveryIsRunning(running);
        });
    };
    events.added = [weak](const BrowsedService& service) {
        postToMain(weak, [weak, service] {
            if (auto self = weak.lock()) self->addDiscoveredServer(service);
        });
    };
    events.removed = [weak](const std::string& name) {
        postToMain(weak, [weak, name = QString::fromStdString(name)] {
            if (auto self = weak.lock()) self->removeDiscoveredServers(name);
        });
    };
    discoveryDebug(fmt::format("{}Browser Setup", prefix));
    browser_ = browserFactory_(serviceType, std::move(events));
}

void QLabService::stopDiscovery() {
    discoveryDebug(fmt::format("{}Stopping{}", prefix, discoveryIsRunning_ ? "" : ": Already stopped"));
    if (browser_) {
        browser_.reset();
        discoveryDebug(fmt::format("{}Browser Cancelled", prefix));
    }
    browserFailed_ = false;
    setDiscoveryIsRunning(false);
}

void QLabService::setDiscoveryIsRunning(bool running) {
    if (discoveryIsRunning_ == running) return;
    discoveryIsRunning_ = running;
    Q_EMIT discoveryIsRunningChanged();
}

QLabServer::Owner QLabService::serverOwner() {
    QLabServer::Owner owner;
    owner.delegate = std::weak_ptr<QLabWorkspaceConnectionDelegate>(shared_from_this());
    owner.timing = timing_;
    owner.workspacesChanged = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->updateDiscoveredWorkspaces();
    };
    return owner;
}

void QLabService::addDiscoveredServer(const BrowsedService& service) {
    if (!browser_) return;
    const auto endpoint = QLabEndpoint::service(QString::fromStdString(service.name),
                                                QString::fromStdString(service.address), service.port);
    for (const auto& server : discoveredServers_)
        if (server->endpoint() == endpoint) return;
    auto server = QLabServer::discovered(endpoint, serverOwner());
    if (!server) return;
    discoveredServers_.push_back(server);
    updateDiscoveredWorkspaces();
    server->requestWorkspaces();
}

std::shared_ptr<QLabServer> QLabService::addFoundServer(const QLabEndpoint& endpoint) {
    auto server = QLabServer::discovered(endpoint, serverOwner());
    if (!server) return nullptr;
    discoveredServers_.push_back(server);
    updateDiscoveredWorkspaces();
    return server;
}

void QLabService::removeDiscoveredServers(const QString& name) {
    std::erase_if(discoveredServers_, [&](const auto& server) { return server->endpoint().serviceName == name; });
    updateDiscoveredWorkspaces();
}

void QLabService::updateDiscoveredWorkspaces() {
    std::int64_t count = 0;
    std::vector<QLabWorkspaceGlobalID> supported;
    for (const auto& server : discoveredServers_) {
        count += static_cast<std::int64_t>(server->workspaces().size());
        for (const auto& workspace : server->workspaces())
            if (workspace->version().isSupported()) supported.push_back(workspace->id());
    }
    if (count != discoveredWorkspacesCount_) {
        discoveredWorkspacesCount_ = count;
        if (networkModel_) networkModel_->updateDiscoveredDevicesCount();
        Q_EMIT discoveredWorkspacesCountChanged();
    }
    supportedIds_ = std::move(supported);
    Q_EMIT serversChanged();
}

// ---- Connections ----

void QLabService::connectWorkspaces(const std::vector<std::shared_ptr<QLabConnectionHandler>>& handlers) {
    std::vector<std::pair<std::shared_ptr<QLabWorkspace>, QString>> pairs;
    for (const auto& handler : handlers) {
        if (!handler) continue;
        auto prepared = prepareWorkspace(*handler);
        if (!prepared) continue;
        const bool seen = std::any_of(pairs.begin(), pairs.end(),
                                      [&](const auto& p) { return p.first->id() == prepared->first->id(); });
        if (!seen) pairs.push_back(std::move(*prepared));
    }
    for (const auto& [workspace, passcode] : pairs) workspace->connect(passcode);
}

std::optional<std::pair<std::shared_ptr<QLabWorkspace>, QString>>
QLabService::prepareWorkspace(QLabConnectionHandler& handler) {
    const auto connection = handler.typedConnection();
    if (!connection || !connection->enabled()) return std::nullopt;
    if (handler.isObservingWorkspace()) return std::nullopt;
    if (handler.workspaceId() == QLabWorkspaceGlobalID::unassigned()) return std::nullopt;
    if (!connection->serverDiscovery()) {
        const auto& endpoint = handler.endpoint();
        const auto server = endpoint ? subscribedServer(*endpoint) : nullptr;
        if (!server || !server->isClientConnected()) {
            handler.reportWorkspaceError(localized("CONNECTION_QLAB_WORKSPACE_MISSING_ERROR"));
            return std::nullopt;
        }
    }
    auto found = workspace(handler);
    if (!found) {
        handler.reportWorkspaceError(localized("CONNECTION_QLAB_SERVER_DISCONNECTED_ERROR"));
        return std::nullopt;
    }
    // Said rather than left as it was: the status would go on showing an
    // earlier, no longer true, reason (the server not yet reached).
    if (!found->version().isSupported()) {
        handler.reportWorkspaceError(localized("CONNECTION_QLAB_UNSUPPORTED_VERSION_ERROR"));
        return std::nullopt;
    }
    if (found->isConnected()) {
        handler.attachToConnectedWorkspace(*found, found->canView());
        return std::nullopt;
    }
    return std::make_pair(found, connection->needsPasscode() ? connection->passcode() : QString());
}

std::shared_ptr<QLabWorkspace> QLabService::workspace(const QLabConnectionHandler& handler) const {
    if (handler.usesDiscovery()) return findWorkspace(discoveredServers_, handler.workspaceId());
    if (!handler.endpoint()) return nullptr;
    const auto server = subscribedServer(*handler.endpoint());
    return server ? findWorkspace({server}, handler.workspaceId()) : nullptr;
}

std::shared_ptr<QLabWorkspace> QLabService::workspace(const QLabWorkspaceGlobalID& id) const {
    if (id.origin.kind == QLabServerOrigin::Kind::discovered) return findWorkspace(discoveredServers_, id);
    const auto server = subscribedServer(QLabEndpoint::hostPort(id.origin.host, id.origin.port));
    return server ? findWorkspace({server}, id) : nullptr;
}

void QLabService::subscribeServer(const QLabConnection& connection) {
    releaseServer(connection);
    const auto endpoint = QLabEndpoint::make(connection.hostname(), connection.port());
    if (!endpoint) return;
    if (auto server = subscribedServer(*endpoint)) {
        server->addObserver(connection.id());
        return;
    }
    auto server = QLabServer::subscribed(connection.id(), connection.hostname(), connection.port(), serverOwner());
    if (!server) return;
    subscribedServers_.push_back(std::move(server));
    updateDiscoveredWorkspaces();
}

void QLabService::releaseServer(const QLabConnection& connection) {
    const auto found = std::find_if(subscribedServers_.begin(), subscribedServers_.end(),
                                    [&](const auto& server) { return server->observerIds().count(connection.id()); });
    if (found == subscribedServers_.end()) return;
    (*found)->removeObserver(connection.id());
    if ((*found)->observerIds().empty()) {
        subscribedServers_.erase(found);
        updateDiscoveredWorkspaces();
    }
}

std::shared_ptr<QLabServer> QLabService::subscribedServer(const QLabEndpoint& endpoint) const {
    for (const auto& server : subscribedServers_)
        if (server->endpoint() == endpoint) return server;
    return nullptr;
}

// ---- Workspace outcomes ----

std::vector<std::shared_ptr<QLabConnectionHandler>> QLabService::boundHandlers(const QLabWorkspace& workspace) const {
    std::vector<std::shared_ptr<QLabConnectionHandler>> out;
    if (!networkModel_) return out;
    for (const auto& handler : networkModel_->handlers(ConnectionKind::qLab)) {
        auto typed = std::dynamic_pointer_cast<QLabConnectionHandler>(handler);
        if (!typed) continue;
        const auto connection = typed->typedConnection();
        if (connection && connection->enabled() && typed->workspaceId() == workspace.id()) out.push_back(typed);
    }
    return out;
}

void QLabService::workspaceDidConnect(QLabWorkspace& workspace, bool canView) {
    for (const auto& handler : boundHandlers(workspace)) {
        auto connection = handler->typedConnection();
        if (isConnectedCase(connection->info().status())) continue;
        connection->info().setStatus(canView ? ConnectionStatus::connected()
                                             : ConnectionStatus::connectedErrors(
                                                   localized("CONNECTION_QLAB_PERMISSION_VIEW_ERROR")));
        handler->reportStatus(true, canView, std::nullopt);
        handler->addWorkspaceEventHandler(workspace);
    }
}

void QLabService::workspaceDidFailToConnect(QLabWorkspace& workspace, bool unknownError) {
    workspaceDidDisconnect(workspace, localized(unknownError ? "CONNNECTION_QLAB_WORKSPACE_UNKNOWN_ERROR"
                                                             : "CONNNECTION_QLAB_WORKSPACE_BAD_PASS_ERROR"));
}

// A handler already showing this loss is neither changed nor reported again.
void QLabService::workspaceDidDisconnect(QLabWorkspace& workspace, const std::optional<QString>& error) {
    const auto status = ConnectionStatus::disconnected(error, true);
    for (const auto& handler : boundHandlers(workspace)) {
        auto connection = handler->typedConnection();
        if (connection->info().status() == status) continue;
        connection->info().setStatus(status);
        handler->reportStatus(false, true, error);
    }
}

void QLabService::workspaceDidChangeViewPermission(QLabWorkspace& workspace, bool canView) {
    for (const auto& handler : boundHandlers(workspace)) {
        auto connection = handler->typedConnection();
        connection->info().setStatus(canView ? ConnectionStatus::connected()
                                             : ConnectionStatus::connectedErrors(
                                                   localized("CONNECTION_QLAB_PERMISSION_VIEW_ERROR")));
        Log::qlabWorkspacePermissionsChanged(connection->info().status(), connection->id(), canView);
    }
}

} // namespace kestrin
