#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/tracking/AutoPointPositionUnit.h"
#include "models/network/automation/AutoPoint.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

// The pieces of a tracked-point text; the raw value is stored. No slash.
enum class AutoPointCustomComponent : std::int64_t {
    address = 1, name = 2, customLabel = 3, positionX = 4, positionY = 5, positionZ = 6,
    rotationX = 7, rotationY = 8, rotationZ = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104,
};
const WidgetComponentFamily& autoPointCustomComponents();
const std::vector<std::int64_t>& autoPointDefaultPieces();

// The unit rotations are shown in; the raw value is stored.
enum class AutoPointRotationUnit : std::int64_t { radians = 1, degrees = 2 };
// AutoPointPositionUnit is stored as 1 (meters) to 4 (inches).
std::int64_t rawValue(AutoPointPositionUnit unit);
std::optional<AutoPointPositionUnit> positionUnitFromRaw(std::int64_t raw);

// A position in millimetres, a rotation in degrees, as the widget shows
// them: digits fraction digits, half to even, no grouping; the marks right
// after the number when displayUnits.
QString formatAutoPointPosition(double millimetres, AutoPointPositionUnit unit, bool displayUnits, int digits);
QString formatAutoPointRotation(double degrees, AutoPointRotationUnit unit, bool displayUnits, int digits);

// The tracked-point settings of an OTP or PosiStageNet widget, stored
// "address", ("customLabel" by the widget), "displayUnits",
// "displayComponentLabels" (true when absent), "positionUnits" (another
// number reads as meters), "positionSignificantDigits", "rotationUnits"
// (another number refuses the widget), "rotationSignificantDigits".
struct WidgetAutoPointValues {
    QString address;
    bool displayUnits = true;
    bool displayComponentLabels = true;
    AutoPointPositionUnit positionUnits = AutoPointPositionUnit::meters;
    std::int64_t positionFractionDigits = 3;
    AutoPointRotationUnit rotationUnits = AutoPointRotationUnit::degrees;
    std::int64_t rotationFractionDigits = 2;

    static WidgetAutoPointValues decode(const nlohmann::ordered_json& object);
    static WidgetAutoPointValues fromLegacy(const LegacyAutoPointWidget& legacy);
    void encode(nlohmann::ordered_json& object, const QString& customLabel) const;
    friend bool operator==(const WidgetAutoPointValues&, const WidgetAutoPointValues&) = default;
};

// The template of the pieces, with "x: " ... "z': " before the coordinates when labels.
QString autoPointTemplate(const QString& joined, bool labels);

enum class AutoPointNoStyle : int { custom = 9999 };

// The shape of the OTP and PosiStageNet widgets: the operator's pieces (no
// preset style), the custom label and the tracked-point settings; W names
// its kind's default address. Main thread.
class AutoPointTextWidget : public CueListTextWidget {
    Q_OBJECT
public:
    std::optional<QString> makeFormatterText() const override;
    void refreshListSubtitle() override { common().setListSubtitle(styleParts().subtitle()); }

    const WidgetAutoPointValues& values() const noexcept { return values_; }
    QString address() const { return values_.address; }
    void setAddress(const QString& address);
    bool displayUnits() const noexcept { return values_.displayUnits; }
    void setDisplayUnits(bool on);
    bool displayComponentLabels() const noexcept { return values_.displayComponentLabels; }
    void setDisplayComponentLabels(bool on);
    AutoPointPositionUnit positionUnits() const noexcept { return values_.positionUnits; }
    void setPositionUnits(AutoPointPositionUnit unit);
    std::int64_t positionFractionDigits() const noexcept { return values_.positionFractionDigits; }
    void setPositionFractionDigits(std::int64_t digits);
    AutoPointRotationUnit rotationUnits() const noexcept { return values_.rotationUnits; }
    void setRotationUnits(AutoPointRotationUnit unit);
    std::int64_t rotationFractionDigits() const noexcept { return values_.rotationFractionDigits; }
    void setRotationFractionDigits(std::int64_t digits);

Q_SIGNALS:
    void addressChanged();
    void displayUnitsChanged();
    void displayComponentLabelsChanged();
    void positionUnitsChanged();
    void positionFractionDigitsChanged();
    void rotationUnitsChanged();
    void rotationFractionDigitsChanged();

protected:
    AutoPointTextWidget(Parts parts, QString customLabel, WidgetAutoPointValues values);
    void encodeValues(nlohmann::ordered_json& object) const { values_.encode(object, customLabel()); }
    static QString decodeCustomLabel(const nlohmann::ordered_json& object);
    CueValuesHandlerSettings<WidgetAutoPointValues> autoPointSettings(const WidgetData& data);

private:
    WidgetAutoPointValues values_;
};

// The tracked-point kind W of kind K; W::defaultAddress() is a new widget's address.
template <class W, WidgetKind K>
class DescribedAutoPointWidget : public DescribedWidget<W, AutoPointTextWidget, K, AutoPointNoStyle> {
    using Described = DescribedWidget<W, AutoPointTextWidget, K, AutoPointNoStyle>;

public:
    using Parts = CueListTextWidget::Parts;

    DescribedAutoPointWidget(Parts parts, QString customLabel, WidgetAutoPointValues values)
        : Described(std::move(parts), std::move(customLabel), std::move(values)) {
        this->linkParts();
    }
    static std::shared_ptr<W> fresh(Parts parts) {
        WidgetAutoPointValues values;
        values.address = W::defaultAddress();
        return std::make_shared<W>(std::move(parts), QString(), std::move(values));
    }
    std::shared_ptr<W> copy(Parts parts) const {
        return std::make_shared<W>(std::move(parts), this->customLabel(), this->values());
    }
    // From the other tracked-point kind its pieces and point settings come
    // along; from any other kind, a new widget's.
    static std::shared_ptr<W> converting(Widget& source) {
        auto* from = dynamic_cast<AutoPointTextWidget*>(&source);
        if (!from || !from->customStyle()) return Described::converting(source);
        auto parts = CueListTextWidget::convertParts(source, K, *W::description().components,
                                                     from->customStyle()->encodeIds());
        return std::make_shared<W>(std::move(parts), from->customLabel(), from->values());
    }
    static std::shared_ptr<W> read(Parts parts, const nlohmann::ordered_json& object) {
        QString label = AutoPointTextWidget::decodeCustomLabel(object);
        return std::make_shared<W>(std::move(parts), std::move(label), WidgetAutoPointValues::decode(object));
    }
    // An automation-position widget of the oldest overlay form; without its
    // point settings, a new widget's settings.
    static std::shared_ptr<W> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
        const auto& d = W::description();
        auto parts = CueListTextWidget::legacyParts(legacy, K, preset, *d.components, legacy.customStyleComponents);
        if (!legacy.autoPoint) return fresh(std::move(parts));
        return std::make_shared<W>(std::move(parts), legacy.autoPoint->customLabel,
                                   WidgetAutoPointValues::fromLegacy(*legacy.autoPoint));
    }
    void encodeValues(nlohmann::ordered_json& object) const { AutoPointTextWidget::encodeValues(object); }
    CueValuesHandlerSettings<WidgetAutoPointValues> settingsFor(const WidgetData& data) {
        return this->autoPointSettings(data);
    }
};

// The tracked-point values an editor draws, after the custom style: the
// address (the custom label then follows it), the units and the digits.
std::vector<WidgetFormField> autoPointFormFields();

// The description of a tracked-point kind W whose handler is H: its pieces,
// a new widget's pieces, the stored keys after the shared parts and the
// editor's rows.
template <class W, class H>
WidgetKindDescription autoPointKindDescription() {
    return WidgetKindDescription::handledBy<W, H>({
        .components = &autoPointCustomComponents(),
        .defaultPieces = autoPointDefaultPieces(),
        .storedKeys = {"address", "customLabel", "displayUnits", "displayComponentLabels", "positionUnits",
                       "positionSignificantDigits", "rotationUnits", "rotationSignificantDigits"},
        .formFields = autoPointFormFields(),
        .customLabelAfter = "address",
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
}

// The live renderer of a tracked-point widget: the template filled from
// each point of its address; drawn only when the text changed. Widget
// handler queue after construction.
class AutoPointTextHandler : public CueValuesTextHandler<WidgetAutoPointValues> {
public:
    using CueValuesTextHandler::CueValuesTextHandler;

    QString pointAddressText() const { return values().address; }
    QString fillTemplate(const AutoPoint& point) const;

protected:
    void showPoint(const AutoPoint& point) { showData(WidgetHandlerTextFormatter::shown(fillTemplate(point))); }
};

} // namespace kestrin
