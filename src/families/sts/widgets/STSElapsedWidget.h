#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/sts/widgets/STSWidgetParts.h"

#include <optional>

namespace kestrin {

enum class STSElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, playbackElapsedssff = 4, playbackElapsedmmssff = 5,
    playbackElapsedhhmmssff = 6, custom = 9999,
};

// How long the current cue of an STS show controller has run, or with
// previous how long the cue before it ran, with the playback of that cue,
// for one named playback or the latest started cue of every playback. Its
// live handler is STSElapsedWidgetHandler. Main thread. The cue-list member
// of its base is not used.
class STSElapsedWidget : public DescribedElapsedWidget<STSElapsedWidget, WidgetKind::stsElapsed, STSElapsedStyle,
                                                       STSPlaybackChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueElapsedPreset<Style>>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;

    using DescribedElapsedWidget::DescribedElapsedWidget;

    WidgetSTSObservePlaybacks observePlaybacks() const noexcept { return values().observePlaybacks; }
    void setObservePlaybacks(WidgetSTSObservePlaybacks observe);
    const QString& playback() const noexcept { return values().playback; }
    void setPlayback(const QString& playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
