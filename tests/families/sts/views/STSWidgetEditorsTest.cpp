// The STS cue and elapsed editors over the real settings document, reached
// through the widgets page's registration: the playback rows follow the
// message format of each widget's connection, the note names JSON for a
// plain-text first connection, and showing or disabling writes nothing.
#include "families/sts/views/STSWidgetEditors.h"

#include "families/sts/model/STSConnection.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kestrin {
namespace sts_widget_editors_test {
namespace {

using Observe = WidgetSTSObservePlaybacks;
using Method = STSConnection::Method;

class STSWidgetEditorsTest : public test::WidgetEditorFixture {
protected:
    std::shared_ptr<STSConnection> connection(Method method) {
        auto made = std::dynamic_pointer_cast<STSConnection>(document->addConnection(ConnectionKind::sts));
        EXPECT_TRUE(made);
        made->setMethod(method);
        return made;
    }
    template <class W>
    static void bindTo(W& widget, const STSConnection& to) {
        widget.connection()->setConnectionId(to.id());
    }
    template <class Editor>
    static bool rowsEnabled(Editor* editor, bool& playbackField) {
        playbackField = editor->playbackRow()->isEnabled();
        return editor->playbacksRow()->isEnabled();
    }
};

TEST_F(STSWidgetEditorsTest, ThePlaybackRowsFollowTheConnectionsMessageFormat) {
    auto json = connection(Method::json);
    auto ascii = connection(Method::ascii);
    const auto widgets = added<STSCueWidget>(2);
    bindTo(*widgets[0], *ascii);
    bindTo(*widgets[1], *json);
    settle();
    auto* editor = open<STSCueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    bool field = true;
    EXPECT_FALSE(rowsEnabled(editor, field));
    EXPECT_FALSE(field);
    auto* note = editor->playbackRows()->advisory();
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("v2 (JSON)")));

    // Switched to JSON in its editor: the rows open and the note goes.
    ascii->setMethod(Method::json);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowsEnabled(editor, field));
    EXPECT_TRUE(field);
    EXPECT_TRUE(note->isHidden());
    widgets[0]->setObservePlaybacks(Observe::all);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowsEnabled(editor, field));
    EXPECT_FALSE(field);
    EXPECT_EQ(widgets[0]->playback(), QStringLiteral("1"));
    settle();
}

TEST_F(STSWidgetEditorsTest, OnlyTheFirstConnectionGivesTheNoteAndEveryWidgetMustSendJSON) {
    auto json = connection(Method::json);
    auto ascii = connection(Method::ascii);
    const auto widgets = added<STSElapsedWidget>(3);
    bindTo(*widgets[0], *json);
    bindTo(*widgets[1], *ascii); // the third has no connection
    settle();
    const auto before = widgets[1]->encode().dump();
    auto* editor = open<STSElapsedWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    bool field = true;
    EXPECT_FALSE(rowsEnabled(editor, field));
    EXPECT_TRUE(editor->playbackRows()->advisory()->isHidden());
    EXPECT_TRUE(editor->previousRow());
    EXPECT_EQ(widgets[1]->encode().dump(), before);

    auto* alone = open<STSElapsedWidgetEditor>({widgets[2]});
    ASSERT_TRUE(alone);
    EXPECT_FALSE(rowsEnabled(alone, field));
    EXPECT_TRUE(alone->playbackRows()->advisory()->isHidden());
}

} // namespace
} // namespace sts_widget_editors_test
} // namespace kestrin
