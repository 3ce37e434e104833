#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>
#include <vector>

namespace kestrin {

// The previous latest cue of a type, handed to the latest-elapsed widgets.
struct QLabLatestTransition {
    QLabActiveCue previousCue;
    QString previousList;
    std::chrono::steady_clock::time_point transitionedAt;
    friend bool operator==(const QLabLatestTransition&, const QLabLatestTransition&) = default;
};

// Which list (and cue type) a QLab widget shows.
struct QLabLatestSelection {
    QLabCueType cueType = QLabCueType::audio;
    QUuid cueList;
};
struct QLabPlayheadSelection {
    bool previous = false;
    QUuid cueList;
};

// What a QLab connection hands the widget handlers bound to it; every call
// runs on the widget handler queue with copies of the connection's data.
class QLabActiveCuesFeed : public ConnectionWidgetFeed {
public:
    // The running and paused cues in QLab's order.
    virtual void update(const std::vector<QLabActiveCue>& activeCues) = 0;
};

// The latest cue of a type in one list.
class QLabLatestFeed : public ConnectionWidgetFeed {
public:
    virtual QLabLatestSelection qLabData() const = 0;
    // The whole list's latest cues; the widget shows its own type.
    virtual void update(const QLabLatestCues& latestCues, const QString& listName) = 0;
};

// The latest cue of a type with the time since it started and the cue before it.
class QLabLatestElapsedFeed : public QLabLatestFeed {
public:
    virtual void setLatest(const std::optional<QLabActiveCue>& cue, const QString& listName,
                           const std::optional<QLabLatestTransition>& transition) = 0;
};

class QLabPlayheadFeed : public ConnectionWidgetFeed {
public:
    virtual QLabPlayheadSelection qLabData() const = 0;
    virtual void update(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                        const QString& listName) = 0;
};

} // namespace kestrin
