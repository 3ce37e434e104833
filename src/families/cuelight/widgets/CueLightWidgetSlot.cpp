#include "families/cuelight/widgets/CueLightWidgetSlot.h"

#include "families/cuelight/widgets/CueLightWidget.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetItemMime.h"

#include <algorithm>

namespace kestrin {

const std::vector<CueLightWidgetSlot::ColorSelection>& CueLightWidgetSlot::allColorSelections() {
    using C = ColorSelection;
    static const std::vector<C> all{C::red, C::green, C::blue, C::yellow, C::amber, C::white, C::custom};
    return all;
}

QString CueLightWidgetSlot::label(ColorSelection selection) {
    switch (selection) {
    case ColorSelection::red: return localized("COMMON_COLOR_RED");
    case ColorSelection::green: return localized("COMMON_COLOR_GREEN");
    case ColorSelection::blue: return localized("COMMON_COLOR_BLUE");
    case ColorSelection::yellow: return localized("COMMON_COLOR_YELLOW");
    case ColorSelection::amber: return localized("COMMON_COLOR_AMBER");
    case ColorSelection::white: return localized("COMMON_COLOR_WHITE");
    case ColorSelection::custom: return localized("COMMON_COLOR_CUSTOM");
    }
    return {};
}

std::optional<StoredColor> CueLightWidgetSlot::presetColor(ColorSelection selection) {
    switch (selection) {
    case ColorSelection::red: return StoredColor{1, 0, 0, 1};
    case ColorSelection::green: return StoredColor{0, 1, 0, 1};
    case ColorSelection::blue: return StoredColor{0, 0, 1, 1};
    case ColorSelection::yellow: return StoredColor{1, 1, 0, 1};
    case ColorSelection::amber: return StoredColor{1, 0.5, 0, 1};
    case ColorSelection::white: return StoredColor{1, 1, 1, 1};
    case ColorSelection::custom: return std::nullopt;
    }
    return std::nullopt;
}

StoredColor CueLightWidgetSlot::standardRed() { return StoredColor{1, 0.231373, 0.188235, 1}; }

CueLightWidgetSlot::CueLightWidgetSlot(Kind kind, std::optional<std::int64_t> previousLight, std::int64_t slotCount)
    : isBlank_(kind == Kind::blank) {
    if (kind == Kind::group) name_ = localized("WIDGET_CUELIGHT_GROUP_NAME_LABEL");
    if (kind == Kind::slot) name_ = localized("WIDGET_CUELIGHT_SLOT_NAME_LABEL");
    // The largest number has no successor; it stays.
    const std::int64_t previous = previousLight.value_or(0);
    light_ = previous == INT64_MAX ? previous : previous + 1;
    if (kind == Kind::group) {
        Slots list;
        for (std::int64_t i = 0; i < std::max<std::int64_t>(slotCount, 0); ++i) {
            std::optional<std::int64_t> before;
            if (previousLight) before = previous > INT64_MAX - i ? INT64_MAX : previous + i;
            list.push_back(std::make_shared<CueLightWidgetSlot>(Kind::slot, before));
        }
        slots_ = std::move(list);
    }
}

std::shared_ptr<CueLightWidgetSlot> CueLightWidgetSlot::copying(const CueLightWidgetSlot& source) {
    auto copy = std::make_shared<CueLightWidgetSlot>(source.isBlank_ ? Kind::blank : Kind::slot, std::nullopt);
    copy->name_ = source.name_;
    copy->light_ = source.light_;
    copy->colorSelection_ = source.colorSelection_;
    copy->color_ = source.color_;
    if (source.slots_) {
        Slots list;
        for (const auto& slot : *source.slots_) list.push_back(copying(*slot));
        copy->slots_ = std::move(list);
    }
    return copy;
}

std::shared_ptr<CueLightWidgetSlot> CueLightWidgetSlot::decode(const nlohmann::ordered_json& object, int depth) {
    if (!object.is_object()) throw StoredValueError("A stored cue-light item is not an object.");
    using namespace stored;
    const bool blank = toBool(require(object, "blank"), "blank");
    auto item = std::make_shared<CueLightWidgetSlot>(blank ? Kind::blank : Kind::slot, std::nullopt);
    item->name_ = QString::fromStdString(toString(require(object, "name"), "name"));
    item->light_ = toInteger(require(object, "light"), "light", INT64_MIN, INT64_MAX);
    const auto raw = toInteger(require(object, "colorSelection"), "colorSelection", INT64_MIN, INT64_MAX);
    const auto& all = allColorSelections();
    const auto found = std::find_if(all.begin(), all.end(), [&](ColorSelection c) { return std::int64_t(c) == raw; });
    item->colorSelection_ = found == all.end() ? ColorSelection::red : *found;
    if (const auto preset = presetColor(item->colorSelection_)) {
        item->color_ = *preset;
    } else if (const auto* custom = find(object, "customColor")) {
        item->color_ = custom->get<StoredColor>();
    } else {
        item->color_ = standardRed();
    }
    if (const auto* list = find(object, "slots"); list && depth == 0) {
        Slots slots;
        for (const auto& element : toArray(*list, "slots")) slots.push_back(decode(element, depth + 1));
        item->slots_ = std::move(slots);
    }
    return item;
}

nlohmann::ordered_json CueLightWidgetSlot::encode() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["blank"] = isBlank_;
    object["name"] = name_.toStdString();
    object["light"] = light_;
    object["colorSelection"] = static_cast<std::int64_t>(colorSelection_);
    if (colorSelection_ == ColorSelection::custom) object["customColor"] = color_;
    if (slots_) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& slot : *slots_) list.push_back(slot->encode());
        object["slots"] = std::move(list);
    }
    return object;
}

std::unique_ptr<QMimeData> CueLightWidgetSlot::mimeData() const { return itemMimeData(mimeType, encode()); }

std::shared_ptr<CueLightWidgetSlot> CueLightWidgetSlot::fromMimeData(const QMimeData& data) {
    return itemFromMimeData(
        data, mimeType, [](const nlohmann::ordered_json& json) { return decode(json); }, maximumMimeBytes);
}

void CueLightWidgetSlot::reportChange() {
    Q_EMIT itemChanged();
    if (widget_) widget_->itemDidChange();
}

void CueLightWidgetSlot::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    reportChange();
}

void CueLightWidgetSlot::setLight(std::int64_t light) {
    if (light == light_) return;
    light_ = light;
    reportChange();
}

void CueLightWidgetSlot::setColor(const StoredColor& color) {
    if (color == color_) return;
    color_ = color;
    reportChange();
}

void CueLightWidgetSlot::setColorSelection(ColorSelection selection) {
    if (selection == colorSelection_) return;
    colorSelection_ = selection;
    if (const auto preset = presetColor(selection)) color_ = *preset;
    reportChange();
}

void CueLightWidgetSlot::setSlots(std::optional<Slots> slots) {
    if (slots == slots_) return;
    slots_ = std::move(slots);
    Q_EMIT itemChanged();
    if (widget_) widget_->slotsDidChange();
}

CueLightWidget* CueLightWidgetSlot::widget() const { return widget_; }

void CueLightWidgetSlot::setWidget(CueLightWidget* widget) { widget_ = widget; }

void CueLightWidgetSlot::addSlot() {
    if (!slots_) return;
    std::optional<std::int64_t> previous;
    if (!slots_->empty()) previous = slots_->back()->light();
    auto slot = std::make_shared<CueLightWidgetSlot>(Kind::slot, previous);
    slot->setWidget(widget_);
    auto next = *slots_;
    next.push_back(std::move(slot));
    setSlots(std::move(next));
}

void CueLightWidgetSlot::deleteItem() {
    if (!widget_) return;
    if (isGroupLevel())
        widget_->removeGroup(*this);
    else
        widget_->removeSlot(*this);
}

// ---- drops ----

namespace {
// Moves the element at from to the offset counted before it left.
template <class T>
void moveToOffset(std::vector<T>& list, std::size_t from, std::int64_t offset) {
    auto moved = list[from];
    list.erase(list.begin() + std::ptrdiff_t(from));
    std::int64_t to = offset > std::int64_t(from) ? offset - 1 : offset;
    to = std::clamp<std::int64_t>(to, 0, std::int64_t(list.size()));
    list.insert(list.begin() + std::ptrdiff_t(to), std::move(moved));
}
} // namespace

bool CueLightWidgetSlotDropDelegate::validateDrop() const {
    const auto& item = state_->dragItem;
    if (!item) return false;
    return item->isGroupLevel() ? index_.item == -2 : index_.item != -2;
}

bool CueLightWidgetSlotDropDelegate::isHighlighted() const {
    return state_->dragItem && state_->dropIndex && *state_->dropIndex == index_ && validateDrop();
}

bool CueLightWidgetSlotDropDelegate::performDrop() {
    const auto item = state_->dragItem;
    CueLightWidget* widget = item ? item->widget() : nullptr;
    const bool valid = validateDrop();
    state_->dropIndex.reset();
    state_->dragItem.reset();
    if (!item || !widget || !valid) return false;

    if (item->isGroupLevel()) {
        auto groups = widget->groups();
        const auto found = std::find(groups.begin(), groups.end(), item);
        if (found != groups.end()) {
            moveToOffset(groups, std::size_t(found - groups.begin()), std::int64_t(index_.section) + 1);
            widget->setGroups(std::move(groups));
        }
        widget->notifyChangeDebounced();
        return true;
    }

    const auto& groups = widget->groups();
    if (index_.section < 0 || std::size_t(index_.section) >= groups.size()) return false;
    const auto target = groups[std::size_t(index_.section)];
    // A blank has no slot list: nothing may land there.
    if (!target->slots()) return false;
    std::shared_ptr<CueLightWidgetSlot> source;
    for (const auto& group : groups) {
        if (!group->slots()) continue;
        const auto& list = *group->slots();
        if (std::any_of(list.begin(), list.end(), [&](const auto& s) { return s->id() == item->id(); })) {
            source = group;
            break;
        }
    }
    auto slots = *target->slots();
    if (source == target) {
        const auto found = std::find(slots.begin(), slots.end(), item);
        if (found != slots.end()) moveToOffset(slots, std::size_t(found - slots.begin()), std::int64_t(index_.item) + 1);
        target->setSlots(std::move(slots));
    } else {
        const auto at = std::clamp<std::int64_t>(std::int64_t(index_.item) + 1, 0, std::int64_t(slots.size()));
        slots.insert(slots.begin() + std::ptrdiff_t(at), item);
        target->setSlots(std::move(slots));
        if (source) {
            auto rest = *source->slots();
            std::erase_if(rest, [&](const auto& s) { return s->id() == item->id(); });
            source->setSlots(std::move(rest));
        }
    }
    widget->notifyChangeDebounced();
    return true;
}

} // namespace kestrin
