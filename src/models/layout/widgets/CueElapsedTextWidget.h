#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The raw values of an elapsed widget's two title pieces; the family's
// custom-component table numbers them.
struct ElapsedTitlePieces {
    std::int64_t elapsed;
    std::int64_t previous;
};

// A styled cue text widget that shows how long a cue has run, or with
// previous how long the cue before it ran. Switching previous swaps the
// elapsed and previous titles among the custom pieces. Main thread.
class CueElapsedTextWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    bool previous() const noexcept { return previous_; }
    void setPrevious(bool previous);

    // "Elapsed: " or "Previous Elapsed: ".
    static QString elapsedTitleText(bool previous);

    // The time styles of the cue feeds' elapsed widgets, by raw value: 1
    // seconds, 2 minutes, 3 hours, each with hundredths; custom is 9999.
    static int timeStyleFromStored(std::int64_t raw) noexcept;
    // The title in the previous or elapsed wording, ": ", the format's name.
    static QString timeStyleSubtitle(int style, bool previous);

    // The raw values of a family's three hundredths formats.
    struct TimePieces {
        std::int64_t ssff;
        std::int64_t mmssff;
        std::int64_t hhmmssff;
    };
    // The three hundredths formats among a family's components, found by their shared labels.
    static TimePieces timePiecesOf(const WidgetComponentFamily& family);

Q_SIGNALS:
    void previousChanged();

protected:
    CueElapsedTextWidget(Parts parts, int style, QString customLabel, bool previous, std::int64_t cueList,
                         ElapsedTitlePieces titles);

    // "style", "customLabel" and "previous", after the shared parts.
    void encodeElapsed(nlohmann::ordered_json& object) const;
    // The required "previous".
    static bool decodePrevious(const nlohmann::ordered_json& object);
    // A time style's template (the title and the format's token), or the
    // custom style's.
    std::optional<QString> timeStyleFormatterText(const TimePieces& pieces) const;
    // The shared handler settings with the widget's mode.
    CueListWidgetHandlerSettings elapsedHandlerSettings(const WidgetData& data);

private:
    bool previous_;
    ElapsedTitlePieces titles_;
};

} // namespace kestrin
