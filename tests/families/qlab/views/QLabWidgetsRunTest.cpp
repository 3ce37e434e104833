// The QLab widgets in the running application, under a private X server:
// each kind is added from the widgets page's add-widget menu and edited in
// its inspector, where the cue-list picker of the single-cue kinds lists the
// lists of the workspace the show's QLab connection follows.
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabActiveWidgetEditor.h"
#include "families/qlab/views/QLabCueListSelector.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"
#include "models/layout/composition/Composition.h"
#include "views/ApplicationRun.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QComboBox>

namespace kestrin {
namespace {

class QLabWidgetsRunTest : public test::ApplicationRunTest {};

TEST_F(QLabWidgetsRunTest, EveryKindIsAddedFromTheMenuAndEditedInTheInspector) {
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    auto& document = app.document();

    // A found server whose workspace holds two lists, followed by the show's connection.
    const auto service = app.coordinator.networkModel()->service<QLabService>();
    ASSERT_TRUE(service);
    const auto booth = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), 9));
    ASSERT_TRUE(booth);
    QLabReplyWorkspace record;
    record.id = QUuid::createUuid();
    record.displayName = QStringLiteral("Show");
    record.version = QStringLiteral("5.4.1");
    booth->applyWorkspaces({record});
    const auto workspace = booth->workspaces().at(0);
    const QUuid main = QUuid::createUuid(), sound = QUuid::createUuid();
    workspace->setCueLists({{main, QStringLiteral("Main")}, {sound, QStringLiteral("Sound")}});
    auto connection = std::dynamic_pointer_cast<QLabConnection>(document.addConnection(ConnectionKind::qLab));
    ASSERT_TRUE(connection);
    connection->setWorkspaceId(workspace->id());
    ASSERT_FALSE(document.compositions().empty());
    document.activateComposition(document.compositions().front()->id(), std::nullopt);

    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::widgets);
    ASSERT_TRUE(settings);
    auto* page = qobject_cast<SettingsWidgets*>(settings->pageViews(SettingsRootItem::widgets).content);
    ASSERT_TRUE(page);
    const auto composition = document.activeComposition();
    ASSERT_TRUE(composition);

    // Chosen from the menu, the new widget is selected and its editor shown.
    QWidget* shownEditor = nullptr;
    const auto add = [&](WidgetKind kind) -> std::pair<std::shared_ptr<Widget>, QWidget*> {
        QAction* entry = page->addWidgetButton()->entry(kind);
        EXPECT_TRUE(entry && entry->isEnabled()) << std::string(widgetClassName(kind));
        if (!entry) return {};
        entry->trigger();
        const auto widget = composition->widgets().back();
        EXPECT_EQ(widget->kind(), kind);
        // The inspector rebuilds for the new selection: the new widget's editor, not the last one's.
        QWidget* editor = nullptr;
        test::spinUntil([&] {
            editor = nullptr;
            for (auto* detail : settings->findChildren<SettingsWidgetsDetailEditor*>())
                if (detail->isVisible() && detail->kindEditor() && detail->kindEditor() != shownEditor)
                    editor = detail->kindEditor();
            return editor && editor->isVisible();
        });
        shownEditor = editor;
        EXPECT_TRUE(editor) << std::string(widgetClassName(kind));
        return {widget, editor};
    };
    // The cue-list picker offers the workspace's lists; Down from none picks the first.
    const auto pickFirstList = [&](QWidget* editor, Widget& widget, const char* kind) {
        auto* picker = editor->findChild<QComboBox*>(QStringLiteral("qLabCueListPicker"));
        ASSERT_TRUE(picker) << kind;
        ASSERT_TRUE(picker->isVisible()) << kind;
        EXPECT_GE(picker->findText(QStringLiteral("Main")), 0) << kind;
        EXPECT_GE(picker->findText(QStringLiteral("Sound")), 0) << kind;
        EXPECT_EQ(widget.connectionId(), connection->id()) << kind;
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        EXPECT_EQ(picker->currentText(), QStringLiteral("Main")) << kind;
    };

    auto [active, activeEditor] = add(WidgetKind::qLabActive);
    ASSERT_TRUE(qobject_cast<QLabActiveWidgetEditor*>(activeEditor));
    auto* typeIcon = activeEditor->findChild<MixedSwitch*>(QStringLiteral("qLabShowTypeIconToggle"));
    ASSERT_TRUE(typeIcon);
    const bool before = std::dynamic_pointer_cast<QLabActiveWidget>(active)->showTypeIcon();
    QTest::mouseClick(typeIcon, Qt::LeftButton);
    EXPECT_NE(std::dynamic_pointer_cast<QLabActiveWidget>(active)->showTypeIcon(), before);

    auto [latest, latestEditor] = add(WidgetKind::qLabLatest);
    ASSERT_TRUE(qobject_cast<QLabLatestWidgetEditor*>(latestEditor));
    pickFirstList(latestEditor, *latest, "latest");
    EXPECT_EQ(std::dynamic_pointer_cast<QLabLatestWidget>(latest)->cueList(), main);

    auto [elapsed, elapsedEditor] = add(WidgetKind::qLabLatestElapsed);
    ASSERT_TRUE(qobject_cast<QLabLatestElapsedWidgetEditor*>(elapsedEditor));
    pickFirstList(elapsedEditor, *elapsed, "latest elapsed");
    EXPECT_EQ(std::dynamic_pointer_cast<QLabLatestElapsedWidget>(elapsed)->cueList(), main);

    auto [playhead, playheadEditor] = add(WidgetKind::qLabPlayhead);
    ASSERT_TRUE(qobject_cast<QLabPlayheadWidgetEditor*>(playheadEditor));
    pickFirstList(playheadEditor, *playhead, "playhead");
    EXPECT_EQ(std::dynamic_pointer_cast<QLabPlayheadWidget>(playhead)->cueList(), main);
    auto* previous = playheadEditor->findChild<MixedSwitch*>(QStringLiteral("qLabPreviousToggle"));
    ASSERT_TRUE(previous);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_TRUE(std::dynamic_pointer_cast<QLabPlayheadWidget>(playhead)->previous());
}

} // namespace
} // namespace kestrin
