#pragma once

#include "views/connections/ConnectionEditorForm.h"
#include "views/connections/ConnectionEditorRows.h"

#include <QPointer>

namespace kestrin {

class ConnectionEnabledSection;
class ConnectionHostRow;
class DiGiCoConnection;
class NetworkInterfaceRow;
class NetworkModel;
class NumberFieldRow;

// The settings of one DiGiCo console: enabled, status and name; the
// interface we listen on, the console's host, the port we send the queries
// to and the port its replies come back on. Every row writes into the
// connection on an operator edit only and follows its changes. Main thread.
class DiGiCoConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    DiGiCoConnectionEditor(DiGiCoConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionHostRow* hostRow() const { return host_; }
    NumberFieldRow* sendPortRow() const { return sendPort_; }
    NumberFieldRow* receivePortRow() const { return receivePort_; }

private:
    QPointer<DiGiCoConnection> connection_;
    ConnectionEnabledSection* enabled_;
    NetworkInterfaceRow* interface_;
    ConnectionHostRow* host_;
    NumberFieldRow* sendPort_;
    NumberFieldRow* receivePort_;
};

} // namespace kestrin
