// The Emtech connection editor over the running application, made the way
// the connections screen makes it: it shows the connection, writes nothing
// until the operator edits, its state boxes edit the observed states that
// reach the running handler, and its join dot follows the handler.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/NetworkModel.h"
#include "families/emtech/model/EmtechConnection.h"
#include "families/emtech/model/EmtechConnectionHandler.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "families/emtech/views/EmtechConnectionEditor.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/SettingsPages.h"

#include "foundation/SupportRoot.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

class EmtechConnectionEditorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        emtech = std::dynamic_pointer_cast<EmtechConnection>(document->addConnection(ConnectionKind::emtech));
        ASSERT_TRUE(emtech);
        // Off until a test turns it on.
        emtech->setEnabled(false);
        spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms);
        edits = std::make_unique<QSignalSpy>(emtech.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        editor.reset();
        coordinator.reset();
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }
    void open() {
        const auto* maker = ConnectionEditors::maker(ConnectionKind::emtech);
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        editor.reset(dynamic_cast<EmtechConnectionEditor*>((*maker)(context, *emtech, nullptr)));
        ASSERT_TRUE(editor);
        editor->resize(640, 620);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    std::shared_ptr<EmtechConnectionHandler> handler() const {
        const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::emtech);
        return handlers.empty() ? nullptr : std::dynamic_pointer_cast<EmtechConnectionHandler>(handlers.front());
    }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<EmtechConnection> emtech;
    std::unique_ptr<EmtechConnectionEditor> editor;
    std::unique_ptr<QSignalSpy> edits;
};

TEST_F(EmtechConnectionEditorTest, ANewConnectionShowsItsDefaultsAndWritesNothing) {
    open();
    EXPECT_EQ(editor->multicastRow()->field()->lineEdit()->text(), QStringLiteral("236.15.15.15"));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("54549"));
    EXPECT_EQ(editor->multicastRow()->indicator()->state().tone, IndicatorState::Tone::secondary);
    const auto& boxes = editor->cueObservationSection()->toggles();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    spinFor(ConnectionBase::interactionInterval + 100ms);
    EXPECT_EQ(edits->count(), 0);
}

TEST_F(EmtechConnectionEditorTest, TheStateBoxesReachTheRunningHandlerAndOutsideEditsShow) {
    open();
    ASSERT_TRUE(handler());
    auto& boxes = editor->cueObservationSection()->toggles();
    // Inactive off, then active off: an empty set is allowed.
    QTest::mouseClick(boxes[0], Qt::LeftButton, {}, QPoint(8, boxes[0]->height() / 2));
    QTest::mouseClick(boxes[1], Qt::LeftButton, {}, QPoint(8, boxes[1]->height() / 2));
    EXPECT_EQ(emtech->observeStates(), (EmtechObservedStates{false, false}));
    ASSERT_TRUE(spinUntil([&] { return handler()->records().observedStates == EmtechObservedStates{false, false}; }));

    // A port edit made elsewhere shows; a refused typed port keeps it.
    ASSERT_TRUE(emtech->setPort(60000));
    emtech->setObserveStateActive(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("60000"));
    EXPECT_TRUE(boxes[1]->isChecked());
    auto* port = editor->portRow()->field()->lineEdit();
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("70000"));
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(emtech->port(), 60000);

    // Enabled: the dot follows what the running handler says of the group,
    // green once joined, red for an address no group has.
    emtech->setEnabled(true);
    EXPECT_TRUE(spinUntil([&] { return editor->multicastRow()->indicator()->state().tone == IndicatorState::Tone::green; }));
    auto* group = editor->multicastRow()->field()->lineEdit();
    group->setFocus();
    group->selectAll();
    QTest::keyClicks(group, QStringLiteral("192.0.2.9"));
    QTest::keyClick(group, Qt::Key_Return);
    EXPECT_EQ(emtech->hostname(), QStringLiteral("192.0.2.9"));
    EXPECT_TRUE(spinUntil([&] { return editor->multicastRow()->indicator()->state().tone == IndicatorState::Tone::red; }));
}

} // namespace
} // namespace kestrin
