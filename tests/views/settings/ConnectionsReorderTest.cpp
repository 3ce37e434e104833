// Reordering the connections page's list the way a drag ends: the list's
// model moves rows (a drop inside the list) or takes dropped item data. The
// document follows, the stored show keeps the new order, the rows
// follow the document, also while a recording runs; data that names no
// connection of the show moves nothing. A pointer drag under an X server
// ends the same way.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsListItem.h"
#include "views/settings/connections/SettingsConnections.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "views/ApplicationRun.h"
#include "views/PointerDrag.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<QString>;

class ConnectionsReorderTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The new show's own connection goes, so the list holds only these.
        document().setConnections({});
        for (const char* name : {"A", "B", "C", "D"}) {
            auto made = document().addConnection(ConnectionKind::customOSC);
            ASSERT_TRUE(made);
            made->info().setName(QString::fromLatin1(name));
        }
        ASSERT_TRUE(storedNamesAre({"A", "B", "C", "D"}));
        scene_->setSettingsSidebarItem(SettingsRootItem::connections);
        window_->menus()->settingsAction()->trigger();
        settings_ = window_->settingsWindow();
        ASSERT_NE(settings_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings_));
        list_ = qobject_cast<SettingsConnections*>(settings_->pageViews(SettingsRootItem::connections).content);
        ASSERT_NE(list_, nullptr);
    }

    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    QAbstractItemModel& model() const { return *list_->list()->model(); }

    Names documentNames() const {
        Names names;
        for (const auto& entry : document().connections()) names.push_back(entry.connection->info().name());
        return names;
    }
    Names rowNames() const {
        Names names;
        for (int i = 0; i < list_->list()->count(); ++i)
            if (auto* row = list_->rowItem(i)) names.push_back(row->name());
        return names;
    }
    // The show as the next start reads it.
    bool storedNamesAre(const Names& expected) const {
        return test::spinUntil(
            [&] {
                const auto saved = PortableSettings::loadShared(document().supportDirectory());
                if (!saved) return false;
                Names names;
                for (const auto& entry : saved->connections()) names.push_back(entry.connection->info().name());
                return names == expected;
            },
            5s);
    }
    // A drop's item data, as the list's model encodes the rows.
    // A person's drag of the first row below the last, through the X server.
    void dragFirstBelowLast();
    std::unique_ptr<QMimeData> dragged(std::initializer_list<int> rows) const {
        QModelIndexList indexes;
        for (const int row : rows) indexes.push_back(model().index(row, 0));
        return std::unique_ptr<QMimeData>(model().mimeData(indexes));
    }
    SettingsHome* settings_ = nullptr;
    SettingsConnections* list_ = nullptr;
};

TEST_F(ConnectionsReorderTest, RowsMovedInTheListsModelReorderTheDocumentAndTheStoredShow) {
    struct Case {
        const char* what;
        int from;
        int count;
        int to; // the row the moved rows go before; the row count for the end
        Names expected;
    };
    // Each from the order the one before left.
    const std::vector<Case> cases{
        {"first to the end", 0, 1, 4, {"B", "C", "D", "A"}},
        {"last to the top", 3, 1, 0, {"A", "B", "C", "D"}},
        {"two down past one", 0, 2, 3, {"C", "A", "B", "D"}},
        {"two up to the top", 2, 2, 0, {"B", "D", "C", "A"}},
        {"one down by one", 1, 1, 3, {"B", "C", "D", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(model().moveRows(QModelIndex(), c.from, c.count, QModelIndex(), c.to));
        EXPECT_TRUE(test::spinUntil([&] { return documentNames() == c.expected; }));
        EXPECT_TRUE(test::spinUntil([&] { return rowNames() == c.expected; }));
        EXPECT_TRUE(storedNamesAre(c.expected));
    }
}

TEST_F(ConnectionsReorderTest, DroppedRowDataMovesThoseConnectionsAndNothingElse) {
    // Rows 2 and 3 dropped before row 0, then row 0 dropped at the end.
    auto first = dragged({3, 2});
    ASSERT_TRUE(first);
    model().dropMimeData(first.get(), Qt::MoveAction, 0, 0, QModelIndex());
    EXPECT_TRUE(test::spinUntil([&] { return documentNames() == Names{"C", "D", "A", "B"}; }));
    EXPECT_TRUE(test::spinUntil([&] { return rowNames() == Names{"C", "D", "A", "B"}; }));
    EXPECT_TRUE(storedNamesAre({"C", "D", "A", "B"}));
    auto second = dragged({0});
    model().dropMimeData(second.get(), Qt::MoveAction, -1, -1, QModelIndex());
    EXPECT_TRUE(test::spinUntil([&] { return documentNames() == Names{"D", "A", "B", "C"}; }));
    EXPECT_TRUE(storedNamesAre({"D", "A", "B", "C"}));
    // Never a copy: the show holds each connection once.
    EXPECT_EQ(list_->list()->count(), 4);

    // Data naming no connection of the show (another program's, a removed
    // connection's) and data of no kind the list reads move nothing.
    auto foreign = dragged({1});
    document().removeConnections({document().connections()[1].id()});
    ASSERT_TRUE(test::spinUntil([&] { return documentNames() == Names{"D", "B", "C"}; }));
    model().dropMimeData(foreign.get(), Qt::MoveAction, 0, 0, QModelIndex());
    QMimeData text;
    text.setText(QStringLiteral("A"));
    model().dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex());
    // A move after them lands on the order they left: the one before them.
    model().moveRows(QModelIndex(), 0, 1, QModelIndex(), 3);
    EXPECT_TRUE(test::spinUntil([&] { return documentNames() == Names{"B", "C", "D"}; })) << documentNames().size();
    EXPECT_TRUE(test::spinUntil([&] { return rowNames() == Names{"B", "C", "D"}; }));
    EXPECT_TRUE(storedNamesAre({"B", "C", "D"}));
}

TEST_F(ConnectionsReorderTest, WhileRecordingTheRowsStillMove) {
    auto& view = coordinator_->recordingModel()->view();
    view.setRecordingButtonState(RecordButtonState::started);
    EXPECT_TRUE(list_->list()->dragEnabled());
    model().moveRows(QModelIndex(), 0, 1, QModelIndex(), 4);
    EXPECT_TRUE(test::spinUntil([&] { return documentNames() == Names{"B", "C", "D", "A"}; }));
    auto data = dragged({3});
    model().dropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex());
    EXPECT_TRUE(test::spinUntil([&] { return documentNames() == Names{"A", "B", "C", "D"}; }));
    EXPECT_TRUE(test::spinUntil([&] { return rowNames() == Names{"A", "B", "C", "D"}; }));
    EXPECT_TRUE(storedNamesAre({"A", "B", "C", "D"}));
    view.setRecordingButtonState(RecordButtonState::stopped);
}

// A person's drag under an X server: the pointer (moved through the server's
// test extension) takes the first row below the last; Qt's own drag and drop
// ends the gesture in the list's model, and the document follows.
// While a recording runs too: only the toolbar and the row menu wait.
TEST_F(ConnectionsReorderTest, APointerDragUnderAnXServerDropsTheRowBelowTheLast) {
    if (test::ranOnVirtualDisplay()) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !test::canDragPointer())
        GTEST_SKIP() << "no X server or no xdotool to move its pointer";
    for (const auto state : {RecordButtonState::stopped, RecordButtonState::started}) {
        SCOPED_TRACE(state == RecordButtonState::started ? "recording" : "stopped");
        coordinator_->recordingModel()->view().setRecordingButtonState(state);
        dragFirstBelowLast();
    }
    coordinator_->recordingModel()->view().setRecordingButtonState(RecordButtonState::stopped);
}

void ConnectionsReorderTest::dragFirstBelowLast() {
    const Names before = documentNames();
    const Names expected{before[1], before[2], before[3], before[0]};
    settings_->raise();
    settings_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings_));
    QListWidget& rows = *list_->list();
    const QPoint from = rows.viewport()->mapToGlobal(rows.visualItemRect(rows.item(0)).center());
    const QRect last = rows.visualItemRect(rows.item(3));
    const QPoint to = rows.viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() - 2));
    bool moved = false;
    ASSERT_TRUE(test::pointerDrag(from, to, [&] { return moved = documentNames() == expected; })) << "xdotool failed";
    EXPECT_TRUE(moved) << documentNames()[0].toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return rowNames() == expected; }));
    EXPECT_TRUE(storedNamesAre(expected));
}

} // namespace
} // namespace kestrin
