#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabEndpoint.h"
#include "families/qlab/model/QLabWidgetFeeds.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "foundation/UuidIndex.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace kestrin {

class QLabService;
class QLabWorkspace;

// The live half of a QLab connection: binds itself, through the QLab service,
// to the workspace its connection names, follows that workspace's cue events
// and hands them to the QLab widgets bound to the connection; turns what
// happens to the workspace into the connection's status, a log line and an
// event. Workspaces are connected for all handlers at once by the service
// (at the start and on every revival of the network model); a handler's own
// start runs after an edit of its connection.
//
// Threads: the operations and the settings copies are main-thread; the
// workspace calls the event operations on its queue; the latest-cue caches
// live on QueueLabels::qLabConnectionHandler (shared by every
// QLab handler, which never waits for another queue); the widgets are fed on
// the widget handler queue, asynchronously.
class QLabConnectionHandler : public ConnectionHandlerOf<QLabConnection>,
                              public QLabWorkspaceEventDelegate,
                              public std::enable_shared_from_this<QLabConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::qLabConnectionHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    static std::shared_ptr<QLabConnectionHandler> make(const std::shared_ptr<QLabConnection>& connection,
                                                       NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                       std::shared_ptr<QLabService> service);
    QLabConnectionHandler(const std::shared_ptr<QLabConnection>& connection, NetworkModel* model,
                          std::shared_ptr<ConnectionWidgetFeeds> feeds, std::shared_ptr<QLabService> service);

    QUuid id() const override { return ConnectionHandlerOf::id(); }

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // After the widget handlers were made anew: the latest-elapsed widgets
    // get the cached cues at once, the others the workspace's replay. The
    // only way a follower is given the workspace's state so far.
    void refreshWidgets() override;

    // ---- Main thread ----
    // The settings as the handler was last started with.
    bool usesDiscovery() const noexcept { return usesDiscovery_; }
    const std::optional<QLabEndpoint>& endpoint() const noexcept { return endpoint_; }
    const QLabWorkspaceGlobalID& workspaceId() const noexcept { return workspaceId_; }
    // Its workspace is connected and has this handler among its followers.
    bool isObservingWorkspace();
    void reportStatus(bool connected, bool canView, const std::optional<QString>& error);
    void attachToConnectedWorkspace(QLabWorkspace& workspace, bool canView);
    void reportWorkspaceError(const QString& error);
    void addWorkspaceEventHandler(QLabWorkspace& workspace);
    void removeWorkspaceEventHandler(QLabWorkspace& workspace);

    // ---- Workspace queue ----
    void activeCuesDidChange(const std::vector<QLabActiveCue>& activeCues) override;
    void latestCuesDidChange(const QLabLatestCues& latestCues, const QString& listName, const QUuid& listId) override;
    void playheadDidChange(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                           const QString& listName, const QUuid& listId) override;

    // A copy of the recorded transitions; waits for the handler queue.
    std::map<QUuid, std::map<QLabCueType, QLabLatestTransition>, UuidLess> transitions() const;

private:
    void copySettings(const QLabConnection& connection);
    std::shared_ptr<QLabService> service() const { return service_.lock(); }
    void cacheLatestCues(const QLabLatestCues& latestCues, const QString& listName, const QUuid& listId);
    template <class Feed, class F>
    void push(F&& call) const;

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const std::weak_ptr<QLabService> service_;

    // Main thread.
    bool enabled_ = false;
    bool usesDiscovery_ = true;
    std::optional<QLabEndpoint> endpoint_;
    QLabWorkspaceGlobalID workspaceId_ = QLabWorkspaceGlobalID::unassigned();
    bool needsPasscode_ = false;
    QString passcode_;

    // Handler queue.
    UuidMap<std::pair<QLabLatestCues, QString>> latestCuesCache_;
    std::map<QUuid, std::map<QLabCueType, QLabLatestTransition>, UuidLess> transitions_;
};

} // namespace kestrin
