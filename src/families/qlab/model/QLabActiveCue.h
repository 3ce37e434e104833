#pragma once

#include "families/qlab/model/QLabCueTypes.h"
#include "families/qlab/model/QLabServerOrigin.h"
#include "foundation/StoredJson.h"
#include "foundation/UuidIndex.h"

#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// One QLab cue as the widgets show it: a snapshot that holds nothing of the
// cue model, so any thread may keep it. Made from a cue by activeCue()
// (QLabCue.h).
struct QLabActiveCue {
    QUuid id;
    bool shouldDisplay = false; // the type is known
    bool isRoot = false;
    std::optional<QLabCueType> type;
    QString name; // line feeds shown as spaces
    QString number;
    QString notes;
    double preWait = -1.0; // -1: not reported
    double duration = -1.0;
    double postWait = -1.0;
    std::optional<QLabCueContinueMode> continueMode;
    std::optional<QLabCueMode> groupMode;
    bool isBroken = true; // until QLab says otherwise
    QLabCueState state;

    // Every field; floats numerically (a NaN never matches).
    friend bool operator==(const QLabActiveCue& a, const QLabActiveCue& b) noexcept;
    std::string description() const;
};

// The latest cue of every type of one list; types never reported are absent.
using QLabLatestCues = std::map<QLabCueType, std::optional<QLabActiveCue>>;

// A workspace's identity across servers, as a QLab connection stores it.
struct QLabWorkspaceGlobalID {
    QLabServerOrigin origin;
    QUuid workspaceId;

    // The id of a connection that follows no workspace yet.
    static const QLabWorkspaceGlobalID& unassigned();

    friend bool operator==(const QLabWorkspaceGlobalID& a, const QLabWorkspaceGlobalID& b) noexcept {
        return a.origin == b.origin && a.workspaceId == b.workspaceId;
    }
    // "[origin] UUID".
    std::string description() const;
    // {"origin": {...}, "workspaceId": "UUID"}; decode throws StoredValueError.
    stored::Json encode() const;
    static QLabWorkspaceGlobalID decode(const stored::Json& json);
};

// What a workspace tells the connection handlers that follow it, on the
// workspace queue. The handler must not wait there for anything but its own
// queue.
class QLabWorkspaceEventDelegate {
public:
    virtual ~QLabWorkspaceEventDelegate() = default;
    virtual QUuid id() const = 0;
    virtual void activeCuesDidChange(const std::vector<QLabActiveCue>& activeCues) = 0;
    virtual void latestCuesDidChange(const QLabLatestCues& latestCues, const QString& listName, const QUuid& listId) = 0;
    virtual void playheadDidChange(const std::optional<QLabActiveCue>& playhead,
                                   const std::optional<QLabActiveCue>& previous, const QString& listName,
                                   const QUuid& listId) = 0;
};

// A follower of a workspace, held weakly. Its identity is the delegate's id,
// taken when it is made, so it never changes while a set holds it; followers
// that are gone are pruned.
class QLabWorkspaceEventHandler {
public:
    explicit QLabWorkspaceEventHandler(const std::shared_ptr<QLabWorkspaceEventDelegate>& handler)
        : handler_(handler), id_(handler ? handler->id() : QUuid()) {}

    std::shared_ptr<QLabWorkspaceEventDelegate> handler() const { return handler_.lock(); }
    const QUuid& id() const noexcept { return id_; }
    bool isAlive() const { return !handler_.expired(); }

private:
    std::weak_ptr<QLabWorkspaceEventDelegate> handler_;
    QUuid id_;
};

} // namespace kestrin
