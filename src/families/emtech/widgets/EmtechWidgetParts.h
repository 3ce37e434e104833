#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The pieces of an Emtech cue widget's custom style; the raw value is stored.
enum class EmtechCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, playerTitle = 3, statusTitle = 4, player = 5, cueNumber = 6, cueLabel = 7, status = 8,
    customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& emtechCueCustomComponents();

// The players an Emtech cue or elapsed widget follows, as stored:
// "observePlaybacks" (1 all, 2 playback; anything else refuses the widget)
// and "playback".
struct EmtechCueValues : WidgetEmtechCueData {
    static EmtechCueValues decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
};

// What an Emtech handler is given of a cue or elapsed widget.
using EmtechCueHandlerSettings = CueValuesHandlerSettings<EmtechCueValues>;

// The label of a choice, for the editors.
QString emtechObservePlaybacksLabel(WidgetEmtechObservePlaybacks observe);

// "Active" or "Inactive" as the widgets show a player's state; each localized once.
const QString& emtechStateText(EmtechPlayback::State state);

// The players a cue or elapsed widget of class W follows: every player, or
// the one whose number is shown only while that is the choice.
template <class W>
std::vector<WidgetFormField> emtechPlayerFields() {
    using O = WidgetEmtechObservePlaybacks;
    auto observe = fieldforms::choice("WIDGET_EMTECH_PLAYERS_LABEL", [] {
        return std::vector<FieldChoice>{{static_cast<std::int64_t>(O::all), emtechObservePlaybacksLabel(O::all)},
                                        {static_cast<std::int64_t>(O::playback), emtechObservePlaybacksLabel(O::playback)}};
    });
    return {widgetFormField<W, O>("observePlaybacks", std::move(observe), "emtechPlayersPicker", &W::observePlaybacks,
                                  &W::setObservePlaybacks, &W::observePlaybacksChanged),
            widgetFormField<W, std::int64_t>(
                "playback",
                fieldforms::number("WIDGET_EMTECH_PLAYER_LABEL", "WIDGET_EMTECH_PLAYER_PLACEHOLDER",
                                   EmtechPlayback::minimumPlayer, EmtechPlayback::maximumPlayer),
                "emtechPlayerField", &W::playback, &W::setPlayback, &W::playbackChanged)
                .shownOnlyWhen("observePlaybacks", static_cast<std::int64_t>(O::playback))};
}

} // namespace kestrin
