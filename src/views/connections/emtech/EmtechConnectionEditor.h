#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrin {

class ConnectionCueObservationSection;
class ConnectionEnabledSection;
class ConnectionMulticastRow;
class ConnectionPortRow;
class EmtechConnection;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;

// The settings of one Emtech show controller feed: enabled, status and
// name; the interface, the multicast group with its join dot and the port;
// and the player states whose cues the cue widgets show. Every control
// writes straight into the connection on an operator edit only and follows
// its changes; the connection debounces, applies and saves. Main thread.
class EmtechConnectionEditor : public QWidget {
    Q_OBJECT
public:
    EmtechConnectionEditor(EmtechConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* networkSection() const { return network_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionMulticastRow* multicastRow() const { return multicast_; }
    ConnectionPortRow* portRow() const { return port_; }
    ConnectionCueObservationSection* cueObservationSection() const { return observation_; }

private:
    QPointer<EmtechConnection> connection_;
    ConnectionEnabledSection* enabled_;
    FormSection* network_;
    NetworkInterfaceRow* interface_;
    ConnectionMulticastRow* multicast_;
    ConnectionPortRow* port_;
    ConnectionCueObservationSection* observation_;
};

} // namespace kestrin
