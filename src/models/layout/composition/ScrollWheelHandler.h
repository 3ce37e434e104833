#pragma once

#include "foundation/Debouncer.h"

#include <chrono>

namespace kestrin {

// The canvas's scroll-wheel follow-up work runs once, 0.2 s after the last
// wheel event. Main thread.
class ScrollWheelHandler : public Debounce {
public:
    Debouncer& interactionDebouncer() override { return debouncer_; }

private:
    Debouncer debouncer_{std::chrono::milliseconds(200)};
};

} // namespace kestrin
