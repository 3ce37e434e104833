#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"
#include "models/network/cuefeed/WidgetTurns.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// How a feed of named playbacks hands its tracking to the widget handlers
// bound to it: queued on the widget handler queue with copies, as one of the
// connection's counted turns (WidgetTurns), the handlers
// chosen first and called after, so one handler's update never sees
// another's half-done. CueHandler has playback() (none: every playback) and
// update(Provider); ElapsedHandler derives from it and adds
// setElapsedHistory(PlaybackElapsedHistory).

// Which elapsed handlers that follow one playback are fed: those whose
// playback has an elapsed cue, or only those whose playback is also among
// the observed cues.
enum class ElapsedFeed { everyElapsedCue, observedPlaybacksOnly };

// An elapsed handler gets the elapsed cue of its playback (or the latest
// elapsed cue), any other cue handler the observed cue of its playback (or
// the latest cue); a handler whose playback has no such cue gets nothing.
template <class CueHandler, class ElapsedHandler, class Provider>
void deliverPlaybackCues(const WidgetTurns& turns, const std::shared_ptr<ConnectionWidgetFeeds>& feeds,
                         const QUuid& connectionId, PlaybackCueTracking<Provider> tracking,
                         ElapsedFeed elapsedFeed = ElapsedFeed::everyElapsedCue) {
    using Tracking = PlaybackCueTracking<Provider>;
    turns.post(*feeds->queue(), [feeds, connectionId, tracking = std::move(tracking), elapsedFeed] {
        std::vector<std::pair<std::shared_ptr<CueHandler>, Provider>> chosen;
        for (const auto& feed : feeds->feeds(connectionId)) {
            if (auto elapsed = std::dynamic_pointer_cast<ElapsedHandler>(feed)) {
                const auto playback = elapsed->playback();
                if (playback && elapsedFeed == ElapsedFeed::observedPlaybacksOnly &&
                    !Tracking::cueFor(tracking.cues, tracking.latestCue, playback))
                    continue;
                if (auto cue = Tracking::cueFor(tracking.elapsedCues, tracking.latestElapsedCue, playback))
                    chosen.emplace_back(elapsed, std::move(*cue));
            } else if (auto handler = std::dynamic_pointer_cast<CueHandler>(feed)) {
                if (auto cue = Tracking::cueFor(tracking.cues, tracking.latestCue, handler->playback()))
                    chosen.emplace_back(handler, std::move(*cue));
            }
        }
        for (const auto& [handler, cue] : chosen) handler->update(cue);
    });
}

// Each elapsed handler is told the histories made for the playback it
// follows (none matching none), or with byPlayback false every history.
template <class ElapsedHandler>
void deliverPlaybackHistories(const WidgetTurns& turns, const std::shared_ptr<ConnectionWidgetFeeds>& feeds,
                              const QUuid& connectionId,
                              std::vector<std::pair<std::optional<QString>, PlaybackElapsedHistory>> histories,
                              bool byPlayback = true) {
    if (histories.empty()) return;
    turns.postToFeeds<ElapsedHandler>(feeds, connectionId,
                                [histories = std::move(histories), byPlayback](const auto& elapsed) {
                                    const auto followed = elapsed->playback();
                                    for (const auto& [playback, history] : histories)
                                        if (!byPlayback || playback == followed) elapsed->setElapsedHistory(history);
                                });
}

} // namespace kestrin
