#pragma once

#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "models/layout/widgets/CueTitledPresets.h"
#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetFormField.h"
#include "models/layout/widgets/WidgetPlaybackChoice.h"

#include <fmt/format.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// Both ways a widget of a playback feed may follow its playbacks (O::all
// and O::single), in the order an editor lists them.
template <class O>
const std::vector<O>& allObservePlaybacks() {
    static const std::vector<O> all{O::all, O::single};
    return all;
}

// What a family calls the two rows of its playback choice: the texts' keys
// and the controls' object names.
struct NamedPlaybackFieldNames {
    const char* observeLabelKey;
    const char* observeControlName;
    const char* playbackLabelKey;
    const char* playbackPlaceholderKey;
    const char* playbackControlName;
    // Whether the name row is drawn only while a single playback is followed
    // (otherwise it is always drawn, and the family's editor decides when it
    // can be edited).
    bool playbackOnlyForSingle;
};

// The playbacks a cue or elapsed widget of class W follows: the latest cue
// of every playback, or one playback by name. Each choice reads as the
// family's label(O).
template <class W>
std::vector<WidgetFormField> namedPlaybackFields(const NamedPlaybackFieldNames& names) {
    using O = typename W::Observe;
    auto observe = fieldforms::choice(names.observeLabelKey, [] {
        std::vector<FieldChoice> choices;
        for (const auto choice : allObservePlaybacks<O>())
            choices.push_back({static_cast<std::int64_t>(choice), label(choice)});
        return choices;
    });
    auto playback = widgetFormField<W, QString>(
        "playback", fieldforms::text(names.playbackLabelKey, names.playbackPlaceholderKey), names.playbackControlName,
        &W::playback, &W::setPlayback, &W::playbackChanged);
    if (names.playbackOnlyForSingle)
        playback = std::move(playback).shownOnlyWhen("observePlaybacks", static_cast<std::int64_t>(O::single));
    return {widgetFormField<W, O>("observePlaybacks", std::move(observe), names.observeControlName,
                                  &W::observePlaybacks, &W::setObservePlaybacks, &W::observePlaybacksChanged),
            std::move(playback)};
}

// The playback choice of a described cue or elapsed kind W (its base
// Described stores a WidgetPlaybackChoice<O>). W declares the signals
// observePlaybacksChanged and playbackChanged. Main thread.
template <class W, class Described, class O>
class NamedPlaybackWidget : public Described {
public:
    using Observe = O;
    using Described::Described;

    O observePlaybacks() const noexcept { return this->values().observePlaybacks; }
    void setObservePlaybacks(O observe) {
        this->changeValue(&WidgetPlaybackChoice<O>::observePlaybacks, observe, &W::observePlaybacksChanged);
    }
    // The playback name, as typed; compared exactly with the controller's.
    const QString& playback() const noexcept { return this->values().playback; }
    void setPlayback(const QString& playback) {
        this->changeValue(&WidgetPlaybackChoice<O>::playback, playback, &W::playbackChanged);
    }
};

// A cue kind W of a feed of named playbacks, whose presets come from
// W::styleTable() and W::compose.
template <class W, WidgetKind K, class S, class O>
class NamedPlaybackCueWidget
    : public NamedPlaybackWidget<W, DescribedCueWidget<W, K, S, WidgetPlaybackChoice<O>>, O> {
public:
    using NamedPlaybackWidget<W, DescribedCueWidget<W, K, S, WidgetPlaybackChoice<O>>, O>::NamedPlaybackWidget;
};

// A preset style of such a cue kind: its pieces in order, delimiters included.
template <class S, class C>
struct NamedPlaybackCuePreset {
    S style;
    std::vector<C> sequence;
};

// The presets every cue kind of a feed of named playbacks offers, in this
// order, by the names its styles S and pieces C share: the cue number
// behind the cue or Q title, then with the label, then with the state and
// the label, those two also after the playback; the label, the state and
// the playback alone. The Q title runs into the number.
template <class S, class C>
std::vector<NamedPlaybackCuePreset<S, C>> namedPlaybackCuePresets() {
    constexpr C sp = C::delimiterSpace;
    return {
        {S::cueNumber, {C::cueTitle, sp, C::cueNumber}},
        {S::qNumber, {C::qTitle, C::cueNumber}},
        {S::cueNumberLabel, {C::cueTitle, sp, C::cueNumber, sp, C::cueLabel}},
        {S::qNumberLabel, {C::qTitle, C::cueNumber, sp, C::cueLabel}},
        {S::cueNumberStateLabel, {C::cueTitle, sp, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {S::qNumberStateLabel, {C::qTitle, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {S::playbackCueNumberStateLabel,
         {C::playbackNumber, sp, C::cueTitle, sp, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {S::playbackQNumberStateLabel,
         {C::playbackNumber, sp, C::qTitle, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {S::label, {C::cueLabel}},
        {S::state, {C::cueState}},
        {S::playback, {C::playbackNumber}},
    };
}

// An automation-cue widget of the oldest overlay form as a cue kind W of a
// feed of named playbacks: its pieces through the table of (legacy, W)
// pieces, delimiters as they are; the hold-to-run pieces (and any other W
// lacks) are left out and logged; an empty list stays empty. Its custom
// label and playback choice come from its automation-cue part; without one
// it follows a new widget's playback.
template <class W>
std::shared_ptr<W> legacyNamedPlaybackCueWidget(const LegacyWidget& legacy, ResolutionPreset preset,
                                                const std::vector<std::pair<std::int64_t, std::int64_t>>& pieceMeanings,
                                                typename W::Style style) {
    const auto& d = W::description();
    auto [pieces, dropped] = translateLegacyPieces(legacy.customStyleComponents, pieceMeanings);
    if (dropped > 0)
        Log::compositionInfo(fmt::format("Left {} hold-to-run pieces out of the converted automation-cue widget {}",
                                         dropped, legacy.id.toString(QUuid::WithoutBraces).toUpper().toStdString()));
    typename W::Stored stored{style, QString(), false, 0, {}};
    if (legacy.autoCue) {
        stored.values = W::Values::fromLegacy(*legacy.autoCue);
        stored.customLabel = legacy.autoCue->customLabel;
    }
    return std::make_shared<W>(W::legacyParts(legacy, W::staticKind, preset, *d.components, pieces),
                               std::move(stored));
}

// An elapsed kind W of a feed of named playbacks whose six presets may lead
// with the playback: W::leadTitleKey names the lead's title, W::leadPiece is
// the playback's piece among W's components.
template <class W, WidgetKind K, class S, class O>
class NamedPlaybackElapsedWidget
    : public NamedPlaybackWidget<W, DescribedElapsedWidget<W, K, S, WidgetPlaybackChoice<O>>, O> {
    using Chosen = NamedPlaybackWidget<W, DescribedElapsedWidget<W, K, S, WidgetPlaybackChoice<O>>, O>;

public:
    using Chosen::Chosen;
    using Chosen::style;

    static const WidgetStyleTable<S, CueElapsedPreset<S>>& styleTable() {
        static const auto table = leadingElapsedPresets<S>(*W::description().components);
        return table;
    }
    static QString subtitle(S style, bool previous) {
        if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
        return localized("WIDGET_COMMON_STYLE_CUSTOM");
    }
    std::optional<QString> makeFormatterText() const override {
        if (const auto* row = styleTable().row(style())) return compose(*row, this->previous(), true);
        return this->styleParts().formatterText();
    }

private:
    // The template (tokens) or the subtitle (full labels) of a preset.
    static QString compose(const CueElapsedPreset<S>& row, bool previous, bool tokens) {
        return composeLeadingElapsed(*W::description().components, row, previous, tokens, W::leadTitleKey,
                                     static_cast<std::int64_t>(W::leadPiece));
    }
};

} // namespace kestrin
