#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Eos elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 52, not 3.
enum class EosElapsedCustomComponent : std::int64_t {
    listTitle = 1, elapsedTitle = 2, previousTitle = 52, listNumber = 3, ssff = 4, mmss = 5, mmssff = 6,
    hhmmss = 7, hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& eosElapsedCustomComponents();

// How long the active cue of one Eos cue list has been running, or with
// previous how long the cue before it ran. Its live handler is
// EosElapsedWidgetHandler. Main thread.
class EosElapsedWidget : public CueElapsedTextWidget {
    Q_OBJECT
public:
    enum class Style : int {
        elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, listElapsedssff = 4, listElapsedmmssff = 5,
        listElapsedhhmmssff = 6, custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as elapsedssff.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style, bool previous);

    static constexpr WidgetKind staticKind = WidgetKind::eosElapsed;

    static std::shared_ptr<EosElapsedWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                  WidgetAlignment alignment, bool editable);
    // None unless the source is an Eos elapsed widget.
    static std::shared_ptr<EosElapsedWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<EosElapsedWidget> converting(Widget& source);
    // "customLabel", "previous" and "cueList" are required.
    static std::shared_ptr<EosElapsedWidget> decode(const nlohmann::ordered_json& object,
                                                    const WidgetMigrationIds& ids,
                                                    std::optional<ResolutionPreset> preset);
    static std::shared_ptr<EosElapsedWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }

    EosElapsedWidget(Parts parts, Style style, QString customLabel, bool previous, std::int64_t cueList);

protected:
    QString presetSubtitle() const override { return subtitle(style(), previous()); }
};

} // namespace kestrin
