#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "families/hudson/widgets/HudsonWidgetParts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// What a Hudson elapsed widget's handler is given of its widget.
struct HudsonElapsedHandlerSettings {
    HudsonHandlerSettings cue;
    bool previous = false;
};

// How long the current cue of a Hudson show controller has run, or with
// previous how long the cue before it ran, with the playback of that cue,
// for one named playback or the latest of every playback. Its live handler
// is HudsonElapsedWidgetHandler. Main thread. The cue-list member of its
// base is not used.
class HudsonElapsedWidget : public CueElapsedTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, playbackElapsedssff = 4, playbackElapsedmmssff = 5,
        playbackElapsedhhmmssff = 6, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as elapsedssff.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style, bool previous);

    static constexpr WidgetKind staticKind = WidgetKind::hudsonElapsed;

    static std::shared_ptr<HudsonElapsedWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment, bool editable);
    static std::shared_ptr<HudsonElapsedWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<HudsonElapsedWidget> converting(Widget& source);
    static std::shared_ptr<HudsonElapsedWidget> decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset);
    // This kind never existed in the oldest overlay form.
    static std::shared_ptr<HudsonElapsedWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }
    WidgetHudsonObservePlaybacks observePlaybacks() const noexcept { return observePlaybacks_; }
    void setObservePlaybacks(WidgetHudsonObservePlaybacks observe);
    const QString& playback() const noexcept { return playback_; }
    void setPlayback(const QString& playback);

    HudsonElapsedWidget(Parts parts, Style style, QString customLabel, bool previous,
                        WidgetHudsonObservePlaybacks observe, QString playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style(), previous()); }

private:
    HudsonElapsedHandlerSettings settingsFor(const WidgetData& data);

    WidgetHudsonObservePlaybacks observePlaybacks_;
    QString playback_;
};

} // namespace kestrin
