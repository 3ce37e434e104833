// The QLab latest, latest-elapsed and playhead editors: their rows, and the
// cue-list row over the workspace of the widgets' connection (found or typed
// server, lists gone from the workspace, mixed selections, different
// connections).
#include "views/widgets/WidgetEditorFixture.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabCueListSelector.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"
#include "families/qlab/widgets/QLabCountdownText.h"
#include "foundation/LocalizedStringResource.h"
#include "views/widgets/common/WidgetConfigurationSection.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace kestrin {
namespace {

using Choice = QLabCueListChoice;

} // namespace
void PrintTo(const QLabCueListChoice& c, std::ostream* os) {
    *os << (c.kind == QLabCueListChoice::Kind::divider ? "divider" : c.text.toStdString());
}
namespace {

Choice item(const QString& text, const QUuid& tag) { return {Choice::Kind::choice, text, tag}; }
Choice divider() { return {Choice::Kind::divider, {}, {}}; }
Choice unassigned() { return item(localized("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL"), qLabPlaceholderCueListId()); }
Choice missing(const QUuid& tag) { return item(localized("WIDGET_QLAB_CUE_LIST_MISSING_LABEL"), tag); }

class QLabCueListSelectorTest : public test::WidgetEditorFixture {
protected:
    void SetUp() override {
        WidgetEditorFixture::SetUp();
        connection = std::dynamic_pointer_cast<QLabConnection>(document->addConnection(ConnectionKind::qLab));
        ASSERT_TRUE(connection);
        service = QLabService::make();
        booth = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), 9));
        QLabReplyWorkspace record;
        record.id = QUuid::createUuid();
        record.displayName = QStringLiteral("Show");
        record.version = QStringLiteral("5.4.1");
        booth->applyWorkspaces({record});
        workspace = booth->workspaces().at(0);
        workspace->setCueLists({{main, QStringLiteral("Main")}, {sound, QStringLiteral("Sound")}});
        connection->setWorkspaceId(workspace->id());
        widgets = added<QLabLatestWidget>(2);
        for (const auto& w : widgets) w->connection()->setConnectionId(connection->id());
    }
    std::unique_ptr<QLabCueListSelector> selector(std::size_t count = 2) {
        std::vector<std::shared_ptr<QLabLatestWidget>> chosen(widgets.begin(), widgets.begin() + long(count));
        auto row = std::make_unique<QLabCueListSelector>(
            WidgetSelection(chosen.begin(), chosen.end()),
            MultiBinding<QUuid>::over(
                chosen, [](QLabLatestWidget& w) { return w.cueList(); },
                [](QLabLatestWidget& w, const QUuid& list) { w.setCueList(list); }),
            document.get(), service);
        // As the editors do: the row follows the widgets' lists.
        for (const auto& w : chosen) row->refreshOn(w.get(), &QLabLatestWidget::cueListChanged);
        return row;
    }
    static void pick(QLabCueListSelector& row, const QString& text) {
        const int index = row.picker()->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        Q_EMIT row.picker()->activated(index);
    }

    const QUuid main = QUuid::createUuid(), sound = QUuid::createUuid();
    std::shared_ptr<QLabConnection> connection;
    std::shared_ptr<QLabService> service;
    std::shared_ptr<QLabServer> booth;
    std::shared_ptr<QLabWorkspace> workspace;
    std::vector<std::shared_ptr<QLabLatestWidget>> widgets;
};

TEST_F(QLabCueListSelectorTest, OffersTheFoundWorkspacesListsAndKeepsAListItLost) {
    auto row = selector(1);
    EXPECT_EQ(row->choices(), (std::vector<Choice>{unassigned(), divider(), item("Main", main), item("Sound", sound)}));
    EXPECT_EQ(row->picker()->currentText(), unassigned().text);

    int wrote = 0;
    QObject::connect(row.get(), &QLabCueListSelector::wrote, [&] { ++wrote; });
    pick(*row, QStringLiteral("Sound"));
    EXPECT_EQ(widgets[0]->cueList(), sound);
    EXPECT_EQ(wrote, 1);
    EXPECT_EQ(widgets[1]->cueList(), qLabPlaceholderCueListId()) << "a widget outside the selection was written";

    // Sound deleted in QLab: shown as missing, still chosen, still stored.
    workspace->setCueLists({{main, QStringLiteral("Main")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(row->choices(), (std::vector<Choice>{unassigned(), divider(), missing(sound), divider(), item("Main", main)}));
    EXPECT_EQ(row->picker()->currentText(), missing(sound).text);
    EXPECT_EQ(widgets[0]->cueList(), sound);

    // A connection that follows a workspace no one has found: the stored list alone stays.
    connection->setWorkspaceId({QLabServerOrigin::discovered(QStringLiteral("Gone")), QUuid::createUuid()});
    QCoreApplication::processEvents();
    EXPECT_EQ(row->choices(), (std::vector<Choice>{unassigned(), divider(), missing(sound)}));
    widgets[0]->setCueList(qLabPlaceholderCueListId());
    QCoreApplication::processEvents();
    EXPECT_EQ(row->choices(), std::vector<Choice>{unassigned()});
}

TEST_F(QLabCueListSelectorTest, ATypedServerIsLookedUpAmongTheSubscribedServersOnly) {
    connection->setServerDiscovery(false);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(9);
    // The found server holds a workspace of the same id; it does not count.
    EXPECT_FALSE(qLabFollowedWorkspace(*connection, *service));
    auto row = selector(1);
    EXPECT_EQ(row->choices(), std::vector<Choice>{unassigned()});
}

TEST_F(QLabCueListSelectorTest, MixedListsAreMarkedAndOneChoiceSetsEveryWidget) {
    widgets[0]->setCueList(main);
    widgets[1]->setCueList(sound);
    auto row = selector();
    EXPECT_TRUE(row->label()->text().endsWith(QStringLiteral(" —")));
    EXPECT_EQ(row->picker()->currentIndex(), -1);
    pick(*row, QStringLiteral("Main"));
    EXPECT_EQ(widgets[0]->cueList(), main);
    EXPECT_EQ(widgets[1]->cueList(), main);
    EXPECT_FALSE(row->label()->text().endsWith(QStringLiteral(" —")));

    // The first widget decides the missing entry.
    const QUuid lost = QUuid::createUuid();
    widgets[0]->setCueList(lost);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->choices().at(2), missing(lost));
}

TEST_F(QLabCueListSelectorTest, IsAbsentForDifferentConnectionsAndBareForAnotherFamily) {
    auto other = document->addConnection(ConnectionKind::prg);
    ASSERT_TRUE(other);
    auto row = selector();
    widgets[1]->connection()->setConnectionId(other->id());
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->isHidden());
    widgets[0]->connection()->setConnectionId(other->id());
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(row->choices(), std::vector<Choice>{unassigned()});
}

// The three editors as the inspector makes them: the cue-list row last, the
// elapsed editor's previous row before its cue type.
TEST_F(QLabCueListSelectorTest, EditorsEndWithTheCueListRow) {
    const auto check = [&](auto* editor, const char* name) {
        ASSERT_TRUE(editor) << name;
        ASSERT_TRUE(editor->cueListRow()) << name;
        ASSERT_FALSE(editor->familyRows().empty()) << name;
        EXPECT_EQ(editor->familyRows().back(), editor->cueListRow()) << name;
    };
    const auto latest = added<QLabLatestWidget>(1);
    check(open<QLabLatestWidgetEditor>({latest.begin(), latest.end()}), "latest");
    const auto playhead = added<QLabPlayheadWidget>(1);
    check(open<QLabPlayheadWidgetEditor>({playhead.begin(), playhead.end()}), "playhead");
    const auto elapsed = added<QLabLatestElapsedWidget>(1);
    auto* editor = open<QLabLatestElapsedWidgetEditor>({elapsed.begin(), elapsed.end()});
    check(editor, "latest elapsed");
    // The icon switches first, then previous before the cue type.
    const auto& rows = editor->familyRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NE(rows[0]->label()->text().indexOf(localized("WIDGET_QLAB_CUE_ICON_LABEL")), -1);
    EXPECT_NE(rows[1]->label()->text().indexOf(localized("WIDGET_QLAB_CUE_CONTINUE_MODE_ICON_LABEL")), -1);
    EXPECT_NE(rows[2]->label()->text().indexOf(localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL")), -1);
    EXPECT_NE(rows[3]->label()->text().indexOf(localized("WIDGET_QLAB_CUE_TYPE_LABEL")), -1);
}

class QLabSingleCueEditorTest : public test::WidgetEditorFixture {
protected:
    // Two widgets, the second without its continue-mode icon: showing the
    // editor writes nothing, the mixed switch is marked, and one click sets
    // that switch on both and leaves the other alone.
    template <class Editor, class W>
    void iconSwitchesEditOnlyWhenClicked(const char* name) {
        SCOPED_TRACE(name);
        auto widgets = added<W>(2);
        ASSERT_EQ(widgets.size(), 2u);
        widgets[1]->setShowContinueModeIcon(false);
        settle();
        auto* editor = open<Editor>({widgets[0], widgets[1]});
        ASSERT_TRUE(editor);
        auto* type = editor->template findChild<MixedSwitch*>(QStringLiteral("qLabCueIconToggle"));
        auto* mode = editor->template findChild<MixedSwitch*>(QStringLiteral("qLabCueContinueModeIconToggle"));
        ASSERT_TRUE(type);
        ASSERT_TRUE(mode);
        test::spinFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
        EXPECT_FALSE(type->isMixed());
        EXPECT_TRUE(mode->isMixed());
        EXPECT_TRUE(widgets[0]->showContinueModeIcon());
        EXPECT_FALSE(widgets[1]->showContinueModeIcon());

        QTest::mouseClick(mode, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(widgets[0]->showContinueModeIcon(), widgets[1]->showContinueModeIcon());
        EXPECT_FALSE(mode->isMixed());
        EXPECT_TRUE(widgets[0]->showTypeIcon());
        EXPECT_TRUE(widgets[1]->showTypeIcon());
        EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }));

        QTest::mouseClick(type, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(widgets[0]->showTypeIcon());
        EXPECT_FALSE(widgets[1]->showTypeIcon());
    }
};

TEST_F(QLabSingleCueEditorTest, IconSwitchesEditEverySelectedWidgetOnlyWhenClicked) {
    iconSwitchesEditOnlyWhenClicked<QLabLatestWidgetEditor, QLabLatestWidget>("latest");
    iconSwitchesEditOnlyWhenClicked<QLabLatestElapsedWidgetEditor, QLabLatestElapsedWidget>("latest elapsed");
    iconSwitchesEditOnlyWhenClicked<QLabPlayheadWidgetEditor, QLabPlayheadWidget>("playhead");
}

// The playhead offers its own styles only, and its previous switch says
// below it what the widgets show: the cue at the playhead, the one before it,
// or, while they differ, that they are mixed.
TEST_F(QLabSingleCueEditorTest, PlayheadEditorOffersItsStylesAndCaptionsThePreviousSwitch) {
    auto widgets = added<QLabPlayheadWidget>(2);
    ASSERT_EQ(widgets.size(), 2u);
    widgets[1]->setPrevious(true);
    settle();
    auto* editor = open<QLabPlayheadWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->stylePicker());
    QStringList styles;
    for (int i = 0; i < editor->stylePicker()->count(); ++i) styles << editor->stylePicker()->itemText(i);
    EXPECT_EQ(styles, (QStringList{QLabPlayheadWidget::subtitle(QLabPlayheadStyle::numberName),
                                   QLabPlayheadWidget::subtitle(QLabPlayheadStyle::numberNameTiming),
                                   localized("WIDGET_COMMON_STYLE_CUSTOM")}));

    auto* row = editor->previousRow();
    ASSERT_TRUE(row);
    auto* toggle = editor->findChild<MixedSwitch*>(QStringLiteral("qLabPreviousToggle"));
    ASSERT_TRUE(toggle);
    const auto caption = [&] { return row->captionLabel()->isHidden() ? QString() : row->captionLabel()->text(); };
    EXPECT_TRUE(toggle->isMixed());
    EXPECT_TRUE(row->label()->text().startsWith(localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_LABEL")));
    EXPECT_NE(row->label()->text(), localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_LABEL")) << "no mixed mark";
    EXPECT_EQ(caption(), localized("WIDGET_COMMON_MIXED_PLACEHOLDER"));
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    QTest::mouseClick(toggle, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(widgets[0]->previous());
    ASSERT_TRUE(widgets[1]->previous());
    EXPECT_EQ(caption(), localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_ENABLED_INFO"));
    EXPECT_EQ(row->label()->text(), localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_LABEL"));
    // An edit made elsewhere shows too.
    widgets[0]->setPrevious(false);
    widgets[1]->setPrevious(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(caption(), localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_DISABLED_INFO"));
    // The switch stands before the cue-list row.
    const auto& rows = editor->familyRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], row);
}

} // namespace
} // namespace kestrin
