/*
 * Draws the section icon in the document's summary colour and redraws it when the observer reports
 * a change.
 */
#include "views/main/MainSidebarStatusIcon.h"

#include "models/settings/PortableSettings.h"
#include "views/common/ConnectionStatusStyle.h"

namespace kestrin {

ConnectionsStatusIcon::ConnectionsStatusIcon(PortableSettings& settings, Family family, QWidget* parent)
    : QLabel(parent), settings_(&settings), family_(family), observer_(settings, family) {
    setFixedSize(18, 18);
    connect(&observer_, &ConnectionStatusObserver::changed, this, &ConnectionsStatusIcon::redraw);
    redraw();
}

void ConnectionsStatusIcon::redraw() {
    std::optional<QColor> summary;
    if (settings_)
        summary = family_ == Family::connection ? settings_->connectionsStatusColor()
                                                : settings_->actionsConnectionsStatusColor();
    const QColor colour = summary ? *summary : ConnectionStatusStyle::secondary();
    // An unchanged colour needs no new drawing, since the family is fixed at construction. The
    // pixmap test keeps the first call from returning before anything is drawn.
    if (colour == color_ && pixmap().isNull() == false) return;
    color_ = colour;
    const auto symbol = family_ == Family::connection ? AppSymbol::connections : AppSymbol::actions;
    setPixmap(ConnectionStatusStyle::symbol(symbol, color_, QSize(16, 16)));
}

} // namespace kestrin
