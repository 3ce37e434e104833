#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "families/emtech/widgets/EmtechCueWidget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Emtech elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 51, and the player follows the elapsed title.
enum class EmtechElapsedCustomComponent : std::int64_t {
    playerTitle = 1, elapsedTitle = 2, previousTitle = 51, player = 3, ssff = 4, mmss = 5, mmssff = 6, hhmmss = 7,
    hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& emtechElapsedCustomComponents();

// What an Emtech elapsed widget's handler is given of its widget.
struct EmtechElapsedHandlerSettings {
    EmtechCueHandlerSettings cue;
    bool previous = false;
};

// How long the cue of one Emtech player (or the latest cue of any) has run,
// or with previous how long the cue before it ran. Its live handler is
// EmtechElapsedWidgetHandler. Main thread. The cue-list member of its base
// is not used.
class EmtechElapsedWidget : public CueElapsedTextWidget {
    Q_OBJECT
public:
    enum class Style : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };
    static const std::vector<Style>& allStyles();
    // Unknown values read as elapsedssff.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style, bool previous);

    static constexpr WidgetKind staticKind = WidgetKind::emtechElapsed;

    static std::shared_ptr<EmtechElapsedWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment, bool editable);
    static std::shared_ptr<EmtechElapsedWidget> duplicating(Widget& source, bool enabled,
                                                            std::optional<QSizeF> scale);
    static std::shared_ptr<EmtechElapsedWidget> converting(Widget& source);
    static std::shared_ptr<EmtechElapsedWidget> decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset);
    static std::shared_ptr<EmtechElapsedWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }
    WidgetEmtechObservePlaybacks observePlaybacks() const noexcept { return emtech_.observePlaybacks; }
    void setObservePlaybacks(WidgetEmtechObservePlaybacks observe);
    std::int64_t playback() const noexcept { return emtech_.playback; }
    void setPlayback(std::int64_t playback);

    EmtechElapsedWidget(Parts parts, Style style, QString customLabel, bool previous, WidgetEmtechCueData emtech);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style(), previous()); }

private:
    EmtechElapsedHandlerSettings settingsFor(const WidgetData& data);

    WidgetEmtechCueData emtech_;
};

} // namespace kestrin
