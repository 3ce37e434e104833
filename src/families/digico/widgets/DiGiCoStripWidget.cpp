#include "families/digico/widgets/DiGiCoStripWidget.h"

#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetItemMime.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <algorithm>

namespace kestrin {

namespace {

std::int64_t clampedChannel(std::int64_t number) {
    return std::clamp<std::int64_t>(number, 1, DiGiCoStripWidgetSlot::maximumChannel);
}

DiGiCoStripOrientation orientationFromStored(std::int64_t raw) {
    if (raw == 1) return DiGiCoStripOrientation::horizontal;
    if (raw == 2) return DiGiCoStripOrientation::vertical;
    throw StoredValueError("\"orientation\" is neither 1 nor 2.");
}

} // namespace

// ---- slot ----

DiGiCoStripWidgetSlot::DiGiCoStripWidgetSlot(bool isChannel, std::optional<std::int64_t> following)
    : isBlank_(!isChannel), channelNumber_(following ? std::min(*following + 1, maximumChannel) : 1) {}

std::shared_ptr<DiGiCoStripWidgetSlot> DiGiCoStripWidgetSlot::decode(const nlohmann::ordered_json& object) {
    if (!object.is_object()) throw StoredValueError("A stored strip slot is not an object.");
    const bool blank = stored::toBool(stored::require(object, "blank"), "blank");
    const auto number =
        stored::toInteger(stored::require(object, "channelNumber"), "channelNumber", INT64_MIN, INT64_MAX);
    auto slot = std::make_shared<DiGiCoStripWidgetSlot>(!blank, std::nullopt);
    slot->channelNumber_ = clampedChannel(number);
    return slot;
}

nlohmann::ordered_json DiGiCoStripWidgetSlot::encode() const {
    nlohmann::ordered_json object;
    object["blank"] = isBlank_;
    object["channelNumber"] = channelNumber_;
    return object;
}

std::unique_ptr<QMimeData> DiGiCoStripWidgetSlot::mimeData() const { return itemMimeData(mimeType, encode()); }

std::shared_ptr<DiGiCoStripWidgetSlot> DiGiCoStripWidgetSlot::fromMimeData(const QMimeData& data) {
    return itemFromMimeData(data, mimeType, &DiGiCoStripWidgetSlot::decode);
}

void DiGiCoStripWidgetSlot::setChannelNumber(std::int64_t number) {
    if (number == channelNumber_) return;
    channelNumber_ = number;
    Q_EMIT channelNumberChanged();
    if (widget_) widget_->slotDidChange();
}

// ---- widget ----

DiGiCoStripWidget::DiGiCoStripWidget(Parts parts, Settings settings, Slots slots)
    : ConnectedCellsWidget(std::move(parts)), settings_(std::move(settings)), slots_(std::move(slots)) {
    if (slots_.size() > maximumSlots) slots_.resize(maximumSlots);
    link();
}

void DiGiCoStripWidget::link() {
    linkParts();
    for (const auto& slot : slots_)
        if (!slot->widget() || slot->widget()->id() != id()) slot->setWidget(this);
}

std::shared_ptr<DiGiCoStripWidget> DiGiCoStripWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                           WidgetAlignment, bool editable) {
    Slots slots{std::make_shared<DiGiCoStripWidgetSlot>(true, std::nullopt)};
    return std::make_shared<DiGiCoStripWidget>(newParts(staticKind, enabled, location, size, editable), Settings{},
                                               std::move(slots));
}

std::shared_ptr<DiGiCoStripWidget> DiGiCoStripWidget::duplicating(Widget& source, bool enabled,
                                                                  std::optional<QSizeF> scale) {
    auto* strip = dynamic_cast<DiGiCoStripWidget*>(&source);
    if (!strip) return nullptr;
    Slots slots;
    for (const auto& slot : strip->slots_) {
        auto copy = std::make_shared<DiGiCoStripWidgetSlot>(!slot->isBlank(), std::nullopt);
        copy->setChannelNumber(slot->channelNumber());
        slots.push_back(std::move(copy));
    }
    return std::make_shared<DiGiCoStripWidget>(strip->duplicateParts(enabled, scale), strip->settings_,
                                               std::move(slots));
}

std::shared_ptr<DiGiCoStripWidget> DiGiCoStripWidget::converting(Widget& source) {
    // The source's connection is of another family.
    auto parts = convertParts(source, staticKind,
                              std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId()));
    Slots slots{std::make_shared<DiGiCoStripWidgetSlot>(true, std::nullopt)};
    return std::make_shared<DiGiCoStripWidget>(std::move(parts), Settings{}, std::move(slots));
}

std::shared_ptr<DiGiCoStripWidget> DiGiCoStripWidget::decode(const nlohmann::ordered_json& object,
                                                             const WidgetMigrationIds& ids,
                                                             std::optional<ResolutionPreset>) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    Parts parts;
    parts.common = WidgetCommon::decode(object, staticKind, ids);
    const auto [location, size] = WidgetPlacement::decode(object);
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), location, size);
    parts.format = WidgetTextFormatCommon::decode(object, false, prefixedTextFormatKeys);
    parts.connection = WidgetConnectionCommon::decode(object);

    using namespace stored;
    auto flag = [&](const char* key) { return toBool(require(object, key), key); };
    auto integer = [&](const char* key) { return toInteger(require(object, key), key, INT64_MIN, INT64_MAX); };
    auto color = [&](const char* key) { return require(object, key).get<StoredColor>(); };
    Settings s;
    s.orientation = orientationFromStored(integer("orientation"));
    const auto bus = widgetDiGiCoBusTypeFromRaw(integer("busType"));
    if (!bus) throw StoredValueError("\"busType\" names no bus.");
    s.busType = *bus;
    s.showChannelLabel = flag("showChannelLabel");
    s.showFaderValue = flag("showFaderValue");
    s.showStatusDrawer = flag("showStatusDrawer");
    s.displayUnits = flag("displayUnits");
    s.faderFractionDigits = integer("faderFractionDigits");
    s.slotTextColor = color("slotTextColor");
    s.slotBackgroundColor = color("slotBackgroundColor");
    s.blankSlotBackgroundColor = color("blankSlotBackgroundColor");
    s.channelLabelTextColor = color("channelLabelTextColor");
    s.channelLabelTextSize = toDouble(require(object, "channelLabelTextSize"), "channelLabelTextSize");
    s.statusDrawerTextColor = color("statusDrawerTextColor");
    s.statusDrawerTextSize = toDouble(require(object, "statusDrawerTextSize"), "statusDrawerTextSize");
    Slots slots;
    for (const auto& element : toArray(require(object, "slots"), "slots")) {
        if (slots.size() == maximumSlots) break;
        slots.push_back(DiGiCoStripWidgetSlot::decode(element));
    }
    return std::make_shared<DiGiCoStripWidget>(std::move(parts), std::move(s), std::move(slots));
}

nlohmann::ordered_json DiGiCoStripWidget::encode() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    encodeParts(object);
    const auto& s = settings_;
    object["orientation"] = static_cast<std::int64_t>(s.orientation);
    object["busType"] = static_cast<std::int64_t>(s.busType);
    object["showChannelLabel"] = s.showChannelLabel;
    object["showFaderValue"] = s.showFaderValue;
    object["showStatusDrawer"] = s.showStatusDrawer;
    object["displayUnits"] = s.displayUnits;
    object["faderFractionDigits"] = s.faderFractionDigits;
    object["slotTextColor"] = s.slotTextColor;
    object["slotBackgroundColor"] = s.slotBackgroundColor;
    object["blankSlotBackgroundColor"] = s.blankSlotBackgroundColor;
    object["channelLabelTextColor"] = s.channelLabelTextColor;
    object["channelLabelTextSize"] = stored::number(s.channelLabelTextSize, "channelLabelTextSize");
    object["statusDrawerTextColor"] = s.statusDrawerTextColor;
    object["statusDrawerTextSize"] = stored::number(s.statusDrawerTextSize, "statusDrawerTextSize");
    auto slots = nlohmann::ordered_json::array();
    for (const auto& slot : slots_) slots.push_back(slot->encode());
    object["slots"] = std::move(slots);
    return object;
}

void DiGiCoStripWidget::setSettings(const Settings& settings) {
    if (settings == settings_) return;
    settings_ = settings;
    Q_EMIT settingsChanged();
    notifyChangeDebounced();
}

void DiGiCoStripWidget::setSlots(Slots slots) {
    slots_ = std::move(slots);
    Q_EMIT slotsChanged();
    notifyChangeDebounced();
}

void DiGiCoStripWidget::addChannelSlot() {
    if (slots_.size() >= maximumSlots) return;
    std::optional<std::int64_t> previous;
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
        if (!(*it)->isBlank()) {
            previous = (*it)->channelNumber();
            break;
        }
    auto slot = std::make_shared<DiGiCoStripWidgetSlot>(true, previous);
    slot->setWidget(this);
    auto next = slots_;
    next.push_back(std::move(slot));
    setSlots(std::move(next));
}

void DiGiCoStripWidget::addBlankSlot() {
    if (slots_.size() >= maximumSlots) return;
    auto slot = std::make_shared<DiGiCoStripWidgetSlot>(false, std::nullopt);
    slot->setWidget(this);
    auto next = slots_;
    next.push_back(std::move(slot));
    setSlots(std::move(next));
}

void DiGiCoStripWidget::removeSlot(const DiGiCoStripWidgetSlot& slot) {
    auto next = slots_;
    std::erase_if(next, [&](const auto& s) { return s->id() == slot.id(); });
    if (next.size() == slots_.size()) return;
    setSlots(std::move(next));
}

void DiGiCoStripWidget::moveSlot(const DiGiCoStripWidgetSlot& slot, std::size_t offset) {
    const auto found = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->id() == slot.id(); });
    if (found == slots_.end()) return;
    const auto from = std::size_t(found - slots_.begin());
    auto next = slots_;
    auto moved = next[from];
    next.erase(next.begin() + std::ptrdiff_t(from));
    // The offset counts the list before the slot left it.
    const std::size_t to = std::min(offset > from ? offset - 1 : offset, next.size());
    next.insert(next.begin() + std::ptrdiff_t(to), std::move(moved));
    if (next == slots_) return;
    setSlots(std::move(next));
}

bool DiGiCoStripWidgetSlotDropDelegate::validateDrop() const { return dragItem && *dragItem; }

void DiGiCoStripWidgetSlotDropDelegate::dropEntered() {
    if (dropIndex) *dropIndex = index;
}

bool DiGiCoStripWidgetSlotDropDelegate::dropUpdated() const { return validateDrop(); }

void DiGiCoStripWidgetSlotDropDelegate::dropExited() {
    if (dropIndex) dropIndex->reset();
}

bool DiGiCoStripWidgetSlotDropDelegate::performDrop() {
    const std::shared_ptr<DiGiCoStripWidgetSlot> dragged = dragItem ? *dragItem : nullptr;
    if (dropIndex) dropIndex->reset();
    if (dragItem) dragItem->reset();
    if (!dragged || index < -1) return false;
    DiGiCoStripWidget* owner = dragged->widget();
    if (!owner) return false;
    const auto& list = owner->slots();
    if (std::none_of(list.begin(), list.end(), [&](const auto& s) { return s->id() == dragged->id(); })) return false;
    owner->moveSlot(*dragged, std::size_t(index + 1));
    // Reported whether or not the order changed.
    owner->notifyChangeDebounced();
    return true;
}

DiGiCoStripSettings DiGiCoStripWidget::stripSettings() {
    DiGiCoStripSettings out;
    const auto& s = settings_;
    const auto& format = *parts_.format;
    out.size = placement().size();
    // Drawn at their stored sizes, bounded only as every widget text is.
    out.fontSize = format.fontSize().drawn();
    out.font = format.font();
    out.bold = format.bold();
    out.italic = format.italic();
    out.underline = format.underline();
    out.orientation = s.orientation;
    out.busType = s.busType;
    out.showChannelLabel = s.showChannelLabel;
    out.showFaderValue = s.showFaderValue;
    out.showStatusDrawer = s.showStatusDrawer;
    out.displayUnits = s.displayUnits;
    out.faderFractionDigits = s.faderFractionDigits;
    out.slotTextColor = s.slotTextColor.toQColor();
    out.slotBackgroundColor = s.slotBackgroundColor.toQColor();
    out.blankSlotBackgroundColor = s.blankSlotBackgroundColor.toQColor();
    out.channelLabelTextColor = s.channelLabelTextColor.toQColor();
    out.channelLabelTextSize = WidgetFontSize{s.channelLabelTextSize}.drawn();
    out.statusDrawerTextColor = s.statusDrawerTextColor.toQColor();
    out.statusDrawerTextSize = WidgetFontSize{s.statusDrawerTextSize}.drawn();
    out.slots.clear();
    for (const auto& slot : slots_) out.slots.push_back(slot->choice());
    return out;
}

DiGiCoStripHandlerSettings DiGiCoStripWidget::stripHandlerSettings(const WidgetData& data,
                                                                   const Resolution& resolution) {
    auto settings = handlerSettings<DiGiCoStripHandlerSettings>(data);
    auto strip = stripSettings();
    strip.size = data.size;
    settings.strip = DiGiCoStripData::make(strip, resolution.size().height() / 1080.0);
    return settings;
}

std::shared_ptr<WidgetHandler> DiGiCoStripWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                              std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<DiGiCoStripWidgetHandler>(stripHandlerSettings(data, resolution), resolution,
                                                      std::move(composition));
}

WidgetReconfiguration DiGiCoStripWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return reconfigurationOf<DiGiCoStripWidgetHandler>(data, stripHandlerSettings(data, resolution), resolution);
}

WidgetKindEntry DiGiCoStripWidget::entry() {
    auto e = WidgetKindEntry::of<DiGiCoStripWidget>(QSizeF(210, 250), nullptr);
    e.legacy = nullptr;
    return e;
}

namespace {
const WidgetKindRegistry::Registration strip(DiGiCoStripWidget::entry());
} // namespace

} // namespace kestrin
