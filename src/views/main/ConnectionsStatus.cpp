#include "views/main/ConnectionsStatus.h"

#include "models/settings/PortableSettings.h"

#include <QVBoxLayout>

namespace kestrin {

ConnectionsStatus::ConnectionsStatus(PortableSettings& settings, Family family, QWidget* parent)
    : QWidget(parent), settings_(&settings), family_(family), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    const auto listChanged = family == Family::connection ? &PortableSettings::connectionsChanged
                                                          : &PortableSettings::actionsConnectionsChanged;
    connect(&settings, listChanged, this, &ConnectionsStatus::rebuild);
    rebuild();
}

std::vector<ConnectionStatusItem*> ConnectionsStatus::items() const {
    std::vector<ConnectionStatusItem*> result;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* item = qobject_cast<ConnectionStatusItem*>(rows_->itemAt(i)->widget())) result.push_back(item);
    return result;
}

void ConnectionsStatus::rebuild() {
    std::vector<ConnectionBase*> elements;
    if (settings_) {
        if (family_ == Family::connection) {
            for (const auto& element : settings_->connections())
                if (element.connection) elements.push_back(element.connection.get());
        } else {
            for (const auto& source : settings_->actionsConnections())
                if (source) elements.push_back(source.get());
        }
    }
    while (rows_->count() > 0) delete rows_->takeAt(0);
    QHash<QUuid, ConnectionStatusItem*> kept;
    for (auto* element : elements) {
        auto& info = element->info();
        auto* item = items_.take(info.runningId());
        if (!item) {
            item = new ConnectionStatusItem(info, element->id(), family_, this);
            connect(item, &ConnectionStatusItem::settingsRequested, this, &ConnectionsStatus::settingsRequested);
        }
        kept.insert(info.runningId(), item);
        rows_->addWidget(item);
    }
    // Rows whose element left the list.
    for (auto* gone : std::as_const(items_)) delete gone;
    items_ = std::move(kept);
    updateGeometry();
}

} // namespace kestrin
