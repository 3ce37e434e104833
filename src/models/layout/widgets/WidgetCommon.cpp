/*
 * Holds a widget's identity: built from stored JSON, another widget, a legacy overlay or a copy,
 * then edited through setters and written back by encode. Setters store the value and emit their
 * signal first, and only then tell the widget. Until setWidget has linked the part, edits change
 * and signal but are reported to no widget.
 */
#include "models/layout/widgets/WidgetCommon.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/Widget.h"

namespace kestrin {

void WidgetMigrationIds::add(const QUuid& oldId, const QUuid& newId) {
    pairs_.emplace_back(oldId, newId);
    first_.emplace(oldId, newId); // keeps the first
}

QUuid WidgetMigrationIds::renewed(const QUuid& id) const {
    const auto found = first_.find(id);
    return found == first_.end() ? id : found->second;
}

WidgetCommon::WidgetCommon(QUuid id, WidgetKind kind, QString name, bool enabled, bool editable)
    : id_(id), kind_(kind), name_(std::move(name)), enabled_(enabled), editable_(editable) {}

std::unique_ptr<WidgetCommon> WidgetCommon::decode(const nlohmann::ordered_json& object, WidgetKind kind,
                                                   const WidgetMigrationIds& idMap) {
    const auto text = stored::toString(stored::require(object, "id"), "id");
    QUuid id = QUuid::fromString(QString::fromStdString(text));
    // fromString yields a null id for malformed text instead of failing, so the error is raised
    // here, before the id is looked up for renewal.
    if (id.isNull()) throw StoredValueError("\"id\" is not a UUID.");
    id = idMap.renewed(id);
    const auto name = stored::toString(stored::require(object, "name"), "name");
    const bool enabled = stored::toBool(stored::require(object, "enabled"), "enabled");
    return std::make_unique<WidgetCommon>(id, kind, QString::fromStdString(name), enabled, true);
}

std::unique_ptr<WidgetCommon> WidgetCommon::converting(Widget& source, WidgetKind kind, QUuid id) {
    // A name that differs from the kind's title counts as chosen and is carried over unchanged.
    // The converted widget starts disabled, whatever the source was.
    const bool bearsTitle = source.name() == title(source.kind()).resolved();
    return std::make_unique<WidgetCommon>(id, kind, bearsTitle ? title(kind).resolved() : source.name(), false,
                                          source.common().editable());
}

std::unique_ptr<WidgetCommon> WidgetCommon::legacy(const LegacyWidget& legacy, WidgetKind kind) {
    return std::make_unique<WidgetCommon>(legacy.id, kind, legacy.name, legacy.enabled, true);
}

std::unique_ptr<WidgetCommon> WidgetCommon::duplicating(const WidgetCommon& source, bool enabled) {
    return std::make_unique<WidgetCommon>(QUuid::createUuid(), source.kind_, source.name_, enabled, true);
}

void WidgetCommon::encode(nlohmann::ordered_json& object) const {
    // Qt writes UUIDs in lower case, and the stored form is upper case without braces.
    object["id"] = id_.toString(QUuid::WithoutBraces).toUpper().toStdString();
    object["name"] = name_.toStdString();
    object["enabled"] = enabled_;
}

void WidgetCommon::setWidget(Widget* widget) {
    widget_ = widget;
    Q_EMIT widgetChanged();
}

void WidgetCommon::setName(const QString& name) {
    if (name != name_) {
        name_ = name;
        Q_EMIT nameChanged();
    }
    // Outside the comparison on purpose of order: assigning the same name emits no signal but
    // still reports an edit.
    if (widget_) widget_->notifyChangeDebounced();
}

void WidgetCommon::setListSubtitle(const QString& subtitle) {
    // The subtitle is not encoded, so a change is signalled without reporting an edit to the
    // widget.
    if (subtitle == listSubtitle_) return;
    listSubtitle_ = subtitle;
    Q_EMIT listSubtitleChanged();
}

void WidgetCommon::setEnabled(bool enabled) {
    if (enabled != enabled_) {
        enabled_ = enabled;
        Q_EMIT enabledChanged();
    }
    if (widget_) widget_->enabledDidChange();
}

} // namespace kestrin
