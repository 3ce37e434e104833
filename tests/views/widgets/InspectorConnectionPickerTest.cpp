// A widget's connection picker in a 260-wide panel: a name longer than the
// panel is shown shortened with an ellipsis, never clipped by the edge.
#include "families/eos/widgets/EosCueWidget.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "views/forms/ElidingComboBox.h"

#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QToolButton>

namespace kestrin {
namespace {

class InspectorConnectionPickerTest : public test::WidgetEditorFixture {};

TEST_F(InspectorConnectionPickerTest, ALongConnectionNameEndsInAnEllipsisInsideTheInspector) {
    const auto cue = added<EosCueWidget>(1).front();
    const auto made = document->addConnection(ConnectionKind::eos);
    ASSERT_TRUE(made);
    const QString name = QStringLiteral("Lighting desk in the upstairs control room, second operator");
    made->info().setName(name);
    cue->connection()->setConnectionId(made->id());
    settle();
    const auto cut = cutInInspector({cue});
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
    auto* picker = qobject_cast<ElidingComboBox*>(inspector->findChild<QComboBox*>(QStringLiteral("widgetConnectionPicker")));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), name);
    EXPECT_TRUE(picker->shownText().endsWith(QChar(0x2026))) << picker->shownText().toStdString();
    // The start of the name, whole letters, then the ellipsis.
    EXPECT_TRUE(name.startsWith(picker->shownText().chopped(1))) << picker->shownText().toStdString();
    EXPECT_GE(picker->shownText().size(), 4);
    // It takes the row's room up to the add button.
    auto* add = inspector->findChild<QToolButton*>(QStringLiteral("widgetAddConnectionButton"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->x() + add->width(), picker->parentWidget()->width());
    EXPECT_GE(add->x() - (picker->x() + picker->width()), 0);
    EXPECT_LE(add->x() - (picker->x() + picker->width()), 8);
    // A short name shows whole.
    made->info().setName(QStringLiteral("Eos"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::spinUntil([&] { return picker->shownText() == QStringLiteral("Eos"); }));
}

} // namespace
} // namespace kestrin
