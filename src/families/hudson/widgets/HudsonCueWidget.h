#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"
#include "families/hudson/widgets/HudsonWidgetParts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The cue of a Hudson show controller burnt into the picture: the cue number
// behind a cue or Q title, its label, its state and its playback, in a
// preset layout or the operator's own pieces, for one named playback or the
// latest cue of every playback. Its live handler is HudsonCueWidgetHandler.
// Main thread. The cue-list member of its base is not used.
class HudsonCueWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, cueNumberStateLabel = 5,
        qNumberStateLabel = 6, playbackCueNumberStateLabel = 7, playbackQNumberStateLabel = 8, label = 9, state = 10,
        playback = 11, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as cueNumber.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::hudsonCue;

    static std::shared_ptr<HudsonCueWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                 WidgetAlignment alignment, bool editable);
    // None unless the source is a Hudson cue widget.
    static std::shared_ptr<HudsonCueWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<HudsonCueWidget> converting(Widget& source);
    static std::shared_ptr<HudsonCueWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                   std::optional<ResolutionPreset> preset);
    // An automation-cue widget of the oldest overlay form; one without its
    // automation-cue part takes the new widget's playback choice.
    static std::shared_ptr<HudsonCueWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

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
    // The playback name, as typed; compared exactly with the controller's.
    const QString& playback() const noexcept { return playback_; }
    void setPlayback(const QString& playback);

    HudsonCueWidget(Parts parts, Style style, QString customLabel, WidgetHudsonObservePlaybacks observe,
                    QString playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style()); }

private:
    HudsonHandlerSettings settingsFor(const WidgetData& data);

    WidgetHudsonObservePlaybacks observePlaybacks_;
    QString playback_;
};

} // namespace kestrin
