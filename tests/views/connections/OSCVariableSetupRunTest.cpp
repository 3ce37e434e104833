// The whole task of an operator, under Xvfb: add a custom OSC and a disguise
// connection from the settings window's add menu, type their ports and
// addresses in their editors, see the running handlers take the addresses,
// then edit a custom OSC, a disguise, a date/time and a show name and number
// widget on the widgets page.
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/customosc/model/CustomOSCConnectionHandler.h"
#include "families/customosc/views/CustomOSCConnectionEditor.h"
#include "families/customosc/views/CustomOSCWidgetEditor.h"
#include "families/datetime/views/DateTimeWidgetEditor.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/views/DisguiseConnectionEditor.h"
#include "families/disguise/views/DisguiseWidgetEditor.h"
#include "models/layout/composition/Composition.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetSectionControls.h"
#include "views/widgets/showinfo/ShowInfoWidgetEditor.h"

#include "support/Fixtures.h"
#include "support/Sockets.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Plays one long session in a single running application, with the settings window as the way in
// and the model objects as the check. connectionEditor() finds the form now in the detail pane,
// addFromMenu() adds a connection and waits for that form, and typeInto() enters a value and ends
// the edit. The widgets half adds its widgets through the composition and edits them through the
// page. Both panes follow the selection, so an editor pointer is used before the next connection
// or widget is chosen.
template <class Editor>
Editor* connectionEditor(SettingsHome& settings) {
    // qobject_cast passes null through, so this gives null while the pane is empty or shows
    // another kind's form. That makes it fit for polling.
    auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings.pageViews(SettingsRootItem::connections).detail);
    auto* editor = detail ? detail->editor() : nullptr;
    return editor ? qobject_cast<Editor*>(editor->form()) : nullptr;
}

// Adds a connection of the kind from the add menu and waits for its editor.
template <class C, class Editor>
std::pair<std::shared_ptr<C>, Editor*> addFromMenu(test::RunningApplication& app, SettingsHome& settings,
                                                   ConnectionKind kind) {
    auto& list = *qobject_cast<SettingsConnections*>(settings.pageViews(SettingsRootItem::connections).content);
    AddConnectionButton& add = *list.addButton();
    QAction* item = add.addMenu()->action(kind);
    EXPECT_NE(item, nullptr);
    // The empty pair holds two nulls, on which the ASSERT in the test stops.
    if (!item || !test::chooseFromMenu(add, *add.addMenu(), *item)) return {};
    // Takes the last connection in the document's list as the new one, so nothing else may add one
    // between the menu choice and this line.
    auto connection = std::dynamic_pointer_cast<C>(app.document().connections().back().connection);
    EXPECT_TRUE(connection);
    // The wait tells editors apart by type alone. That is enough here because the two calls add
    // different kinds; a second connection of one kind could be answered with the first one's
    // editor.
    EXPECT_TRUE(spinUntil([&] { return connectionEditor<Editor>(settings) != nullptr; }));
    return {connection, connectionEditor<Editor>(settings)};
}

template <class E>
void switchOn(E& editor) {
    // A click toggles, so it is sent when the box is off; otherwise it would switch the connection
    // off.
    if (!editor.enabledSection()->enabledRow()->toggle()->isChecked())
        QTest::mouseClick(editor.enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
}

void typeInto(QLineEdit* field, const QString& text) {
    test::retype(*field, text);
    // Return ends the edit, and the test reads the model straight afterwards without waiting.
    QTest::keyClick(field, Qt::Key_Return);
}

class OSCVariableSetupRunTest : public test::ApplicationRunTest {};

TEST_F(OSCVariableSetupRunTest, BothConnectionKindsAndEveryWidgetKindAreSetUpInTheSettings) {
    // On true the body ends before an application is made in this process.
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
    ASSERT_NE(settings, nullptr);

    const auto [custom, customEditor] =
        addFromMenu<CustomOSCConnection, CustomOSCConnectionEditor>(app, *settings, ConnectionKind::customOSC);
    ASSERT_TRUE(custom && customEditor);
    // Custom OSC is switched on because its running handler and its listening status are checked
    // below. The disguise connection is checked by its stored addresses and needs no switching on.
    switchOn(*customEditor);
    // Picked at run time, so the check for listening does not hang on one fixed port being free on
    // the machine.
    const auto port = test::freeUdpPort();
    typeInto(customEditor->portRow()->field()->lineEdit(), QString::number(port));
    typeInto(customEditor->addressRows()[0]->field()->lineEdit(), "/show/cue");
    EXPECT_EQ(custom->port(), port);
    EXPECT_EQ(custom->variables()[0].address(), "/show/cue");
    // The running handler takes the address after the connection's pause.
    const auto handler = [&] {
        // Asked anew at each poll, since the list can be empty until the network model has made
        // the handler.
        const auto list = app.coordinator.networkModel()->handlers(ConnectionKind::customOSC);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<CustomOSCConnectionHandler>(list.front());
    };
    // A missing handler counts as "not yet", so one wait covers both the making of the handler and
    // its taking of the address.
    ASSERT_TRUE(spinUntil([&] {
        const auto h = handler();
        if (!h) return false;
        for (const auto& [variable, values] : h->addressVariableArguments())
            if (variable.address() == "/show/cue") return true;
        return false;
    }, 5s));
    // With EXPECT, a port that does not open fails the test but still lets the disguise and widget
    // parts run.
    EXPECT_TRUE(spinUntil([&] { return custom->info().status() == ConnectionStatus::listening(); }, 5s));

    const auto [disguise, disguiseEditor] =
        addFromMenu<DisguiseConnection, DisguiseConnectionEditor>(app, *settings, ConnectionKind::disguise);
    ASSERT_TRUE(disguise && disguiseEditor);
    typeInto(disguiseEditor->addressRows()[1]->field()->lineEdit(), "/d3/showcontrol/layer/name");
    EXPECT_EQ(disguise->variables()[1].address(), "/d3/showcontrol/layer/name");
    // Nothing here typed this address. Finding it in the first variable shows that the edit of row
    // 1 reached variable 1 and left variable 0 alone.
    EXPECT_EQ(disguise->variables()[0].address(), "/d3/showcontrol/trackposition");

    // ---- The widgets page: one widget of each kind, each edited in its editor ----
    if (!app.document().activeComposition()) {
        // addComposition() gives an id, which composition() turns into the object; it must also be
        // activated before activeComposition() can return it.
        const auto made = app.document().composition(app.document().addComposition(Resolution(1920, 1080)));
        ASSERT_TRUE(made);
        app.document().activateComposition(made->id(), std::nullopt);
    }
    Composition* composition = app.document().activeComposition();
    ASSERT_NE(composition, nullptr);
    const auto customWidget = std::dynamic_pointer_cast<CustomOSCWidget>(composition->addWidget(WidgetKind::customOSC));
    const auto disguiseWidget = std::dynamic_pointer_cast<DisguiseWidget>(composition->addWidget(WidgetKind::disguise));
    const auto dateTime = std::dynamic_pointer_cast<DateTimeWidget>(composition->addWidget(WidgetKind::dateTime));
    const auto showInfo = std::dynamic_pointer_cast<ShowInfoWidget>(composition->addWidget(WidgetKind::showInfo));
    // One check for the four casts above, each of which is null if the kind made another class.
    ASSERT_TRUE(customWidget && disguiseWidget && dateTime && showInfo);
    auto& sidebar = *settings->sidebar();
    const auto& items = SettingsItems::allRootItems;
    // The index in allRootItems is used as the sidebar's row, so the sidebar must list its items
    // in that same order.
    const int row = int(std::find(items.begin(), items.end(), SettingsRootItem::widgets) - items.begin());
    // Item views take mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(sidebar.item(row)).center());
    auto* page = qobject_cast<SettingsWidgets*>(settings->pageViews(SettingsRootItem::widgets).content);
    auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings->pageViews(SettingsRootItem::widgets).detail);
    ASSERT_TRUE(page && detail);
    auto* list = page->list();
    const auto rowOf = [&](const QUuid& id) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(SettingsWidgetsList::idRole).toUuid() == id) return i;
        return -1;
    };
    // The widgets were added behind the page's back, so the list gets time to follow. The row
    // awaited is that of the widget added last.
    EXPECT_TRUE(spinUntil([&] { return rowOf(showInfo->id()) >= 0; }, 2s)) << list->count();
    const auto select = [&](const QUuid& id) -> QWidget* {
        // Kept for comparison and not dereferenced later, as the editor behind it may be gone by
        // then. Choosing a widget whose editor is already shown would run into the timeout and
        // give null.
        const auto* before = detail->editor();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(SettingsWidgetsList::idRole).toUuid() != id) continue;
            // A row scrolled out of view has its rectangle outside the viewport, where the click
            // would miss it.
            list->scrollToItem(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            break;
        }
        // An editor counts once it differs from the former one and has its kind-specific part,
        // which is what the caller casts.
        if (!spinUntil([&] { return detail->editor() && detail->editor() != before && detail->editor()->kindEditor(); },
                       2s))
            return nullptr;
        QCoreApplication::processEvents();
        return detail->editor()->kindEditor();
    };

    auto* customPattern = qobject_cast<CustomOSCWidgetEditor*>(select(customWidget->id()));
    ASSERT_NE(customPattern, nullptr);
    typeInto(customPattern->customLabelRow()->field()->lineEdit(), "Cue %1:1 %1@1");
    EXPECT_EQ(customWidget->variablePattern(), "Cue %1:1 %1@1");

    auto* disguisePattern = qobject_cast<DisguiseWidgetEditor*>(select(disguiseWidget->id()));
    ASSERT_NE(disguisePattern, nullptr);
    typeInto(disguisePattern->customLabelRow()->field()->lineEdit(), "Layer %2:1");
    EXPECT_EQ(disguiseWidget->variablePattern(), "Layer %2:1");

    auto* dateTimeEditor = qobject_cast<DateTimeWidgetEditor*>(select(dateTime->id()));
    ASSERT_NE(dateTimeEditor, nullptr);
    dateTimeEditor->stylePicker()->setFocus();
    // The check below asks that the style is no longer this one, not which style follows it.
    QTest::keyClick(dateTimeEditor->stylePicker(), Qt::Key_Down);
    EXPECT_NE(dateTime->style(), DateTimeWidget::Style::ddmmyy_hhmmssff12);

    auto* showInfoEditor = qobject_cast<ShowInfoWidgetEditor*>(select(showInfo->id()));
    ASSERT_NE(showInfoEditor, nullptr);
    showInfoEditor->stylePicker()->setFocus();
    // Here the exact style is named, so the test depends on nameNumber being one step down from
    // the style the picker starts on.
    QTest::keyClick(showInfoEditor->stylePicker(), Qt::Key_Down);
    EXPECT_EQ(showInfo->style(), ShowInfoWidget::Style::nameNumber);
    app.quit();
}

} // namespace
} // namespace kestrin
