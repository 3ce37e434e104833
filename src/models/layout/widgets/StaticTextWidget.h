#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetTextParts.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kestrin {

class LegacyWidget;

// What a static text handler is made or reconfigured with.
struct StaticTextWidgetHandlerSettings {
    WidgetData data;
    std::optional<WidgetAlignableData> alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    QString text;
};

// A fixed text the operator typed, burnt into the picture exactly as typed
// (no template is filled). Its list subtitle is always its text. Its live
// handler, StaticTextWidgetHandler, draws only when made or reconfigured.
// Main thread.
class StaticTextWidget : public QObject, public Widget {
    Q_OBJECT
public:
    static constexpr WidgetKind staticKind = WidgetKind::staticText;

    using Parts = WidgetTextParts;

    static std::shared_ptr<StaticTextWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                  WidgetAlignment alignment, bool editable);
    static std::shared_ptr<StaticTextWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    // Keeps what the source has of alignment, format and colours; the text is the default one.
    static std::shared_ptr<StaticTextWidget> converting(Widget& source);
    // Throws StoredValueError (or ColorDecodingError) for a missing or
    // mistyped key; "textFont" and "textBackgroundStyle" outside their
    // tables fall back.
    static std::shared_ptr<StaticTextWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                    std::optional<ResolutionPreset> preset);
    static std::shared_ptr<StaticTextWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    StaticTextWidget(Parts parts, QString text);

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

    const QString& text() const noexcept { return text_; }
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged();

private:
    StaticTextWidgetHandlerSettings handlerSettings(const WidgetData& data);

    Parts parts_;
    QString text_;
};

// The live renderer of one static text widget; an empty text is drawn as one
// space. Widget handler queue after construction.
class StaticTextWidgetHandler : public WidgetTextHandler {
public:
    StaticTextWidgetHandler(const StaticTextWidgetHandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);
    void configure(const StaticTextWidgetHandlerSettings& settings, const Resolution& resolution);
    // Once installed: draws its text (it has no connection).
    void refreshConnectionCondition() override;

private:
    void apply(const StaticTextWidgetHandlerSettings& settings, const Resolution& resolution);
};

} // namespace kestrin
