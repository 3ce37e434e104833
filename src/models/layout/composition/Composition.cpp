#include "models/layout/composition/Composition.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <algorithm>

namespace kestrin {

namespace {
std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }
} // namespace

Composition::Composition(WidgetDocument* portableSettings, QSizeF size, std::vector<std::shared_ptr<Widget>> content,
                         const std::set<std::int64_t>& usedOscIds, const std::set<Resolution>& defaultResolutions)
    : portableSettings_(portableSettings) {
    resolution_ = Resolution::fromSize(size.width(), size.height()).value_or(Resolution(1280, 720));
    preset_ = presetMatching(resolution_.size());
    name_ = title(preset_).resolved();
    defaultForResolution_ = !defaultResolutions.count(resolution_);
    oscId_ = nextFreeOscId(usedOscIds);
    grid_ = CompositionGrid::make(resolution_.size().width(), resolution_.size().height());
    for (auto& widget : content) adopt(std::move(widget));
}

Composition::~Composition() {
    for (const auto& widget : widgets_) widget->setComposition(nullptr);
}

void Composition::adopt(std::shared_ptr<Widget> widget) {
    widget->setComposition(this);
    zOrder_.push_back(widget->id());
    widgets_.push_back(std::move(widget));
}

std::shared_ptr<Widget> Composition::addWidget(WidgetKind kind) {
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    if (!entry || !entry->makeNew) return nullptr;
    auto widget = entry->makeNew(false, std::nullopt, entry->defaultSize, WidgetAlignment::topLeading, true);
    adopt(widget);
    widget->common().setEnabled(true);
    return widget;
}

std::vector<std::shared_ptr<Widget>> Composition::duplicateWidgets(const std::vector<std::shared_ptr<Widget>>& widgets,
                                                                   Composition& target) {
    std::optional<QSizeF> scale;
    if (target.gridSize() != gridSize() && gridSize().width() > 0 && gridSize().height() > 0) {
        scale = QSizeF(target.gridSize().width() / gridSize().width(), target.gridSize().height() / gridSize().height());
    }
    std::vector<std::shared_ptr<Widget>> copies;
    for (const auto& widget : widgets) {
        const auto* entry = WidgetKindRegistry::shared().entry(widget->kind());
        if (!entry || !entry->duplicate) continue;
        auto copy = entry->duplicate(*widget, false, scale);
        target.adopt(copy);
        copies.push_back(copy);
    }
    for (const auto& copy : copies) copy->common().setEnabled(true);
    return copies;
}

std::shared_ptr<Widget> Composition::convertWidget(const std::shared_ptr<Widget>& widget, WidgetKind kind) {
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    const auto found = std::find(widgets_.begin(), widgets_.end(), widget);
    if (!entry || !entry->convert || found == widgets_.end()) return nullptr;
    auto converted = entry->convert(*widget);
    converted->setComposition(this);
    const auto order = std::find(zOrder_.begin(), zOrder_.end(), widget->id());
    if (order != zOrder_.end()) *order = converted->id();
    *found = converted;
    widget->setComposition(nullptr);
    converted->common().setEnabled(widget->enabled());
    return converted;
}

std::int64_t Composition::nextFreeOscId(const std::set<std::int64_t>& used) {
    for (std::int64_t id = 1; id < 999; ++id) {
        if (!used.count(id)) return id;
    }
    return 999;
}

std::unique_ptr<Composition> Composition::decode(const nlohmann::ordered_json& object,
                                                 std::optional<ResolutionPreset> preset,
                                                 WidgetDocument* portableSettings) {
    std::unique_ptr<Composition> composition(new Composition());
    auto& c = *composition;
    c.portableSettings_ = portableSettings;
    stored::toObject(object, "composition");
    c.stored_ = object;
    if (const auto* id = stored::find(object, "id"); id && id->is_string()) {
        const QUuid read = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
        if (!read.isNull()) c.id_ = read;
    }
    if (const auto* name = stored::find(object, "name"); name && name->is_string()) {
        c.name_ = QString::fromStdString(name->get<std::string>());
    }
    if (const auto* osc = stored::find(object, "oscId")) c.oscId_ = stored::toInteger(*osc, "oscId", INT64_MIN, INT64_MAX);
    if (const auto* d = stored::find(object, "defaultForResolution"); d && d->is_boolean()) {
        c.defaultForResolution_ = d->get<bool>();
    }
    // An unknown preset number reads as 1080p.
    c.preset_ = ResolutionPreset::hd1080p;
    if (const auto* p = stored::find(object, "resolutionPreset"); p && p->is_number_integer()) {
        c.preset_ = resolutionPresetFromRawValue(p->get<std::int64_t>()).value_or(ResolutionPreset::hd1080p);
    }
    if (c.preset_ == ResolutionPreset::custom) {
        stored::require(object, "resolution").get_to(c.resolution_);
    } else {
        const QSizeF size = presetSize(c.preset_);
        c.resolution_ = Resolution(int(size.width()), int(size.height()));
    }
    c.grid_ = CompositionGrid::make(c.resolution_.size().width(), c.resolution_.size().height());

    // With a preset the widgets get new ids; the pairs also renew the z-order.
    WidgetMigrationIds ids;
    if (preset) {
        for (auto kind : allWidgetKinds()) {
            const auto* list = stored::find(object, std::string(caseName(kind)).c_str());
            if (!list || !list->is_array()) continue;
            for (const auto& w : *list) {
                if (const auto* id = stored::find(w, "id"); id && id->is_string()) {
                    const QUuid old = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
                    if (!old.isNull()) ids.emplace_back(old, QUuid::createUuid());
                }
            }
        }
    }
    std::vector<std::shared_ptr<Widget>> widgets;
    for (auto kind : allWidgetKinds()) {
        const std::string key(caseName(kind));
        const auto* list = stored::find(object, key.c_str());
        if (!list) continue;
        for (const auto& w : stored::toArray(*list, key.c_str())) {
            auto widget = WidgetKindRegistry::shared().decode(kind, w, ids, preset);
            widget->setComposition(&c);
            widgets.push_back(std::move(widget));
        }
    }
    c.widgets_ = std::move(widgets);
    if (const auto* order = stored::find(object, "widgetsZOrder"); order && order->is_array()) {
        for (const auto& entry : *order) {
            if (!entry.is_string()) continue;
            QUuid id = QUuid::fromString(QString::fromStdString(entry.get<std::string>()));
            for (const auto& [oldId, newId] : ids) {
                if (oldId == id) {
                    id = newId;
                    break;
                }
            }
            c.zOrder_.push_back(id);
        }
    } else {
        for (const auto& w : c.widgets_) c.zOrder_.push_back(w->id());
    }
    return composition;
}

nlohmann::ordered_json Composition::encode() const {
    nlohmann::ordered_json object = stored_;
    object["id"] = uuidText(id_);
    object["name"] = name_.toStdString();
    object["oscId"] = oscId_;
    object["resolutionPreset"] = static_cast<int>(preset_);
    if (preset_ == ResolutionPreset::custom) object["resolution"] = resolution_;
    object["defaultForResolution"] = defaultForResolution_;
    for (auto kind : allWidgetKinds()) {
        const std::string key(caseName(kind));
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& w : widgets_) {
            if (w->kind() == kind) list.push_back(w->encode());
        }
        if (!list.empty() || object.contains(key)) object[key] = std::move(list);
    }
    auto order = nlohmann::ordered_json::array();
    for (const auto& id : zOrder_) order.push_back(uuidText(id));
    object["widgetsZOrder"] = std::move(order);
    return object;
}

} // namespace kestrin
