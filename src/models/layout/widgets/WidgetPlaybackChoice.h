#pragma once

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <climits>
#include <optional>

namespace kestrin {

// The playbacks a cue or elapsed widget of a playback feed follows, as
// stored: "observePlaybacks" (Observe::all 1 or Observe::single 2;
// StoredValueError for anything else) and "playback", the name as typed.
template <class Observe>
struct WidgetPlaybackChoice {
    Observe observePlaybacks = Observe::single;
    QString playback = QStringLiteral("1");

    // The playback followed (the handler's filter); none for the latest of
    // every playback.
    std::optional<QString> followed() const {
        return observePlaybacks == Observe::single ? std::optional(playback) : std::nullopt;
    }
    static WidgetPlaybackChoice decode(const nlohmann::ordered_json& object) {
        WidgetPlaybackChoice choice;
        const auto raw = stored::toInteger(stored::require(object, "observePlaybacks"), "observePlaybacks",
                                           INT64_MIN, INT64_MAX);
        if (raw == 1)
            choice.observePlaybacks = Observe::all;
        else if (raw == 2)
            choice.observePlaybacks = Observe::single;
        else
            throw StoredValueError("The value of \"observePlaybacks\" is neither 1 nor 2.");
        choice.playback = QString::fromStdString(stored::toString(stored::require(object, "playback"), "playback"));
        return choice;
    }
    // What the automation-cue part of the oldest overlay form followed.
    static WidgetPlaybackChoice fromLegacy(const LegacyAutoCueWidget& legacy) {
        const bool single = legacy.observePlaybacks == LegacyAutoCueWidget::ObservePlaybacks::single;
        return {single ? Observe::single : Observe::all, legacy.playback};
    }
    void encode(nlohmann::ordered_json& object) const {
        object["observePlaybacks"] = static_cast<int>(observePlaybacks);
        object["playback"] = playback.toStdString();
    }
    friend bool operator==(const WidgetPlaybackChoice&, const WidgetPlaybackChoice&) = default;
};

} // namespace kestrin
