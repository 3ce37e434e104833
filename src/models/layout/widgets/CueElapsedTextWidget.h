#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>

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

Q_SIGNALS:
    void previousChanged();

protected:
    CueElapsedTextWidget(Parts parts, int style, QString customLabel, bool previous, std::int64_t cueList,
                         ElapsedTitlePieces titles);

    // "style", "customLabel" and "previous", after the shared parts.
    void encodeElapsed(nlohmann::ordered_json& object) const;
    // The required "previous".
    static bool decodePrevious(const nlohmann::ordered_json& object);
    // The shared handler settings with the widget's mode.
    CueListWidgetHandlerSettings elapsedHandlerSettings(const WidgetData& data);

private:
    bool previous_;
    ElapsedTitlePieces titles_;
};

} // namespace kestrin
