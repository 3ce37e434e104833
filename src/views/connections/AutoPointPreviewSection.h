#pragma once

#include "app/ui/MainInspectorPage.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace kestrin {

class AutoPointGrid;
class AutomationConnectionInput;

// The live preview of a position input's tracked points: one block per
// point (see AutoPointGrid) that a press selects, with a context menu that
// makes a widget of the point; a placeholder while the handler has no point
// yet, and nothing under the header while there is no running handler.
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

    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);

    AutoPointGrid* grid() const { return grid_; }
    QLabel* placeholder() const { return placeholder_; }
    // One line per block drawn now, for tests and logs: heading lines, then
    // the position and the rotation, in the store's order.
    QStringList rowTexts() const;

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
