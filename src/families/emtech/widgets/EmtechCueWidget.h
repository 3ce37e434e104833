#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"
#include "families/emtech/widgets/EmtechWidgetParts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// What an Emtech handler is given of a cue or elapsed widget.
struct EmtechCueHandlerSettings {
    CueListWidgetHandlerSettings text;
    WidgetEmtechCueData emtech;
};

// The cue of one Emtech player, or the connection's latest cue, burnt into
// the picture: number, label and state in a preset layout or the operator's
// own pieces. Its live handler is EmtechCueWidgetHandler. Main thread. The
// cue-list member of its base is not used.
class EmtechCueWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        cueNumberStatus = 1, qNumberStatus = 2, cueNumberLabelStatus = 3, qNumberLabelStatus = 4, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as cueNumberStatus.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::emtechCue;

    static std::shared_ptr<EmtechCueWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                 WidgetAlignment alignment, bool editable);
    // None unless the source is an Emtech cue widget.
    static std::shared_ptr<EmtechCueWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<EmtechCueWidget> converting(Widget& source);
    static std::shared_ptr<EmtechCueWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                   std::optional<ResolutionPreset> preset);
    // This kind never existed in the oldest overlay form.
    static std::shared_ptr<EmtechCueWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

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

    EmtechCueWidget(Parts parts, Style style, QString customLabel, WidgetEmtechCueData emtech);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style()); }

private:
    EmtechCueHandlerSettings settingsFor(const WidgetData& data);

    WidgetEmtechCueData emtech_;
};

} // namespace kestrin
