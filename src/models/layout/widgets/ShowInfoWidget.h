#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetDocument.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetTextParts.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class LegacyWidget;

// What a show name and number handler is made or reconfigured with.
struct ShowInfoWidgetHandlerSettings {
    WidgetData data;
    std::optional<WidgetAlignableData> alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    WidgetShowInfo showInfo;
};

// The style's template ("%01", "%01 %02") filled with the show's name (one
// space when empty) and number; a "%" in the name stays as written.
QString showInfoText(const QString& formatterText, const WidgetShowInfo& info);

// The show's name, or its name and number, burnt into the picture. It reads
// no connection: the settings document hands every handler the show's
// identity when it is made and again after each change of the name, number
// or number length. Its live handler is ShowInfoWidgetHandler. Main thread.
class ShowInfoWidget : public QObject, public Widget {
    Q_OBJECT
public:
    enum class Style : int { name = 1, nameNumber = 2 };
    static const std::vector<Style>& allStyles();
    static QString subtitle(Style style);
    static QString formatterText(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::showInfo;

    using Parts = WidgetTextParts;

    static std::shared_ptr<ShowInfoWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                WidgetAlignment alignment, bool editable);
    static std::shared_ptr<ShowInfoWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<ShowInfoWidget> converting(Widget& source);
    // "style" 2 reads as name and number, any other number as the name alone.
    static std::shared_ptr<ShowInfoWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                  std::optional<ResolutionPreset> preset);
    static std::shared_ptr<ShowInfoWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    ShowInfoWidget(Parts parts, Style style);

    WidgetKind kind() const override { return staticKind; }
    WidgetCommon& common() override { return *parts_.common; }
    WidgetPlacement& placement() override { return *parts_.placement; }
    WidgetAlignableCommon* alignable() override { return parts_.alignable.get(); }
    WidgetTextFormatCommon* textFormat() override { return parts_.format.get(); }
    WidgetTextColorCommon* textColor() override { return parts_.colors.get(); }

    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    void refreshListSubtitle() override;
    std::optional<QString> makeFormatterText() const override { return formatterText(style_); }

    Style style() const noexcept { return style_; }
    void setStyle(Style style);

Q_SIGNALS:
    void styleChanged();

private:
    ShowInfoWidgetHandlerSettings handlerSettings(const WidgetData& data);

    Parts parts_;
    Style style_;
};

// The live renderer of one show name and number widget: its text changes
// only when it is made or reconfigured, and every reconfiguration draws.
// Widget handler queue after construction.
class ShowInfoWidgetHandler : public WidgetTextHandler {
public:
    ShowInfoWidgetHandler(const ShowInfoWidgetHandlerSettings& settings, const Resolution& resolution,
                          std::weak_ptr<WidgetHandlerHost> composition);
    void configure(const ShowInfoWidgetHandlerSettings& settings, const Resolution& resolution);
    // Once installed: draws its text (it has no connection).
    void refreshConnectionCondition() override;

private:
    void apply(const ShowInfoWidgetHandlerSettings& settings, const Resolution& resolution);
};

} // namespace kestrin
