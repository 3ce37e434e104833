#pragma once

#include <QWidget>

namespace kestrin {

class Connection;
struct SettingsContext;

// The found devices under a connection's form: the section its family
// registered for it (the devices it may be pointed at), or nothing for a
// kind whose family finds none. Main thread.
class ConnectionsDiscovery : public QWidget {
    Q_OBJECT
public:
    ConnectionsDiscovery(SettingsContext& context, Connection& connection, QWidget* parent = nullptr);

    // None when nothing is shown.
    QWidget* section() const { return section_; }

private:
    QWidget* section_ = nullptr;
};

} // namespace kestrin
