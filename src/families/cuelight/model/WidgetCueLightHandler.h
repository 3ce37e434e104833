#pragma once

#include "families/cuelight/model/CueLightLevels.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <cstdint>
#include <set>

namespace kestrin {

// What a cue-light connection feeds the cue-light widgets bound to it: the
// levels of the lights that changed (all of them, with redraw set, after
// the widget handlers were made again). On the widget handler queue only.
class WidgetCueLightHandler : public ConnectionWidgetFeed {
public:
    // The light indexes the widget's grid shows.
    virtual const std::set<std::int64_t>& lightIndexes() const = 0;
    virtual void update(const CueLightChanges& lightStates, bool redraw) = 0;
};

} // namespace kestrin
