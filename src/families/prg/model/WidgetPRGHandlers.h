#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QString>

#include <chrono>
#include <optional>

namespace kestrin {

using PRGTime = std::chrono::steady_clock::time_point;

// The cue the PRG widgets show: its number as decoded, when that number was
// first seen (kept while it stays), a description and hold to run.
struct PRGCueProvider {
    QString number;
    PRGTime received;
    QString label;
    std::optional<bool> holdToRun; // none: unknown

    // The received time is not part of what is shown.
    bool operator==(const PRGCueProvider& other) const {
        return number == other.number && label == other.label && holdToRun == other.holdToRun;
    }
    QString holdToRunLabel() const {
        if (!holdToRun) return localized("CONNECTION_PRG_HTR_UNKNOWN_LABEL");
        return localized(*holdToRun ? "CONNECTION_PRG_HTR_ENABLED_LABEL" : "CONNECTION_PRG_HTR_DISABLED_LABEL");
    }
};

// The last change of cue number: the cue that stood before, and when.
struct PRGCueTransition {
    PRGCueProvider previousCue;
    PRGTime transitionedAt;
};

// What a PRG connection feeds to the widget handlers bound to it. Every call
// runs on the widget handler queue (ConnectionWidgetFeeds::queue), with copies.

// The cue and elapsed widgets: the current cue.
class WidgetPRGCueHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const PRGCueProvider& cue) = 0;
};

// The elapsed widget also takes, when the widgets are refreshed, when the
// current cue arrived and how long the one before it stood (seconds).
class WidgetPRGElapsedHandler : public WidgetPRGCueHandler {
public:
    virtual void setElapsed(std::optional<PRGTime> lastCue, std::optional<double> previousTime) = 0;
};

} // namespace kestrin
