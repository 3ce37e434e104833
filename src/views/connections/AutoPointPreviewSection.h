#pragma once

#include "views/forms/FormRow.h"

#include <QPointer>
#include <QTimer>

class QLabel;
class QVBoxLayout;

namespace kestrin {

class AutomationConnectionInput;

// The live list of a position input's tracked points: address, name (and
// the source system's where the input has one), position in millimetres and
// rotation in degrees; a placeholder while no point has arrived. Redrawn at
// most ten times a second whatever the source's rate. Texts from the network
// are plain text. Main thread.
class AutoPointPreviewSection : public FormSection {
    Q_OBJECT
public:
    // store: the handler's; none while the connection has no handler.
    explicit AutoPointPreviewSection(AutomationConnectionInput* store, QWidget* parent = nullptr);

    // Rows drawn now, for tests: one text per point, in the store's order.
    QStringList rowTexts() const;
    QLabel* placeholder() const { return placeholder_; }

private:
    void schedule();
    void redraw();
    void follow();

    QPointer<AutomationConnectionInput> store_;
    QLabel* placeholder_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QTimer redraw_;
    QStringList texts_;
};

// One point's row text.
class AutoPointObservable;
QString autoPointRowText(const AutoPointObservable& point, bool withSystemName);

} // namespace kestrin

class QUuid;
namespace kestrin {
class NetworkModel;
enum class ConnectionKind;
// The store of the live handler of the connection with this id, when it is a position input.
AutomationConnectionInput* automationInputFor(NetworkModel& model, ConnectionKind kind, const QUuid& connectionId);
} // namespace kestrin
