// The settings window's widgets page and its detail pane over the real
// settings document: the list shows the active composition's widgets and
// shares its selection with the scene view model, the pane follows that
// selection with a fresh editor, and the row and toolbar commands act on
// the selection or the clicked row.
#include "views/composition/CompositionToolbarButtons.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include "app/ui/SceneViewModel.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"
#include "views/settings/SettingsPages.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

#include "support/Fixtures.h"
#include "support/SecondaryClicks.h"
#include "support/SymbolImages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Every test starts from a default document whose second composition is active, with the page and
// the detail pane built over one scene view model and that document. Those two shared objects are
// what connects the list and the pane. A test writes a selection into the scene, or clicks in the
// list, and then reads the effect from the rows, the editor, the scene's alert or the composition.
// Changes that may arrive through the event loop are awaited with a two-second limit, while the
// other checks read the result at once and so require it to be there when the call returns.
class SettingsWidgetsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        // The tests rely on this composition holding three widgets, and on index 0 being another
        // composition to switch to or copy into.
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        page = std::make_unique<SettingsWidgets>(*scene, *document, nullptr);
        detail = std::make_unique<SettingsWidgetsDetail>(*scene, *document);
        page->show();
        // The pane is given a size and shown because the tests put the focus in one of its fields,
        // ask whether its hint is visible and grab the hint's pixels.
        detail->resize(540, 600);
        detail->show();
    }
    // Reads the composition afresh at each call, so an index follows the current order and may
    // mean another widget after a reorder. Copies are appended, so the first three indices keep
    // their meaning after a duplicate.
    std::vector<QUuid> ids() const {
        std::vector<QUuid> list;
        for (const auto& widget : composition->widgets()) list.push_back(widget->id());
        return list;
    }
    // The set forgets the order of its arguments: ids 2 and 0 make the same selection as 0 and 2.
    // Checks for list order therefore test the code that reads the selection.
    std::set<SettingsWidgetsItem> items(std::initializer_list<QUuid> list) {
        std::set<SettingsWidgetsItem> made;
        for (const auto& id : list) made.insert(SettingsWidgetsItem::widget(id));
        return made;
    }

    // Members are destroyed from last to first, so the pane and the page go before the scene and
    // the document they were built over. Keep the document at the top.
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsWidgets> page;
    std::unique_ptr<SettingsWidgetsDetail> detail;
};

// Tests the lookup alone; the maker is not called here.
TEST_F(SettingsWidgetsTest, PageRegistersForTheWidgetsItem) {
    EXPECT_NE(SettingsPages::maker(SettingsRootItem::widgets), nullptr);
}

TEST_F(SettingsWidgetsTest, ListShowsTheActiveCompositionAndSharesItsSelection) {
    auto* list = page->list();
    EXPECT_EQ(list->listedIds(), ids());
    // Has to stop the test on failure, since a shorter list would give null items for the rows
    // read below.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), composition->widgets()[1]->name());

    // The second row is added to the first instead of replacing it, so the scene must end up with
    // both ids.
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), (std::set<QUuid>{ids()[0], ids()[2]}));
    // In the other direction the scene's set replaces what the rows had: rows 0 and 2 were
    // selected, and afterwards row 1 is. The rows are read without waiting.
    scene->setSettingsWidgetsItems(items({ids()[1]}));
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());

    // A rename, a reorder and another active composition show.
    composition->widgets()[1]->common().setName("Renamed");
    // The item is looked up again on each try, so the check still holds if the list replaces its
    // items while it waits.
    EXPECT_TRUE(test::spinUntil([&] { return list->item(1)->text() == "Renamed"; }, 2s));
    composition->moveWidgets({0}, 3);
    EXPECT_TRUE(test::spinUntil([&] { return list->listedIds() == ids(); }, 2s));
    const auto other = document->compositions().at(0);
    document->activateComposition(other->id(), std::nullopt);
    // The count by itself could match before the switch, if both compositions hold equally many
    // widgets, so the first row's id is compared too. The count is tested first, which keeps
    // item(0) from being read while the list has another length.
    EXPECT_TRUE(test::spinUntil([&] { return list->count() == int(other->widgets().size()) &&
                                             list->item(0)->data(SettingsWidgetsList::idRole).toUuid() ==
                                                 other->widgets()[0]->id(); },
                                2s));
}

// Takes the pane through its states in turn: nothing selected, one widget, two widgets, an id
// without a widget, and no active composition. Each step starts from what the one before left
// behind.
TEST_F(SettingsWidgetsTest, DetailFollowsTheSelectionWithAFreshEditor) {
    EXPECT_EQ(detail->hint(), localized("WIDGET_COMMON_LIST_NONE_SELECTED_INFO"));
    EXPECT_FALSE(detail->deleteButton()->isEnabled());

    scene->setSettingsWidgetsItems(items({ids()[1]}));
    ASSERT_TRUE(test::spinUntil([&] { return detail->editor() != nullptr; }, 2s));
    EXPECT_EQ(detail->editor()->widgets(), WidgetSelection{composition->widgets()[1]});
    EXPECT_EQ(detail->editor()->navigationTitle(), title(composition->widgets()[1]->kind()).resolved());
    // Kept for its address. The wait below compares it with the new editor and never reads through
    // it, so it does not matter whether the old editor still exists by then.
    auto* first = detail->editor();

    scene->setSettingsWidgetsItems(items({ids()[2], ids()[0]}));
    ASSERT_TRUE(test::spinUntil([&] { return detail->editor() && detail->editor() != first; }, 2s));
    // In list order, whatever the order of selecting.
    EXPECT_EQ(detail->editor()->widgets(), (WidgetSelection{composition->widgets()[0], composition->widgets()[2]}));
    EXPECT_EQ(detail->editor()->navigationTitle(), Texts::widgetCommonEditMultipleNavigationTitle(2).resolved());
    EXPECT_EQ(detail->deleteButton()->toolTip(), Texts::widgetCommonListDeleteSomeButtonHelp(2).resolved());

    // "+10" in the detail's x field moves both, each from its own place.
    auto* placement = detail->editor()->findChild<WidgetPlacementEditor*>();
    ASSERT_NE(placement, nullptr);
    // Both places are read before typing, because a relative entry has to keep the distance
    // between the widgets. Places of 100 and 300 must become 110 and 310, not one shared value.
    const double x0 = composition->widgets()[0]->placement().location().x();
    const double x2 = composition->widgets()[2]->placement().location().x();
    auto* x = placement->field(WidgetPlacementEditor::Field::x);
    x->setFocus();
    // Without this the typed text would join what the field already holds, and "+10" would no
    // longer stand alone as a relative entry.
    x->selectAll();
    QTest::keyClicks(x, "+10");
    QTest::keyClick(x, Qt::Key_Return);
    // Compared exactly and without a wait: Return has to carry the edit into the model before the
    // key event is done.
    EXPECT_EQ(composition->widgets()[0]->placement().location().x(), x0 + 10);
    EXPECT_EQ(composition->widgets()[2]->placement().location().x(), x2 + 10);

    // Ids that match no widget: the hint, yet the commands stay.
    scene->setSettingsWidgetsItems(items({QUuid::createUuid()}));
    ASSERT_TRUE(test::spinUntil([&] { return detail->editor() == nullptr; }, 2s));
    EXPECT_EQ(detail->hint(), localized("WIDGET_COMMON_LIST_NONE_SELECTED_INFO"));
    // The button goes by whether something is selected, not by whether a widget was found. It was
    // disabled at the start of this test, when the selection was empty.
    EXPECT_TRUE(detail->deleteButton()->isEnabled());
    // No widget matches the id, so there is nothing to ask about and no alert is raised.
    detail->confirmDeleteSelection();
    EXPECT_FALSE(scene->settingsViewAlert().has_value());
    // Duplicating makes the copies the new selection. Here there are none, so the unmatched id is
    // dropped, the selection ends empty and the composition stays at three widgets.
    detail->duplicateSelection();
    EXPECT_TRUE(scene->settingsWidgetsItems().empty());
    EXPECT_EQ(composition->widgets().size(), 3u);

    // A null id means that no composition is active, which has a hint of its own.
    document->activateComposition(QUuid(), std::nullopt);
    EXPECT_TRUE(test::spinUntil(
        [&] { return detail->hint() == localized("WIDGET_COMMON_LIST_NO_COMPOSITION_INFO"); }, 2s));
}

// The two centred hints are in the primary text colour, drawn as such.
TEST_F(SettingsWidgetsTest, TheDetailsHintsAreInThePrimaryColour) {
    auto* hint = detail->findChild<QLabel*>(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    // Taken from the application's palette for this kind of widget. Reading it from the label
    // would make the palette check below compare the label with itself.
    const QColor primary = QApplication::palette(hint).color(QPalette::Active, QPalette::WindowText);
    // Finds the darkest grey in the label as painted, which for dark text on a lighter ground is
    // the text itself. Black text painted at half strength on white would give about 127 instead
    // of a value near 0.
    const auto darkest = [&] {
        const QImage drawn = hint->grab().toImage();
        int least = 255;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) least = std::min(least, qGray(drawn.pixel(x, y)));
        return least;
    };
    // The turn with a composition has to come first, since the second one deactivates it and
    // nothing brings it back.
    for (const bool withComposition : {true, false}) {
        if (!withComposition) document->activateComposition(QUuid(), std::nullopt);
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return detail->hint() == localized(withComposition ? "WIDGET_COMMON_LIST_NONE_SELECTED_INFO"
                                                                   : "WIDGET_COMMON_LIST_NO_COMPOSITION_INFO");
            },
            2s));
        ASSERT_TRUE(hint->isVisible());
        // Masked because the alignment may carry a vertical flag as well.
        EXPECT_EQ(hint->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(hint->palette().color(QPalette::Active, QPalette::WindowText), primary);
        // The palette can be right while the text is painted paler, so the pixels are measured
        // too. Smoothed thin strokes may not reach the full colour, hence the margin: with black
        // as primary, a darkest grey of 40 passes and 41 fails.
        EXPECT_LE(std::abs(darkest() - qGray(primary.rgb())), 40) << "the text is drawn in the primary colour";
    }
}

TEST_F(SettingsWidgetsTest, DetailToolbarAsksBeforeDeletingAndSelectsTheCopies) {
    scene->setSettingsWidgetsItems(items({ids()[2], ids()[0]}));
    detail->confirmDeleteSelection();
    // Stops the test on an empty optional, which the next lines dereference.
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    EXPECT_EQ(scene->settingsViewAlert()->kind, SettingsViewAlert::Case::deleteWidgets);
    EXPECT_EQ(scene->settingsViewAlert()->ids, (std::vector<QUuid>{ids()[0], ids()[2]}));
    EXPECT_EQ(composition->widgets().size(), 3u) << "nothing goes before the confirmation";

    // The alert is still unanswered, and the selection of two is untouched, so the copies are made
    // from it.
    detail->duplicateAction()->trigger();
    ASSERT_EQ(composition->widgets().size(), 5u);
    // Three widgets and two copies make five, with the copies at indices 3 and 4. The size check
    // above must stop the test first if they are missing.
    const std::set<QUuid> copies{composition->widgets()[3]->id(), composition->widgets()[4]->id()};
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), copies);
}

TEST_F(SettingsWidgetsTest, RowCommandsActOnTheSelectionOrTheClickedRowAlone) {
    auto* list = page->list();
    scene->setSettingsWidgetsItems(items({ids()[0], ids()[1]}));
    // Outside the selection: that widget alone, and only its copy is selected.
    EXPECT_EQ(list->actedOnIds(ids()[2]), std::set<QUuid>{ids()[2]});
    list->duplicate(ids()[2]);
    ASSERT_EQ(composition->widgets().size(), 4u);
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), std::set<QUuid>{composition->widgets()[3]->id()});

    // Inside it: every selected widget.
    scene->setSettingsWidgetsItems(items({ids()[0], ids()[1]}));
    // The duplicate above moved the selection to its copy, so it was set back to the first two.
    // The clicked row is one of them, and the alert therefore names both.
    list->confirmDelete(ids()[1]);
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    EXPECT_EQ(scene->settingsViewAlert()->ids, (std::vector<QUuid>{ids()[0], ids()[1]}));

    // Into another composition: the copies go there, the list stays.
    const auto target = document->compositions().at(0);
    // Counted beforehand, so the check does not depend on how many widgets the target starts with.
    // Two are added although one row was named, because that row is part of the selection.
    const auto before = target->widgets().size();
    list->duplicate(ids()[0], *target);
    EXPECT_EQ(target->widgets().size(), before + 2);
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), (std::set<QUuid>{ids()[0], ids()[1]}));

    // The menu: the other two compositions to copy into, and the alerts.
    std::unique_ptr<QMenu> menu(list->makeRowMenu(ids()[0], nullptr));
    auto* into = menu->findChild<QMenu*>(QStringLiteral("duplicateIntoMenu"));
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->actions().size(), 2);
    EXPECT_TRUE(into->isEnabled());
    const auto actions = menu->actions();
    // Picks the command by its place: disabling all widgets has to stay the last action in the
    // menu, or this triggers another one. The delete alert raised earlier was never answered, so
    // the new alert also has to take its place.
    actions.back()->trigger();
    EXPECT_EQ(scene->settingsViewAlert()->kind, SettingsViewAlert::Case::disableAllWidgets);
    EXPECT_TRUE(composition->widgets()[0]->enabled()) << "nothing changes before the confirmation";
}

// A secondary click on a third, unselected row opens its menu and leaves
// the two selected as they were: Delete asks about that row alone, and the
// Duplicate help still counts the two.
TEST_F(SettingsWidgetsTest, ASecondaryClickOnAnUnselectedRowKeepsTheSelection) {
    auto* list = page->list();
    // Sent to the viewport, since that is the widget an item view takes its mouse events on and
    // the one visualItemRect gives its coordinates in.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    click(0, {});
    click(1, Qt::ControlModifier);
    const std::set<QUuid> two{ids()[0], ids()[1]};
    ASSERT_EQ(scene->selectedSettingsWidgetIds(), two);

    // The checks run in the callback, while the menu is open, because the selection must already
    // be intact at that moment and not just after the menu closes.
    const bool opened = test::secondaryClick(*list, list->model()->index(2, 0), [&](QMenu& menu) {
        EXPECT_EQ(scene->selectedSettingsWidgetIds(), two);
        EXPECT_EQ(list->selectedItems().size(), 2);
        QAction* copy = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == FormStyle::buttonText(localized("COMMON_DUPLICATE_BUTTON_TITLE"))) copy = action;
        // A failure here leaves the callback, not the test. Delete would then never be triggered,
        // and the check for an alert after the callback stops the test.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->toolTip(), Texts::widgetCommonListDuplicateSomeButtonHelp(2).resolved());
        // Delete is picked by its place as the first action of the menu.
        menu.actions().front()->trigger();
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    EXPECT_EQ(scene->settingsViewAlert()->ids, std::vector<QUuid>{ids()[2]});
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), two);
}

// A row's name, cut short or not, has no hover text.
TEST_F(SettingsWidgetsTest, ARowsNameHasNoHoverText) {
    // Far wider than a row, so the name is sure to be cut short, the case in which a view is most
    // likely to offer the full text.
    composition->widgets()[0]->common().setName(QString(120, QLatin1Char('W')));
    QApplication::processEvents();
    auto* list = page->list();
    ASSERT_GT(list->count(), 0);
    // The tool tip is shared by the whole application, so one left from before would be taken for
    // this row's.
    QToolTip::hideText();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // The event is sent directly, which spares the test from waiting out the hover delay.
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

TEST_F(SettingsWidgetsTest, ToolbarSortsAndAddsToTheActiveComposition) {
    // The names start as b, c, a, so neither sort finds its result in place: ascending must bring
    // the third widget to the front, and descending the one named c.
    composition->widgets()[0]->common().setName("b");
    composition->widgets()[1]->common().setName("c");
    composition->widgets()[2]->common().setName("a");
    QTest::mouseClick(page->sortAscendingButton(), Qt::LeftButton);
    EXPECT_EQ(composition->widgets()[0]->name(), "a");
    QTest::mouseClick(page->sortDescendingButton(), Qt::LeftButton);
    EXPECT_EQ(composition->widgets()[0]->name(), "c");

    QTest::mouseClick(page->layoutModeButton(), Qt::LeftButton);
    EXPECT_TRUE(scene->isLayoutVisible());

    // Adding a date and time widget selects it.
    QAction* add = nullptr;
    // The search goes through the menu's nested children, so the action is found by its text even
    // inside a submenu.
    for (auto* action : page->addWidgetButton()->menu()->findChildren<QAction*>()) {
        if (action->text() == FormStyle::buttonText(title(WidgetKind::dateTime).resolved())) add = action;
    }
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_EQ(composition->widgets().size(), 4u);
    EXPECT_EQ(composition->widgets().back()->kind(), WidgetKind::dateTime);
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), std::set<QUuid>{composition->widgets().back()->id()});

    const QUuid active = document->activeCompositionId();
    document->activateComposition(QUuid(), std::nullopt);
    // isHidden asks whether the button itself was hidden, whatever its parents do. The sort and
    // add buttons go away without a composition, while the layout switch stays in place and is
    // disabled.
    EXPECT_TRUE(page->sortAscendingButton()->isHidden());
    EXPECT_TRUE(page->addWidgetButton()->isHidden());
    EXPECT_FALSE(page->layoutModeButton()->isHidden());
    EXPECT_FALSE(page->layoutModeButton()->isEnabled()) << "no composition to lay out";
    document->activateComposition(active, std::nullopt);
    EXPECT_TRUE(page->layoutModeButton()->isEnabled());
}

TEST_F(SettingsWidgetsTest, TheToolbarShowsTheSharedLayoutSwitchAndTheConnectionsPagesSortSymbols) {
    auto* toggle = page->layoutModeButton();
    ASSERT_NE(toggle->defaultAction(), nullptr);
    EXPECT_EQ(toggle->text(), localized("COMPOSITION_EDIT_LAYOUT_TOGGLE_BUTTON_TITLE"));
    EXPECT_EQ(toggle->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // A drawn icon cannot be asked which symbol it came from, so the action carries the name as a
    // property.
    EXPECT_EQ(toggle->defaultAction()->property("kestrinSymbol").toString(), "dot.squareshape.split.2x2");
    EXPECT_FALSE(toggle->icon().isNull());
    EXPECT_TRUE(toggle->defaultAction()->shortcut().isEmpty()) << "Command-L is the menu item's";
    // The toggle shows its title and no hover text; the page shows its own title.
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), toggle->mapToGlobal(QPoint(4, 4)));
    // An action without a tool tip of its own offers its text as one, so a button built on an
    // action shows hover text unless that is prevented.
    QCoreApplication::sendEvent(toggle, &hover);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    QToolTip::hideText();
    const QLabel* title = nullptr;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == localized("COMMON_SETTINGS_WIDGETS_TITLE")) title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    // Both corners are mapped to the page because the two widgets may have different parents. Y
    // grows downwards, so the smaller value is the higher place.
    EXPECT_LT(title->mapTo(page.get(), QPoint(0, 0)).y(), toggle->mapTo(page.get(), QPoint(0, 0)).y());
    const struct {
        QToolButton* button;
        AppSymbol symbol;
    } sorts[] = {{page->sortAscendingButton(), AppSymbol::commonSortAscending},
                 {page->sortDescendingButton(), AppSymbol::commonSortDescending}};
    for (const auto& c : sorts) {
        EXPECT_TRUE(c.button->text().isEmpty());
        // Compared with the symbol drawn in the button's own text colour, so the check holds under
        // a light or a dark palette.
        EXPECT_TRUE(test::drawsSymbol(c.button->icon(), c.symbol, c.button->palette().color(QPalette::ButtonText),
                                      QSize(16, 16)));
    }
}

} // namespace
} // namespace kestrin
