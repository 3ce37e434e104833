#pragma once

#include "foundation/Debouncer.h"
#include "foundation/UuidIndex.h"
#include "models/layout/widgets/WidgetKind.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kestrin {

class Widget;
class LegacyWidget;

// (old id, new id) pairs a composition hands its widgets when it renews their
// ids, in stored order. A stored list may name an id many times: the first pair
// of an old id is the one that counts, found through an index so that reading
// a long list never scans it.
class WidgetMigrationIds {
public:
    using Pair = std::pair<QUuid, QUuid>;

    WidgetMigrationIds() = default;
    WidgetMigrationIds(std::initializer_list<Pair> pairs) {
        for (const auto& [oldId, newId] : pairs) add(oldId, newId);
    }

    void add(const QUuid& oldId, const QUuid& newId);
    // The new id of the first pair for id, or id itself when none names it.
    QUuid renewed(const QUuid& id) const;

    // The pairs in stored order.
    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }

private:
    std::vector<Pair> pairs_;
    UuidMap<QUuid> first_;
};

// Identity, kind, name and enabled flag of every widget, with its 0.2 s
// interaction debouncer. Equal by id. Main thread.
class WidgetCommon : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds interactionInterval{200};

    WidgetCommon(QUuid id, WidgetKind kind, QString name, bool enabled, bool editable);
    // "id" (renewed through the pairs), "name", "enabled"; all required.
    static std::unique_ptr<WidgetCommon> decode(const nlohmann::ordered_json& object, WidgetKind kind,
                                                const WidgetMigrationIds& idMap);
    // The name follows the new kind when the source still bore its kind's title.
    static std::unique_ptr<WidgetCommon> converting(Widget& source, WidgetKind kind, QUuid id);
    static std::unique_ptr<WidgetCommon> legacy(const LegacyWidget& legacy, WidgetKind kind);
    // A copy's part: a new id, the source's name, the given enabled flag, editable.
    static std::unique_ptr<WidgetCommon> duplicating(const WidgetCommon& source, bool enabled);

    void encode(nlohmann::ordered_json& object) const;

    Widget* widget() const noexcept { return widget_; }
    void setWidget(Widget* widget);
    const QUuid& runningId() const noexcept { return runningId_; }
    const QUuid& id() const noexcept { return id_; }
    WidgetKind kind() const noexcept { return kind_; }
    const QString& name() const noexcept { return name_; }
    void setName(const QString& name);
    const QString& listSubtitle() const noexcept { return listSubtitle_; }
    void setListSubtitle(const QString& subtitle);
    bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    bool editable() const noexcept { return editable_; }
    Debouncer& interactionDebouncer() noexcept { return debouncer_; }

Q_SIGNALS:
    void widgetChanged();
    void nameChanged();
    void listSubtitleChanged();
    void enabledChanged();
    // The widget was taken into, moved to or detached from a composition.
    void compositionChanged();

private:
    Widget* widget_ = nullptr;
    const QUuid runningId_ = QUuid::createUuid();
    QUuid id_;
    WidgetKind kind_;
    QString name_;
    QString listSubtitle_;
    bool enabled_;
    bool editable_;
    Debouncer debouncer_{interactionInterval};
};

} // namespace kestrin
