// The whole task of an operator, under Xvfb: add a cue-light connection from
// the settings window's add menu, switch it to OSC over UDP, type its port
// and a second light, see the running handler take the light and a level
// sent to it; then build a grid of groups, slots and a blank in the
// cue-light widget's editor on the widgets page.
#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/model/CueLightConnectionHandler.h"
#include "families/cuelight/views/CueLightConnectionEditor.h"
#include "families/cuelight/views/CueLightWidgetEditor.h"
#include "models/layout/composition/Composition.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

namespace kestrin {
namespace cue_light_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Replaces the field's text and presses Return, which ends the edit; the callers then check or use
// the committed value.
void typeInto(QLineEdit* field, const QString& text) {
    test::retype(*field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class CueLightSetupRunTest : public test::ApplicationRunTest {};

TEST_F(CueLightSetupRunTest, AConnectionAndAGridAreSetUpInTheSettings) {
    // When this returns true there is nothing left to do in this process, so the test ends before
    // an application is started.
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
    ASSERT_NE(settings, nullptr);

    auto& connections = *qobject_cast<SettingsConnections*>(settings->pageViews(SettingsRootItem::connections).content);
    AddConnectionButton& add = *connections.addButton();
    QAction* item = add.addMenu()->action(ConnectionKind::cueLight);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(test::chooseFromMenu(add, *add.addMenu(), *item));
    // The connection just added is taken from the end of the document's list, so this relies on
    // the menu appending it.
    const auto connection = std::dynamic_pointer_cast<CueLightConnection>(app.document().connections().back().connection);
    ASSERT_TRUE(connection);
    // Gives the form only when the detail pane, its editor and a form of the cue-light type are
    // all there, and null before that. The wait below can therefore poll it without touching a
    // page that is not built yet.
    const auto editorShown = [&]() -> CueLightConnectionEditor* {
        auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings->pageViews(SettingsRootItem::connections).detail);
        auto* editor = detail ? detail->editor() : nullptr;
        return editor ? qobject_cast<CueLightConnectionEditor*>(editor->form()) : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return editorShown() != nullptr; }));
    auto* editor = editorShown();
    auto* enable = editor->enabledSection()->enabledRow()->toggle();
    // A click toggles, so it is sent only when the box is unchecked; otherwise it would switch the
    // connection off.
    if (!enable->isChecked()) enable->click();
    ASSERT_TRUE(connection->enabled());
    auto* method = editor->methodRow()->picker();
    method->setCurrentIndex(method->findText(CueLightConnection::label(CueLightConnection::Method::oscUdp)));
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand.
    Q_EMIT method->activated(method->currentIndex());
    // The port is picked at run time, so the test does not depend on a fixed port being unused on
    // the machine.
    const auto port = test::freeUdpPort();
    typeInto(editor->portRow()->field()->lineEdit(), QString::number(port));
    QTest::mouseClick(editor->addLightButton(), Qt::LeftButton);
    ASSERT_EQ(editor->lightRows().size(), 2u);
    // The light added with the button has a suggested text, which is replaced here; the OSC
    // message sent later is addressed to 4/2.
    typeInto(editor->lightRows()[1].field, QStringLiteral("4/2"));
    EXPECT_EQ(connection->addresses()[1].value, QStringLiteral("4/2"));

    // The running handler takes the light after the connection's pause, and its level.
    const auto handler = [&] {
        // The handler is looked up anew on every poll, since there may be none yet; until then the
        // result is null.
        const auto list = app.coordinator.networkModel()->handlers(ConnectionKind::cueLight);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<CueLightConnectionHandler>(list.front());
    };
    // Nothing can be received before the handler listens, so sending waits for this status. If the
    // wait fails, the message shows the switch, method, port, status and error, which tells a
    // wrong setting from a socket that would not open.
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 5s))
        << connection->enabled() << " " << int(connection->method()) << " " << connection->port() << " "
        << int(connection->info().status().statusCase()) << " " << connection->info().status().error().value_or(QString()).toStdString();
    // The message is sent again in every round, because UDP does not promise delivery. A round may
    // thus see the level set by an earlier one, which does no harm since the level is the same.
    ASSERT_TRUE(spinUntil([&] {
        // The type letter f makes the argument a float32, the only kind that is read as a level.
        test::runProgram({"oscsend", "127.0.0.1", std::to_string(port), "/kestrin/cuelight/4/2", "f", "1"}, 5s);
        const auto h = handler();
        const auto lights = h ? h->lights() : CueLightLights{};
        // Both lights must be there, and the message must have reached the second one, 4/2.
        return lights.size() == 2 && lights[1].level == 1.0;
    }, 10s));

    // ---- the widgets page: a grid of two groups and a blank ----
    if (!app.document().activeComposition()) {
        // The widget needs a composition to live in, so one is made and activated when the
        // document has none active.
        const auto made = app.document().composition(app.document().addComposition(Resolution(1920, 1080)));
        ASSERT_TRUE(made);
        app.document().activateComposition(made->id(), std::nullopt);
    }
    Composition* composition = app.document().activeComposition();
    ASSERT_NE(composition, nullptr);
    const auto grid = std::dynamic_pointer_cast<CueLightWidget>(composition->addWidget(WidgetKind::cueLight));
    ASSERT_TRUE(grid);
    auto& sidebar = *settings->sidebar();
    const auto& items = SettingsItems::allRootItems;
    // The sidebar row is worked out from the item's place in allRootItems, so the sidebar must
    // list its items in that same order.
    const int row = int(std::find(items.begin(), items.end(), SettingsRootItem::widgets) - items.begin());
    // The click goes to the viewport, because that is the widget of an item view that receives the
    // mouse.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(sidebar.item(row)).center());
    auto* page = qobject_cast<SettingsWidgets*>(settings->pageViews(SettingsRootItem::widgets).content);
    auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings->pageViews(SettingsRootItem::widgets).detail);
    ASSERT_TRUE(page && detail);
    auto* list = page->list();
    // The list may show the new widget late, so every round searches it again by id. The round
    // succeeds only when the click has brought up the cue-light editor.
    ASSERT_TRUE(spinUntil([&] {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(SettingsWidgetsList::idRole).toUuid() == grid->id()) {
                // The rectangle of a row out of view lies outside the viewport, and a click there
                // would miss it.
                list->scrollToItem(list->item(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                return detail->editor() && qobject_cast<CueLightWidgetEditor*>(detail->editor()->kindEditor());
            }
        return false;
    }, 3s));
    auto* gridEditor = qobject_cast<CueLightWidgetEditor*>(detail->editor()->kindEditor());
    ASSERT_NE(gridEditor, nullptr);
    QTest::mouseClick(gridEditor->addBlankButton(), Qt::LeftButton);
    QTest::mouseClick(gridEditor->addGroupButton(), Qt::LeftButton);
    // A new grid has one group with one slot, which makes two rows; the blank adds one, and the
    // new group with its slot two more.
    ASSERT_TRUE(spinUntil([&] { return gridEditor->groupList()->rows().size() == 5; }, 2s));
    auto* addSlot = gridEditor->groupList()->findChildren<QToolButton*>(QStringLiteral("cueLightAddSlotButton")).front();
    QTest::mouseClick(addSlot, Qt::LeftButton);
    // The name field is fetched after this wait, so it belongs to the rows that already show the
    // second slot.
    ASSERT_TRUE(spinUntil([&] { return gridEditor->groupList()->rows().size() == 6; }, 2s));
    auto* name = gridEditor->groupList()->findChildren<QLineEdit*>(QStringLiteral("cueLightGroupNameField")).front();
    typeInto(name, QStringLiteral("Stage manager"));
    ASSERT_EQ(grid->groups().size(), 3u);
    EXPECT_EQ(grid->groups()[0]->name(), QStringLiteral("Stage manager"));
    // The first group began with one slot and got the other from its add button.
    EXPECT_EQ(grid->groups()[0]->slots()->size(), 2u);
    EXPECT_TRUE(grid->groups()[1]->isBlank());
    // When this group was added, light 1 was already taken by the first group. Counting on would
    // have given 2; the blank between them makes it 1.
    EXPECT_EQ(grid->groups()[2]->slots()->front()->light(), 1) << "after a blank the numbers start over";
    app.quit();
}

} // namespace
} // namespace cue_light_setup_run_test
} // namespace kestrin
