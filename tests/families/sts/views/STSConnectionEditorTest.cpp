// The STS editor over the running application: made through the registry,
// it shows a new connection's defaults without writing, the message format
// shows and hides the cue states, and the toggles reach the running
// handler through the settings road.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/sts/model/STSConnection.h"
#include "families/sts/model/STSConnectionHandler.h"
#include "families/sts/views/STSConnectionEditor.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/SettingsPages.h"

#include "support/Fixtures.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace sts_connection_editor_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using State = STSCue::State;

// Each test gets its own coordinator with one disabled STS connection. The editor is made only
// when a test calls open, so the connection can be prepared first.
class STSConnectionEditorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        sts = std::dynamic_pointer_cast<STSConnection>(document->addConnection(ConnectionKind::sts));
        ASSERT_TRUE(sts);
        // Disabled here, so that it is the test that decides when the connection starts to listen.
        sts->setEnabled(false);
        settle();
        // The spy is attached after the pause, so changes made by adding and disabling the
        // connection are not counted and its count starts at 0.
        edits = std::make_unique<QSignalSpy>(sts.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        // The editor goes first, as it was made with a context that refers to the coordinator, the
        // scene and the document. The support root is emptied only once the coordinator is gone.
        editor.reset();
        coordinator.reset();
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }
    void open() {
        const auto* maker = ConnectionEditors::maker(ConnectionKind::sts);
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        // The maker gives a widget of a general type; if it made another editor the cast gives
        // null and the next line stops.
        editor.reset(dynamic_cast<STSConnectionEditor*>((*maker)(context, *sts, nullptr)));
        ASSERT_TRUE(editor);
        editor->resize(640, 640);
        editor->show();
        // Showing a window is not immediate, so the test waits for it to be exposed and then
        // handles the events still queued before it looks at the rows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    // Null while no handler runs, so a test can poll it. The front of the list is enough, as the
    // fixture adds a single STS connection.
    std::shared_ptr<STSConnectionHandler> handler() const {
        const auto list = coordinator->networkModel()->handlers(ConnectionKind::sts);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<STSConnectionHandler>(list.front());
    }
    // The sum of both intervals with 300 ms to spare, so it is long enough even if one pause
    // begins only when the other ends.
    static void settle() { spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms); }

    // Members are destroyed from the last to the first, so the spy and the editor would go before
    // the connection, and the connection before the scene and the coordinator.
    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<STSConnection> sts;
    std::unique_ptr<STSConnectionEditor> editor;
    std::unique_ptr<QSignalSpy> edits;
};

TEST_F(STSConnectionEditorTest, ANewConnectionShowsItsDefaultsAndWritesNothing) {
    open();
    EXPECT_EQ(editor->methodRow()->picker()->currentText(), QStringLiteral("v2 (JSON)"));
    EXPECT_EQ(editor->methodRow()->picker()->count(), 2);
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("2002"));
    EXPECT_FALSE(editor->cueObservationSection()->isHidden());
    const auto& boxes = editor->cueObservationSection()->toggles();
    ASSERT_EQ(boxes.size(), 4u);
    const bool expected[] = {true, true, true, false}; // unloaded, loaded, started, unknown
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i]->isChecked(), expected[i]) << i;
    // No interface or host row: the handler listens on the port alone.
    EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("networkSection")), nullptr);
    // Leaves time for a write that comes late, which a count taken at once would miss.
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);
}

TEST_F(STSConnectionEditorTest, PlainTextHidesTheCueStatesAndTheTogglesReachTheHandler) {
    // A free port instead of the default 2002, since this test really listens and another program
    // may hold the default.
    ASSERT_TRUE(sts->setPort(test::freeUdpPort()));
    settle();
    open();
    auto* picker = editor->methodRow()->picker();
    picker->setCurrentIndex(0);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test emits
    // it itself to act as the operator. Index 0 is plain text and 1 is JSON.
    Q_EMIT picker->activated(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sts->method(), STSConnection::Method::ascii);
    EXPECT_TRUE(editor->cueObservationSection()->isHidden());
    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->cueObservationSection()->isHidden());

    const auto& boxes = editor->cueObservationSection()->toggles();
    boxes[3]->click(); // unknown on
    boxes[0]->click(); // unloaded off
    // The set starts as started, loaded and unloaded; box 3 adds unknown and box 0 takes unloaded
    // away.
    EXPECT_EQ(sts->observeStates(), (std::set<State>{State::started, State::loaded, State::unknown}));
    // Off and on again within the pause: one delivery of the same set.
    boxes[1]->click();
    boxes[1]->click();
    sts->setEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return handler() && sts->info().status() == ConnectionStatus::listening(); }, 10s));
    EXPECT_TRUE(spinUntil([&] {
        // The whole set is compared, so the handler must have taken both the added unknown and the
        // removed unloaded.
        return handler()->state().observedCueStates == std::set<State>{State::started, State::loaded, State::unknown};
    }, 5s));
}

} // namespace
} // namespace sts_connection_editor_test
} // namespace kestrin
