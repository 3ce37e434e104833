/*
 * Turns stored numbers into action kinds, gives the kinds their localized titles and orders the
 * connection kinds by title.
 */
#include "models/network/ActionsConnectionKind.h"
#include "models/network/ActionsKind.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

std::optional<ActionsKind> ActionsKinds::fromRaw(int raw) {
    // The cast itself checks nothing, so the range is tested first: 3 gives timecode, while 0 and
    // 4 give none.
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<ActionsKind>(raw);
}

const char* ActionsKinds::titleKey(ActionsKind kind) {
    switch (kind) {
    case ActionsKind::osc: return "ACTIONS_COMMON_OSC";
    case ActionsKind::midi: return "ACTIONS_COMMON_MIDI";
    // Leaves the switch for the final return, so the function still returns a key for a value
    // outside the enumerators.
    case ActionsKind::timecode: break;
    }
    return "ACTIONS_COMMON_TIMECODE";
}

QString ActionsKinds::title(ActionsKind kind) { return localized(titleKey(kind)); }

std::optional<ActionsConnectionKind> ActionsConnectionKinds::fromRaw(int raw) {
    // Narrower than ActionsKinds::fromRaw: 3 is timecode there but none here.
    if (raw < 1 || raw > 2) return std::nullopt;
    return static_cast<ActionsConnectionKind>(raw);
}

const char* ActionsConnectionKinds::titleKey(ActionsConnectionKind kind) {
    return kind == ActionsConnectionKind::osc ? "ACTIONS_SOURCE_OSC_TITLE" : "ACTIONS_SOURCE_MIDI_TITLE";
}

QString ActionsConnectionKinds::title(ActionsConnectionKind kind) { return localized(titleKey(kind)); }

std::array<ActionsConnectionKind, 2> ActionsConnectionKinds::sortedByTitles(const QString& oscTitle,
                                                                            const QString& midiTitle) {
    std::array<ActionsConnectionKind, 2> kinds = allCases;
    // Stability keeps equal titles in allCases order, OSC first. With "beta" for OSC and "Alpha"
    // for MIDI, MIDI comes first.
    std::stable_sort(kinds.begin(), kinds.end(), [&](ActionsConnectionKind a, ActionsConnectionKind b) {
        const QString& left = a == ActionsConnectionKind::osc ? oscTitle : midiTitle;
        const QString& right = b == ActionsConnectionKind::osc ? oscTitle : midiTitle;
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    return kinds;
}

const std::array<ActionsConnectionKind, 2>& ActionsConnectionKinds::sortedByTitle() {
    // The titles are those in force at the first call; a later change of language does not reorder
    // the result.
    static const auto sorted =
        sortedByTitles(title(ActionsConnectionKind::osc), title(ActionsConnectionKind::midi));
    return sorted;
}

} // namespace kestrin
