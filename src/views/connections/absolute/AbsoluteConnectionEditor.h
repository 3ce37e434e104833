#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrin {

class AbsoluteConnection;
class ConnectionEnabledSection;
class ConnectionMulticastRow;
class ConnectionPortRow;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;

// The settings of one Absolute show controller feed: enabled, status and
// name; then the interface, the multicast group with its join dot and the
// port. Every row writes straight into the connection on an operator edit
// only and follows its changes, the dot also the handler's join reports;
// the connection debounces, applies and saves. Main thread.
class AbsoluteConnectionEditor : public QWidget {
    Q_OBJECT
public:
    AbsoluteConnectionEditor(NetworkModel& networkModel, AbsoluteConnection& connection, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* networkSection() const { return network_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionMulticastRow* multicastRow() const { return multicast_; }
    ConnectionPortRow* portRow() const { return port_; }

private:
    QPointer<AbsoluteConnection> connection_;
    ConnectionEnabledSection* enabled_;
    FormSection* network_;
    NetworkInterfaceRow* interface_;
    ConnectionMulticastRow* multicast_;
    ConnectionPortRow* port_;
};

} // namespace kestrin
