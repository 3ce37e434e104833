// The OSC actions editor's method reference in its two layouts, over the
// coordinator's show: in place in the regular one; in the compact one behind
// a link that opens it as a page, which follows the actions id as the page
// in place does.
#include "app/AppCoordinator.h"
#include "app/ui/MainInspectorPage.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsSettings.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/OSCActionsEditor.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/forms/FormRow.h"
#include "views/forms/StepperRow.h"

#include "support/Fixtures.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QImage>

#include <cmath>
#include <memory>

namespace kestrin {
namespace {

TEST(OSCActionsLayoutTest, TheCompactLayoutOpensTheReferenceAsAPageThatFollowsTheActionsId) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    OSCActionsEditor editor(document);
    editor.resize(900, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(editor.reference()->isVisible());
    EXPECT_FALSE(editor.referenceLink()->isVisible());
    const auto inPlace = editor.reference()->rowTexts();
    ASSERT_FALSE(inPlace.empty());

    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    EXPECT_FALSE(editor.reference()->isVisible());
    ASSERT_TRUE(editor.referenceLink()->isVisible());
    EXPECT_TRUE(editor.referenceLink()->text().startsWith(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_BUTTON_TITLE")));
    QTest::mouseClick(editor.referenceLink(), Qt::LeftButton);
    ASSERT_NE(editor.pages()->topPage(), nullptr);
    EXPECT_EQ(editor.pages()->topTitle()->text(), localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_NAVIGATION_TITLE"));
    auto* page = editor.pages()->topPage()->findChild<OSCActionsInfo*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rowTexts(), inPlace);
    // An actions id puts every address of the page under its root.
    document.editActions([](ActionsSettings& a) {
        a.useOSCActionsId = true;
        a.oscActionsId = 12;
    });
    EXPECT_NE(page->rowTexts(), inPlace);
    EXPECT_EQ(page->rowTexts(), editor.reference()->rowTexts());

    // Back to the regular layout: the reference in place, the page gone.
    editor.setHorizontalSizeClass(std::nullopt);
    EXPECT_EQ(editor.pages()->topPage(), nullptr);
    EXPECT_TRUE(editor.reference()->isVisible());
    EXPECT_FALSE(editor.referenceLink()->isVisible());
}

// In the regular layout the reference sits in a section of its own, with no
// header or footer, lined up with the id row above it.
TEST(OSCActionsLayoutTest, TheRegularLayoutSetsTheReferenceInASectionAlignedWithTheRowsAbove) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    OSCActionsEditor editor(*coordinator.portableSettings());
    editor.resize(900, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* reference = editor.reference();
    ASSERT_TRUE(reference->isVisible());
    auto* section = qobject_cast<FormSection*>(reference->parentWidget());
    ASSERT_NE(section, nullptr) << "in a section";
    for (auto* label : section->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(label->isVisible()) << "no header or footer: " << label->text().toStdString();
    const int left = editor.idRow()->mapTo(&editor, QPoint()).x();
    EXPECT_EQ(reference->mapTo(&editor, QPoint()).x(), left);
    EXPECT_EQ(reference->width(), editor.idRow()->width());
}

// In a pane narrower than the table: the first three columns keep their
// widths, the table scrolls sideways so the notes are never cut, and each
// section's title stays at the top of the pane while its rows scroll under
// it, the row of headings with them.
TEST(OSCActionsLayoutTest, TheColumnsKeepTheirWidthsTheTableScrollsAndOnlyTheTitlesStayPinned) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    QScrollArea pane;
    pane.setWidgetResizable(true);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* editor = new OSCActionsEditor(*coordinator.portableSettings());
    pane.setWidget(editor);
    pane.resize(420, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QCoreApplication::processEvents();
    OSCActionsInfo* info = editor->reference();
    const auto sections = info->sections();
    ASSERT_EQ(sections.size(), 4u);
    const auto cell = [](OSCActionsInfoSection* section, int row, int column) {
        return section->grid()->itemAtPosition(row, column)->widget();
    };
    const int widths[] = {140, 80, 90};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(cell(sections[0], 1, column)->width(), widths[column]) << column;
        EXPECT_EQ(cell(sections[0], 2, column)->width(), widths[column]) << column;
    }
    // Sideways: the notes column is all there at the table's far end.
    QScrollBar* sideways = info->table()->horizontalScrollBar();
    ASSERT_TRUE(sideways->isVisible());
    EXPECT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    QWidget* notes = cell(sections[0], 1, 4);
    EXPECT_GE(notes->width(), 100);
    const QWidget* viewport = info->table()->viewport();
    EXPECT_LE(notes->mapTo(viewport, QPoint(notes->width(), 0)).x(), viewport->width());
    EXPECT_GE(notes->mapTo(viewport, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(info->table()->height(), info->table()->widget()->height() + sideways->height())
        << "the table scrolls only sideways";

    // Down into the show section: its title stays at the pane's top, the
    // headings go up with the rows.
    OSCActionsInfoSection* show = sections[1];
    const auto paneY = [&](QWidget* widget) { return widget->mapTo(pane.viewport(), QPoint(0, 0)).y(); };
    QWidget* title = cell(show, 0, 0);
    QWidget* method = cell(show, 1, 0);
    const int headingsBelowTitle = method->y() - title->y();
    const int into = paneY(show) + pane.verticalScrollBar()->value() + 30;
    pane.verticalScrollBar()->setValue(into);
    QCoreApplication::processEvents();
    ASSERT_LT(paneY(show), 0) << "the section's top has gone above the pane";
    EXPECT_EQ(paneY(title), 0);
    EXPECT_EQ(paneY(method), paneY(show) + headingsBelowTitle) << "the headings stay in their place in the section";
    EXPECT_EQ(paneY(cell(show, 1, 4)), paneY(method));
    EXPECT_EQ(paneY(cell(show, 2, 0)), paneY(method) + method->height());
    // The recording section's title went up with its section's end.
    EXPECT_LE(paneY(cell(sections[0], 0, 0)) + cell(sections[0], 0, 0)->height(), paneY(show));
    // Back at the top, every header is in its place.
    pane.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(title->y(), 0);
    EXPECT_EQ(cell(sections[0], 0, 0)->y(), 0);
}

// A cell's text sits at the leading edge, halfway down its row: under an
// actions id the snapshot address takes two lines, and the one-line cells
// beside it stand in the middle of that row, not at its top.
TEST(OSCActionsLayoutTest, AOneLineCellStandsHalfwayDownARowThatAnotherCellMakesTaller) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    document.editActions([](ActionsSettings& a) {
        a.useOSCActionsId = true;
        a.oscActionsId = 12;
    });
    OSCActionsEditor editor(document);
    editor.resize(900, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    OSCActionsInfoSection* recording = editor.reference()->sections().front();
    QGridLayout* grid = recording->grid();
    int snapshot = -1;
    for (int row = 2; row < grid->rowCount(); ++row) {
        auto* method = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        if (method && method->text().endsWith(QStringLiteral("/record/snapshot"))) snapshot = row;
    }
    ASSERT_GE(snapshot, 0);
    auto* method = qobject_cast<QLabel*>(grid->itemAtPosition(snapshot, 0)->widget());
    auto* argument = qobject_cast<QLabel*>(grid->itemAtPosition(snapshot, 1)->widget());
    ASSERT_EQ(argument->text(), localized("ACTIONS_COMMON_OSC_LIST_ARGUMENT_NONE_LABEL"));
    ASSERT_GT(method->height(), 2 * method->fontMetrics().height()) << "the address takes two lines";
    // The rows of dark text inside the cell's outline.
    const QImage drawn = argument->grab().toImage();
    const int inset = 3;
    int first = -1, last = -1;
    for (int y = inset; y < drawn.height() - inset; ++y) {
        for (int x = inset; x < drawn.width() - inset; ++x) {
            if (drawn.pixelColor(x, y).lightness() < 110) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "the cell shows its text";
    const int above = first - inset;
    const int below = drawn.height() - inset - 1 - last;
    EXPECT_LE(std::abs(above - below), 4) << "above " << above << ", below " << below;
    // And at the leading edge: the text starts at the cell's padding.
    int leading = -1;
    for (int x = inset; x < drawn.width() - inset && leading < 0; ++x)
        for (int y = first; y <= last; ++y)
            if (drawn.pixelColor(x, y).lightness() < 110) {
                leading = x;
                break;
            }
    EXPECT_LE(leading, 4 + 2 + 3);
}

// The first column of dark text of a widget, in the editor's coordinates.
int textStart(QWidget& widget, QWidget& editor) {
    const QImage drawn = widget.grab().toImage();
    for (int x = 0; x < drawn.width(); ++x)
        for (int y = 0; y < drawn.height(); ++y)
            if (drawn.pixelColor(x, y).lightness() < 110) return widget.mapTo(&editor, QPoint(x, 0)).x();
    return -1;
}

// In the compact layout the link is a row of the form like the id row: its
// title starts where the id row's label does.
TEST(OSCActionsLayoutTest, TheCompactLinkLinesUpWithTheIdRow) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    OSCActionsEditor editor(*coordinator.portableSettings());
    editor.resize(900, 700);
    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.referenceLink()->isVisible());
    const int label = textStart(*editor.idRow()->label(), editor);
    ASSERT_GE(label, 0);
    EXPECT_NEAR(textStart(*editor.referenceLink(), editor), label, 2);
}

} // namespace
} // namespace kestrin
