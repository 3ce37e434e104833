#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/sacn/SACNMerger.h"

namespace kestrin {

// What an sACN input feeds the sACN level widgets bound to it: the 512
// merged levels of its universe, slot 1 first. On the widget handler queue.
class WidgetSACNHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const sacn::Levels& universe) = 0;
};

} // namespace kestrin
