#pragma once

#include "views/connections/ConnectionEditorForm.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionMSCFilterSection.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace kestrin {

class ChoiceFieldRow;
class ConnectionEnabledSection;
class ETCResponseConnection;
class MultiTextField;
class NetworkInterfaceRow;
class NetworkModel;
class NumberFieldRow;
class StatusDot;
class SwitchButton;

// The join dot of an ETC Response connection: grey while disabled or while
// multicast is off, else green while joined and red while not. The help
// names the join by the handler's report alone.
IndicatorState etcResponseMulticastIndicator(bool enabled, bool isMulticast, bool multicastReady,
                                             const QString& hostname);

// The group address, the multicast switch and the join dot. The address
// takes edits only while the switch is on. Main thread.
class ETCResponseMulticastRow : public AdaptiveLabeledContent {
    Q_OBJECT
public:
    explicit ETCResponseMulticastRow(ETCResponseConnection& connection, QWidget* parent = nullptr);
    void refresh() override;
    MultiTextField* field() const { return field_; }
    SwitchButton* toggle() const { return toggle_; }
    StatusDot* indicator() const { return indicator_; }

private:
    QPointer<ETCResponseConnection> connection_;
    MultiTextField* field_;
    SwitchButton* toggle_;
    StatusDot* indicator_;
};

// The three MIDI Show Control filters over the connection's filter.
class ETCResponseConnectionMSCEditor : public ConnectionMSCFilterSection {
    Q_OBJECT
public:
    explicit ETCResponseConnectionMSCEditor(ETCResponseConnection& connection, QWidget* parent = nullptr);
};

// The settings of one ETC Response connection: enabled, status and name;
// the interface, the multicast row and the port; the gateway's format and
// line end; and, for the MIDI gateway, the show-control filters. Every row
// writes straight into the connection on an operator edit only and follows
// its changes; the connection debounces, applies and saves. Main thread.
class ETCResponseConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    ETCResponseConnectionEditor(ETCResponseConnection& connection, NetworkModel& networkModel,
                                QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ETCResponseMulticastRow* multicastRow() const { return multicast_; }
    NumberFieldRow* portRow() const { return port_; }
    ChoiceFieldRow* modelRow() const { return model_; }
    ChoiceFieldRow* terminatorRow() const { return terminator_; }
    // Present only while the gateway is MIDI.
    ETCResponseConnectionMSCEditor* mscSection() const { return msc_; }
    QLabel* mscFooter() const { return footer_; }

private:
    void refreshSections();

    QPointer<ETCResponseConnection> connection_;
    ConnectionEnabledSection* enabled_;
    NetworkInterfaceRow* interface_;
    ETCResponseMulticastRow* multicast_;
    NumberFieldRow* port_;
    ChoiceFieldRow* model_;
    ChoiceFieldRow* terminator_;
    ETCResponseConnectionMSCEditor* msc_;
    QLabel* footer_;
};

} // namespace kestrin
