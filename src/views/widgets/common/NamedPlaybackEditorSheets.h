// The gallery selections of the cue and elapsed editors of a feed of named
// playbacks: one widget, a mixed pair, one with long texts, and a pair with
// custom pieces.
#pragma once

#include "models/layout/widgets/NamedPlaybackWidgets.h"
#include "views/widgets/common/WidgetEditorSheet.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

inline QString namedPlaybackEditorSheetLongLabel() {
    return QStringLiteral(
        "Revolve and fly system automation, upstage wagon three — stage right, second gallery, behind the cyclorama");
}

// Whether the state is one of those drawn over more than the plain widget.
inline bool namedPlaybackSheetVaries(const QString& state) {
    return state == QLatin1String("mixed") || state == QLatin1String("custom") || state == QLatin1String("long-texts");
}

// Cue widgets of class W (pieces C): any other state shows one widget.
template <class W, class C>
std::vector<std::shared_ptr<W>> namedPlaybackCueSheetWidgets(const QString& state) {
    using S = typename W::Style;
    auto first = sheetWidget<W>();
    first->setStyle(S::cueNumberLabel);
    if (!namedPlaybackSheetVaries(state)) return {first};
    auto second = sheetWidget<W>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(S::state);
        second->setObservePlaybacks(W::Observe::all);
        second->setCustomLabel(QStringLiteral("Revolve"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        second->setPlayback(QStringLiteral("2"));
        setCustomPieces<W>({first, second}, *W::description().components,
                           {std::int64_t(C::playbackTitle), std::int64_t(C::delimiterSpace),
                            std::int64_t(C::playbackNumber), std::int64_t(C::delimiterColon),
                            std::int64_t(C::delimiterSpace), std::int64_t(C::qTitle), std::int64_t(C::cueNumber),
                            std::int64_t(C::delimiterHyphen), std::int64_t(C::cueState)});
        return {first, second};
    }
    first->setStyle(S::playbackQNumberStateLabel);
    first->setCustomLabel(namedPlaybackEditorSheetLongLabel());
    first->setPlayback(QStringLiteral("Upstage wagon three, revolve outer ring"));
    return {first};
}

// Elapsed widgets of class W (pieces C): any other state shows one widget.
template <class W, class C>
std::vector<std::shared_ptr<W>> namedPlaybackElapsedSheetWidgets(const QString& state) {
    using S = typename W::Style;
    auto first = sheetWidget<W>();
    first->setStyle(S::playbackElapsedmmssff);
    if (!namedPlaybackSheetVaries(state)) return {first};
    auto second = sheetWidget<W>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setPlayback(QStringLiteral("2"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<W>({first, second}, *W::description().components,
                           {std::int64_t(C::playbackTitle), std::int64_t(C::playbackNumber),
                            std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                            std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(S::playbackElapsedhhmmssff);
    first->setCustomLabel(namedPlaybackEditorSheetLongLabel());
    first->setObservePlaybacks(W::Observe::all);
    return {first};
}

} // namespace kestrin
