#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kestrin {

// The kinds of actions sources; the stored raw values are 1 and 2. Start,
// stop and revival visit them MIDI first.
enum class ActionsConnectionKind { osc = 1, midi = 2 };

inline constexpr std::array<ActionsConnectionKind, 2> actionsConnectionKindVisitOrder{ActionsConnectionKind::midi,
                                                                                       ActionsConnectionKind::osc};

namespace ActionsConnectionKinds {
inline constexpr std::array<ActionsConnectionKind, 2> allCases{ActionsConnectionKind::osc, ActionsConnectionKind::midi};
std::optional<ActionsConnectionKind> fromRaw(int raw);
// The localized title; a new source takes it as its name.
QString title(ActionsConnectionKind kind);
const char* titleKey(ActionsConnectionKind kind);
// The kinds by their localized titles, case ignored, ties in case order.
// Worked out once, on first use, and kept for the process.
const std::array<ActionsConnectionKind, 2>& sortedByTitle();
// The same order over any titles; what sortedByTitle uses.
std::array<ActionsConnectionKind, 2> sortedByTitles(const QString& oscTitle, const QString& midiTitle);
} // namespace ActionsConnectionKinds

} // namespace kestrin
