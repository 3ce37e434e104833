#pragma once

#include "models/layout/widgets/CueStyledTextWidget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Eos cue widget's custom style; the raw value is stored.
enum class EosCueCustomComponent : std::int64_t {
    listTitle = 1, cueTitle = 2, qTitle = 3, listNumber = 4, cueNumber = 5, cueLabel = 6, cueProgress = 7,
    cueNote = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their brief wording.
const WidgetComponentFamily& eosCueCustomComponents();

// The active cue of one Eos cue list burnt into the picture: number, label,
// progress and note in a preset layout or the operator's own pieces. Its
// live handler is EosCueWidgetHandler. Main thread.
class EosCueWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, cueNumberProgress = 5,
        qNumberProgress = 6, cueNumberLabelProgress = 7, qNumberLabelProgress = 8, label = 9, progress = 10,
        note = 11, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as cueNumber.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::eosCue;

    static std::shared_ptr<EosCueWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                              WidgetAlignment alignment, bool editable);
    // None unless the source is an Eos cue widget.
    static std::shared_ptr<EosCueWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<EosCueWidget> converting(Widget& source);
    static std::shared_ptr<EosCueWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                std::optional<ResolutionPreset> preset);
    static std::shared_ptr<EosCueWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }

    EosCueWidget(Parts parts, Style style, QString customLabel, std::int64_t cueList);

protected:
    QString presetSubtitle() const override { return subtitle(style()); }
};

} // namespace kestrin
