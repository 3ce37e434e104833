#pragma once

#include "app/ui/MainInspectorPage.h"
#include "app/ui/Route.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace kestrin {

class AutoPointGrid;
class AutomationConnectionInput;

// The live preview of a position input's tracked points: one block per
// point (see AutoPointGrid) that a press selects, with a context menu that
// makes a widget of the point; a placeholder while the handler has no point
// yet, and nothing under the header while there is no running handler. In a
// connection's editor at compact width the blocks give way to one row with
// the number of points, which leads to the connection's tracked-points page.
// Redrawn at most ten times a second whatever the source's rate. The store
// publishes its points to the main thread only while a section follows it.
// Main thread.
class AutoPointPreviewSection : public FormSection {
    Q_OBJECT
public:
    // Makes a widget bound to the connection for the point of that address.
    using MakeWidget = std::function<void(const QString& address)>;
    // The store of the running handler to show; none while there is none.
    using FindStore = std::function<AutomationConnectionInput*()>;
    // makeWidget: the blocks' menu entry; none: blocks without a menu.
    explicit AutoPointPreviewSection(FindStore findStore, MakeWidget makeWidget = {}, QWidget* parent = nullptr);
    // Over one store that stays.
    explicit AutoPointPreviewSection(AutomationConnectionInput* store, MakeWidget makeWidget = {},
                                     QWidget* parent = nullptr);
    ~AutoPointPreviewSection() override;

    // Looks for the store again (the handlers or the connection changed).
    void refind();
    AutomationConnectionInput* store() const;

    // Compact: the count row in a connection's editor, the blocks in two
    // columns elsewhere; none counts as regular.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    // The connection whose tracked-points page the count row leads to; set,
    // the section is a connection editor's.
    void setConnectionId(const QUuid& connectionId);
    // The count row's destination: the tracked points of the connection.
    std::optional<Route> route() const;

    AutoPointGrid* grid() const { return grid_; }
    QLabel* placeholder() const { return placeholder_; }
    // The compact row and the number of points it shows.
    FormRow* countRow() const { return countRow_; }
    QPushButton* countButton() const { return count_; }
    // One line per block drawn now, for tests and logs: heading lines, then
    // the position and the rotation, in the store's order.
    QStringList rowTexts() const;

Q_SIGNALS:
    // The count row was pressed: the settings window opens the route.
    void navigate(const Route& route);

private:
    void schedule();
    void redraw();
    void follow();

    void stopFollowing();

    FindStore findStore_;
    QPointer<AutomationConnectionInput> store_;
    MakeWidget makeWidget_;
    QLabel* placeholder_;
    AutoPointGrid* grid_;
    FormRow* countRow_;
    QPushButton* count_;
    std::optional<QUuid> connectionId_;
    bool compact_ = false;
    QTimer redraw_;
};

} // namespace kestrin

class QUuid;
namespace kestrin {
class NetworkModel;
enum class ConnectionKind;
class Connection;
struct SettingsContext;
// Makes a position widget of the connection's kind in the show's active
// composition, bound to the connection and following the point of the
// address, then selects it on the widgets page and brings the settings
// window to the front; nothing without an active composition.
AutoPointPreviewSection::MakeWidget autoPointWidgetMaker(SettingsContext& context,
                                                         std::weak_ptr<Connection> connection);
// The store of the live handler of the connection with this id, when it is a position input.
AutomationConnectionInput* automationInputFor(NetworkModel& model, ConnectionKind kind, const QUuid& connectionId);
// The preview of a position connection's editor: it shows the first running
// handler of the connection while the connection is enabled, and looks again
// whenever the kind's handlers or the connection's settings change.
AutoPointPreviewSection* makeAutoPointPreview(NetworkModel& model, Connection& connection,
                                              AutoPointPreviewSection::MakeWidget makeWidget, QWidget* parent);
} // namespace kestrin
