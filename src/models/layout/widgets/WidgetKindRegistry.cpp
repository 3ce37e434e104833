#include "models/layout/widgets/WidgetKindRegistry.h"

#include "foundation/StoredJson.h"

namespace kestrin {

WidgetKindRegistry& WidgetKindRegistry::shared() {
    static WidgetKindRegistry registry;
    return registry;
}

void WidgetKindRegistry::add(WidgetKindEntry entry) {
    std::lock_guard lock(mutex_);
    const int key = static_cast<int>(entry.kind);
    kept_.push_back(std::move(entry));
    entries_.insert_or_assign(key, &kept_.back());
}

void WidgetKindRegistry::restore(WidgetKind kind, std::optional<WidgetKindEntry> entry) {
    std::lock_guard lock(mutex_);
    if (entry) {
        kept_.push_back(std::move(*entry));
        entries_.insert_or_assign(static_cast<int>(kind), &kept_.back());
    } else {
        entries_.erase(static_cast<int>(kind));
    }
}

std::vector<WidgetKind> WidgetKindRegistry::registeredKinds() const {
    std::lock_guard lock(mutex_);
    std::vector<WidgetKind> kinds;
    for (const auto kind : allWidgetKinds()) {
        if (entries_.count(static_cast<int>(kind))) kinds.push_back(kind);
    }
    return kinds;
}

const WidgetKindEntry* WidgetKindRegistry::entry(WidgetKind kind) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(static_cast<int>(kind));
    return found == entries_.end() ? nullptr : found->second;
}

std::shared_ptr<Widget> WidgetKindRegistry::decode(WidgetKind kind, const nlohmann::ordered_json& object,
                                                   const WidgetMigrationIds& ids,
                                                   std::optional<ResolutionPreset> preset) const {
    if (const auto* e = entry(kind); e && e->decode) return e->decode(object, ids, preset);
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    return std::make_shared<OpaqueWidget>(kind, object, ids);
}

OpaqueWidget::OpaqueWidget(WidgetKind kind, nlohmann::ordered_json object, const WidgetMigrationIds& ids)
    : kind_(kind), object_(std::move(object)) {
    if (const auto* id = stored::find(object_, "id"); id && id->is_string()) {
        storedId_ = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
    }
    const QUuid id = ids.renewed(storedId_.isNull() ? QUuid::createUuid() : storedId_);
    if (const auto* name = stored::find(object_, "name"); name && name->is_string()) {
        storedName_ = QString::fromStdString(name->get<std::string>());
    } else {
        storedName_ = title(kind).resolved();
    }
    if (const auto* enabled = stored::find(object_, "enabled"); enabled && enabled->is_boolean()) {
        storedEnabled_ = enabled->get<bool>();
    }
    try {
        std::tie(storedLocation_, storedSize_) = WidgetPlacement::decode(object_);
    } catch (const StoredValueError&) {
        storedLocation_ = QPointF(0, 0);
        storedSize_ = QSizeF(WidgetPlacement::minimumSide, WidgetPlacement::minimumSide);
    }
    common_ = std::make_unique<WidgetCommon>(id, kind, storedName_, storedEnabled_.value_or(false), true);
    placement_ = std::make_unique<WidgetPlacement>(id, storedLocation_, storedSize_);
    linkParts();
}

nlohmann::ordered_json OpaqueWidget::encode() const {
    nlohmann::ordered_json object = object_;
    const auto& common = *common_;
    if (!storedId_.isNull() && common.id() != storedId_) object["id"] = common.id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    if (common.name() != storedName_) object["name"] = common.name().toStdString();
    if (storedEnabled_ ? common.enabled() != *storedEnabled_ : common.enabled()) object["enabled"] = common.enabled();
    if (placement_->location() != storedLocation_ || placement_->size() != storedSize_) placement_->encode(object);
    return object;
}

} // namespace kestrin
