#include "models/layout/widgets/LegacyOverlay.h"

#include "foundation/StoredJson.h"
#include "foundation/SupportRoot.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/StaticImageReading.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/network/Connection.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kestrin {

std::optional<LegacyWidgetKind> legacyWidgetKindFromRawValue(std::int64_t raw) noexcept {
    if ((raw >= 1 && raw <= 13) || raw == 101 || raw == 102) return static_cast<LegacyWidgetKind>(raw);
    return std::nullopt;
}

QString defaultName(LegacyWidgetKind kind) {
    switch (kind) {
    case LegacyWidgetKind::eos: return QStringLiteral("Eos");
    case LegacyWidgetKind::eosSinceLast: return QStringLiteral("Eos (Elapsed)");
    case LegacyWidgetKind::dateTime: return QStringLiteral("Date Time");
    case LegacyWidgetKind::showInfo: return QStringLiteral("Show Info");
    case LegacyWidgetKind::disguise: return QStringLiteral("Disguise");
    case LegacyWidgetKind::timecode: return QStringLiteral("Timecode");
    case LegacyWidgetKind::customOSC: return QStringLiteral("Custom OSC");
    case LegacyWidgetKind::autoCue: return QStringLiteral("Automation Cue");
    case LegacyWidgetKind::autoPoint: return QStringLiteral("Automation Position");
    case LegacyWidgetKind::cueLight: return QStringLiteral("Cue Light");
    case LegacyWidgetKind::sACN: return QStringLiteral("sACN");
    case LegacyWidgetKind::midi: return QStringLiteral("MIDI");
    case LegacyWidgetKind::ma2: return QStringLiteral("grandMA2");
    case LegacyWidgetKind::staticText: return QStringLiteral("Static Text");
    case LegacyWidgetKind::staticImage: return QStringLiteral("Static Image");
    }
    return QStringLiteral("Eos");
}

std::optional<LegacyWidgetSize> legacyWidgetSizeFromRawValue(std::int64_t raw) noexcept {
    switch (raw) {
    case 0: case 50: case 100: case 200: case 300: case 400: case 500: return static_cast<LegacyWidgetSize>(raw);
    default: return std::nullopt;
    }
}

double points(LegacyWidgetSize size) noexcept {
    switch (size) {
    case LegacyWidgetSize::original: return 27;
    case LegacyWidgetSize::micro: return 13.5;
    case LegacyWidgetSize::tiny: return 18;
    case LegacyWidgetSize::small: return 22.5;
    case LegacyWidgetSize::medium: return 27;
    case LegacyWidgetSize::large: return 31.5;
    case LegacyWidgetSize::extraLarge: return 36;
    }
    return 27;
}

double imageScale(LegacyWidgetSize size) noexcept {
    switch (size) {
    case LegacyWidgetSize::original: return 1.0;
    case LegacyWidgetSize::micro: return 0.2;
    case LegacyWidgetSize::tiny: return 0.4;
    case LegacyWidgetSize::small: return 0.8;
    case LegacyWidgetSize::medium: return 1.0;
    case LegacyWidgetSize::large: return 2.0;
    case LegacyWidgetSize::extraLarge: return 3.0;
    }
    return 1.0;
}

std::optional<LegacyWidgetStyle> legacyWidgetStyleFromRawValue(std::int64_t raw) noexcept {
    if ((raw >= 1 && raw <= 14) || raw == 1001 || raw == 9999) return static_cast<LegacyWidgetStyle>(raw);
    return std::nullopt;
}

namespace {

using Json = nlohmann::ordered_json;
constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
constexpr auto i64max = std::numeric_limits<std::int64_t>::max();

std::int64_t integer(const Json& object, const char* key) {
    return stored::toInteger(stored::require(object, key), key, i64min, i64max);
}
bool boolean(const Json& object, const char* key) { return stored::toBool(stored::require(object, key), key); }
QString text(const Json& object, const char* key) {
    return QString::fromStdString(stored::toString(stored::require(object, key), key));
}
QUuid uuid(const Json& object, const char* key) {
    const QUuid id = QUuid::fromString(text(object, key));
    if (id.isNull()) throw StoredValueError(std::string("\"") + key + "\" is not a UUID.");
    return id;
}
StoredColor color(const Json& object, const char* key) {
    StoredColor c;
    stored::require(object, key).get_to(c);
    return c;
}
// A nested enumeration: the number must name a case.
template <class E>
E enumeration(const Json& object, const char* key, std::initializer_list<int> cases) {
    const auto raw = integer(object, key);
    if (std::find(cases.begin(), cases.end(), raw) == cases.end()) {
        throw StoredValueError(std::string("\"") + key + "\" names no case.");
    }
    return static_cast<E>(raw);
}
const Json* payload(const Json& object, const char* key) { return stored::find(object, key, true); }

// The stored form of a URL: its text, or Foundation's keyed form.
std::optional<std::string> urlText(const Json& object, const char* key) {
    const auto* value = stored::find(object, key, true);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_object()) return stored::toString(stored::require(*value, "relative"), key);
    throw StoredValueError(std::string("\"") + key + "\" is not a URL.");
}

// Which stored numbers name a case of a legacy kind's component
// enumeration. The family of today's kind answers once it is built; until
// then the enumeration's stored numbers, which never change, do. Kinds
// without an enumeration keep no components at all.
struct LegacyComponentRule {
    bool keeps = false;
    const WidgetComponentFamily* family = nullptr;
    std::vector<std::pair<std::int64_t, std::int64_t>> stored;

    bool names(std::int64_t raw) const {
        if (family) return family->component(raw) != nullptr;
        return std::any_of(stored.begin(), stored.end(),
                           [raw](const auto& range) { return raw >= range.first && raw <= range.second; });
    }
};

LegacyComponentRule legacyComponentRule(LegacyWidgetKind kind) {
    std::optional<WidgetKind> today;
    std::vector<std::pair<std::int64_t, std::int64_t>> stored;
    switch (kind) {
    case LegacyWidgetKind::autoCue: return {true, &legacyAutoCueStyleComponents(), {}};
    case LegacyWidgetKind::eos: today = WidgetKind::eosCue; stored = {{1, 9}, {101, 105}}; break;
    case LegacyWidgetKind::dateTime: today = WidgetKind::dateTime; stored = {{1, 11}, {101, 104}}; break;
    // The tracked-point components; no slash.
    case LegacyWidgetKind::autoPoint: today = WidgetKind::otp; stored = {{1, 9}, {101, 104}}; break;
    case LegacyWidgetKind::sACN: today = WidgetKind::sACN; stored = {{1, 3}, {101, 105}}; break;
    case LegacyWidgetKind::midi: today = WidgetKind::midiShowControl; stored = {{1, 9}, {101, 105}}; break;
    case LegacyWidgetKind::ma2: today = WidgetKind::ma2Cue; stored = {{1, 12}, {101, 105}}; break;
    default: return {};
    }
    const auto* entry = WidgetKindRegistry::shared().entry(*today);
    return {true, entry ? entry->components : nullptr, std::move(stored)};
}

} // namespace

std::optional<std::string> confinedImageFileName(const std::string& storedAddress) {
    // The last component is taken before decoding, so an encoded "/" or "\"
    // inside it is seen and refused rather than followed.
    const QUrl url(QString::fromStdString(storedAddress));
    QString path = url.isValid() && !url.scheme().isEmpty() ? url.path(QUrl::FullyEncoded)
                                                            : QString::fromStdString(storedAddress);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    const auto refuse = [&](const char* why) -> std::optional<std::string> {
        logWidgetImageRefused(why, storedAddress);
        return std::nullopt;
    };
    if (name.isEmpty()) return refuse("no file name");
    if (name == QLatin1String(".") || name == QLatin1String("..")) return refuse("not a file name");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        return refuse("the name reaches outside the images folder");
    }
    return name.toStdString();
}

LegacyWidget LegacyWidget::decode(const Json& object) {
    stored::toObject(object, "widget");
    LegacyWidget w;
    w.stored = object;
    w.id = uuid(object, "id");
    w.kind = legacyWidgetKindFromRawValue(integer(object, "kind")).value_or(LegacyWidgetKind::eos);
    if (const auto* name = stored::find(object, "name", true)) {
        w.name = QString::fromStdString(stored::toString(*name, "name"));
    } else {
        w.name = defaultName(w.kind);
    }
    w.enabled = boolean(object, "enabled");
    w.row = integer(object, "row");
    w.column = integer(object, "column");
    {
        const auto& point = stored::toArray(stored::require(object, "location"), "location");
        if (point.size() != 2) throw StoredValueError("\"location\" does not hold two numbers.");
        w.location = QPointF(stored::toDouble(point[0], "location"), stored::toDouble(point[1], "location"));
    }
    w.connectionId = uuid(object, "connectionId");
    w.size = legacyWidgetSizeFromRawValue(integer(object, "size")).value_or(LegacyWidgetSize::medium);
    w.alignment = *widgetAlignmentFromRawValue(stored::toInteger(stored::require(object, "alignment"), "alignment", 1, 9));
    w.style = legacyWidgetStyleFromRawValue(integer(object, "style")).value_or(LegacyWidgetStyle::styleA);

    if (const auto* list = stored::find(object, "customStyleComponents"); list && list->is_array()) {
        std::vector<std::int64_t> raws;
        bool integers = true;
        // A number with an integral value counts (3.0 is 3); one element
        // of any other kind, or beyond 64 bits, empties the list.
        for (const auto& e : *list) {
            try {
                raws.push_back(stored::toInteger(e, "customStyleComponents", i64min, i64max));
            } catch (const StoredValueError&) {
                integers = false;
                break;
            }
        }
        const auto rule = legacyComponentRule(w.kind);
        if (integers && rule.keeps) {
            for (auto raw : raws) {
                if (rule.names(raw)) w.customStyleComponents.push_back(raw);
            }
        }
    }

    w.variablePattern = text(object, "variablePattern");
    w.cueList = integer(object, "cueList");
    const auto font = integer(object, "font");
    w.font = font >= 1 && font <= 6 ? static_cast<WidgetFont>(font) : WidgetFont::menlo;
    w.bold = boolean(object, "bold");
    w.italic = boolean(object, "italic");
    w.underline = boolean(object, "underline");
    w.textColor = color(object, "baseColor");
    if (object.contains("background")) {
        const auto b = stored::toInteger(object["background"], "background", i64min, i64max);
        w.textBackgroundStyle = b == 2 ? WidgetBackground::glow : b == 3 ? WidgetBackground::fill : WidgetBackground::none;
    } else if (object.contains("shouldOutline")) {
        w.textBackgroundStyle =
            stored::toBool(object["shouldOutline"], "shouldOutline") ? WidgetBackground::glow : WidgetBackground::none;
    } else {
        w.textBackgroundStyle = WidgetBackground::glow;
    }
    w.textBackgroundColor = color(object, "outlineColor");
    w.staticText = text(object, "staticText");
    if (auto address = urlText(object, "staticImage")) {
        if (auto file = confinedImageFileName(*address)) {
            w.staticImageURL = supportRootDirectory() / "Portable" / "Images" / *file;
        }
    }
    w.staticImageImportURL = urlText(object, "staticImageOriginal");

    if (const auto* p = payload(object, "autoPoint")) {
        LegacyAutoPointWidget a;
        a.address = text(*p, "address");
        a.customLabel = text(*p, "customLabel");
        a.displayUnits = boolean(*p, "displayUnits");
        if (const auto* d = stored::find(*p, "displayComponentLabels", true)) {
            a.displayComponentLabels = stored::toBool(*d, "displayComponentLabels");
        }
        const auto pu = integer(*p, "positionUnits");
        a.positionUnits = pu == 2   ? LegacyAutoPointWidget::PositionUnits::feet
                          : pu == 3 ? LegacyAutoPointWidget::PositionUnits::feetInches
                                    : LegacyAutoPointWidget::PositionUnits::meters;
        a.positionFractionDigits = integer(*p, "positionSignificantDigits");
        a.rotationUnits = integer(*p, "rotationUnits") == 1 ? LegacyAutoPointWidget::RotationUnits::radians
                                                             : LegacyAutoPointWidget::RotationUnits::degrees;
        a.rotationFractionDigits = integer(*p, "rotationSignificantDigits");
        w.autoPoint = a;
    }
    if (w.kind == LegacyWidgetKind::autoCue) {
        if (const auto* p = payload(object, "autoCue")) {
            LegacyAutoCueWidget a;
            a.observePlaybacks = enumeration<LegacyAutoCueWidget::ObservePlaybacks>(*p, "observePlaybacks", {1, 2});
            a.playback = text(*p, "playback");
            a.customLabel = text(*p, "customLabel");
            w.autoCue = a;
        } else {
            // The oldest form kept the label in the pattern.
            LegacyAutoCueWidget a;
            a.playback = QStringLiteral("1");
            QString label = w.variablePattern;
            label.remove(QStringLiteral("%1"));
            while (!label.isEmpty() && label.back().isSpace()) label.chop(1);
            a.customLabel = label;
            w.autoCue = a;
            w.customStyleComponents = {8, 104, 6};
            w.style = LegacyWidgetStyle::custom;
        }
    }
    if (const auto* p = payload(object, "cueLight")) {
        LegacyCueLightWidget c;
        c.orientation = enumeration<LegacyCueLightWidget::Orientation>(*p, "orientation", {1, 2});
        c.showGroup = boolean(*p, "showGroup");
        c.groupPosition = enumeration<LegacyCueLightWidget::GroupPosition>(*p, "groupPosition", {1, 2, 3, 4});
        c.showName = boolean(*p, "showName");
        c.groupTextColor = color(*p, "groupTextColor");
        c.slotTextColor = color(*p, "slotTextColor");
        c.groupTextSize = enumeration<LegacyWidgetFontSize>(*p, "groupTextSize", {50, 100, 200, 300, 400, 500});
        c.groupBackgroundColor = color(*p, "groupBackgroundColor");
        c.slotBackgroundColor = color(*p, "slotBackgroundColor");
        c.blankSlotBackgroundColor = color(*p, "blankSlotBackgroundColor");
        c.groups = stored::toArray(stored::require(*p, "groups"), "groups");
        w.cueLight = c;
    }
    if (const auto* p = payload(object, "sACN")) {
        LegacySACNWidget s;
        s.address = integer(*p, "address");
        s.customLabel = text(*p, "customLabel");
        s.valueSize = enumeration<LegacySACNWidget::ValueSize>(*p, "valueSize", {8, 16, 24});
        s.valueFormat = enumeration<LegacySACNWidget::ValueFormat>(*p, "valueFormat", {1, 2});
        w.sACN = s;
    }
    if (const auto* p = payload(object, "midi")) {
        LegacyMIDIWidget m;
        m.customLabel = text(*p, "customLabel");
        m.dataFormat = enumeration<MIDIShowControlDataFormat>(*p, "dataFormat", {1, 2});
        if (const auto* c = stored::find(*p, "contextLabels", true)) m.contextLabels = stored::toBool(*c, "contextLabels");
        w.midi = m;
    }
    if (const auto* p = payload(object, "ma2")) {
        LegacyMA2Widget m;
        m.customLabel = text(*p, "customLabel");
        m.observeExecutors = enumeration<LegacyMA2Widget::ObserveExecutors>(*p, "observeExecutors", {1, 2, 3});
        m.executor = integer(*p, "executor");
        m.page = integer(*p, "page");
        w.ma2 = m;
    }
    return w;
}

LegacyOverlay LegacyOverlay::decode(const Json& object) {
    LegacyOverlay overlay;
    for (const auto& w : stored::toArray(stored::require(object, "widgets"), "widgets")) {
        overlay.widgets.push_back(LegacyWidget::decode(w));
    }
    return overlay;
}

QPointF LegacyWidgetPlacement::location(ResolutionPreset preset, std::int64_t row, std::int64_t column, QPointF stored,
                                        QSizeF box, LegacyColumnRule columns) {
    const auto layout = legacyLayout(preset);
    const double s = layout.scale;
    const double W = layout.frame.width();
    const double H = layout.frame.height();
    double x = 0;
    double y = 0;
    if (row == 9999 || column == 9999) {
        x = (stored.x() + 10) * s;
        y = (stored.y() + 10) * s;
    } else {
        const double m = 10 * s;
        const bool left = columns == LegacyColumnRule::belowHundred ? column < 100 : column >= 0 && column <= 99;
        if (left) x = m;
        else if (column >= 100 && column <= 199) x = (W - box.width()) / 2;
        else if (column >= 200 && column <= 299) x = W - m - box.width();
        if (row == 0) y = m;
        else if (row == 1) y = m + 36;
        else if (row == 200) y = H - m - box.height() - 36;
        else if (row == 201) y = H - m - box.height();
    }
    x = std::min(std::max(x, 0.0), std::max(W - box.width(), 0.0));
    y = std::min(std::max(y, 0.0), std::max(H - box.height(), 0.0));
    return {x, y};
}

std::pair<QPointF, QSizeF> LegacyWidgetPlacement::decode(const nlohmann::ordered_json& object,
                                                         std::optional<ResolutionPreset> preset, LegacyColumnRule columns) {
    if (!preset) return WidgetPlacement::decode(object);
    const auto& point = stored::toArray(stored::require(object, "location"), "location");
    if (point.size() != 2) throw StoredValueError("The stored widget location is not a point.");
    const QPointF stored(stored::toDouble(point.at(0), "location"), stored::toDouble(point.at(1), "location"));
    const auto row = stored::toInteger(stored::require(object, "row"), "row", INT64_MIN, INT64_MAX);
    const auto column = stored::toInteger(stored::require(object, "column"), "column", INT64_MIN, INT64_MAX);
    const QSizeF size = legacyLayout(*preset).box;
    return {location(*preset, row, column, stored, size, columns), size};
}

QSizeF LegacyWidgetPlacement::staticImageSize(const std::optional<std::filesystem::path>& file, LegacyWidgetSize step,
                                              ResolutionPreset preset) {
    const double scale = legacyLayout(preset).scale;
    if (file) {
        if (const auto size = staticimage::headerSize(*file)) {
            const double f = imageScale(step) * scale;
            return {size->width() * f, size->height() * f};
        }
    }
    return {435 * scale, 82 * scale};
}

QPointF LegacyWidgetPlacement::staticImageLocation(ResolutionPreset preset, std::int64_t row, std::int64_t column,
                                                  QPointF stored, WidgetAlignment alignment, QSizeF box) {
    if (row != 9999 && column != 9999) return location(preset, row, column, stored, box);
    const auto layout = legacyLayout(preset);
    const double s = layout.scale;
    const double share[] = {0, 0.5, 1};
    const double dx = share[kestrin::column(alignment)] * (box.width() - 320 * s);
    const double dy = share[kestrin::row(alignment)] * (box.height() - 160 * s);
    double x = (stored.x() + 10) * s - dx;
    double y = (stored.y() + 10) * s - dy;
    x = std::min(std::max(x, 0.0), std::max(layout.frame.width() - box.width(), 0.0));
    y = std::min(std::max(y, 0.0), std::max(layout.frame.height() - box.height(), 0.0));
    return {x, y};
}

std::unique_ptr<WidgetTextFormatCommon> LegacyWidget::textFormat() const {
    auto format = std::make_unique<WidgetTextFormatCommon>();
    format->setFontSize({points(size)});
    format->setFont(font);
    format->setBold(bold);
    format->setItalic(italic);
    format->setUnderline(underline);
    return format;
}

std::unique_ptr<WidgetTextColorCommon> LegacyWidget::textColors() const {
    auto colors = std::make_unique<WidgetTextColorCommon>();
    colors->setTextColor(textColor);
    colors->setTextBackgroundStyle(textBackgroundStyle);
    colors->setTextBackgroundColor(textBackgroundColor);
    return colors;
}

QPointF LegacyWidget::gridLocation(ResolutionPreset preset, QSizeF box, LegacyColumnRule columns) const {
    return LegacyWidgetPlacement::location(preset, row, column, location, box, columns);
}

namespace {

WidgetKind todaysKind(const LegacyWidget& w, const std::vector<std::shared_ptr<Connection>>& connections) {
    std::optional<ConnectionKind> bound;
    for (const auto& c : connections) {
        if (c && c->id() == w.connectionId) {
            bound = c->kind();
            break;
        }
    }
    switch (w.kind) {
    case LegacyWidgetKind::eos: return WidgetKind::eosCue;
    case LegacyWidgetKind::eosSinceLast: return WidgetKind::eosElapsed;
    case LegacyWidgetKind::dateTime: return WidgetKind::dateTime;
    case LegacyWidgetKind::showInfo: return WidgetKind::showInfo;
    case LegacyWidgetKind::disguise: return WidgetKind::disguise;
    case LegacyWidgetKind::timecode:
        if (bound == ConnectionKind::linearTimecode) return WidgetKind::ltc;
        if (bound == ConnectionKind::midi) return WidgetKind::midiTimecode;
        return WidgetKind::etcResponseTimecode;
    case LegacyWidgetKind::customOSC: return WidgetKind::customOSC;
    case LegacyWidgetKind::autoCue:
        if (bound == ConnectionKind::prg) return WidgetKind::prgCue;
        if (bound == ConnectionKind::showMotion) return WidgetKind::showMotionCue;
        if (bound == ConnectionKind::sts) return WidgetKind::stsCue;
        return WidgetKind::hudsonCue;
    case LegacyWidgetKind::autoPoint: return bound == ConnectionKind::psn ? WidgetKind::psn : WidgetKind::otp;
    case LegacyWidgetKind::cueLight: return WidgetKind::cueLight;
    case LegacyWidgetKind::sACN: return WidgetKind::sACN;
    case LegacyWidgetKind::midi: return WidgetKind::midiShowControl;
    case LegacyWidgetKind::ma2: return WidgetKind::ma2Cue;
    case LegacyWidgetKind::staticText: return WidgetKind::staticText;
    case LegacyWidgetKind::staticImage: return WidgetKind::staticImage;
    }
    return WidgetKind::eosCue;
}

QSizeF staticImageBox(const LegacyWidget& w, ResolutionPreset preset) {
    return LegacyWidgetPlacement::staticImageSize(w.staticImageURL, w.size, preset);
}

QPointF staticImageLocation(const LegacyWidget& w, ResolutionPreset preset, QSizeF box) {
    return LegacyWidgetPlacement::staticImageLocation(preset, w.row, w.column, w.location, w.alignment, box);
}

std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// Today's stored form of the carry-over every initialiser applies, for a kind
// whose family is not registered yet. The legacy object travels with it so
// that the family, once it exists, can take its own fields from it.
std::shared_ptr<Widget> carriedWidget(const LegacyWidget& w, WidgetKind kind, ResolutionPreset preset) {
    const auto layout = legacyLayout(preset);
    QSizeF box = layout.box;
    QPointF location;
    if (kind == WidgetKind::staticImage) {
        box = staticImageBox(w, preset);
        location = staticImageLocation(w, preset, box);
    } else {
        location = w.gridLocation(preset, box);
    }
    Json object = Json::object();
    object["id"] = uuidText(w.id);
    object["name"] = w.name.toStdString();
    object["enabled"] = w.enabled;
    object["location"] = Json::array({location.x(), location.y()});
    object["size"] = Json::array({box.width(), box.height()});
    if (hasAlignablePart(kind)) {
        object["alignment"] = static_cast<int>(w.alignment);
        object["wrapping"] = static_cast<int>(WidgetWrapping::overflow);
    }
    if (hasTextFormat(kind)) {
        object["fontSizeValue"] = points(w.size);
        object["font"] = static_cast<int>(w.font);
        object["bold"] = w.bold;
        object["italic"] = w.italic;
        object["underline"] = w.underline;
    }
    if (hasTextColor(kind)) {
        object["textColor"] = w.textColor;
        object["textBackgroundStyle"] = static_cast<int>(w.textBackgroundStyle);
        object["textBackgroundColor"] = w.textBackgroundColor;
    }
    if (hasConnectionPart(kind)) object["connectionId"] = uuidText(w.connectionId);
    object["legacyWidget"] = w.stored;
    return std::make_shared<OpaqueWidget>(kind, std::move(object), WidgetMigrationIds{});
}

} // namespace

std::shared_ptr<Widget> LegacyWidget::makeWidget(ResolutionPreset preset,
                                                 const std::vector<std::shared_ptr<Connection>>& connections) const {
    const WidgetKind kind = todaysKind(*this, connections);
    if (const auto* entry = WidgetKindRegistry::shared().entry(kind); entry && entry->legacy) {
        return entry->legacy(*this, preset);
    }
    return carriedWidget(*this, kind, preset);
}

std::vector<std::unique_ptr<Composition>> LegacyOverlay::makeCompositions(
    const std::vector<ResolutionPreset>& presets, const std::vector<std::shared_ptr<Connection>>& connections,
    std::set<std::int64_t>& usedOscIds) const {
    std::vector<std::unique_ptr<Composition>> result;
    for (auto preset : presets) {
        std::vector<std::shared_ptr<Widget>> content;
        for (const auto& w : widgets) content.push_back(w.makeWidget(preset, connections));
        auto composition =
            std::make_unique<Composition>(nullptr, legacyLayout(preset).frame, std::move(content), usedOscIds,
                                          std::set<Resolution>{});
        usedOscIds.insert(composition->oscId());
        result.push_back(std::move(composition));
    }
    return result;
}

std::vector<std::unique_ptr<Composition>> LegacyOverlay::convert(
    const std::vector<LegacyOverlay>& overlays, const std::vector<std::shared_ptr<Connection>>& connections) {
    const std::vector<ResolutionPreset> presets{ResolutionPreset::hd720p, ResolutionPreset::hd1080p,
                                                ResolutionPreset::hd4k};
    std::set<std::int64_t> used;
    std::vector<std::unique_ptr<Composition>> all;
    for (const auto& overlay : overlays) {
        for (auto& c : overlay.makeCompositions(presets, connections, used)) all.push_back(std::move(c));
    }
    return all;
}

} // namespace kestrin
