// The PosiStageNet, OTP and sACN input editors over the running
// application: made through the registry they write nothing when shown,
// their own rows write the operator's edit only, and the point preview of
// the position inputs follows the handler's store live.
#include "families/otp/model/OTPConnection.h"
#include "families/otp/views/OTPConnectionEditor.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/model/PSNConnectionHandler.h"
#include "families/psn/views/PSNConnectionEditor.h"
#include "families/psn/widgets/PSNWidget.h"
#include "models/layout/composition/Composition.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/views/SACNConnectionEditor.h"
#include "foundation/LocalizedStringResource.h"
#include "views/connections/AutoPointGrid.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/connections/ConnectionEditorTest.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class PSNEditorTest : public test::ConnectionEditorTest<PSNConnection, PSNConnectionEditor> {};

TEST_F(PSNEditorTest, UnitsAreWrittenOnlyWhenPickedAndThePreviewMovesLive) {
    connection->setEnabled(true);
    edits->clear();
    open();
    EXPECT_EQ(edits->count(), 0);
    EXPECT_EQ(editor->positionUnitsRow()->label()->text(), localized("CONNECTION_PSN_POSITION_UNITS_LABEL"));
    EXPECT_EQ(editor->rotationUnitsRow()->label()->text(), localized("CONNECTION_PSN_ROTATION_UNITS_LABEL"));
    EXPECT_EQ(editor->positionUnitsRow()->picker()->currentText(), "Meters (Default)");
    pick(editor->positionUnitsRow()->picker(), "Feet");
    EXPECT_EQ(connection->sourcePositionUnits(), AutoPoint::SourcePositionUnits::feet);
    EXPECT_EQ(connection->sourceRotationUnits(), AutoPoint::SourceRotationUnits::radians);

    auto* preview = editor->previewSection();
    EXPECT_TRUE(preview->placeholder()->isVisible());
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::psn);
    ASSERT_EQ(handlers.size(), 1u);
    auto psn = std::dynamic_pointer_cast<PSNConnectionHandler>(handlers.front());
    ASSERT_TRUE(psn);
    EXPECT_EQ(preview->store(), &psn->automationInput());
    auto feed = [&](double x) {
        AutoPoint point;
        point.address = "7";
        point.position = {x, 0, 0};
        PSNConnectionHandler::queue()->sync([&] { psn->automationInput().receivePoints({point}, false, false); });
    };
    feed(500);
    ASSERT_TRUE(test::spinUntil([&] { return preview->rowTexts().size() == 1; }));
    EXPECT_EQ(preview->rowTexts().front(), "|7|500 0 0|0 0 0");
    EXPECT_FALSE(preview->placeholder()->isVisible());
    feed(-20.6);
    ASSERT_TRUE(test::spinUntil([&] { return preview->rowTexts().front() == "|7|-21 0 0|0 0 0"; }));
    EXPECT_EQ(edits->count(), 1); // the unit picked, nothing else

    // Without an active composition the menu's entry does nothing.
    auto* grid = preview->grid();
    const auto chooseCreate = [&] {
        const QPoint at = grid->blockRect(0).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QCoreApplication::sendEvent(grid, &event);
        if (!grid->contextMenu() || grid->contextMenu()->actions().size() != 1) return false;
        grid->contextMenu()->actions().front()->trigger();
        grid->contextMenu()->close();
        return true;
    };
    ASSERT_TRUE(chooseCreate());
    EXPECT_EQ(scene->settingsWidgetsItems().size(), 0u);

    // The point becomes a PSN widget of the show, bound to this connection,
    // selected on the widgets page of the settings window, which comes up.
    document->activateComposition(document->addComposition(Resolution(1920, 1080)), std::nullopt);
    auto* composition = document->activeComposition();
    ASSERT_NE(composition, nullptr);
    QWidget settingsWindow;
    settingsWindow.setObjectName("settings");
    EXPECT_FALSE(settingsWindow.isVisible());
    const auto before = composition->widgets().size();
    ASSERT_TRUE(chooseCreate());
    ASSERT_EQ(composition->widgets().size(), before + 1);
    auto* made = dynamic_cast<PSNWidget*>(composition->widgets().back().get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->address(), "7");
    EXPECT_EQ(made->connection()->connectionId(), connection->id());
    EXPECT_EQ(scene->settingsSidebarItem(), SettingsRootItem::widgets);
    EXPECT_EQ(scene->settingsWidgetsItems(), std::set<SettingsWidgetsItem>{SettingsWidgetsItem::widget(made->id())});
    EXPECT_TRUE(settingsWindow.isVisible());
}

TEST_F(PSNEditorTest, AtCompactWidthThePreviewIsOneRowCountingThePointsThatLeadsToThem) {
    connection->setEnabled(true);
    open();
    auto* preview = editor->previewSection();
    preview->setHorizontalSizeClass(HorizontalSizeClass::compact);
    ASSERT_TRUE(preview->countRow()->isVisible());
    EXPECT_EQ(preview->countRow()->label()->text(), localized("CONNECTION_COMMON_TRACKER_PREVIEW_BUTTON_TITLE"));
    EXPECT_EQ(preview->countButton()->text(), "0");
    EXPECT_FALSE(preview->placeholder()->isVisible());
    EXPECT_FALSE(preview->grid()->isVisible());

    // The count follows the points, in plain digits.
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::psn);
    ASSERT_EQ(handlers.size(), 1u);
    auto psn = std::dynamic_pointer_cast<PSNConnectionHandler>(handlers.front());
    ASSERT_TRUE(psn);
    std::vector<AutoPoint> many(1200);
    for (std::size_t i = 0; i < many.size(); ++i) many[i].address = QString::number(i + 1);
    PSNConnectionHandler::queue()->sync([&] { psn->automationInput().receivePoints(many, false, false); });
    EXPECT_TRUE(test::spinUntil([&] { return preview->countButton()->text() == "1200"; }))
        << preview->countButton()->text().toStdString();
    EXPECT_FALSE(preview->grid()->isVisible());

    // Pressed, it asks for the connection's tracked-points page.
    std::vector<Route> asked;
    QObject::connect(preview, &AutoPointPreviewSection::navigate, [&](const Route& route) { asked.push_back(route); });
    QTest::mouseClick(preview->countButton(), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<Route>{Route::connectionDestination(
                         SettingsConnectionDestination::automationInputs(connection->id()))});

    // Regular again: the blocks; disabled: nothing under the header.
    preview->setHorizontalSizeClass(std::nullopt);
    EXPECT_FALSE(preview->countRow()->isVisible());
    EXPECT_TRUE(preview->grid()->isVisible());
    preview->setHorizontalSizeClass(HorizontalSizeClass::compact);
    connection->setEnabled(false);
    EXPECT_TRUE(test::spinUntil([&] { return !preview->countRow()->isVisible(); }));
    EXPECT_FALSE(preview->grid()->isVisible());
    EXPECT_FALSE(preview->placeholder()->isVisible());
}

// The store publishes to the main thread only while a preview follows it:
// one opened late shows at once what arrived before it, and closing it
// stops the publishing.
TEST_F(PSNEditorTest, APreviewOpenedLateShowsThePointsAlreadyHeld) {
    connection->setEnabled(true);
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::psn);
    ASSERT_EQ(handlers.size(), 1u);
    auto psn = std::dynamic_pointer_cast<PSNConnectionHandler>(handlers.front());
    ASSERT_TRUE(psn);
    auto& store = psn->automationInput();
    std::vector<AutoPoint> batch(2);
    batch[0].address = "12";
    batch[0].position = {1, 2, 3};
    batch[1].address = "3";
    batch[1].position = {250, 0, 0};
    PSNConnectionHandler::queue()->sync([&] { store.receivePoints(batch, false, false); });
    test::spinFor(50ms);
    EXPECT_FALSE(store.isFollowed());
    EXPECT_TRUE(store.points().empty());

    open();
    EXPECT_TRUE(store.isFollowed());
    auto* preview = editor->previewSection();
    ASSERT_TRUE(test::spinUntil([&] { return preview->rowTexts().size() == 2; }));
    EXPECT_EQ(preview->rowTexts()[0], "|3|250 0 0|0 0 0");
    EXPECT_EQ(preview->rowTexts()[1], "|12|1 2 3|0 0 0");

    editor.reset();
    EXPECT_FALSE(store.isFollowed());
    EXPECT_TRUE(store.points().empty());
}

// The preview stands for the connection's running handler while the
// connection is enabled, found again as that changes; otherwise nothing
// stands under its header, not even the no-points text.
TEST_F(PSNEditorTest, ThePreviewFollowsTheRunningHandlerWhileTheConnectionIsEnabled) {
    connection->setEnabled(false);
    open();
    auto* preview = editor->previewSection();
    EXPECT_EQ(preview->property("kestrinSymbol").toString(), "viewfinder");
    ASSERT_NE(preview->headerSymbol(), nullptr);
    EXPECT_TRUE(preview->headerSymbol()->isVisibleTo(editor.get()));
    const auto empty = [&] {
        return !preview->store() && !preview->placeholder()->isVisibleTo(editor.get()) &&
               !preview->grid()->isVisibleTo(editor.get());
    };
    EXPECT_TRUE(empty());
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::psn);
    ASSERT_EQ(handlers.size(), 1u);
    auto psn = std::dynamic_pointer_cast<PSNConnectionHandler>(handlers.front());
    ASSERT_TRUE(psn);

    connection->setEnabled(true);
    ASSERT_TRUE(test::spinUntil([&] { return preview->store() == &psn->automationInput(); }));
    EXPECT_TRUE(preview->placeholder()->isVisibleTo(editor.get())) << "a handler with no points yet";
    EXPECT_EQ(preview->placeholder()->text(), localized("CONNECTION_COMMON_TRACKER_PREVIEW_NONE"));

    connection->setEnabled(false);
    EXPECT_TRUE(test::spinUntil(empty));
}

class OTPEditorTest : public test::ConnectionEditorTest<OTPConnection, OTPConnectionEditor> {};

TEST_F(OTPEditorTest, TypedSystemsKeepTheirTextAndNameTheSystemsFollowed) {
    open();
    EXPECT_EQ(edits->count(), 0);
    // Four sections: enabled, the interface alone, the systems alone, the preview.
    const auto& sections = editor->sections();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(static_cast<QWidget*>(sections[0]), static_cast<QWidget*>(editor->enabledSection()));
    EXPECT_EQ(sections[1]->rows(), (std::vector<FormRow*>{editor->interfaceRow()}));
    EXPECT_EQ(sections[2]->rows(), (std::vector<FormRow*>{editor->systemNumbersRow()}));
    EXPECT_EQ(static_cast<QWidget*>(sections[3]), static_cast<QWidget*>(editor->previewSection()));
    EXPECT_EQ(editor->systemNumbersRow()->field()->lineEdit()->text(), "1");
    // The field refuses nothing: its help text says what it takes.
    EXPECT_EQ(editor->systemNumbersRow()->field()->lineEdit()->toolTip(),
              localized("CONNECTION_OTP_SYSTEM_NUMBERS_HELP"));
    EXPECT_TRUE(editor->systemNumbersRow()->field()->lineEdit()->toolTip().contains("200"));
    retype(editor->systemNumbersRow()->field()->lineEdit(), "12, 3, 3, 250");
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->systemNumbers(), (std::vector<std::uint8_t>{3, 12}));
    EXPECT_EQ(connection->systemNumbersString(), "12, 3, 3, 250");
    // A running handler with no points yet: the preview says so.
    EXPECT_TRUE(editor->previewSection()->placeholder()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->previewSection()->property("kestrinSymbol").toString(), "viewfinder");
}

class SACNEditorTest : public test::ConnectionEditorTest<SACNConnection, SACNConnectionEditor> {};

TEST_F(SACNEditorTest, TheUniverseTakesOnlyItsRange) {
    open();
    EXPECT_EQ(edits->count(), 0);
    auto* field = editor->universeRow()->field()->lineEdit();
    retype(field, "64000");
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->universe(), 1);
    retype(field, "902");
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->universe(), 902);
}

} // namespace
} // namespace kestrin
