#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// What an Absolute show controller is doing, burnt into the picture: the
// current and pending cue and the states of the playbacks the widget
// observes, in a preset layout or the operator's own pieces. Its live
// handler is AbsoluteCueWidgetHandler. Main thread. The cue-list member of
// its base is not used: the widget follows playbacks, not a list.
class AbsoluteCueWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        currentCueNumberPlaybacks = 1, currentQNumberPlaybacks = 2, currentCueNumberLabelPlaybacks = 3,
        currentQNumberLabelPlaybacks = 4, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as currentCueNumberPlaybacks.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::absoluteCue;

    static std::shared_ptr<AbsoluteCueWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                   WidgetAlignment alignment, bool editable);
    // None unless the source is an Absolute cue widget.
    static std::shared_ptr<AbsoluteCueWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<AbsoluteCueWidget> converting(Widget& source);
    static std::shared_ptr<AbsoluteCueWidget> decode(const nlohmann::ordered_json& object,
                                                     const WidgetMigrationIds& ids,
                                                     std::optional<ResolutionPreset> preset);
    // This kind never existed in the oldest overlay form.
    static std::shared_ptr<AbsoluteCueWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }
    const std::vector<std::int64_t>& playbacks() const noexcept { return playbacks_; }
    void setPlaybacks(const std::vector<std::int64_t>& playbacks);
    // The text as typed; its numbers become the playbacks.
    const QString& playbacksString() const noexcept { return playbacksString_; }
    void setPlaybacksString(const QString& text);

    AbsoluteCueWidget(Parts parts, Style style, QString customLabel, std::vector<std::int64_t> playbacks);

Q_SIGNALS:
    void playbacksChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style()); }

private:
    AbsoluteCueHandlerSettings settingsFor(const WidgetData& data);

    std::vector<std::int64_t> playbacks_;
    QString playbacksString_;
};

} // namespace kestrin
