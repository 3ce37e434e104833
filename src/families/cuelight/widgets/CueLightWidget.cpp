#include "families/cuelight/widgets/CueLightWidget.h"

#include "families/cuelight/widgets/CueLightWidgetData.h"
#include "families/cuelight/widgets/CueLightWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <algorithm>

namespace kestrin {

namespace {

CueLightWidget::Orientation orientationFromStored(std::int64_t raw) {
    if (raw == 1) return CueLightWidget::Orientation::horizontal;
    if (raw == 2) return CueLightWidget::Orientation::vertical;
    throw StoredValueError("\"orientation\" is neither 1 nor 2.");
}

CueLightWidget::GroupPosition positionFromStored(std::int64_t raw) {
    if (raw < 1 || raw > 4) throw StoredValueError("\"groupPosition\" is not 1 to 4.");
    return static_cast<CueLightWidget::GroupPosition>(raw);
}

LegacyWidgetFontSize legacySize(std::int64_t raw) {
    return legacyWidgetFontSizeFromRawValue(raw).value_or(LegacyWidgetFontSize::medium);
}

// The slot box of the older grids at scale 1, by legacy size.
QSizeF legacySlotBox(LegacyWidgetFontSize size) {
    switch (size) {
    case LegacyWidgetFontSize::micro: return {30, 20};
    case LegacyWidgetFontSize::tiny: return {42, 28};
    case LegacyWidgetFontSize::small: return {54, 36};
    case LegacyWidgetFontSize::medium: return {66, 44};
    case LegacyWidgetFontSize::large: return {78, 52};
    case LegacyWidgetFontSize::extraLarge: return {90, 60};
    }
    return {66, 44};
}

} // namespace

QString CueLightWidget::label(Orientation orientation) {
    return orientation == Orientation::vertical ? localized("WIDGET_CUELIGHT_ORIENTATION_VERTICAL_LABEL")
                                                : localized("WIDGET_CUELIGHT_ORIENTATION_HORIZONTAL_LABEL");
}

QString CueLightWidget::label(GroupPosition position) {
    switch (position) {
    case GroupPosition::top: return localized("WIDGET_CUELIGHT_GROUP_POSITION_TOP_LABEL");
    case GroupPosition::bottom: return localized("WIDGET_CUELIGHT_GROUP_POSITION_BOTTOM_LABEL");
    case GroupPosition::leading: return localized("WIDGET_CUELIGHT_GROUP_POSITION_LEFT_LABEL");
    case GroupPosition::trailing: return localized("WIDGET_CUELIGHT_GROUP_POSITION_RIGHT_LABEL");
    }
    return {};
}

CueLightWidget::CueLightWidget(Parts parts, Settings settings, Items groups)
    : ConnectedCellsWidget(std::move(parts)), settings_(std::move(settings)), groups_(std::move(groups)) {
    link();
}

void CueLightWidget::link() {
    linkParts();
    for (const auto& item : groups_) {
        item->setWidget(this);
        if (item->slots())
            for (const auto& slot : *item->slots()) slot->setWidget(this);
    }
}

CueLightWidget::Items CueLightWidget::newItems() {
    return {std::make_shared<CueLightWidgetSlot>(CueLightWidgetSlot::Kind::group, std::nullopt, 1)};
}

std::shared_ptr<CueLightWidget> CueLightWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment, bool editable) {
    return std::make_shared<CueLightWidget>(newParts(staticKind, enabled, location, size, editable), Settings{}, newItems());
}

std::shared_ptr<CueLightWidget> CueLightWidget::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto* grid = dynamic_cast<CueLightWidget*>(&source);
    if (!grid) return nullptr;
    Items items;
    for (const auto& item : grid->groups_) items.push_back(CueLightWidgetSlot::copying(*item));
    return std::make_shared<CueLightWidget>(grid->duplicateParts(enabled, scale), grid->settings_, std::move(items));
}

std::shared_ptr<CueLightWidget> CueLightWidget::converting(Widget& source) {
    auto parts = convertParts(source, staticKind, WidgetConnectionCommon::converting(source, staticKind));
    return std::make_shared<CueLightWidget>(std::move(parts), Settings{}, newItems());
}

std::int64_t CueLightWidget::slotCount(const Items& items) {
    std::int64_t n = 0;
    for (const auto& item : items) {
        if (item->isBlank()) ++n;
        else if (item->slots()) n += std::int64_t(item->slots()->size());
    }
    return n;
}

QSizeF CueLightWidget::legacyGridSize(LegacyWidgetFontSize slotSize, LegacyWidgetFontSize groupTextSize,
                                      WidgetFont font, Orientation orientation, bool showGroup, std::int64_t n,
                                      ResolutionPreset preset) {
    const double k = legacyLayout(preset).scale;
    const QSizeF box = legacySlotBox(slotSize) * k;
    const double gap = 4 * k;
    const double header = showGroup ? CueLightWidgetData::legacyHeaderThickness(font, groupTextSize, preset) + gap : 0;
    // A grid without slots has no extent along its slots, not a negative one.
    const double run = [&](double side) { return n > 0 ? double(n) * side + double(n - 1) * gap : 0.0; }(
        orientation == Orientation::vertical ? box.height() : box.width());
    if (orientation == Orientation::vertical) return {box.width() + header, run};
    return {run, header + box.height()};
}

QPointF CueLightWidget::legacyLocation(ResolutionPreset preset, std::int64_t row, std::int64_t column, QPointF stored,
                                       WidgetAlignment alignment, QSizeF size) {
    if (row != 9999 && column != 9999) return LegacyWidgetPlacement::location(preset, row, column, stored, size);
    const auto layout = legacyLayout(preset);
    const double k = layout.scale;
    using A = WidgetAlignment;
    double ax = 0, ay = 0;
    if (alignment == A::top || alignment == A::center || alignment == A::bottom) ax = (size.width() - 320 * k) / 2;
    if (alignment == A::topTrailing || alignment == A::trailing || alignment == A::bottomTrailing)
        ax = size.width() - 320 * k;
    if (alignment == A::leading || alignment == A::center || alignment == A::trailing) ay = (size.height() - 160 * k) / 2;
    if (alignment == A::bottomLeading || alignment == A::bottom || alignment == A::bottomTrailing)
        ay = size.height() - 160 * k;
    double x = k * (stored.x() + 10) - ax;
    double y = k * (stored.y() + 10) - ay;
    x = std::min(std::max(x, 0.0), std::max(layout.frame.width() - size.width(), 0.0));
    y = std::min(std::max(y, 0.0), std::max(layout.frame.height() - size.height(), 0.0));
    return {x, y};
}

std::shared_ptr<CueLightWidget> CueLightWidget::decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    using namespace stored;
    Parts parts;
    parts.common = WidgetCommon::decode(object, staticKind, ids);
    parts.format = WidgetTextFormatCommon::decode(object, preset.has_value(), prefixedTextFormatKeys);
    parts.connection = WidgetConnectionCommon::decode(object);
    auto flag = [&](const char* key) { return toBool(require(object, key), key); };
    auto integer = [&](const char* key) { return toInteger(require(object, key), key, INT64_MIN, INT64_MAX); };
    auto color = [&](const char* key) { return require(object, key).get<StoredColor>(); };
    Settings s;
    s.orientation = orientationFromStored(integer("orientation"));
    s.showGroup = flag("showGroup");
    s.groupTextSize = WidgetFontSize::decodeCurrent(object, "groupTextSizeValue", "groupTextSize").rawValue;
    Items items;
    for (const auto& element : toArray(require(object, "groups"), "groups"))
        items.push_back(CueLightWidgetSlot::decode(element));
    if (!preset) {
        const auto [location, size] = WidgetPlacement::decode(object);
        parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), location, size);
    } else {
        const auto& point = toArray(require(object, "location"), "location");
        if (point.size() != 2) throw StoredValueError("The stored widget location is not a point.");
        const QPointF stored(toDouble(point.at(0), "location"), toDouble(point.at(1), "location"));
        const auto row = integer("row");
        const auto column = integer("column");
        const auto alignment = static_cast<WidgetAlignment>(toInteger(require(object, "alignment"), "alignment", 1, 9));
        const QSizeF size = legacyGridSize(legacySize(integer("size")), legacySize(integer("groupTextSize")),
                                           parts.format->font(), s.orientation, s.showGroup, slotCount(items), *preset);
        parts.placement = std::make_unique<WidgetPlacement>(
            parts.common->id(), legacyLocation(*preset, row, column, stored, alignment, size), size);
    }
    s.groupPosition = positionFromStored(integer("groupPosition"));
    s.showName = flag("showName");
    s.groupTextColor = color("groupTextColor");
    s.slotTextColor = color("slotTextColor");
    s.groupBackgroundColor = color("groupBackgroundColor");
    s.slotBackgroundColor = color("slotBackgroundColor");
    s.blankSlotBackgroundColor = color("blankSlotBackgroundColor");
    return std::make_shared<CueLightWidget>(std::move(parts), std::move(s), std::move(items));
}

std::shared_ptr<CueLightWidget> CueLightWidget::legacy(const LegacyWidget& old, ResolutionPreset preset) {
    Items items;
    Settings s;
    auto groupTextSize = LegacyWidgetFontSize::medium;
    if (old.cueLight) {
        const auto& payload = *old.cueLight;
        if (payload.groups.is_array())
            for (const auto& element : payload.groups) items.push_back(CueLightWidgetSlot::decode(element));
        s.orientation = payload.orientation == LegacyCueLightWidget::Orientation::vertical ? Orientation::vertical
                                                                                             : Orientation::horizontal;
        s.showGroup = payload.showGroup;
        s.groupPosition = static_cast<GroupPosition>(static_cast<int>(payload.groupPosition));
        s.showName = payload.showName;
        s.groupTextColor = payload.groupTextColor;
        s.slotTextColor = payload.slotTextColor;
        groupTextSize = payload.groupTextSize;
        s.groupTextSize = points(groupTextSize);
        s.groupBackgroundColor = payload.groupBackgroundColor;
        s.slotBackgroundColor = payload.slotBackgroundColor;
        s.blankSlotBackgroundColor = payload.blankSlotBackgroundColor;
    } else {
        // Without its payload the old widget takes the look of a new one.
        items = newItems();
    }
    // The original size counts as medium.
    const auto slotSize = old.size == LegacyWidgetSize::original ? LegacyWidgetFontSize::medium
                                                                 : legacySize(static_cast<std::int64_t>(old.size));
    const QSizeF grid =
        legacyGridSize(slotSize, groupTextSize, old.font, s.orientation, s.showGroup, slotCount(items), preset);
    Parts parts;
    parts.common = WidgetCommon::legacy(old, staticKind);
    parts.placement = std::make_unique<WidgetPlacement>(
        old.id, legacyLocation(preset, old.row, old.column, old.location, old.alignment, grid), grid);
    parts.format = std::make_unique<WidgetTextFormatCommon>();
    parts.format->setFontSize({points(slotSize)});
    parts.format->setFont(old.font);
    parts.format->setBold(old.bold);
    parts.format->setItalic(old.italic);
    parts.format->setUnderline(old.underline);
    parts.connection = std::make_unique<WidgetConnectionCommon>(old.connectionId);
    return std::make_shared<CueLightWidget>(std::move(parts), std::move(s), std::move(items));
}

nlohmann::ordered_json CueLightWidget::encode() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    encodeParts(object);
    const auto& s = settings_;
    object["orientation"] = static_cast<std::int64_t>(s.orientation);
    object["showGroup"] = s.showGroup;
    object["groupPosition"] = static_cast<std::int64_t>(s.groupPosition);
    object["showName"] = s.showName;
    object["groupTextColor"] = s.groupTextColor;
    object["slotTextColor"] = s.slotTextColor;
    object["groupTextSizeValue"] = stored::number(s.groupTextSize, "groupTextSizeValue");
    object["groupBackgroundColor"] = s.groupBackgroundColor;
    object["slotBackgroundColor"] = s.slotBackgroundColor;
    object["blankSlotBackgroundColor"] = s.blankSlotBackgroundColor;
    auto groups = nlohmann::ordered_json::array();
    for (const auto& item : groups_) groups.push_back(item->encode());
    object["groups"] = std::move(groups);
    return object;
}

void CueLightWidget::setSettings(Settings settings) {
    if (settings.orientation != settings_.orientation)
        settings.groupPosition =
            settings.orientation == Orientation::vertical ? GroupPosition::leading : GroupPosition::top;
    if (settings == settings_) return;
    settings_ = std::move(settings);
    Q_EMIT settingsChanged();
    notifyChangeDebounced();
}

void CueLightWidget::setOrientation(Orientation orientation) {
    auto next = settings_;
    next.orientation = orientation;
    setSettings(next);
}

void CueLightWidget::setGroupTextPointSize(double points) {
    auto next = settings_;
    next.groupTextSize = std::clamp(points, minimumGroupTextSize, maximumGroupTextSize);
    setSettings(next);
}

void CueLightWidget::setGroups(Items groups) {
    if (groups == groups_) return;
    groups_ = std::move(groups);
    Q_EMIT groupsChanged();
    notifyChangeDebounced();
}

void CueLightWidget::itemDidChange() { notifyChangeDebounced(); }

void CueLightWidget::slotsDidChange() {
    Q_EMIT groupsChanged();
    notifyChangeDebounced();
}

void CueLightWidget::addGroup() {
    std::optional<std::int64_t> previous;
    if (!groups_.empty()) {
        const auto& last = groups_.back();
        if (last->slots() && !last->slots()->empty()) previous = last->slots()->back()->light();
    }
    auto group = std::make_shared<CueLightWidgetSlot>(CueLightWidgetSlot::Kind::group, previous, 1);
    group->setWidget(this);
    for (const auto& slot : *group->slots()) slot->setWidget(this);
    auto next = groups_;
    next.push_back(std::move(group));
    setGroups(std::move(next));
}

void CueLightWidget::addBlank() {
    auto blank = std::make_shared<CueLightWidgetSlot>(CueLightWidgetSlot::Kind::blank, std::nullopt);
    blank->setWidget(this);
    auto next = groups_;
    next.push_back(std::move(blank));
    setGroups(std::move(next));
}

void CueLightWidget::removeGroup(const CueLightWidgetSlot& item) {
    auto next = groups_;
    std::erase_if(next, [&](const auto& g) { return g->id() == item.id(); });
    setGroups(std::move(next));
}

void CueLightWidget::removeSlot(const CueLightWidgetSlot& slot) {
    // Keep the item alive while its lists change.
    const QUuid id = slot.id();
    for (const auto& group : groups_) {
        if (!group->slots()) continue;
        auto list = *group->slots();
        std::erase_if(list, [&](const auto& s) { return s->id() == id; });
        if (list.size() != group->slots()->size()) group->setSlots(std::move(list));
    }
}

CueLightHandlerSettings CueLightWidget::gridHandlerSettings(const WidgetData& data, const Resolution& resolution) {
    auto settings = handlerSettings<CueLightHandlerSettings>(data);
    auto grid = CueLightGridSettings::of(*this, resolution.size().height() / 1080.0);
    // The grid is laid out in the placement's size; a stored size is outside
    // data, so it never grows beyond twice the output frame.
    grid.size = data.size.boundedTo(2 * resolution.size());
    settings.grid = CueLightWidgetData::make(grid);
    return settings;
}

std::shared_ptr<WidgetHandler> CueLightWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<CueLightWidgetHandler>(gridHandlerSettings(data, resolution), resolution,
                                                   std::move(composition));
}

WidgetReconfiguration CueLightWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return reconfigurationOf<CueLightWidgetHandler>(data, gridHandlerSettings(data, resolution), resolution);
}

WidgetKindEntry CueLightWidget::entry() {
    return WidgetKindEntry::of<CueLightWidget>(WidgetKindEntry::usualDefaultSize, nullptr);
}

namespace {
const WidgetKindRegistry::Registration cueLight(CueLightWidget::entry());
} // namespace

} // namespace kestrin
