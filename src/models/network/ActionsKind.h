#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kestrin {

// The families of actions that connections can lead to. The stored raw
// values are 1 to 3.
enum class ActionsKind { osc = 1, midi = 2, timecode = 3 };

namespace ActionsKinds {
inline constexpr std::array<ActionsKind, 3> allCases{ActionsKind::osc, ActionsKind::midi, ActionsKind::timecode};
// None outside 1 to 3.
std::optional<ActionsKind> fromRaw(int raw);
// The localized title.
QString title(ActionsKind kind);
const char* titleKey(ActionsKind kind);
} // namespace ActionsKinds

} // namespace kestrin
