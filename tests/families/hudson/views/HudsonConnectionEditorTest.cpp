// The Hudson editor over the running application: made through the
// registry, it shows a new connection's defaults without writing, its cue
// state toggles reach the running handler through the settings road, and
// the join dot follows the handler's report.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/NetworkModel.h"
#include "families/hudson/model/HudsonConnection.h"
#include "families/hudson/model/HudsonConnectionHandler.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "families/hudson/views/HudsonConnectionEditor.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/settings/SettingsPages.h"

#include "foundation/SupportRoot.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"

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
using State = HudsonCue::State;

class HudsonConnectionEditorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        hudson = std::dynamic_pointer_cast<HudsonConnection>(document->addConnection(ConnectionKind::hudson));
        ASSERT_TRUE(hudson);
        // Off until a test turns it on, as a new connection of the settings screen.
        hudson->setEnabled(false);
        settle();
        edits = std::make_unique<QSignalSpy>(hudson.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        editor.reset();
        coordinator.reset();
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }
    void open() {
        const auto* maker = ConnectionEditors::maker(ConnectionKind::hudson);
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        editor.reset(dynamic_cast<HudsonConnectionEditor*>((*maker)(context, *hudson, nullptr)));
        ASSERT_TRUE(editor);
        editor->resize(640, 760);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    std::shared_ptr<HudsonConnectionHandler> handler() const {
        const auto list = coordinator->networkModel()->handlers(ConnectionKind::hudson);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<HudsonConnectionHandler>(list.front());
    }
    static void settle() { spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms); }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<HudsonConnection> hudson;
    std::unique_ptr<HudsonConnectionEditor> editor;
    std::unique_ptr<QSignalSpy> edits;
};

TEST_F(HudsonConnectionEditorTest, ANewConnectionShowsItsDefaultsAndWritesNothing) {
    open();
    EXPECT_EQ(editor->multicastRow()->field()->lineEdit()->text(), QStringLiteral("236.11.11.11"));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("54545"));
    EXPECT_EQ(editor->multicastRow()->indicator()->state().tone, IndicatorState::Tone::secondary);
    const auto& boxes = editor->cueObservationSection()->toggles();
    ASSERT_EQ(boxes.size(), 4u);
    const bool expected[] = {false, true, true, true}; // loaded, running, stopped, completed
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i]->isChecked(), expected[i]) << i;
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);
}

TEST_F(HudsonConnectionEditorTest, TogglesReachTheRunningHandlerAndTheJoinDotFollowsIt) {
    ASSERT_TRUE(hudson->setPort(test::freeUdpPort()));
    hudson->setInterface(QStringLiteral("en-kt0"));
    settle();
    open();
    const auto& boxes = editor->cueObservationSection()->toggles();
    boxes[0]->click(); // loaded on
    boxes[2]->click(); // stopped off
    EXPECT_EQ(hudson->observeStates(), (std::set<State>{State::loaded, State::running, State::completed}));
    // All off is allowed.
    for (auto* box : boxes)
        if (box->isChecked()) box->click();
    EXPECT_TRUE(hudson->observeStates().empty());
    boxes[1]->click(); // running on
    ASSERT_TRUE(handler());
    EXPECT_TRUE(spinUntil([&] { return handler()->state().observedCueStates == std::set<State>{State::running}; }, 5s));

    // Enabled: the dot turns green once the handler has joined, with no action here.
    hudson->setEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return hudson->multicastReady(); }, 10s));
    EXPECT_TRUE(spinUntil([&] {
        return editor->multicastRow()->indicator()->state().tone == IndicatorState::Tone::green;
    }));
    // Edited elsewhere, the field follows.
    hudson->setHostname(QStringLiteral("236.11.11.12"));
    EXPECT_TRUE(spinUntil([&] { return editor->multicastRow()->field()->lineEdit()->text() == "236.11.11.12"; }));
}

} // namespace
} // namespace kestrin
