#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetCustomComponent.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetTextParts.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class LegacyWidget;
struct DateTimeWidgetHandlerSettings;

// The pieces of a date/time widget's custom style; the raw value is stored.
// Each contributes a piece of date format pattern.
enum class DateTimeCustomComponent : std::int64_t {
    yyyy = 1, yy = 2, MM = 3, dd = 4, hhmmss24 = 5, hhmmss12 = 6, hhmm24 = 7, hhmm12 = 8, mm = 9, ss = 10, ff = 11,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104,
};
// In declaration order; no slash.
const WidgetComponentFamily& dateTimeCustomComponents();

// The computer's local date and time of day, to the hundredth, burnt into
// the picture in a preset style or the operator's own pieces. It reads no
// connection; its live handler, DateTimeWidgetHandler, is ticked by the
// composition model's heartbeat. Main thread.
class DateTimeWidget : public QObject, public Widget {
    Q_OBJECT
public:
    enum class Style : int {
        ddmmyy_hhmmssff24 = 1, ddmmyyyy_hhmmssff24 = 2, mmddyy_hhmmssff24 = 3, mmddyyyy_hhmmssff24 = 4,
        ddmmyy_hhmmssff12 = 5, ddmmyyyy_hhmmssff12 = 6, mmddyy_hhmmssff12 = 7, mmddyyyy_hhmmssff12 = 8,
        custom = 9999,
    };
    static const std::vector<Style>& allStyles();
    // Unknown values read as ddmmyy_hhmmssff12, the style of a new widget.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);
    // The fixed pattern of a preset style; empty for custom.
    static QString pattern(Style style);
    // Joins the custom pieces so that neighbours never merge into one field.
    static constexpr char16_t pieceSeparator = u'\u200B';

    static constexpr WidgetKind staticKind = WidgetKind::dateTime;

    // The parts a widget is made of.
    struct Parts {
        WidgetTextParts text;
        std::unique_ptr<WidgetCustomStyleCommon> customStyle;
    };

    static std::shared_ptr<DateTimeWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                WidgetAlignment alignment, bool editable);
    // None unless the source is a date/time widget.
    static std::shared_ptr<DateTimeWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<DateTimeWidget> converting(Widget& source);
    // Throws StoredValueError (or ColorDecodingError) for a missing required
    // key or a value of the wrong type; values outside the tables fall back.
    static std::shared_ptr<DateTimeWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                  std::optional<ResolutionPreset> preset);
    static std::shared_ptr<DateTimeWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    DateTimeWidget(Parts parts, Style style);

    WidgetKind kind() const override { return staticKind; }
    WidgetCommon& common() override { return *parts_.text.common; }
    WidgetPlacement& placement() override { return *parts_.text.placement; }
    WidgetAlignableCommon* alignable() override { return parts_.text.alignable.get(); }
    WidgetCustomStyleCommon* customStyle() override { return parts_.customStyle.get(); }
    WidgetTextFormatCommon* textFormat() override { return parts_.text.format.get(); }
    WidgetTextColorCommon* textColor() override { return parts_.text.colors.get(); }

    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    void refreshListSubtitle() override;
    // The date format pattern of the style.
    std::optional<QString> makeFormatterText() const override;

    Style style() const noexcept { return style_; }
    void setStyle(Style style);

Q_SIGNALS:
    void styleChanged();

private:
    DateTimeWidgetHandlerSettings handlerSettings(const WidgetData& data);

    Parts parts_;
    Style style_;
};

} // namespace kestrin
