#pragma once

#include "views/forms/FormRow.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrin {

class AutomationConnectionInput;

// The live list of a position input's tracked points: address, name (and
// the source system's where the input has one), position in millimetres and
// rotation in degrees; a placeholder while no point has arrived. Redrawn at
// most ten times a second whatever the source's rate. The store publishes
// its points to the main thread only while a section follows it. Texts from
// the network are plain text. Main thread.
class AutoPointPreviewSection : public FormSection {
    Q_OBJECT
public:
    // Makes a widget bound to the connection for the point of that address.
    using MakeWidget = std::function<void(const QString& address)>;
    // store: the handler's; none while the connection has no handler.
    // makeWidget: each row's button; none: rows without one.
    explicit AutoPointPreviewSection(AutomationConnectionInput* store, MakeWidget makeWidget = {},
                                     QWidget* parent = nullptr);
    ~AutoPointPreviewSection() override;

    // Rows drawn now, for tests: one text per point, in the store's order.
    QStringList rowTexts() const;
    QLabel* placeholder() const { return placeholder_; }
    // The row's button, for tests; null past the rows shown.
    QPushButton* makeWidgetButton(int row) const;

private:
    void schedule();
    void redraw();
    void follow();

    QPointer<AutomationConnectionInput> store_;
    MakeWidget makeWidget_;
    QStringList addresses_;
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
class Connection;
class PortableSettings;
enum class WidgetKind;
// A widget of the kind in the show's active composition, bound to the
// connection, following the point of the address; nothing without one.
AutoPointPreviewSection::MakeWidget autoPointWidgetMaker(PortableSettings& document, WidgetKind kind,
                                                         std::weak_ptr<Connection> connection);
// The store of the live handler of the connection with this id, when it is a position input.
AutomationConnectionInput* automationInputFor(NetworkModel& model, ConnectionKind kind, const QUuid& connectionId);
} // namespace kestrin
