#pragma once

#include "models/layout/widgets/CueIOTextWidget.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Emtech input/output widget's custom style; the raw value is stored.
enum class EmtechIOCustomComponent : std::int64_t {
    nameTitle = 1, enabledTitle = 2, name = 3, enabled = 4, customLabel = 5,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& emtechIOCustomComponents();

// What an Emtech input/output widget's handler is given of its widget.
struct EmtechIOHandlerSettings {
    CueListWidgetHandlerSettings text;
    std::vector<QString> ioVariableNames;
};

// Whether named axes of an Emtech controller are enabled, one entry per
// watched name. Its live handler is EmtechIOWidgetHandler. Main thread. The
// cue-list member of its base is not used.
class EmtechIOWidget : public CueIOTextWidget {
    Q_OBJECT
public:
    enum class Style : int { nameEnabled = 1, enabled = 2, custom = 9999 };
    static const std::vector<Style>& allStyles();
    // Unknown values read as nameEnabled.
    static Style styleFromStored(std::int64_t raw) noexcept;
    static QString subtitle(Style style);

    static constexpr WidgetKind staticKind = WidgetKind::emtechIO;

    static std::shared_ptr<EmtechIOWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                WidgetAlignment alignment, bool editable);
    static std::shared_ptr<EmtechIOWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<EmtechIOWidget> converting(Widget& source);
    // A name stored twice is kept once.
    static std::shared_ptr<EmtechIOWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                  std::optional<ResolutionPreset> preset);
    static std::shared_ptr<EmtechIOWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    WidgetKind kind() const override { return staticKind; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;

    Style style() const noexcept { return static_cast<Style>(styleRaw()); }
    void setStyle(Style style) { setStyleRaw(static_cast<int>(style)); }

    EmtechIOWidget(Parts parts, Style style, QString customLabel, std::vector<QString> names);

protected:
    QString presetSubtitle() const override { return subtitle(style()); }

private:
    EmtechIOHandlerSettings settingsFor(const WidgetData& data);
};

} // namespace kestrin
