#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/model/QLabReplies.h"
#include "foundation/UuidIndex.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

// The cue property keys a workspace asks QLab for, as the JSON texts of the
// "valuesForKeys" requests.
namespace QLabCueProperty {
// "uniqueID", "type", "listName", "number", "playbackPositionID".
const std::string& cueListValueKeys();
// The sixteen keys of a cue's values.
const std::string& cueValueKeys();
} // namespace QLabCueProperty

// One QLab cue of a workspace's model, owning its children (keyed by id; QLab's
// child order is not kept). Workspace queue only, as the whole model.
class QLabCue {
public:
    // depth counts from 1 for a list's own cues; children deeper than
    // QLabReplies::maximumDepth are never made, so no walk runs away.
    QLabCue(const QLabReplyCue& reply, bool isRoot, int depth = 1);

    const QUuid& id() const noexcept { return id_; }
    bool isRoot() const noexcept { return isRoot_; }
    // Complete once a values reply has told its type.
    bool isComplete() const noexcept { return type.has_value(); }

    std::optional<QLabCueType> type;
    std::optional<QString> name;
    std::optional<QString> number;
    std::optional<QString> notes;
    std::optional<double> preWait;
    std::optional<double> duration;
    std::optional<double> postWait;
    std::optional<QLabCueContinueMode> continueMode;
    std::optional<QLabCueMode> mode;
    std::optional<bool> isBroken;
    std::optional<QLabCueState> state;
    // Absent: never received; empty: none.
    std::optional<UuidMap<std::unique_ptr<QLabCue>>> cues;

    struct UpdateResult {
        bool activeStateChanged = false;
        bool propertiesChanged = false;
    };
    // A values reply; none when it is another cue's.
    std::optional<UpdateResult> update(const QLabReplyCue& reply,
                                       QLabCueState::Clock::time_point now = QLabCueState::Clock::now());
    // A children reply; whether the set of children changed.
    bool applyChildren(const std::vector<QLabReplyCue>& replies);
    void appendCueIds(std::vector<QUuid>& out, bool includingSelf) const;
    QLabCue* findCue(const QUuid& id);
    std::string description() const;

private:
    QUuid id_;
    bool isRoot_ = false;
    int depth_ = 1;
};

// The snapshot the widgets get; the cue's own state (else stopped) unless
// one is given.
QLabActiveCue activeCue(const QLabCue& cue, const std::optional<QLabCueState>& state = std::nullopt);

// Where a list's changes go: its workspace.
class QLabCueListOwner {
public:
    virtual ~QLabCueListOwner() = default;
    virtual void notifyLatestCues(const QLabLatestCues& latest, const QString& listName, const QUuid& listId) = 0;
    virtual void notifyPlayhead(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                                const QString& listName, const QUuid& listId) = 0;
};

// One cue list with its cue tree, the latest started cue of every type and
// its playhead (with the cue that held it before). Workspace queue only.
class QLabCueList {
public:
    explicit QLabCueList(const QLabReplyCue& reply);

    const QUuid& id() const noexcept { return id_; }
    const QString& name() const noexcept { return name_; }
    const UuidMap<std::unique_ptr<QLabCue>>& cues() const noexcept { return cues_; }
    const UuidSet& childCueIds() const noexcept { return childCueIds_; }
    void rebuildChildCueIds();
    const QLabLatestCues& cueTypesLatestCue() const noexcept { return latest_; }
    const std::optional<QLabActiveCue>& playbackPosition() const noexcept { return playback_; }
    const std::optional<QLabActiveCue>& previousPlaybackPosition() const noexcept { return previousPlayback_; }

    // Set by the workspace right after making the list; nothing is told without one.
    void setOwner(QLabCueListOwner* owner) noexcept { owner_ = owner; }

    // The list's own values; the id of a cue whose values are now wanted.
    std::optional<QUuid> update(const QLabReplyCue& reply);
    // Changed, and the id of a cue whose values are wanted.
    std::pair<bool, std::optional<QUuid>> setPlaybackPosition(const std::optional<QUuid>& cueId);
    void applyCues(const std::vector<QLabReplyCue>& replies);
    std::vector<QUuid> allCueIds() const;
    QLabCue* findCue(const QUuid& id);
    // A cue of this list whose properties just changed.
    void refreshCue(const QLabCue& cue);
    // The id of a cue whose values are wanted (its type is not known yet).
    std::optional<QUuid> cueStarted(const QUuid& id, QLabCueState::Clock::time_point now = QLabCueState::Clock::now());
    void replayState(QLabWorkspaceEventDelegate& delegate) const;
    std::string description() const;

private:
    void notifyLatest();
    void notifyPlayhead();
    void shiftPlayhead();

    QUuid id_;
    QString name_;
    UuidMap<std::unique_ptr<QLabCue>> cues_;
    UuidSet childCueIds_;
    UuidMap<QLabCueState::Clock::time_point> awaiting_;
    QLabLatestCues latest_;
    std::optional<QLabActiveCue> playback_;
    std::optional<QLabActiveCue> previousPlayback_;
    QLabCueListOwner* owner_ = nullptr;
};

// A cue list as the user interface lists it.
struct QLabCueListEntry {
    QUuid id;
    QString name;
    friend bool operator==(const QLabCueListEntry&, const QLabCueListEntry&) = default;
};

} // namespace kestrin
