#pragma once

namespace kestrin {

// The families of actions that connections can lead to.
enum class ActionsKind { osc, midi, timecode };

} // namespace kestrin
