// A widget's connection picker in the main window's inspector at its
// narrowest: it takes the width of its longest entry, so that two connections
// of one kind can be told apart, and stays inside the panel.
#include "families/customosc/widgets/CustomOSCWidget.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"

#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

namespace kestrin {
namespace {

class InspectorConnectionPickerTest : public test::WidgetEditorFixture {};

TEST_F(InspectorConnectionPickerTest, TwoConnectionsOfOneKindShowTheirWholeNamesAtTheDefaultWidth) {
    const auto widget = added<CustomOSCWidget>(1).front();
    const auto stage = document->addConnection(ConnectionKind::customOSC);
    const auto foyer = document->addConnection(ConnectionKind::customOSC);
    ASSERT_TRUE(stage && foyer);
    stage->info().setName(QStringLiteral("Custom OSC"));
    foyer->info().setName(QStringLiteral("Custom OSC 2"));
    widget->connection()->setConnectionId(foyer->id());
    settle();
    const auto cut = cutInInspector({widget});
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
    auto* picker = inspector->findChild<QComboBox*>(QStringLiteral("widgetConnectionPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Custom OSC 2"));
    // Its ideal size in both directions: room for the longest entry whole,
    // and no more than it asks for.
    EXPECT_EQ(picker->size(), picker->sizeHint());
    const QFontMetrics metrics(picker->font());
    for (int i = 0; i < picker->count(); ++i) {
        EXPECT_LE(metrics.horizontalAdvance(picker->itemText(i)), picker->width() - 20) << picker->itemText(i).toStdString();
    }
    // The add button stands right after it.
    auto* add = inspector->findChild<QToolButton*>(QStringLiteral("widgetAddConnectionButton"));
    ASSERT_TRUE(add);
    EXPECT_GE(add->x() - (picker->x() + picker->width()), 0);
    EXPECT_LE(add->x() - (picker->x() + picker->width()), 8);
    // A longer name widens it.
    const int before = picker->width();
    stage->info().setName(QStringLiteral("Custom OSC in the foyer"));
    EXPECT_TRUE(test::spinUntil([&] { return picker->width() > before; }));
}

} // namespace
} // namespace kestrin
