#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Absolute cue or elapsed widget's custom style; the raw
// value is stored.
enum class AbsoluteCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, currentCueNumber = 3, currentCueLabel = 4, playbackStates = 5, pendingCueNumber = 6,
    pendingCueLabel = 7, customLabel = 8,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& absoluteCueCustomComponents();

// The observed playbacks as the operator types them: every run of digits is
// a number (a minus sign or a hyphen only separates), runs beyond 64 bits
// are skipped, and a number seen again is dropped.
std::vector<std::int64_t> parsePlaybacksText(const QString& text);
// "1,2,3,4".
QString playbacksText(const std::vector<std::int64_t>& playbacks);
// The stored "playbacks": an array of integers, each once; StoredValueError otherwise.
std::vector<std::int64_t> decodePlaybacks(const nlohmann::ordered_json& object);

// The playbacks an Absolute cue or elapsed widget observes ("playbacks"),
// and the text as the operator typed it.
struct AbsolutePlaybacks {
    std::vector<std::int64_t> numbers{1, 2, 3, 4};
    QString typed = QStringLiteral("1,2,3,4");

    static AbsolutePlaybacks decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const { object["playbacks"] = numbers; }
};

// What an Absolute cue or elapsed widget's handler is given of its widget.
using AbsoluteCueHandlerSettings = CueValuesHandlerSettings<AbsolutePlaybacks>;

// Text to draw from the controller: bounded, never cut inside a surrogate pair.
inline QString boundedFeedText(const QString& text) { return boundedConsoleText(text); }

// The playbacks a cue or elapsed widget of class W follows, typed as numbers
// and punctuation.
template <class W>
WidgetFormField absolutePlaybacksField() {
    auto form = fieldforms::text("WIDGET_ABSOLUTE_PLAYBACKS_LABEL", "WIDGET_ABSOLUTE_PLAYBACKS_PLACEHOLDER");
    form.numeric = true;
    return widgetFormField<W, QString>("playbacks", std::move(form), "absolutePlaybacksField", &W::playbacksString,
                                       &W::setPlaybacksString, &W::playbacksStringChanged);
}

} // namespace kestrin
