/*
 * Defines the text widget for a tracked point: its pieces, form fields, stored values and the
 * handler code that writes its text. WidgetAutoPointValues carries the tracker settings along the
 * whole path, filled by decode or fromLegacy, changed by the setters and passed to the handler by
 * autoPointSettings. The widget makes the template, adding axis labels if asked, and
 * AutoPointTextHandler::fillTemplate puts a point's data into it. Positions arrive in millimetres
 * and rotations in degrees, and are converted only when written. Position units have two
 * numberings, zero-based in the enum and form but one-based in storage.
 */
#include "models/layout/widgets/tracking/AutoPointWidgets.h"

#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace kestrin {

namespace {
using Sort = WidgetCustomComponent::Sort;
using C = AutoPointCustomComponent;

// Both text keys are built from one name: "POS_X" gives "WIDGET_AUTOPOINT_COMPONENT_FULL_POS_X"
// and the same key with BRIEF. A new piece therefore needs both keys among the localized strings.
WidgetCustomComponent piece(C c, const char* name) {
    return {std::int64_t(c), Sort::data, std::string("WIDGET_AUTOPOINT_COMPONENT_FULL_") + name,
            std::string("WIDGET_AUTOPOINT_COMPONENT_BRIEF_") + name, ""};
}

QString number(double value, int digits) { return Double::fixedUngrouped(value, digits); }

// Factors from millimetres: 1000 mm times 0.001 is 1 m, and 304.8 mm times 0.00328084 is about 1
// ft. feetInches shares the factor of inches because formatAutoPointPosition splits off the feet
// itself.
double positionMultiplier(AutoPointPositionUnit unit) {
    switch (unit) {
    case AutoPointPositionUnit::meters: return 0.001;
    case AutoPointPositionUnit::feet: return 0.00328084;
    case AutoPointPositionUnit::feetInches:
    case AutoPointPositionUnit::inches: return 0.0393701;
    }
    return 0.001;
}
} // namespace

const WidgetComponentFamily& autoPointCustomComponents() {
    static const WidgetComponentFamily family = [] {
        std::vector<WidgetCustomComponent> all{
            piece(C::address, "ADDRESS"), piece(C::name, "NAME"),
            {std::int64_t(C::customLabel), Sort::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
            piece(C::positionX, "POS_X"), piece(C::positionY, "POS_Y"), piece(C::positionZ, "POS_Z"),
            piece(C::rotationX, "ROT_X"), piece(C::rotationY, "ROT_Y"), piece(C::rotationZ, "ROT_Z"),
        };
        for (auto& d : WidgetComponentFamily::delimiters(/*withSlash=*/false)) all.push_back(std::move(d));
        return WidgetComponentFamily("AutoPointCustomComponent", std::move(all));
    }();
    return family;
}

// Ties each form field to a getter, setter and change signal of AutoPointTextWidget. The two
// "SignificantDigits" fields, like the stored keys of the same names, hold the number of digits
// after the decimal point.
std::vector<WidgetFormField> autoPointFormFields() {
    using W = AutoPointTextWidget;
    auto positionUnits = fieldforms::choice("WIDGET_COMMON_TRACKER_POSITION_UNITS_LABEL", [] {
        using U = AutoPointPositionUnit;
        const std::pair<U, const char*> units[] = {{U::meters, "COMMON_UNIT_FULL_METERS"},
                                                   {U::feet, "COMMON_UNIT_FULL_FEET"},
                                                   {U::feetInches, "COMMON_UNIT_FULL_FEET_INCHES"},
                                                   {U::inches, "COMMON_UNIT_FULL_INCHES"}};
        std::vector<FieldChoice> choices;
        // These are the enum's own numbers, 0 for meters to 3 for inches, not the stored ones from
        // rawValue. Mixing the two would shift the choice by one unit.
        for (const auto& [unit, key] : units) choices.push_back({static_cast<std::int64_t>(unit), localized(key)});
        return choices;
    });
    auto rotationUnits = fieldforms::choice("WIDGET_COMMON_TRACKER_ROTATION_UNITS_LABEL", [] {
        using U = AutoPointRotationUnit;
        return std::vector<FieldChoice>{{static_cast<std::int64_t>(U::radians), localized("COMMON_UNIT_FULL_RADIANS")},
                                        {static_cast<std::int64_t>(U::degrees), localized("COMMON_UNIT_FULL_DEGREES")}};
    });
    return {
        widgetFormField<W, QString>(
            "address", fieldforms::text("WIDGET_COMMON_TRACKER_ADDRESS_LABEL", "WIDGET_COMMON_TRACKER_ADDRESS_PLACEHOLDER"),
            "trackerAddressField", &W::address, &W::setAddress, &W::addressChanged),
        widgetFormField<W, bool>("displayUnits", fieldforms::toggle("WIDGET_COMMON_TRACKER_DISPLAY_UNITS_LABEL"),
                                 "trackerDisplayUnitsSwitch", &W::displayUnits, &W::setDisplayUnits,
                                 &W::displayUnitsChanged),
        widgetFormField<W, AutoPointPositionUnit>("positionUnits", std::move(positionUnits), "trackerPositionUnitsPicker",
                                                  &W::positionUnits, &W::setPositionUnits, &W::positionUnitsChanged),
        widgetFormField<W, std::int64_t>("positionSignificantDigits",
                                         fieldforms::stepper("WIDGET_COMMON_TRACKER_POSITION_DIGITS_LABEL",
                                                             "WIDGET_COMMON_TRACKER_POSITION_DIGITS_PLACEHOLDER", 0, 9),
                                         "trackerPositionDigitsField", &W::positionFractionDigits,
                                         &W::setPositionFractionDigits, &W::positionFractionDigitsChanged),
        widgetFormField<W, AutoPointRotationUnit>("rotationUnits", std::move(rotationUnits), "trackerRotationUnitsPicker",
                                                  &W::rotationUnits, &W::setRotationUnits, &W::rotationUnitsChanged),
        widgetFormField<W, std::int64_t>("rotationSignificantDigits",
                                         fieldforms::stepper("WIDGET_COMMON_TRACKER_ROTATION_DIGITS_LABEL",
                                                             "WIDGET_COMMON_TRACKER_ROTATION_DIGITS_PLACEHOLDER", 0, 9),
                                         "trackerRotationDigitsField", &W::rotationFractionDigits,
                                         &W::setRotationFractionDigits, &W::rotationFractionDigitsChanged),
        widgetFormField<W, bool>("displayComponentLabels",
                                 fieldforms::toggle("WIDGET_COMMON_TRACKER_COMPONENT_LABELS_LABEL"),
                                 "trackerComponentLabelsSwitch", &W::displayComponentLabels,
                                 &W::setDisplayComponentLabels, &W::displayComponentLabelsChanged),
    };
}

const std::vector<std::int64_t>& autoPointDefaultPieces() {
    static const std::vector<std::int64_t> pieces{std::int64_t(C::address),   std::int64_t(C::delimiterSpace),
                                                  std::int64_t(C::positionX), std::int64_t(C::delimiterSpace),
                                                  std::int64_t(C::positionY), std::int64_t(C::delimiterSpace),
                                                  std::int64_t(C::positionZ)};
    return pieces;
}

// Stored numbers start at 1 and the enum at 0, so inches is 3 in memory and 4 in storage. The
// order of the enum is thus part of the stored format.
std::int64_t rawValue(AutoPointPositionUnit unit) { return std::int64_t(unit) + 1; }

std::optional<AutoPointPositionUnit> positionUnitFromRaw(std::int64_t raw) {
    // The upper bound is the number of units. A unit added to the enum would read as none until
    // this is raised.
    if (raw < 1 || raw > 4) return std::nullopt;
    return static_cast<AutoPointPositionUnit>(raw - 1);
}

// Single units are converted, written and given their mark. Feet and inches are worked out in
// inches, rounded, then split: 1800 mm with one digit is 70.866 in, rounded to 70.9, which makes 5
// feet and 10.9 inches.
QString formatAutoPointPosition(double millimetres, AutoPointPositionUnit unit, bool displayUnits, int digits) {
    const auto marks = symbols(unit);
    if (unit != AutoPointPositionUnit::feetInches)
        return number(millimetres * positionMultiplier(unit), digits) + (displayUnits ? marks.symbol : QString());
    const double inches = millimetres * positionMultiplier(unit);
    const double scale = std::pow(10.0, std::clamp(digits, 0, 17));
    // Rounding has to come before the split so that it can carry into the feet. With no digits,
    // 1828.7 mm is 71.996 in and rounds to 72, giving 6 feet 0 inches; splitting first would give
    // 5 feet 12 inches.
    const double rounded = std::nearbyint(inches * scale) / scale; // ties to even in the default rounding mode
    // Converting a double that long long cannot hold is undefined, and 9.2e18 lies just below its
    // limit. Such values, infinities and NaN are written as plain inches without marks.
    if (!std::isfinite(rounded) || std::fabs(rounded) / 12 > 9.2e18) return number(inches, digits);
    // The sign is written apart because the feet alone can lose it: -150 mm is -5.9 in, whose
    // whole feet are 0. Testing the rounded value also keeps a minus off a result that rounds to
    // zero.
    const QString sign = rounded < 0 ? QLocale().negativeSign() : QString();
    const double magnitude = std::fabs(rounded);
    const auto feet = static_cast<long long>(magnitude / 12);
    const QString foot = displayUnits ? marks.symbol : QString();
    const QString inch = displayUnits ? marks.secondSymbol.value_or(QString()) : QString();
    return sign + QString::number(feet) + foot + u' ' + number(std::fmod(magnitude, 12.0), digits) + inch;
}

// The input is in degrees for either unit. With two digits and units shown, 90 becomes "1.57rad"
// or "90.00°".
QString formatAutoPointRotation(double degrees, AutoPointRotationUnit unit, bool displayUnits, int digits) {
    if (unit == AutoPointRotationUnit::radians)
        return number(degrees * std::numbers::pi / 180.0, digits) + (displayUnits ? QStringLiteral("rad") : QString());
    return number(degrees, digits) + (displayUnits ? QStringLiteral("\u00B0") : QString());
}

// Reads the tracker keys but not "customLabel", which decodeCustomLabel handles. An absent
// "displayComponentLabels" leaves the member's default in place; the other keys are fetched
// through stored::require.
WidgetAutoPointValues WidgetAutoPointValues::decode(const nlohmann::ordered_json& object) {
    WidgetAutoPointValues v;
    const auto integer = [&](const char* key) {
        return stored::toInteger(stored::require(object, key), key, INT64_MIN, INT64_MAX);
    };
    v.address = QString::fromStdString(stored::toString(stored::require(object, "address"), "address"));
    v.displayUnits = stored::toBool(stored::require(object, "displayUnits"), "displayUnits");
    if (const auto* labels = stored::find(object, "displayComponentLabels", false))
        v.displayComponentLabels = stored::toBool(*labels, "displayComponentLabels");
    // An unknown position unit falls back to meters, while an unknown rotation unit below is an
    // error.
    v.positionUnits = positionUnitFromRaw(integer("positionUnits")).value_or(AutoPointPositionUnit::meters);
    // Taken over the full 64-bit range; fillTemplate brings both digit counts into range when it
    // writes the text.
    v.positionFractionDigits = integer("positionSignificantDigits");
    const auto rotation = integer("rotationUnits");
    // This check has to precede the cast, which would accept a number that names no unit.
    if (rotation != 1 && rotation != 2) throw StoredValueError("The value of \"rotationUnits\" is no rotation unit");
    v.rotationUnits = static_cast<AutoPointRotationUnit>(rotation);
    v.rotationFractionDigits = integer("rotationSignificantDigits");
    return v;
}

WidgetAutoPointValues WidgetAutoPointValues::fromLegacy(const LegacyAutoPointWidget& legacy) {
    using Units = LegacyAutoPointWidget::PositionUnits;
    WidgetAutoPointValues v;
    v.address = legacy.address;
    v.displayUnits = legacy.displayUnits;
    v.displayComponentLabels = legacy.displayComponentLabels;
    // Any other legacy unit becomes meters, and below any rotation unit but degrees becomes
    // radians.
    v.positionUnits = legacy.positionUnits == Units::feet         ? AutoPointPositionUnit::feet
                      : legacy.positionUnits == Units::feetInches ? AutoPointPositionUnit::feetInches
                                                                  : AutoPointPositionUnit::meters;
    v.positionFractionDigits = legacy.positionFractionDigits;
    v.rotationUnits = legacy.rotationUnits == LegacyAutoPointWidget::RotationUnits::degrees
                          ? AutoPointRotationUnit::degrees
                          : AutoPointRotationUnit::radians;
    v.rotationFractionDigits = legacy.rotationFractionDigits;
    return v;
}

// The label belongs to the widget, yet it is passed in so that its key lands between "address" and
// "displayUnits"; ordered_json keeps the order of insertion.
void WidgetAutoPointValues::encode(nlohmann::ordered_json& object, const QString& customLabel) const {
    object["address"] = address.toStdString();
    object["customLabel"] = customLabel.toStdString();
    object["displayUnits"] = displayUnits;
    object["displayComponentLabels"] = displayComponentLabels;
    object["positionUnits"] = rawValue(positionUnits);
    object["positionSignificantDigits"] = positionFractionDigits;
    // Unlike position units, rotation units are stored as their enum numbers, 1 and 2, which
    // decode casts straight back.
    object["rotationUnits"] = static_cast<std::int64_t>(rotationUnits);
    object["rotationSignificantDigits"] = rotationFractionDigits;
}

// Puts an axis label before each position and rotation token: "%04 %05" becomes "x: %04 y: %05".
// No label contains a percent sign, so one replacement cannot create a match for the next. A
// second pass over the result would label everything twice.
QString autoPointTemplate(const QString& joined, bool labels) {
    if (!labels) return joined;
    QString out = joined;
    const std::pair<const char*, const char*> marks[] = {{"%04", "x: "},  {"%05", "y: "},  {"%06", "z: "},
                                                         {"%07", "x': "}, {"%08", "y': "}, {"%09", "z': "}};
    for (const auto& [token, label] : marks)
        out.replace(QLatin1String(token), QLatin1String(label) + QLatin1String(token));
    return out;
}

AutoPointTextWidget::AutoPointTextWidget(Parts parts, QString customLabel, WidgetAutoPointValues values)
    : CueListTextWidget(std::move(parts), std::move(customLabel), 0), values_(std::move(values)) {}

// Starts each time from the unlabelled template of the style parts, so labels do not pile up and
// disappear once they are switched off.
std::optional<QString> AutoPointTextWidget::makeFormatterText() const {
    return autoPointTemplate(styleParts().formatterText(), values_.displayComponentLabels);
}

QString AutoPointTextWidget::decodeCustomLabel(const nlohmann::ordered_json& object) {
    return QString::fromStdString(stored::toString(stored::require(object, "customLabel"), "customLabel"));
}

CueValuesHandlerSettings<WidgetAutoPointValues> AutoPointTextWidget::autoPointSettings(const WidgetData& data) {
    // Passing the family by address works because it is a function-local static that lives until
    // the program ends.
    return {handlerSettings(data), values_, &autoPointCustomComponents()};
}

// This and the setters below hand changeProperty the member, the new value and the signal that
// belongs to it. The signal has to be the one the form field names, or the form would listen to
// the wrong one.
void AutoPointTextWidget::setAddress(const QString& address) {
    changeProperty<AutoPointTextWidget>(values_.address, address, &AutoPointTextWidget::addressChanged);
}
void AutoPointTextWidget::setDisplayUnits(bool on) {
    changeProperty<AutoPointTextWidget>(values_.displayUnits, on, &AutoPointTextWidget::displayUnitsChanged);
}
void AutoPointTextWidget::setDisplayComponentLabels(bool on) {
    changeProperty<AutoPointTextWidget>(values_.displayComponentLabels, on,
                                        &AutoPointTextWidget::displayComponentLabelsChanged);
}
void AutoPointTextWidget::setPositionUnits(AutoPointPositionUnit unit) {
    changeProperty<AutoPointTextWidget>(values_.positionUnits, unit, &AutoPointTextWidget::positionUnitsChanged);
}
// No limit is applied at this point, and the same holds for the rotation digits; the count is
// clamped when the text is written.
void AutoPointTextWidget::setPositionFractionDigits(std::int64_t digits) {
    changeProperty<AutoPointTextWidget>(values_.positionFractionDigits, digits,
                                        &AutoPointTextWidget::positionFractionDigitsChanged);
}
void AutoPointTextWidget::setRotationUnits(AutoPointRotationUnit unit) {
    changeProperty<AutoPointTextWidget>(values_.rotationUnits, unit, &AutoPointTextWidget::rotationUnitsChanged);
}
void AutoPointTextWidget::setRotationFractionDigits(std::int64_t digits) {
    changeProperty<AutoPointTextWidget>(values_.rotationFractionDigits, digits,
                                        &AutoPointTextWidget::rotationFractionDigitsChanged);
}

QString AutoPointTextHandler::fillTemplate(const AutoPoint& point) const {
    const auto& v = values();
    // Clamped as 64-bit before narrowing to int. The other way round, 4294967298 would typically
    // wrap to 2 instead of ending at 17.
    const int pd = int(std::clamp<std::int64_t>(v.positionFractionDigits, 0, 17));
    const int rd = int(std::clamp<std::int64_t>(v.rotationFractionDigits, 0, 17));
    // Each number written once, and only when the template shows it.
    std::optional<QString> numbers[6];
    const auto position = [&](int i) -> const QString& {
        auto& n = numbers[i];
        if (!n) n = formatAutoPointPosition(point.position[std::size_t(i)], v.positionUnits, v.displayUnits, pd);
        return *n;
    };
    // Rotations use the second half of the cache: rotation(1) fills numbers[4], while position(1)
    // fills numbers[1].
    const auto rotation = [&](int i) -> const QString& {
        auto& n = numbers[3 + i];
        if (!n) n = formatAutoPointRotation(point.rotation[std::size_t(i)], v.rotationUnits, v.displayUnits, rd);
        return *n;
    };
    return formatter().compiled().fillWith([&](int token) -> std::optional<QString> {
        switch (static_cast<C>(token)) {
        case C::address: return v.address;
        // A point without a name gives an empty string, so the token is filled with nothing. That
        // differs from the nullopt below, which says this handler has no value for the token.
        case C::name: return point.name.value_or(QString());
        case C::customLabel: return formatter().formatterCustomLabel();
        case C::positionX: return position(0);
        case C::positionY: return position(1);
        case C::positionZ: return position(2);
        case C::rotationX: return rotation(0);
        case C::rotationY: return rotation(1);
        case C::rotationZ: return rotation(2);
        default: return std::nullopt;
        }
    });
}

} // namespace kestrin
