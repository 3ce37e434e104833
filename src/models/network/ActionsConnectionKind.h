#pragma once

#include <array>

namespace kestrin {

// The kinds of actions sources. Start, stop and revival visit them MIDI first.
enum class ActionsConnectionKind { osc, midi };

inline constexpr std::array<ActionsConnectionKind, 2> actionsConnectionKindVisitOrder{ActionsConnectionKind::midi,
                                                                                       ActionsConnectionKind::osc};

} // namespace kestrin
