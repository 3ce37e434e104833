#pragma once

#include "views/main/ConnectionStatusObserver.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <optional>

namespace kestrin {

class PortableSettings;

// The header icon of the sidebar's connections or actions-sources section:
// its symbol in the group's summary colour (red or green), or in the
// secondary colour when the document gives none. Main thread.
class ConnectionsStatusIcon : public QLabel {
    Q_OBJECT
public:
    using Family = ConnectionStatusItem::Family;

    ConnectionsStatusIcon(PortableSettings& settings, Family family, QWidget* parent = nullptr);

    // The colour drawn: the summary colour or the secondary colour.
    const QColor& color() const { return color_; }

private:
    void redraw();

    QPointer<PortableSettings> settings_;
    Family family_;
    ConnectionStatusObserver observer_;
    QColor color_;
};

} // namespace kestrin
