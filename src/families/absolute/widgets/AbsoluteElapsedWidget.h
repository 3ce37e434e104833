#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Absolute elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 51.
enum class AbsoluteElapsedCustomComponent : std::int64_t {
    elapsedTitle = 1, previousTitle = 51, ssff = 2, mmss = 3, mmssff = 4, hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& absoluteElapsedCustomComponents();

// What an Absolute elapsed widget's handler is given of its widget.
struct AbsoluteElapsedHandlerSettings {
    AbsoluteCueHandlerSettings cue;
    bool previous = false;
};

// How long the latest cue of the observed Absolute playbacks has run, or
// with previous how long the cue before it ran. Its live handler is
// AbsoluteElapsedWidgetHandler. Main thread. The cue-list member of its base
// is not used.
class AbsoluteElapsedWidget : public CueElapsedTextWidget {
    Q_OBJECT
public:
    enum class Style : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };
    static const std::vector<Style>& allStyles();
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style, bool previous);

    static constexpr WidgetKind staticKind = WidgetKind::absoluteElapsed;

    static std::shared_ptr<AbsoluteElapsedWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                       WidgetAlignment alignment, bool editable);
    static std::shared_ptr<AbsoluteElapsedWidget> duplicating(Widget& source, bool enabled,
                                                              std::optional<QSizeF> scale);
    static std::shared_ptr<AbsoluteElapsedWidget> converting(Widget& source);
    static std::shared_ptr<AbsoluteElapsedWidget> decode(const nlohmann::ordered_json& object,
                                                         const WidgetMigrationIds& ids,
                                                         std::optional<ResolutionPreset> preset);
    static std::shared_ptr<AbsoluteElapsedWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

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
    const QString& playbacksString() const noexcept { return playbacksString_; }
    void setPlaybacksString(const QString& text);

    AbsoluteElapsedWidget(Parts parts, Style style, QString customLabel, bool previous,
                          std::vector<std::int64_t> playbacks);

Q_SIGNALS:
    void playbacksChanged();

protected:
    QString presetSubtitle() const override { return subtitle(style(), previous()); }

private:
    AbsoluteElapsedHandlerSettings settingsFor(const WidgetData& data);

    std::vector<std::int64_t> playbacks_;
    QString playbacksString_;
};

} // namespace kestrin
