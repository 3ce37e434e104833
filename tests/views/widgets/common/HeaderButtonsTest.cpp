// The buttons of a section header: titled where the line has room, with no
// hover text then; their symbols alone, with the title as hover text, where
// it has not.
#include "views/widgets/common/HeaderButtons.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace kestrin {
namespace {

// What a person sees when the pointer rests on the button.
QString hoverText(QToolButton* button) {
    // The last hover text first goes away.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(button, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(HeaderButtonsTest, ATitledButtonHasNoHoverTextAndASymbolAloneHasItsTitle) {
    QWidget window;
    auto* line = new QHBoxLayout(&window);
    line->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new HeaderButtons(&window);
    auto* group = buttons->add(QStringLiteral("Add Group"), AppSymbol::widgetCueLightGroup);
    auto* blank = buttons->add(QStringLiteral("Add Blank"), AppSymbol::widgetCueLightBlank);
    line->addWidget(buttons);

    window.resize(buttons->sizeHint().width() + 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    for (auto* button : {group, blank}) {
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(hoverText(button), QString()) << button->text().toStdString();
    }

    window.resize(buttons->minimumSizeHint().width(), 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(group->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(hoverText(group), QStringLiteral("Add Group"));
    EXPECT_EQ(hoverText(blank), QStringLiteral("Add Blank"));

    // Room again: the titles come back and the hover texts go.
    window.resize(buttons->sizeHint().width() + 40, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(hoverText(group), QString());
}

} // namespace
} // namespace kestrin
