#include "families/qlab/model/QLabConnectionHandler.h"

#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabLog.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

namespace kestrin {

const std::shared_ptr<SerialQueue>& QLabConnectionHandler::queue() {
    static const auto shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor QLabConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<QLabConnection>(
        [](const std::shared_ptr<QLabConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model, model.service<ConnectionWidgetFeeds>(), model.service<QLabService>());
        });
    // The service connects each workspace once for all the handlers, and
    // decides which of them, enabled or not, want one.
    kind.startAll = [](NetworkModel& model, const ConnectionKindDescriptor::Handlers& handlers) {
        const auto service = model.service<QLabService>();
        if (!service) return;
        std::vector<std::shared_ptr<QLabConnectionHandler>> typed;
        for (const auto& handler : handlers)
            if (auto h = std::dynamic_pointer_cast<QLabConnectionHandler>(handler)) typed.push_back(std::move(h));
        service->connectWorkspaces(typed);
    };
    kind.reviveAll = kind.startAll;
    kind.queue = queue();
    return kind;
}

std::shared_ptr<QLabConnectionHandler> QLabConnectionHandler::make(const std::shared_ptr<QLabConnection>& connection,
                                                                   NetworkModel* model,
                                                                   std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                   std::shared_ptr<QLabService> service) {
    return std::make_shared<QLabConnectionHandler>(connection, model, std::move(feeds), std::move(service));
}

QLabConnectionHandler::QLabConnectionHandler(const std::shared_ptr<QLabConnection>& connection, NetworkModel* model,
                                             std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                             std::shared_ptr<QLabService> service)
    : ConnectionHandlerOf(connection, model), feeds_(std::move(feeds)), service_(service) {
    if (!connection) return;
    if (!connection->enabled())
        connection->info().setStatus(ConnectionStatus::disabled());
    else if (connection->workspaceId() == QLabWorkspaceGlobalID::unassigned())
        connection->info().setStatus(
            ConnectionStatus::disconnected(localized("CONNECTION_QLAB_NO_WORKSPACE_ASSIGNED_ERROR"), true));
    else
        connection->info().setStatus(ConnectionStatus::initialized());
    if (connection->enabled() && !connection->serverDiscovery() && service) service->subscribeServer(*connection);
    copySettings(*connection);
}

void QLabConnectionHandler::copySettings(const QLabConnection& connection) {
    enabled_ = connection.enabled();
    usesDiscovery_ = connection.serverDiscovery();
    endpoint_ = connection.endpoint();
    workspaceId_ = connection.workspaceId();
    needsPasscode_ = connection.needsPasscode();
    passcode_ = connection.passcode();
}

bool QLabConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    return enabled_;
}

bool QLabConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (!connection->enabled()) return false;
    return !enabled_;
}

bool QLabConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    return connection->endpoint() != endpoint_ || !(connection->workspaceId() == workspaceId_) ||
           connection->needsPasscode() != needsPasscode_ || connection->passcode() != passcode_;
}

void QLabConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    if (connection->workspaceId() == QLabWorkspaceGlobalID::unassigned()) {
        const auto status = ConnectionStatus::disconnected(localized("CONNECTION_QLAB_NO_WORKSPACE_ASSIGNED_ERROR"), true);
        if (!(connection->info().status() == status)) connection->info().setStatus(status);
        return;
    }
    if (!networkModel()) return;
    if (const auto svc = service())
        if (auto prepared = svc->prepareWorkspace(*this)) prepared->first->connect(prepared->second);
}

void QLabConnectionHandler::stop() {
    const auto connection = typedConnection();
    const auto svc = service();
    if (networkModel() && connection && svc) {
        if (const auto workspace = svc->workspace(*this)) {
            removeWorkspaceEventHandler(*workspace);
            bool left = true;
            QLabWorkspace::queue()->sync([&] { left = workspace->hasEventHandlers(); });
            if (!left) workspace->disconnect(false);
        }
        svc->releaseServer(*connection);
    }
    if (!connection) return;
    connection->info().setStatus(ConnectionStatus::disconnected(std::nullopt, false));
    enabled_ = connection->enabled();
    reportStatus(false, true, std::nullopt);
}

void QLabConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    queue()->sync([this] { setHasReceivedData(false); });
    if (enabled_) stop();
    copySettings(*connection);
    if (networkModel())
        if (const auto svc = service()) {
            if (!connection->enabled() || connection->serverDiscovery())
                svc->releaseServer(*connection);
            else
                svc->subscribeServer(*connection);
        }
    start();
}

bool QLabConnectionHandler::isObservingWorkspace() {
    const auto svc = service();
    if (!networkModel() || !svc) return false;
    const auto workspace = svc->workspace(*this);
    if (!workspace || !workspace->isConnected()) return false;
    bool observing = false;
    QLabWorkspace::queue()->sync([&] { observing = workspace->hasEventHandler(id()); });
    return observing;
}

void QLabConnectionHandler::reportStatus(bool connected, bool canView, const std::optional<QString>& error) {
    const auto connection = typedConnection();
    if (!connection) return;
    std::optional<Log::HostPort> where;
    if (const auto e = connection->endpoint()) where = Log::HostPort{e->host.toStdString(), e->port};
    const QString name = connection->info().name();
    // The lines name the connection by the status just set and its id.
    const ConnectionStatus status = connection->info().status();
    if (connected) {
        Log::qlabWorkspaceConnected(where, status, connection->id(), canView);
        if (!networkModel()) return;
        if (canView)
            postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(name));
        else
            postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                      Texts::eventMessageConnectionConnectedErrors(name, localized("CONNECTION_QLAB_PERMISSION_VIEW_ERROR")));
        return;
    }
    const auto errorText = error ? std::optional<std::string>(error->toStdString()) : std::nullopt;
    Log::qlabWorkspaceDisconnected(where, status, connection->id(),
                                   errorText ? std::optional<std::string_view>(*errorText) : std::nullopt);
    if (!networkModel()) return;
    if (error)
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(name, *error));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionDisconnected(name));
}

void QLabConnectionHandler::attachToConnectedWorkspace(QLabWorkspace& workspace, bool canView) {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled() || !(workspace.id() == workspaceId_)) return;
    const auto current = connection->info().status().statusCase();
    if (current == ConnectionStatus::Case::connected || current == ConnectionStatus::Case::connectedErrors) return;
    connection->info().setStatus(canView ? ConnectionStatus::connected()
                                         : ConnectionStatus::connectedErrors(localized("CONNECTION_QLAB_PERMISSION_VIEW_ERROR")));
    reportStatus(true, canView, std::nullopt);
    addWorkspaceEventHandler(workspace);
}

void QLabConnectionHandler::reportWorkspaceError(const QString& error) {
    const auto connection = typedConnection();
    if (!connection) return;
    const auto status = ConnectionStatus::disconnected(error, true);
    if (connection->info().status() == status) return;
    connection->info().setStatus(status);
    reportStatus(false, true, error);
}

void QLabConnectionHandler::addWorkspaceEventHandler(QLabWorkspace& workspace) {
    QLabWorkspaceEventHandler wrapper(std::static_pointer_cast<QLabWorkspaceEventDelegate>(shared_from_this()));
    QLabWorkspace::queue()->async([weak = workspace.weak_from_this(), wrapper] {
        if (auto w = weak.lock()) w->addEventHandler(wrapper);
    });
}

void QLabConnectionHandler::removeWorkspaceEventHandler(QLabWorkspace& workspace) {
    QLabWorkspace::queue()->async([weak = workspace.weak_from_this(), handlerId = id()] {
        if (auto w = weak.lock()) w->removeEventHandler(handlerId);
    });
}

// ---- The widget data feed ----

template <class Feed, class F>
void QLabConnectionHandler::push(F&& call) const {
    if (!feeds_ || !networkModel()) return;
    postToFeeds<Feed>(feeds_, connectionId(), [call = std::forward<F>(call)](const auto& feed) { call(*feed); });
}

void QLabConnectionHandler::activeCuesDidChange(const std::vector<QLabActiveCue>& activeCues) {
    push<QLabActiveCuesFeed>([activeCues](QLabActiveCuesFeed& feed) { feed.update(activeCues); });
}

void QLabConnectionHandler::latestCuesDidChange(const QLabLatestCues& latestCues, const QString& listName,
                                                const QUuid& listId) {
    queue()->sync([&] { cacheLatestCues(latestCues, listName, listId); });
    push<QLabLatestFeed>([latestCues, listName, listId](QLabLatestFeed& feed) {
        if (feed.qLabData().cueList == listId) feed.update(latestCues, listName);
    });
}

void QLabConnectionHandler::cacheLatestCues(const QLabLatestCues& latestCues, const QString& listName,
                                            const QUuid& listId) {
    const auto previous = latestCuesCache_.find(listId);
    if (previous != latestCuesCache_.end()) {
        for (const auto& [type, cue] : latestCues) {
            if (!cue || cue->state.kind != QLabCueState::Case::latest) continue;
            const auto before = previous->second.first.find(type);
            if (before == previous->second.first.end() || !before->second ||
                before->second->state.kind != QLabCueState::Case::latest)
                continue;
            if (cue->state.received == before->second->state.received) continue;
            transitions_[listId][type] = QLabLatestTransition{*before->second, previous->second.second, cue->state.received};
        }
    }
    latestCuesCache_[listId] = {latestCues, listName};
}

void QLabConnectionHandler::playheadDidChange(const std::optional<QLabActiveCue>& playhead,
                                              const std::optional<QLabActiveCue>& previous, const QString& listName,
                                              const QUuid& listId) {
    push<QLabPlayheadFeed>([playhead, previous, listName, listId](QLabPlayheadFeed& feed) {
        if (feed.qLabData().cueList == listId) feed.update(playhead, previous, listName);
    });
}

std::map<QUuid, std::map<QLabCueType, QLabLatestTransition>, UuidLess> QLabConnectionHandler::transitions() const {
    std::map<QUuid, std::map<QLabCueType, QLabLatestTransition>, UuidLess> copy;
    queue()->sync([&] { copy = transitions_; });
    return copy;
}

void QLabConnectionHandler::refreshWidgets() {
    UuidMap<std::pair<QLabLatestCues, QString>> cache;
    std::map<QUuid, std::map<QLabCueType, QLabLatestTransition>, UuidLess> transitions;
    queue()->sync([&] {
        cache = latestCuesCache_;
        transitions = transitions_;
    });
    for (const auto& [listId, entry] : cache) {
        for (const auto& [type, cue] : entry.first) {
            std::optional<QLabLatestTransition> transition;
            if (const auto list = transitions.find(listId); list != transitions.end())
                if (const auto found = list->second.find(type); found != list->second.end()) transition = found->second;
            push<QLabLatestElapsedFeed>([listId = listId, type = type, cue = cue, name = entry.second,
                                         transition](QLabLatestElapsedFeed& feed) {
                const auto selection = feed.qLabData();
                if (selection.cueList == listId && selection.cueType == type) feed.setLatest(cue, name, transition);
            });
        }
    }
    // The rest comes from the workspace's replay, on its queue.
    postToMain(std::weak_ptr<QLabConnectionHandler>(shared_from_this()), [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->networkModel()) return;
        const auto svc = self->service();
        const auto workspace = svc ? svc->workspace(*self) : nullptr;
        if (!workspace) return;
        QLabWorkspace::queue()->async([weakWorkspace = workspace->weak_from_this(), weak] {
            auto w = weakWorkspace.lock();
            auto handler = weak.lock();
            if (w && handler) w->replayState(*handler);
        });
    });
}

} // namespace kestrin
