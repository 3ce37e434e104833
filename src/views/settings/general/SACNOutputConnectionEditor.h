#pragma once

#include "models/network/ConnectionStatus.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QLabel;

namespace kestrin {

class AdaptiveLabeledContent;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;
class SACNOutputConnection;
class StepperRow;
class SwitchButton;

// The rows of the sACN status output, added to the caller's section: the
// switch with the status dot, the interface, the universe, the priority and
// the per-address priority. Each control writes its property of the output
// only when the operator edits it; the output's setters debounce and hand the
// change on. Edits made elsewhere (another window, an opened show) and the
// service's status show at once. Without a network model the interface row
// is left out. Main thread.
class SACNOutputConnectionEditor : public QObject {
    Q_OBJECT
public:
    SACNOutputConnectionEditor(SACNOutputConnection& connection, NetworkModel* networkModel, FormSection& section);

    // Red while disconnected or with errors, green while transmitting, the
    // secondary colour before a start and while switched off.
    static QColor statusDotColor(const ConnectionStatus& status);

    AdaptiveLabeledContent* enabledRow() const { return enabledRow_; }
    SwitchButton* enabledSwitch() const { return enabled_; }
    QLabel* statusDot() const { return dot_; }
    QColor shownDotColor() const { return dotColor_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    StepperRow* universeRow() const { return universe_; }
    StepperRow* priorityRow() const { return priority_; }
    AdaptiveLabeledContent* perSlotPriorityRow() const { return perSlotRow_; }
    SwitchButton* perSlotPrioritySwitch() const { return perSlot_; }

private:
    void refreshSwitches();
    void refreshStatus();

    QPointer<SACNOutputConnection> connection_;
    AdaptiveLabeledContent* enabledRow_;
    SwitchButton* enabled_;
    QLabel* dot_;
    QColor dotColor_;
    NetworkInterfaceRow* interface_ = nullptr;
    StepperRow* universe_;
    StepperRow* priority_;
    AdaptiveLabeledContent* perSlotRow_;
    SwitchButton* perSlot_;
};

} // namespace kestrin
