#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrin {

class ConnectionCueObservationSection;
class ConnectionEnabledSection;
class ConnectionMulticastRow;
class ConnectionPortRow;
class HudsonConnection;
class NetworkInterfaceRow;
class NetworkModel;

// The settings of one Hudson connection: enabled, status and name; the
// interface, the multicast group with its join dot and the port; and the
// cue states the widgets follow. Every control writes straight into the
// connection on an operator edit only and follows its changes (the join dot
// follows the handler's report); the connection debounces, applies and
// saves. Main thread.
class HudsonConnectionEditor : public QWidget {
    Q_OBJECT
public:
    HudsonConnectionEditor(HudsonConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionMulticastRow* multicastRow() const { return multicast_; }
    ConnectionPortRow* portRow() const { return port_; }
    ConnectionCueObservationSection* cueObservationSection() const { return cueObservation_; }

private:
    ConnectionEnabledSection* enabled_;
    NetworkInterfaceRow* interface_;
    ConnectionMulticastRow* multicast_;
    ConnectionPortRow* port_;
    ConnectionCueObservationSection* cueObservation_;
};

} // namespace kestrin
