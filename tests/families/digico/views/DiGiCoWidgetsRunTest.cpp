// An operator under Xvfb: a DiGiCo console added in the settings window,
// then one widget of every DiGiCo kind edited on the widgets page, the
// strip's slot list included; a slot row dragged by the pointer (moved
// through the X server's test extension) onto a divider reorders the strip.
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/views/DiGiCoConnectionEditor.h"
#include "families/digico/views/DiGiCoStripWidgetEditor.h"
#include "families/digico/views/DiGiCoWidgetEditors.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/settings/WidgetsPageRun.h"

#include "support/Fixtures.h"
#include "views/PointerDrag.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace kestrin {
namespace digico_widgets_run_test {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Lists the channel numbers in slot order, so one comparison checks both the numbers a strip holds
// and the order its slots stand in.
std::vector<std::int64_t> channelsOf(const DiGiCoStripWidget& w) {
    std::vector<std::int64_t> out;
    for (const auto& s : w.slots()) out.push_back(s->channelNumber());
    return out;
}

// Adds a widget by its static kind and casts the result to W. The cast gives null when the
// composition returns nothing or another class, so callers check the pointer before using it.
template <class W>
std::shared_ptr<W> addTo(Composition& composition) {
    return std::dynamic_pointer_cast<W>(composition.addWidget(W::staticKind));
}

class DiGiCoWidgetsRunTest : public test::ApplicationRunTest {};

TEST_F(DiGiCoWidgetsRunTest, AConsoleAndEveryDiGiCoWidgetKindAreSetUpInTheSettings) {
    // A true result ends this body here, before any application is started.
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<DiGiCoConnection, DiGiCoConnectionEditor>(app, ConnectionKind::digico);
    ASSERT_TRUE(added.connection && added.editor);
    // The address comes from a block reserved for documentation, so it belongs to no real console.
    test::typeAndCommit(added.editor->hostRow()->field()->lineEdit(), QStringLiteral("192.0.2.30"));
    EXPECT_EQ(added.connection->hostname(), QStringLiteral("192.0.2.30"));

    Composition* composition = test::activeComposition(app.document());
    ASSERT_NE(composition, nullptr);
    const auto channel = addTo<DiGiCoChannelWidget>(*composition);
    const auto info = addTo<DiGiCoInfoWidget>(*composition);
    const auto snapshot = addTo<DiGiCoSnapshotWidget>(*composition);
    const auto elapsed = addTo<DiGiCoSnapshotElapsedWidget>(*composition);
    const auto strip = addTo<DiGiCoStripWidget>(*composition);
    // One check covers all five casts, since each widget is dereferenced further down.
    ASSERT_TRUE(channel && info && snapshot && elapsed && strip);
    test::WidgetsPage page(*app.window->settingsWindow());
    ASSERT_TRUE(page.ready());

    auto* channelEditor = page.select<DiGiCoChannelWidgetEditor>(channel->id());
    ASSERT_NE(channelEditor, nullptr);
    test::typeAndCommit(channelEditor->channelNumberRow()->field()->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(channel->channelNumber(), 12);

    auto* infoEditor = page.select<DiGiCoInfoWidgetEditor>(info->id());
    ASSERT_NE(infoEditor, nullptr);
    infoEditor->stylePicker()->setFocus();
    QTest::keyClick(infoEditor->stylePicker(), Qt::Key_Down);
    // Checked by inequality, so the test does not depend on which style follows in the picker,
    // only on the key leaving consoleName.
    EXPECT_NE(info->style(), DiGiCoInfoStyle::consoleName);

    auto* snapshotEditor = page.select<DiGiCoSnapshotWidgetEditor>(snapshot->id());
    ASSERT_NE(snapshotEditor, nullptr);
    snapshotEditor->stylePicker()->setFocus();
    QTest::keyClick(snapshotEditor->stylePicker(), Qt::Key_Down);
    EXPECT_NE(snapshot->style(), DiGiCoSnapshotStyle::numberName);

    auto* elapsedEditor = page.select<DiGiCoSnapshotElapsedWidgetEditor>(elapsed->id());
    ASSERT_NE(elapsedEditor, nullptr);
    // Read before the click, so the check holds whichever way the toggle starts.
    const bool previous = elapsed->previous();
    QTest::mouseClick(elapsedEditor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_NE(elapsed->previous(), previous);

    auto* stripEditor = page.select<DiGiCoStripWidgetEditor>(strip->id());
    ASSERT_NE(stripEditor, nullptr);
    auto* slots = stripEditor->slotList();
    ASSERT_NE(slots, nullptr);
    auto* scroller = qobject_cast<QScrollArea*>(slots->parentWidget());
    // Climbs from the list to the nearest enclosing scroll area. If there is none, scroller stays
    // null and reveal only processes events.
    for (QWidget* p = slots; p && !scroller; p = p->parentWidget()) scroller = qobject_cast<QScrollArea*>(p);
    // Once the layouts have settled, so that the scroll range is the new one.
    const auto reveal = [&](QWidget* w) {
        QCoreApplication::processEvents();
        if (scroller) scroller->ensureWidgetVisible(w, 0, 0);
        // Runs the events the scrolling caused, so that a click or a position taken next meets the
        // widget where it now stands.
        QCoreApplication::processEvents();
    };
    reveal(stripEditor->addButtons()->addSlotButton());
    QTest::mouseClick(stripEditor->addButtons()->addSlotButton(), Qt::LeftButton);
    QTest::mouseClick(stripEditor->addButtons()->addSlotButton(), Qt::LeftButton);
    // The strip starts with one slot on channel 1, and each click appends the next number: 1, then
    // 1 2, then 1 2 3.
    ASSERT_EQ(channelsOf(*strip), (std::vector<std::int64_t>{1, 2, 3}));
    // The third row is indexed next, so wait until the list has caught up with the strip.
    ASSERT_TRUE(spinUntil([&] { return slots->rows().size() == 3u; }));
    auto* number = slots->rows()[2]->findChild<QLineEdit*>(QStringLiteral("digicoStripChannelNumberField"));
    ASSERT_NE(number, nullptr);
    reveal(number);
    test::typeAndCommit(number, QStringLiteral("40"));
    // Only the third slot changes. Three different numbers also make the order after the drag
    // unambiguous.
    EXPECT_EQ(channelsOf(*strip), (std::vector<std::int64_t>{1, 2, 40}));

    // The steps above need no real pointer. Only the drag does, so elsewhere the test is reported
    // as skipped after they have run.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !test::canDragPointer())
        GTEST_SKIP() << "no X server or no xdotool to drag a slot row";
    // The first row, taken by its handle, onto the divider below the last row.
    auto* first = slots->rows()[0];
    auto* handle = first->findChild<QWidget*>(QStringLiteral("digicoStripSlotHandle"));
    ASSERT_NE(handle, nullptr);
    auto* below = slots->dividers().back();
    // Scroll before the two global points are taken, because scrolling moves the handle and the
    // divider on the screen.
    reveal(slots);
    // The real pointer presses whatever window lies on top at that point, so the settings window
    // must be in front and active first.
    app.window->settingsWindow()->raise();
    app.window->settingsWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window->settingsWindow()));
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    const QPoint to = below->mapToGlobal(below->rect().center());
    // Slot 1 leaves the front of 1 2 40 and lands below the last row, which gives 2 40 1.
    const std::vector<std::int64_t> dragged{2, 40, 1};
    EXPECT_TRUE(test::pointerDrag(from, to, [&] { return channelsOf(*strip) == dragged; })) << "xdotool failed";
    EXPECT_EQ(channelsOf(*strip), dragged);
    // The size is tested first to keep index 2 in range. Comparing the slot objects shows that the
    // last row stands for the moved slot itself, not merely for an equal number.
    EXPECT_TRUE(spinUntil([&] {
        return slots->rows().size() == 3u && slots->rows()[2]->slot() == strip->slots()[2];
    })) << "the rows follow the new order";
    app.quit();
}

} // namespace
} // namespace digico_widgets_run_test
} // namespace kestrin
