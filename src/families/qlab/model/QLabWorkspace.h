#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/model/QLabCue.h"
#include "families/qlab/model/QLabEndpoint.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabVersion.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "foundation/UuidIndex.h"
#include "models/network/osc/OSCPacket.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class OSCTCPClient;
class QLabWorkspace;

// Where a workspace's session outcomes go (the QLab service, for the
// connections that follow the workspace). Main thread.
class QLabWorkspaceConnectionDelegate {
public:
    virtual ~QLabWorkspaceConnectionDelegate() = default;
    virtual void workspaceDidConnect(QLabWorkspace& workspace, bool canView) = 0;
    // unknownError is false exactly when the passcode was refused.
    virtual void workspaceDidFailToConnect(QLabWorkspace& workspace, bool unknownError) = 0;
    virtual void workspaceDidDisconnect(QLabWorkspace& workspace, const std::optional<QString>& error) = 0;
    virtual void workspaceDidChangeViewPermission(QLabWorkspace& workspace, bool canView) = 0;
};

// One session with one workspace of a QLab server, over a TCP client of its
// own: logs in with the passcode, keeps the session alive with a thump every
// few seconds (a session whose thumps go unanswered for about six seconds is
// ended), subscribes to updates and cue starts, loads the cue lists and the
// running cues into its cue model and tells its followers.
//
// Threads: the session state the user interface reads (name, connected, view
// permission, cue lists, passcode validity) is written on the main thread;
// connect and disconnect run there. The client's callbacks, the dispatch of
// what the server sends, the cue model and the followers live on the one
// queue QueueLabels::qLabWorkspace that all workspaces share; the
// heartbeat on the workspace's own queue. The main thread may wait for the
// workspace queue and the heartbeat queue; the workspace queue for the
// heartbeat queue; never the other way. Replies are untrusted: every one is
// bounded in size and depth, decoded off the main thread, and its failures
// logged at a limited rate.
class QLabWorkspace : public QLabCueListOwner, public std::enable_shared_from_this<QLabWorkspace> {
public:
    enum class PasscodeValidity { unchecked, invalid, valid };

    static constexpr const char* queueLabel = QueueLabels::qLabWorkspace;
    static constexpr const char* heartbeatQueueLabel = QueueLabels::qLabWorkspaceHeartbeat;
    static const std::shared_ptr<SerialQueue>& queue();

    // From one record of a server's workspace list.
    static std::shared_ptr<QLabWorkspace> make(const QLabEndpoint& endpoint, const QLabServerOrigin& origin,
                                               const QLabReplyWorkspace& reply,
                                               std::weak_ptr<QLabWorkspaceConnectionDelegate> delegate,
                                               QLabTiming timing = {});
    // Ends the session without telling anyone; waits for nothing.
    ~QLabWorkspace() override;

    // ---- Main thread ----
    const QLabWorkspaceGlobalID& id() const noexcept { return id_; }
    const std::string& oscId() const noexcept { return oscId_; }
    const QLabVersion& version() const noexcept { return version_; }
    const QLabEndpoint& endpoint() const noexcept { return endpoint_; }
    QString name() const;
    void setName(const QString& name);
    // Any thread.
    bool isConnected() const noexcept { return isConnected_.load(); }
    bool canView() const noexcept { return canView_.load(); }
    PasscodeValidity passcodeValidity() const noexcept { return passcodeValidity_; }
    const std::vector<QLabCueListEntry>& cueLists() const noexcept { return cueLists_; }
    // Set by the session from the server's lists; the gallery's pictures and
    // the views' tests set them without one.
    void setCueLists(std::vector<QLabCueListEntry> lists);
    // Told after any change of the state above.
    void setChangeObserver(std::function<void()> observer) { changed_ = std::move(observer); }

    // Starts a session unless one is up; a passcode the server refused is not
    // offered again until it changes or disconnect() forgets it.
    void connect(const QString& passcode);
    void disconnect(bool notify);
    // The connect reply (accepted "ok:…", "badpass" or another refusal).
    void handleConnectReply(QLabReplyStatus status, const QString& data);
    // Back to idle, keeping the passcode; error is the text shown for the loss.
    void resetSession(const std::optional<QString>& error, bool notify);

    // ---- Workspace queue ----
    void addEventHandler(const QLabWorkspaceEventHandler& handler);
    void removeEventHandler(const QUuid& handlerId);
    bool hasEventHandler(const QUuid& handlerId) const;
    bool hasEventHandlers() const;
    void replayState(QLabWorkspaceEventDelegate& delegate);
    std::vector<QLabActiveCue> activeCueList() const;
    const UuidMap<std::unique_ptr<QLabCueList>>& privateCueLists() const noexcept { return privateCueLists_; }
    // One packet from the server; the client calls it.
    void dispatch(const OSCPacket& packet);

    void notifyLatestCues(const QLabLatestCues& latest, const QString& listName, const QUuid& listId) override;
    void notifyPlayhead(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                        const QString& listName, const QUuid& listId) override;

    // "=====\nWorkspace ID: [...] UUID\nName: ...\nVersion: ...\n=====".
    std::string description() const;

    QLabWorkspace(const QLabEndpoint& endpoint, const QLabServerOrigin& origin, const QLabReplyWorkspace& reply,
                  std::weak_ptr<QLabWorkspaceConnectionDelegate> delegate, QLabTiming timing);

private:
    class ClientDelegate;
    friend class ClientDelegate;

    // Requests.
    void send(OSCMessage message);
    void sendWorkspaceMessage(const std::string& suffix, std::vector<OSCArgument> arguments = {});
    void sendConnect();
    void sendThump();
    void subscribeUpdates();
    void listenCueStart();
    void requestCueLists();
    void requestCueListValues(const QUuid& cueListId);
    void requestCueValues(const std::vector<QUuid>& cueIds);
    void requestChildren(const QUuid& cueId);
    void requestRunningOrPausedCues(bool shallow);
    void startViewing();

    // Heartbeat queue.
    void restartHeartbeat();
    void stopHeartbeat();
    void startHeartbeat();
    void checkHeartbeat();
    void handleThumpReply();

    // Workspace queue: the client's callbacks and the dispatch.
    void clientDidConnect();
    void clientDidDisconnect(const std::optional<std::error_code>& error);
    void clientDidFailToDecode(std::size_t receivedBytes, const std::string& error);
    void dispatchReply(const OSCMessage& message, const std::vector<std::string>& components, bool ownWorkspace);
    void dispatchUpdate(const OSCMessage& message, const std::vector<std::string>& components);
    void dispatchCueEvent(const OSCMessage& message, const std::vector<std::string>& components);
    void applyCueValues(const QLabReplyCues& reply, const std::vector<std::string>& components);
    void applyShallowActiveCues(const QLabReplyActiveCues& reply);
    void decodeFailed(const std::string& argument, const std::string& error);

    // Workspace queue: the cue model.
    void applyCueLists(const std::vector<QLabReplyCue>& lists);
    void applyCueListValues(const QUuid& cueListId, const QLabReplyCue& reply);
    void applyChildren(const QUuid& cueId, const std::vector<QLabReplyCue>& children);
    QLabCue* cue(const QUuid& id);
    QLabCueList* cueList(const QUuid& containingCueId);
    void handleCueStart(const QUuid& cueId);
    void updateActiveCue(const QLabCue& cue);
    void removeActiveCue(const QUuid& id);
    void publishActiveCues(const std::vector<QLabActiveCue>& cues);
    void clearCueModel();
    std::vector<std::shared_ptr<QLabWorkspaceEventDelegate>> liveHandlers();

    // Main thread.
    void setViewPermissionFromThump(QLabReplyStatus status);
    void notifyChanged() const;
    bool isSessionWanted() const noexcept { return sessionWanted_.load(); }

    const QLabEndpoint endpoint_;
    const QLabWorkspaceGlobalID id_;
    const std::string oscId_;
    const QLabVersion version_;
    const QLabTiming timing_;
    const std::weak_ptr<QLabWorkspaceConnectionDelegate> connectionDelegate_;
    const std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<ClientDelegate> clientDelegate_;
    std::unique_ptr<OSCTCPClient> client_;

    // Main thread.
    mutable std::mutex nameMutex_;
    QString name_;
    std::optional<QString> passcode_;
    PasscodeValidity passcodeValidity_ = PasscodeValidity::unchecked;
    std::vector<QLabCueListEntry> cueLists_;
    std::function<void()> changed_;
    std::atomic<bool> isConnected_{false};
    std::atomic<bool> canView_{false};
    // The workspace is its client's delegate (a session is wanted).
    std::atomic<bool> sessionWanted_{false};

    // Heartbeat queue.
    std::shared_ptr<WorkItem> heartbeatTask_;
    std::shared_ptr<WorkItem> heartbeatTimeoutTask_;
    std::optional<std::int64_t> heartbeatAttempts_;

    // Workspace queue.
    UuidMap<std::unique_ptr<QLabCueList>> privateCueLists_;
    std::vector<QUuid> activeCueIds_;
    UuidMap<QLabActiveCue> activeCues_;
    UuidMap<QLabWorkspaceEventHandler> eventHandlers_;
    bool clientConnected_ = false;
};

std::string_view caseName(QLabWorkspace::PasscodeValidity validity) noexcept;

} // namespace kestrin
