#include "models/layout/composition/Composition.h"

#include "foundation/StoredJson.h"
#include "foundation/TextHelpers.h"
#include "foundation/UuidIndex.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/widgets/WidgetDocument.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"
#include "models/network/Connection.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {
std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

QUuid readUuid(const nlohmann::ordered_json& value, const char* key) {
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(value, key)));
    if (id.isNull()) throw StoredValueError(std::string("not an id: ") + key);
    return id;
}

// A size a composition may have: both sides finite, within 1...16384.
std::optional<Resolution> compositionResolution(QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    auto r = Resolution::fromSize(w, h);
    if (!r || r->width() < 1 || r->height() < 1 || r->width() > Resolution::maximumSide ||
        r->height() > Resolution::maximumSide) {
        return std::nullopt;
    }
    return r;
}

const std::vector<std::string>& knownKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"id", "name", "defaultForResolution", "resolutionPreset", "resolution", "oscId"};
        for (auto kind : allWidgetKinds()) k.push_back(Composition::storedKey(kind));
        k.push_back("widgets");
        k.push_back("widgetsZOrder");
        return k;
    }();
    return keys;
}

bool hasReadableId(const nlohmann::ordered_json& object) {
    const auto* id = object.is_object() ? stored::find(object, "id") : nullptr;
    return id && id->is_string() && !QUuid::fromString(QString::fromStdString(id->get<std::string>())).isNull();
}

bool isKnownKey(const std::string& key) {
    const auto& keys = knownKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Ids in order, each once, each naming one of the widgets; widgets left out go
// on top in list order.
std::vector<QUuid> sanitizedOrder(const std::vector<QUuid>& order, const std::vector<std::shared_ptr<Widget>>& widgets) {
    UuidSet present;
    for (const auto& w : widgets) present.insert(w->id());
    UuidSet seen;
    std::vector<QUuid> result;
    for (const auto& id : order) {
        if (present.count(id) && seen.insert(id).second) result.push_back(id);
    }
    for (const auto& w : widgets) {
        if (seen.insert(w->id()).second) result.push_back(w->id());
    }
    return result;
}
} // namespace

const QUuid& Composition::placeholderId() {
    static const QUuid id(QStringLiteral("ba01f04f-760b-4658-b31c-1a96546cadbb"));
    return id;
}

std::string Composition::storedKey(WidgetKind kind) {
    if (kind == WidgetKind::midiShowControl) return "midi";
    return std::string(caseName(kind));
}

Composition::Composition(WidgetDocument* portableSettings, QSizeF size, std::vector<std::shared_ptr<Widget>> content,
                         const std::set<std::int64_t>& usedOscIds, const std::set<Resolution>& sizesInUse)
    : portableSettings_(portableSettings) {
    if (auto r = compositionResolution(size)) {
        resolution_ = *r;
        width_ = size.width();
        height_ = size.height();
    }
    preset_ = presetMatching(resolution_.size());
    name_ = title(preset_).resolved();
    defaultForResolution_ = !sizesInUse.count(resolution_);
    oscId_ = nextFreeOscId(usedOscIds);
    gridSize_ = QSizeF(width_, height_);
    grid_ = CompositionGrid::make(width_, height_);
    for (auto& widget : content) adopt(std::move(widget));
}

Composition::~Composition() {
    for (const auto& widget : widgets_) {
        if (widget->composition() == this) widget->setComposition(nullptr);
    }
}

void Composition::adopt(std::shared_ptr<Widget> widget) {
    widget->setComposition(this);
    zOrder_.push_back(widget->id());
    widgets_.push_back(std::move(widget));
}

std::vector<Composition::StarterFrame> Composition::starterFrames(QSizeF size) {
    const double W = size.width();
    const double H = size.height();
    const double sx = W / 1920;
    const double sy = H / 1080;
    const double mx = 15 * sx;
    const double my = 15 * sy;
    const double w = roundHalfAway(480 * sx);
    const double h = roundHalfAway(240 * sy);
    return {
        {WidgetKind::eosElapsed, QPointF(mx, my), QSizeF(w, h), WidgetAlignment::topLeading},
        {WidgetKind::eosCue, QPointF(mx, H - h - my), QSizeF(w, h), WidgetAlignment::bottomLeading},
        {WidgetKind::dateTime, QPointF(W - w - mx, H - h - my), QSizeF(w, h), WidgetAlignment::bottomTrailing},
    };
}

std::vector<ConnectionKind> Composition::starterConnectionKinds() {
    std::vector<ConnectionKind> kinds;
    for (const auto& frame : starterFrames(QSizeF(1920, 1080))) {
        const auto kind = connectionKind(frame.kind);
        if (kind && std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
    }
    return kinds;
}

std::unique_ptr<Composition> Composition::makeStarter(WidgetDocument* portableSettings, std::optional<QSizeF> size,
                                                      const std::vector<std::shared_ptr<Connection>>& connections,
                                                      const std::set<std::int64_t>& usedOscIds,
                                                      const std::set<Resolution>& sizesInUse) {
    auto composition = std::make_unique<Composition>(portableSettings, size.value_or(QSizeF(1920, 1080)),
                                                     std::vector<std::shared_ptr<Widget>>{}, usedOscIds, sizesInUse);
    for (const auto& frame : starterFrames(QSizeF(composition->width_, composition->height_))) {
        const auto* entry = WidgetKindRegistry::shared().entry(frame.kind);
        if (!entry || !entry->makeNew) continue;
        auto widget = entry->makeNew(true, frame.location, frame.size, frame.alignment, true);
        if (!widget) continue;
        // A starter widget shows the first connection of its family.
        if (const auto kind = connectionKind(frame.kind); kind && widget->connection()) {
            for (const auto& connection : connections) {
                if (connection && connection->kind() == *kind) {
                    widget->connection()->setConnectionId(connection->id());
                    break;
                }
            }
        }
        composition->adopt(std::move(widget));
    }
    return composition;
}

std::vector<std::unique_ptr<Composition>> Composition::makeDefaults(
    WidgetDocument* portableSettings, const std::vector<std::shared_ptr<Connection>>& connections) {
    std::vector<std::unique_ptr<Composition>> result;
    std::set<std::int64_t> used;
    for (QSizeF size : {QSizeF(1280, 720), QSizeF(1920, 1080), QSizeF(3840, 2160)}) {
        auto composition = makeStarter(portableSettings, size, connections, used, {});
        used.insert(composition->oscId());
        result.push_back(std::move(composition));
    }
    return result;
}

std::unique_ptr<Composition> Composition::duplicating(const Composition& source,
                                                      const std::set<std::int64_t>& usedOscIds,
                                                      const QSet<QString>& namesInUse) {
    std::unique_ptr<Composition> copy(new Composition());
    auto& c = *copy;
    c.name_ = uniqueCopyName(namesInUse, source.name_);
    c.defaultForResolution_ = false;
    c.preset_ = source.preset_;
    c.width_ = source.width_;
    c.height_ = source.height_;
    c.resolution_ = source.resolution_;
    c.oscId_ = nextFreeOscId(usedOscIds);
    std::vector<QUuid> order = source.zOrder_;
    for (const auto& widget : source.widgets_) {
        const auto* entry = WidgetKindRegistry::shared().entry(widget->kind());
        std::shared_ptr<Widget> duplicate;
        if (entry && entry->duplicate) duplicate = entry->duplicate(*widget, widget->enabled(), QSizeF(1, 1));
        const QUuid sourceId = widget->id();
        if (!duplicate) {
            order.erase(std::remove(order.begin(), order.end(), sourceId), order.end());
            continue;
        }
        duplicate->setComposition(&c);
        if (auto at = std::find(order.begin(), order.end(), sourceId); at != order.end()) *at = duplicate->id();
        c.widgets_.push_back(std::move(duplicate));
    }
    c.zOrder_ = std::move(order);
    c.gridSize_ = source.gridSize_;
    c.grid_ = CompositionGrid::make(c.gridSize_.width(), c.gridSize_.height());
    return copy;
}

std::int64_t Composition::nextFreeOscId(const std::set<std::int64_t>& used) {
    for (std::int64_t id = 1; id < maximumOscId; ++id) {
        if (!used.count(id)) return id;
    }
    return maximumOscId;
}

std::unique_ptr<Composition> Composition::decode(const nlohmann::ordered_json& object,
                                                 std::optional<ResolutionPreset> preset,
                                                 WidgetDocument* portableSettings,
                                                 const std::set<std::int64_t>& usedOscIds) {
    stored::toObject(object, "composition");
    std::unique_ptr<Composition> composition(new Composition());
    auto& c = *composition;
    c.portableSettings_ = portableSettings;

    QSizeF size;
    if (!preset) {
        c.id_ = readUuid(stored::require(object, "id"), "id");
        const auto raw = stored::toInteger(stored::require(object, "resolutionPreset"), "resolutionPreset",
                                           INT64_MIN, INT64_MAX);
        // A number that names no preset reads as 1080p.
        c.preset_ = resolutionPresetFromRawValue(raw).value_or(ResolutionPreset::hd1080p);
        if (c.preset_ == ResolutionPreset::custom) {
            Resolution r;
            stored::require(object, "resolution").get_to(r);
            const auto side = [](std::int32_t value) { return std::clamp<std::int32_t>(value, 1, Resolution::maximumSide); };
            const Resolution bounded(side(r.width()), side(r.height()));
            if (bounded != r) c.storedResolution_ = r;
            size = bounded.size();
        } else {
            size = presetSize(c.preset_);
        }
        c.name_ = QString::fromStdString(stored::toString(stored::require(object, "name"), "name"));
        c.defaultForResolution_ = stored::toBool(stored::require(object, "defaultForResolution"), "defaultForResolution");
    } else {
        c.preset_ = *preset;
        size = *preset == ResolutionPreset::custom ? QSizeF(1280, 720) : presetSize(*preset);
        c.name_ = Texts::compositionNameMigratedDefault(title(*preset).resolved()).resolved();
        c.defaultForResolution_ = true;
    }
    c.width_ = size.width();
    c.height_ = size.height();
    c.resolution_ = Resolution(int(size.width()), int(size.height()));

    if (const auto* osc = stored::find(object, "oscId", true)) {
        c.oscId_ = stored::toInteger(*osc, "oscId", INT64_MIN, INT64_MAX);
    } else {
        c.oscId_ = nextFreeOscId(usedOscIds);
    }

    // Pairs of (stored id, id in this composition).
    WidgetMigrationIds ids;
    for (const auto& entry : stored::toArray(stored::require(object, "widgets"), "widgets")) {
        const QUuid id = readUuid(entry, "widgets");
        ids.add(id, preset ? QUuid::createUuid() : id);
    }

    std::vector<std::shared_ptr<Widget>> decoded;
    for (auto kind : allWidgetKinds()) {
        const std::string key = storedKey(kind);
        const auto* list = stored::find(object, key.c_str());
        if (!list) continue;
        for (const auto& w : stored::toArray(*list, key.c_str())) {
            decoded.push_back(WidgetKindRegistry::shared().decode(kind, w, ids, preset));
        }
    }
    {
        // Each listed id takes the first decoded widget of that id not yet
        // taken; the widgets of one id wait in decoded order, so a list that
        // names an id many times costs one lookup per entry.
        struct Waiting {
            std::vector<std::size_t> indices;
            std::size_t next = 0;
        };
        UuidMap<Waiting> waiting;
        for (std::size_t i = 0; i < decoded.size(); ++i) waiting[decoded[i]->id()].indices.push_back(i);
        std::vector<bool> taken(decoded.size(), false);
        for (const auto& [storedId, newId] : ids) {
            const auto found = waiting.find(newId);
            if (found == waiting.end() || found->second.next >= found->second.indices.size()) continue;
            const std::size_t i = found->second.indices[found->second.next++];
            taken[i] = true;
            c.widgets_.push_back(decoded[i]);
        }
        // A carried widget without a readable id can never be named by the
        // list: it is kept, after the listed ones, rather than lost on every save.
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const auto* carried = dynamic_cast<const OpaqueWidget*>(decoded[i].get());
            if (!taken[i] && carried && !hasReadableId(carried->storedObject())) c.widgets_.push_back(decoded[i]);
        }
    }

    std::vector<QUuid> order;
    if (const auto* stored = stored::find(object, "widgetsZOrder")) {
        for (const auto& entry : stored::toArray(*stored, "widgetsZOrder")) {
            if (!entry.is_string()) continue;
            order.push_back(ids.renewed(QUuid::fromString(QString::fromStdString(entry.get<std::string>()))));
        }
    }
    c.zOrder_ = sanitizedOrder(order, c.widgets_);
    c.gridSize_ = QSizeF(c.width_, c.height_);
    c.grid_ = CompositionGrid::make(c.width_, c.height_);
    for (const auto& w : c.widgets_) w->setComposition(&c);
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!isKnownKey(it.key())) c.unknown_[it.key()] = it.value();
    }
    return composition;
}

nlohmann::ordered_json Composition::encode() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = uuidText(id_);
    object["name"] = name_.toStdString();
    object["defaultForResolution"] = defaultForResolution_;
    object["resolutionPreset"] = static_cast<int>(preset_);
    if (preset_ == ResolutionPreset::custom) object["resolution"] = storedResolution_.value_or(resolution_);
    object["oscId"] = oscId_;
    for (auto kind : allWidgetKinds()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& w : widgets_) {
            if (w->kind() == kind) list.push_back(w->encode());
        }
        object[storedKey(kind)] = std::move(list);
    }
    auto listed = nlohmann::ordered_json::array();
    for (const auto& w : widgets_) listed.push_back(uuidText(w->id()));
    object["widgets"] = std::move(listed);
    auto order = nlohmann::ordered_json::array();
    for (const auto& id : zOrder_) order.push_back(uuidText(id));
    object["widgetsZOrder"] = std::move(order);
    for (auto it = unknown_.begin(); it != unknown_.end(); ++it) object[it.key()] = it.value();
    return object;
}

// ---- Observed setters ----

void Composition::markChanged() {
    if (portableSettings_) portableSettings_->scheduleSave(false, false);
}

void Composition::setPortableSettings(WidgetDocument* settings) {
    portableSettings_ = settings;
    Q_EMIT portableSettingsChanged();
}

void Composition::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    Q_EMIT nameChanged();
    markChanged();
}

void Composition::setDefaultForResolution(bool value) {
    if (value == defaultForResolution_) return;
    defaultForResolution_ = value;
    Q_EMIT defaultForResolutionChanged();
}

void Composition::setResolutionPreset(ResolutionPreset preset) {
    if (preset == preset_) return;
    preset_ = preset;
    Q_EMIT resolutionPresetChanged();
    if (preset != ResolutionPreset::custom) {
        const QSizeF size = presetSize(preset);
        setWidth(size.width());
        setHeight(size.height());
    }
    markChanged();
}

void Composition::setWidth(double width) {
    if (width == width_) return;
    width_ = width;
    Q_EMIT widthChanged();
}

void Composition::setHeight(double height) {
    if (height == height_) return;
    height_ = height;
    Q_EMIT heightChanged();
}

void Composition::setResolutionValue(const Resolution& resolution) {
    if (resolution == resolution_) return;
    storedResolution_.reset();
    resolution_ = resolution;
    Q_EMIT resolutionChanged();
}

void Composition::setOscId(std::int64_t id) {
    if (id == oscId_) return;
    oscId_ = id;
    Q_EMIT oscIdChanged();
    markChanged();
}

void Composition::setWidgets(std::vector<std::shared_ptr<Widget>> widgets) {
    const bool same = std::equal(widgets.begin(), widgets.end(), widgets_.begin(), widgets_.end(),
                                 [](const auto& a, const auto& b) { return a->runningId() == b->runningId(); });
    widgets_ = std::move(widgets);
    if (!same) Q_EMIT widgetsChanged();
    // Every write of the list is an edit to save.
    markChanged();
}

void Composition::setWidgetsZOrder(std::vector<QUuid> order) {
    if (order == zOrder_) return;
    zOrder_ = std::move(order);
    Q_EMIT widgetsZOrderChanged();
    markChanged();
}

void Composition::setGrid(const CompositionGrid& grid) {
    grid_ = grid;
    Q_EMIT gridChanged();
}

void Composition::setGridSize(QSizeF size) {
    if (size != gridSize_) {
        gridSize_ = size;
        Q_EMIT gridSizeChanged();
    }
    if (auto r = Resolution::rounding(size.width(), size.height())) setResolutionValue(*r);
}

// ---- Editing ----

std::vector<std::shared_ptr<Widget>> Composition::widgets(const std::set<QUuid>& ids) const {
    std::vector<std::shared_ptr<Widget>> result;
    for (const auto& w : widgets_) {
        if (ids.count(w->id())) result.push_back(w);
    }
    return result;
}

std::shared_ptr<Widget> Composition::widget(const QUuid& id) const {
    for (const auto& w : widgets_) {
        if (w->id() == id) return w;
    }
    return nullptr;
}

QSizeF Composition::defaultWidgetSize(WidgetKind kind) const {
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    const QSizeF base = entry ? entry->defaultSize : WidgetKindEntry::usualDefaultSize;
    return QSizeF(roundHalfAway(width_ / 1920 * base.width()), roundHalfAway(height_ / 1080 * base.height()));
}

std::shared_ptr<Widget> Composition::makeNewWidget(WidgetKind kind) const {
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    if (!entry || !entry->makeNew) return nullptr;
    return entry->makeNew(false, std::nullopt, defaultWidgetSize(kind), WidgetAlignment::topLeading, true);
}

void Composition::addMadeWidget(const std::shared_ptr<Widget>& widget) {
    widget->setComposition(this);
    auto list = widgets_;
    list.push_back(widget);
    setWidgets(std::move(list));
    auto order = zOrder_;
    order.push_back(widget->id());
    setWidgetsZOrder(std::move(order));
    widget->common().setEnabled(true);
}

std::shared_ptr<Widget> Composition::addWidget(WidgetKind kind,
                                               const std::vector<std::shared_ptr<Connection>>& connections) {
    auto widget = makeNewWidget(kind);
    if (!widget) return nullptr;
    addMadeWidget(widget);
    if (auto reads = connectionKind(kind); reads && widget->connection()) {
        std::shared_ptr<Connection> chosen;
        for (const auto& connection : connections) {
            if (!connection || connection->kind() != *reads) continue;
            if (!chosen) chosen = connection;
            if (connection->enabled()) {
                chosen = connection;
                break;
            }
        }
        if (chosen) widget->connection()->setConnectionId(chosen->id());
    }
    markChanged();
    return widget;
}

std::shared_ptr<Widget> Composition::addTrackerWidget(ConnectionKind connection, const QString& address,
                                                      const QUuid& connectionId) {
    std::optional<WidgetKind> kind;
    if (connection == ConnectionKind::psn) kind = WidgetKind::psn;
    if (connection == ConnectionKind::otp) kind = WidgetKind::otp;
    if (!kind) return nullptr;
    auto widget = makeNewWidget(*kind);
    auto* tracked = dynamic_cast<AutoPointTextWidget*>(widget.get());
    if (!tracked || !widget->connection()) return nullptr;
    tracked->setAddress(address);
    widget->connection()->setConnectionId(connectionId);
    addMadeWidget(widget);
    markChanged();
    return widget;
}

std::vector<std::shared_ptr<Widget>> Composition::duplicateWidgets(const std::vector<std::shared_ptr<Widget>>& widgets,
                                                                   Composition& target) {
    // Within one composition the copies lie exactly over their sources.
    QSizeF scale(1, 1);
    if (&target != this && width_ > 0 && height_ > 0) scale = QSizeF(target.width_ / width_, target.height_ / height_);
    std::set<QUuid> ids;
    for (const auto& w : widgets) ids.insert(w->id());
    std::vector<QUuid> order;
    for (const auto& id : zOrder_) {
        if (ids.count(id)) order.push_back(id);
    }
    std::vector<std::shared_ptr<Widget>> copies;
    auto list = target.widgets_;
    for (const auto& source : this->widgets(ids)) {
        const auto* entry = WidgetKindRegistry::shared().entry(source->kind());
        std::shared_ptr<Widget> copy;
        if (entry && entry->duplicate) copy = entry->duplicate(*source, false, scale);
        if (!copy) {
            order.erase(std::remove(order.begin(), order.end(), source->id()), order.end());
            continue;
        }
        copy->setComposition(&target);
        list.push_back(copy);
        if (auto at = std::find(order.begin(), order.end(), source->id()); at != order.end()) *at = copy->id();
        copies.push_back(std::move(copy));
    }
    if (copies.empty()) return copies;
    target.setWidgets(std::move(list));
    auto targetOrder = target.zOrder_;
    targetOrder.insert(targetOrder.end(), order.begin(), order.end());
    target.setWidgetsZOrder(std::move(targetOrder));
    for (const auto& copy : copies) copy->common().setEnabled(true);
    return copies;
}

std::shared_ptr<Widget> Composition::convertWidget(const std::shared_ptr<Widget>& widget, WidgetKind kind) {
    if (!widget || widget->kind() == kind) return nullptr;
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    if (!entry || !entry->convert) return nullptr;
    const QUuid oldId = widget->id();
    const auto listAt = std::find_if(widgets_.begin(), widgets_.end(), [&](const auto& w) { return w->id() == oldId; });
    const auto orderAt = std::find(zOrder_.begin(), zOrder_.end(), oldId);
    if (listAt == widgets_.end() || orderAt == zOrder_.end()) return nullptr;
    const auto listPosition = std::size_t(listAt - widgets_.begin());
    const auto orderPosition = std::size_t(orderAt - zOrder_.begin());
    auto converted = entry->convert(*widget);
    if (!converted) return nullptr;
    const bool enabled = widget->enabled();
    removeWidgets({widget});
    converted->setComposition(this);
    auto list = widgets_;
    list.insert(list.begin() + std::ptrdiff_t(std::min(listPosition, list.size())), converted);
    setWidgets(std::move(list));
    auto order = zOrder_;
    order.insert(order.begin() + std::ptrdiff_t(std::min(orderPosition, order.size())), converted->id());
    setWidgetsZOrder(std::move(order));
    converted->common().setEnabled(enabled);
    markChanged();
    return converted;
}

void Composition::removeWidgets(const std::vector<std::shared_ptr<Widget>>& widgets) {
    std::set<QUuid> ids;
    for (const auto& w : widgets) ids.insert(w->id());
    auto order = zOrder_;
    order.erase(std::remove_if(order.begin(), order.end(), [&](const QUuid& id) { return ids.count(id) > 0; }),
                order.end());
    setWidgetsZOrder(std::move(order));
    // While still listed, so the document still finds it in this composition.
    if (portableSettings_) {
        for (const auto& w : widgets) portableSettings_->removeWidgetHandler(*w);
    }
    std::vector<std::shared_ptr<Widget>> kept;
    for (const auto& w : widgets_) {
        if (ids.count(w->id())) {
            if (w->composition() == this) w->setComposition(nullptr);
        } else {
            kept.push_back(w);
        }
    }
    setWidgets(std::move(kept));
}

void Composition::moveWidgets(const std::set<std::size_t>& offsets, std::size_t toOffset) {
    std::vector<std::shared_ptr<Widget>> moved;
    std::vector<std::shared_ptr<Widget>> rest;
    std::size_t before = 0;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (offsets.count(i)) {
            moved.push_back(widgets_[i]);
            if (i < toOffset) ++before;
        } else {
            rest.push_back(widgets_[i]);
        }
    }
    const std::size_t at = std::min(toOffset > before ? toOffset - before : 0, rest.size());
    rest.insert(rest.begin() + std::ptrdiff_t(at), moved.begin(), moved.end());
    setWidgets(std::move(rest));
}

void Composition::sortWidgetsByName(bool ascending) {
    // The operator's locale; the C locale (no collation of its own) sorts as English.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto list = widgets_;
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a->name(), b->name());
        return ascending ? order < 0 : order > 0;
    });
    setWidgets(std::move(list));
}

bool Composition::setResolution(QSizeF size, ResolutionPreset preset, CompositionScaleDirection anchor,
                                bool scaleWidgets, const std::vector<const Composition*>& others) {
    // A zero or negative side would make every scale factor infinite.
    if (!compositionResolution(size)) return false;
    const QSizeF from(width_, height_);
    if (size == from) return false;
    if (name_ == title(preset_).resolved()) setName(title(preset).resolved());
    setResolutionPreset(preset);
    setWidth(size.width());
    setHeight(size.height());
    setGridSize(size);
    setGrid(CompositionGrid::make(size.width(), size.height()));
    for (const auto& w : widgets_) {
        if (scaleWidgets) {
            w->placement().scale(size.width() / from.width(), size.height() / from.height());
        } else {
            w->placement().reposition(anchor, from, size);
        }
    }
    if (defaultForResolution_) {
        for (const auto* other : others) {
            if (other && other->runningId() != runningId_ && other->defaultForResolution() &&
                other->resolution() == resolution_) {
                setDefaultForResolution(false);
                break;
            }
        }
    }
    markChanged();
    return true;
}

void Composition::replaceZOrder(std::vector<QUuid> order) { setWidgetsZOrder(std::move(order)); }

void Composition::bringForward(const std::set<QUuid>& selected) {
    auto order = zOrder_;
    for (std::size_t i = order.size(); i-- > 0;) {
        if (selected.count(order[i]) && i + 1 < order.size() && !selected.count(order[i + 1])) {
            std::swap(order[i], order[i + 1]);
        }
    }
    replaceZOrder(std::move(order));
}

void Composition::sendBackward(const std::set<QUuid>& selected) {
    auto order = zOrder_;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (selected.count(order[i]) && i > 0 && !selected.count(order[i - 1])) std::swap(order[i - 1], order[i]);
    }
    replaceZOrder(std::move(order));
}

void Composition::bringToFront(const std::set<QUuid>& selected) {
    auto order = zOrder_;
    std::stable_partition(order.begin(), order.end(), [&](const QUuid& id) { return !selected.count(id); });
    replaceZOrder(std::move(order));
}

void Composition::sendToBack(const std::set<QUuid>& selected) {
    auto order = zOrder_;
    std::stable_partition(order.begin(), order.end(), [&](const QUuid& id) { return selected.count(id) > 0; });
    replaceZOrder(std::move(order));
}

void Composition::align(const std::set<QUuid>& ids, const std::optional<QUuid>& reference,
                        CompositionAlignment alignment) {
    if (!reference) return;
    const auto ref = widget(*reference);
    if (!ref) return;
    for (const auto& w : widgets(ids)) w->placement().align(alignment, ref->placement(), gridSize_);
}

void Composition::distribute(const std::set<QUuid>& ids, CompositionDistribution distribution) {
    const auto selected = widgets(ids);
    if (selected.size() < 3) return;
    const bool horizontal = distribution == CompositionDistribution::horizontally;
    auto position = [&](const WidgetPlacement& p) { return horizontal ? p.location().x() : p.location().y(); };
    auto extent = [&](const WidgetPlacement& p) { return horizontal ? p.size().width() : p.size().height(); };
    std::vector<WidgetPlacement*> placements;
    for (const auto& w : selected) placements.push_back(&w->placement());
    std::stable_sort(placements.begin(), placements.end(),
                     [&](const auto* a, const auto* b) { return position(*a) < position(*b); });
    const auto& first = *placements.front();
    const auto& last = *placements.back();
    const double span = position(last) + extent(last) - position(first);
    double total = 0;
    for (const auto* p : placements) total += extent(*p);
    const double gap = (span - total) / double(placements.size() - 1);
    double cursor = position(first);
    for (auto* p : placements) {
        const auto range = horizontal ? p->xRange(p->size().width()) : p->yRange(p->size().height());
        const double limited = clampSafe(cursor, range.first, range.second);
        QPointF location = p->location();
        if (horizontal) {
            location.setX(limited);
        } else {
            location.setY(limited);
        }
        // Assigned also when unchanged: observers hear nothing, the widget still reports.
        p->setLocation(location);
        cursor += extent(*p) + gap;
    }
}

} // namespace kestrin
