// The compositions page over a real show document: the add menu, the row
// commands on the selection or the clicked row, the confirmation for
// deleting, reordering by a drop, and the detail editor that writes only what
// the operator edits and saves it.
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsAlertActions.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsSettings.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionResolutionView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/StepperRow.h"
#include "views/settings/compositions/SettingsCompositions.h"

#include "support/Fixtures.h"
#include "support/SecondaryClicks.h"
#include "support/SymbolImages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Puts the list page and the detail pane over one document and one scene model, as two separate
// windows. The selection lives in the scene, so a change made through one shows in the other. The
// widgets are declared after the document and scene they refer to and are therefore destroyed
// first.
class SettingsCompositionsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        // Counts saves instead of writing a file, so tests can tell that a change led to one.
        document.setSaveHandler([this] { ++saves; });
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        page = std::make_unique<SettingsCompositions>(*scene, document, nullptr);
        detail = std::make_unique<SettingsCompositionsDetail>(*scene, document);
        page->resize(320, 400);
        detail->resize(600, 700);
        page->show();
        detail->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(detail.get()));
    }

    // Adds through the document and looks the composition up by the id it returns. An empty name
    // argument leaves the name that the document gave it.
    std::shared_ptr<Composition> add(int width, int height, const QString& name = {}) {
        auto composition = document.composition(document.addComposition(Resolution(width, height)));
        if (!name.isEmpty()) composition->setName(name);
        return composition;
    }
    // Selects through the scene, with no click. The items go into a set, so the order in which a
    // test names them is lost; results that have an order must take it from the document.
    void select(const std::vector<std::shared_ptr<Composition>>& compositions) {
        std::set<SettingsCompositionsItem> items;
        for (const auto& c : compositions) items.insert(SettingsCompositionsItem::composition(c->id()));
        scene->setSettingsCompositionsItems(items);
    }
    // The ids in document order, for checking reorders.
    std::vector<QUuid> ids() const {
        std::vector<QUuid> list;
        for (const auto& c : document.compositions()) list.push_back(c->id());
        return list;
    }
    std::set<QUuid> selected() const { return scene->selectedSettingsCompositionIds(); }
    // The row's menu entry, as a secondary click on the row shows it.
    QAction* entry(int row, const char* name) {
        // The menu is kept until the test ends, because the returned action belongs to it. Each
        // call builds a new menu, so a test calls again to see the state after a change.
        menus.emplace_back(page->makeContextMenu(row));
        return menus.back()->findChild<QAction*>(name);
    }
    // Waits for the debounced save that the last change scheduled.
    bool savedAfter(int before) {
        // The caller must read the counter before making its change; a save that had already run
        // by then would otherwise never be seen as new.
        return test::spinUntil([&] { return saves > before; }, 3000ms);
    }
    // The widget kinds in order, to compare the content of two compositions without their ids.
    static std::vector<WidgetKind> kinds(const Composition& composition) {
        std::vector<WidgetKind> list;
        for (const auto& w : composition.widgets()) list.push_back(w->kind());
        return list;
    }

    // Declared first, so it outlives the scene, the page and the pane.
    PortableSettings document;
    int saves = 0;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsCompositions> page;
    std::unique_ptr<SettingsCompositionsDetail> detail;
    std::vector<std::unique_ptr<QMenu>> menus;
};

TEST_F(SettingsCompositionsTest, TheAddMenuAppendsAStarterCompositionSelectsItAloneAndSaves) {
    const auto first = add(1280, 720);
    // Another composition is active beforehand, so the later check can tell that adding leaves the
    // active one alone.
    document.activateComposition(first->id(), std::nullopt);
    select({first});
    page->addButton()->rebuildMenu();
    QStringList offered;
    QAction* hd = nullptr;
    for (auto* action : page->addButton()->menu()->actions()) {
        // Entries without data offer no size, so they are left out along with the separators.
        if (action->isSeparator() || action->data().isNull()) continue;
        offered << action->text();
        if (action->data().toSize() == QSize(1920, 1080)) hd = action;
    }
    // No capture known: only the common sizes.
    EXPECT_EQ(offered, (QStringList{Resolution(1280, 720).displayName(), Resolution(1920, 1080).displayName(),
                                    Resolution(3840, 2160).displayName()}));
    ASSERT_NE(hd, nullptr);
    // Read just before the trigger, so the save waited for at the end comes after this point.
    const int before = saves;
    hd->trigger();

    ASSERT_EQ(document.compositions().size(), 2u);
    const auto made = document.compositions().back();
    EXPECT_EQ(made->resolution(), Resolution(1920, 1080));
    // The starter content is checked in order as well as by kind.
    EXPECT_EQ(kinds(*made), (std::vector<WidgetKind>{WidgetKind::eosElapsed, WidgetKind::eosCue, WidgetKind::dateTime}));
    EXPECT_EQ(selected(), std::set<QUuid>{made->id()});
    EXPECT_EQ(document.activeCompositionId(), first->id()) << "a new composition is not made active";
    EXPECT_EQ(page->list()->count(), 2);
    ASSERT_NE(detail->editor(), nullptr);
    // The new selection has already reached the detail pane, which edits the very object that the
    // document holds.
    EXPECT_EQ(detail->editor()->composition(), made.get());
    EXPECT_TRUE(savedAfter(before));
}

// Checks the offered sizes without a window. A capture of 1920 x 1080 moves to the front and
// leaves three entries; 3024 x 1964 is not a common size, so it adds a fourth; with no capture the
// three common ones remain.
TEST(AddCompositionMenu, TheCaptureSizeComesFirstAndLeavesTheCommonSectionOnce) {
    const auto sizes = [](std::optional<Resolution> capture) { return AddCompositionButton::offered(capture); };
    const Resolution hd(1280, 720), fullHd(1920, 1080), uhd(3840, 2160), odd(3024, 1964);
    EXPECT_EQ(sizes(fullHd), (std::vector<Resolution>{fullHd, hd, uhd}));
    EXPECT_EQ(sizes(odd), (std::vector<Resolution>{odd, hd, fullHd, uhd}));
    EXPECT_EQ(sizes(std::nullopt), (std::vector<Resolution>{hd, fullHd, uhd}));
}

// One document goes through duplicate, delete and activate in turn, so the counts and row numbers
// of each step build on the step before.
TEST_F(SettingsCompositionsTest, RowCommandsActOnTheSelectionOrOnTheClickedRowAlone) {
    const auto a = add(1920, 1080, "A");
    const auto b = add(1920, 1080, "B");
    const auto c = add(1280, 720, "C");
    select({a, b});

    // A secondary click on the unselected third row: it alone.
    auto* activate = entry(2, "activateComposition");
    ASSERT_NE(activate, nullptr);
    // Whether Activate is enabled, and the number in the Duplicate hover text, follow the two
    // selected rows even though the menu was opened on a third. Triggering a command acts on the
    // clicked row.
    EXPECT_FALSE(activate->isEnabled()) << "two compositions are selected";
    auto* copy = entry(2, "duplicateComposition");
    EXPECT_EQ(copy->toolTip(), Texts::compositionListDuplicateSomeButtonHelp(2).resolved());
    int before = saves;
    copy->trigger();
    ASSERT_EQ(document.compositions().size(), 4u);
    const auto copyOfC = document.compositions().back();
    EXPECT_NE(copyOfC->id(), c->id());
    EXPECT_EQ(copyOfC->resolution(), c->resolution());
    EXPECT_EQ(kinds(*copyOfC), kinds(*c));
    // Duplicating replaces the selection of A and B with the copy.
    EXPECT_EQ(selected(), std::set<QUuid>{copyOfC->id()});
    EXPECT_TRUE(savedAfter(before));

    // On a selected row of three: three copies at the end, exactly they selected.
    select({c, a, b});
    entry(0, "duplicateComposition")->trigger();
    ASSERT_EQ(document.compositions().size(), 7u);
    std::set<QUuid> copies;
    // Four compositions existed before, so the copies take indexes 4 to 6. The set compares them
    // with the selection regardless of order.
    for (std::size_t i = 4; i < 7; ++i) copies.insert(document.compositions()[i]->id());
    EXPECT_EQ(selected(), copies);
    // The copies follow document order, not the order named in select(): index 4 has the size of A
    // and index 6 the size of C, although C was named first.
    EXPECT_EQ(document.compositions()[4]->resolution(), a->resolution());
    EXPECT_EQ(document.compositions()[6]->resolution(), c->resolution());

    // Delete on a selected row raises the confirmation over the selection, in
    // document order, and removes nothing yet.
    select({c, a});
    // Row 2 is C, which is part of the selection, so the command covers A as well.
    entry(2, "deleteComposition")->trigger();
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    EXPECT_EQ(scene->settingsViewAlert()->kind, SettingsViewAlert::Case::deleteCompositions);
    EXPECT_EQ(scene->settingsViewAlert()->ids, (std::vector<QUuid>{a->id(), c->id()}));
    EXPECT_EQ(document.compositions().size(), 7u);
    // Read again here, so that the save waited for below belongs to the deletion and not to the
    // duplicates made earlier.
    before = saves;
    // Confirming takes the ids from the alert and changes the document: seven less two leaves
    // five.
    SettingsAlertActions::confirm(*scene->settingsViewAlert(), document);
    EXPECT_EQ(document.compositions().size(), 5u);
    EXPECT_FALSE(document.composition(a->id()));
    EXPECT_FALSE(document.composition(c->id()));
    EXPECT_EQ(page->list()->count(), 5);
    EXPECT_TRUE(savedAfter(before));

    // The clicked row alone when it is not selected; Activate for it.
    select({b});
    // With A and C gone, B has moved up to row 0 and the first copy, that of C, is in row 1.
    ASSERT_EQ(page->list()->idAt(0), b->id());
    const QUuid clicked = page->list()->idAt(1);
    entry(1, "deleteComposition")->trigger();
    EXPECT_EQ(scene->settingsViewAlert()->ids, std::vector<QUuid>{clicked});
    // Just one row is selected now, so Activate is enabled, and it activates the clicked row, not
    // the selected B.
    activate = entry(1, "activateComposition");
    ASSERT_TRUE(activate->isEnabled());
    activate->trigger();
    EXPECT_EQ(document.activeCompositionId(), clicked);
    EXPECT_FALSE(entry(1, "activateComposition")->isEnabled()) << "already active";
}

// The mouse's way: two rows clicked, a right-click through the window on a
// third. The selection stays two, the menu acts on the third alone.
TEST_F(SettingsCompositionsTest, ARightClickOnAThirdRowKeepsTheTwoSelected) {
    const auto a = add(1920, 1080, "A");
    const auto b = add(1920, 1080, "B");
    const auto c = add(1280, 720, "C");
    // Leaves A active. Activate on the third row is then disabled because two rows are selected,
    // not because C is already active.
    document.activateComposition(c->id(), std::nullopt);
    document.activateComposition(a->id(), std::nullopt);
    auto& list = *page->list();
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        // Clicks go to the viewport, since the item rectangles are in its coordinates.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
    };
    click(0, {});
    // Control adds the second row; a plain click would replace the first.
    click(1, Qt::ControlModifier);
    ASSERT_EQ(selected(), (std::set<QUuid>{a->id(), b->id()}));

    // The checks run while the menu is open, which is when a right-click that changed the
    // selection would show. Both the scene and the list widget are asked, as either could change
    // alone.
    const bool opened = test::secondaryClick(list, list.model()->index(2, 0), [&](QMenu& menu) {
        EXPECT_EQ(selected(), (std::set<QUuid>{a->id(), b->id()}));
        EXPECT_EQ(list.selectedItems().size(), 2);
        EXPECT_EQ(detail->note()->text(), Texts::compositionListSelectedCountInfo(2).resolved());
        auto* activate = menu.findChild<QAction*>("activateComposition");
        ASSERT_NE(activate, nullptr);
        EXPECT_FALSE(activate->isEnabled());
        auto* copy = menu.findChild<QAction*>("duplicateComposition");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->toolTip(), Texts::compositionListDuplicateSomeButtonHelp(2).resolved());
        menu.findChild<QAction*>("deleteComposition")->trigger();
    });
    // If no menu opened, none of the checks inside the callback ran, so this must hold before the
    // test can mean anything.
    ASSERT_TRUE(opened);
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    EXPECT_EQ(scene->settingsViewAlert()->ids, std::vector<QUuid>{c->id()});
    EXPECT_EQ(selected(), (std::set<QUuid>{a->id(), b->id()}));
}

// Sends the drag events straight to the viewport, so no real drag by the mouse is needed. Moving C
// before A turns A, B, C into C, A, B.
TEST_F(SettingsCompositionsTest, ADropReordersTheDocumentAndTheListFollows) {
    const auto a = add(1920, 1080, "A");
    const auto b = add(1920, 1080, "B");
    const auto c = add(1920, 1080, "C");
    auto* list = page->list();
    QMimeData data;
    // The row travels as its id in text without braces, under the list's own format.
    data.setData(SettingsCompositionsList::mimeType, c->id().toString(QUuid::WithoutBraces).toUtf8());
    // Onto the upper half of the first row: before it.
    const QPoint onFirst = list->visualItemRect(list->item(0)).topLeft() + QPoint(10, 2);
    // The drag enters (which makes the list its target), then drops.
    QDragEnterEvent enter(onFirst, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(onFirst, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(ids(), (std::vector<QUuid>{c->id(), a->id(), b->id()}));
    EXPECT_EQ(list->idAt(0), c->id());
    EXPECT_EQ(list->count(), 3);

    // Text from elsewhere is not a row.
    QMimeData foreign;
    // The text is the id of a real row, so the refusal rests on the missing format and not on
    // unknown content.
    foreign.setText(a->id().toString());
    QDragEnterEvent foreignEnter(onFirst, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &foreignEnter);
    EXPECT_FALSE(foreignEnter.isAccepted());
    QDropEvent other(onFirst, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent although the drag was refused, to show that the drop itself leaves the
    // order alone too.
    QApplication::sendEvent(list->viewport(), &other);
    EXPECT_EQ(ids(), (std::vector<QUuid>{c->id(), a->id(), b->id()}));
}

// Takes the pane through its states in turn: no selection, several, one, another one, and one
// whose composition is gone.
TEST_F(SettingsCompositionsTest, TheDetailPaneShowsANoteTheCountNothingOrAFreshEditor) {
    const auto a = add(1920, 1080);
    const auto b = add(1280, 720);
    EXPECT_EQ(detail->editor(), nullptr);
    EXPECT_EQ(detail->note()->text(), localized("COMPOSITION_LIST_NONE_SELECTED_INFO"));
    select({a, b});
    EXPECT_EQ(detail->note()->text(), Texts::compositionListSelectedCountInfo(2).resolved());
    // Activating needs a single composition, while deleting works on several.
    EXPECT_FALSE(detail->activateButton()->isEnabled());
    EXPECT_TRUE(detail->deleteButton()->isEnabled());
    // The Activate button shows its title: it needs no hover text.
    EXPECT_EQ(detail->activateButton()->text(), localized("COMPOSITION_ACTIVATE_BUTTON_TITLE"));
    EXPECT_TRUE(detail->activateButton()->toolTip().isEmpty());

    select({a});
    ASSERT_NE(detail->editor(), nullptr);
    auto* first = detail->editor();
    // Start an edit of the size; another composition drops it with the editor.
    first->resolutionView()->pressMain();
    select({b});
    ASSERT_NE(detail->editor(), nullptr);
    EXPECT_NE(detail->editor(), first);
    EXPECT_EQ(detail->editor()->composition(), b.get());
    EXPECT_FALSE(detail->editor()->resolutionView()->isEditing());

    // Its composition deleted meanwhile: an empty pane, and Delete does nothing.
    document.removeCompositions({b->id()});
    // The pane follows the removal by itself, with no change of selection made by the test.
    EXPECT_EQ(detail->editor(), nullptr);
    EXPECT_FALSE(detail->activateButton()->isEnabled());
    // Cleared first, so that an alert found afterwards could come just from the call below.
    scene->setSettingsViewAlert(std::nullopt);
    detail->deleteSelected();
    EXPECT_FALSE(scene->settingsViewAlert().has_value());

    // The pane's own Duplicate: the copies selected.
    select({a});
    detail->duplicateSelected();
    // B is gone, so A and its copy make two, and the copy is the last in the document.
    ASSERT_EQ(document.compositions().size(), 2u);
    EXPECT_EQ(selected(), std::set<QUuid>{document.compositions().back()->id()});
}

TEST_F(SettingsCompositionsTest, RenamingWritesEachKeystrokeAndSavesAndTheEmptyNameIsKept) {
    const auto a = add(1920, 1080);
    select({a});
    auto* editor = detail->editor();
    ASSERT_NE(editor, nullptr);
    auto* field = editor->nameField();
    field->setFocus();
    field->selectAll();
    // Taken before typing, because every keystroke may schedule a save.
    const int before = saves;
    QTest::keyClicks(field, "Stage");
    // No Return is pressed and the focus stays in the field: the name is written while typing.
    EXPECT_EQ(a->name(), "Stage");
    EXPECT_TRUE(savedAfter(before));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Deleting the selected text stores an empty name instead of refusing it; the placeholder is
    // then what the field shows.
    EXPECT_EQ(a->name(), QString());
    EXPECT_EQ(field->placeholderText(), localized("COMPOSITION_NAME_PLACEHOLDER"));
    // A name set elsewhere shows.
    a->setName("Remote");
    // The result of the wait is not checked, so that the comparison below reports the actual text
    // if it fails.
    test::spinUntil([&] { return field->text() == "Remote"; }, 2000ms);
    EXPECT_EQ(field->text(), "Remote");
}

// While the sizing is being edited, Return applies it and Escape drops it
// wherever the keyboard is in the window, the name field included.
TEST_F(SettingsCompositionsTest, ReturnAndEscapeReachTheSizingEditFromAnywhereInTheWindow) {
    const auto a = add(1920, 1080);
    select({a});
    auto* editor = detail->editor();
    ASSERT_NE(editor, nullptr);
    auto* sizing = editor->resolutionView();
    // The keyboard focus, and with it the keys sent below, needs the pane's window to be active.
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail.get()));
    // Opens the size edit, picks a preset and then moves the focus to the name field, so the key
    // that follows starts outside the sizing controls. An assertion that fails in here leaves just
    // this lambda, not the test.
    const auto chooseInEdit = [&](ResolutionPreset preset) {
        QTest::mouseClick(sizing->mainButton(), Qt::LeftButton);
        ASSERT_TRUE(sizing->isEditing());
        auto* picker = sizing->presetPicker();
        const int row = picker->findData(static_cast<int>(preset));
        picker->setCurrentIndex(row);
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so it is emitted here.
        Q_EMIT picker->activated(row);
        editor->nameField()->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return editor->nameField()->hasFocus(); }, 2000ms));
    };
    chooseInEdit(ResolutionPreset::hd720p);
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    EXPECT_FALSE(sizing->isEditing());
    // Return applied the 720p preset: the composition went from a width of 1920 to 1280.
    EXPECT_EQ(a->width(), 1280);

    chooseInEdit(ResolutionPreset::hd4k);
    QTest::keyClick(editor->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(sizing->isEditing());
    // Escape must drop the 4k choice from the composition and from the sizing view, so both are
    // back at 1280.
    EXPECT_EQ(a->width(), 1280);
    EXPECT_EQ(sizing->width(), 1280) << "the edit is dropped";
    // The name is still the title of the preset applied by Return.
    EXPECT_EQ(a->name(), title(ResolutionPreset::hd720p).resolved()) << "the keys did not type into the name";
}

TEST_F(SettingsCompositionsTest, ShowingAnEditorWritesNothingBackEvenForValuesItsControlsWouldNotTake) {
    // Stored values outside what the fields accept: no free OSC number, the
    // widest side, a name with spaces around it.
    const auto wide = add(1920, 1080);
    // Asserted, because a refused size would leave ordinary values and the test would prove
    // nothing.
    ASSERT_TRUE(wide->setResolution(QSizeF(16384, 9216), ResolutionPreset::custom, CompositionScaleDirection::center,
                                    true));
    wide->setOscId(0);
    wide->setName("  Wide  ");
    // Counting starts after the values are set, so every signal from here on comes from the
    // editor.
    int changes = 0;
    for (auto signal : {&Composition::nameChanged, &Composition::oscIdChanged, &Composition::widthChanged,
                        &Composition::heightChanged, &Composition::resolutionPresetChanged,
                        &Composition::defaultForResolutionChanged})
        QObject::connect(wide.get(), signal, [&] { ++changes; });

    // Selecting builds the editor and fills its controls, which is the first moment at which a
    // control could write a corrected value back.
    select({wide});
    ASSERT_NE(detail->editor(), nullptr);
    auto* editor = detail->editor();
    editor->oscIdRow()->refresh();
    // Focus passes through every field and leaves it unedited.
    for (QWidget* field : {static_cast<QWidget*>(editor->nameField()),
                           static_cast<QWidget*>(editor->oscIdRow()->field()->lineEdit())}) {
        // Giving a field the focus takes it from the one before, which ends its editing there, and
        // the events are processed so that any write happens now.
        field->setFocus();
        QCoreApplication::processEvents();
    }
    // The last field loses the focus too; without this its end of editing would go untested.
    editor->nameField()->clearFocus();
    editor->oscIdRow()->field()->lineEdit()->clearFocus();
    // Entering the size edit and cancelling it must not store anything either.
    editor->resolutionView()->pressMain();
    editor->resolutionView()->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(wide->oscId(), 0);
    EXPECT_EQ(wide->width(), 16384);
    EXPECT_EQ(wide->name(), "  Wide  ");
    // The field shows the stored width as it is, not cut down to a limit.
    EXPECT_EQ(editor->resolutionView()->widthField()->text(), CompositionResolutionView::numberText(16384));
}

TEST_F(SettingsCompositionsTest, ASharedOscIdWarnsInBothEditorsUntilOneMovesAndTheCaptionCarriesTheActionsId) {
    const auto a = add(1920, 1080);
    const auto b = add(1280, 720);
    // Gives B the number of A, so both become invalid at once, whichever one is looked at.
    b->setOscId(a->oscId());
    select({b});
    auto* row = detail->editor()->oscIdRow();
    EXPECT_FALSE(row->isValid());
    EXPECT_EQ(row->captionLabel()->text(), localized("COMPOSITION_OSC_ID_WARNING"));
    select({a});
    // Fetched again, because selecting another composition replaces the editor and its rows.
    row = detail->editor()->oscIdRow();
    EXPECT_FALSE(row->isValid());

    // The other one moves to a free number: the information caption at once.
    b->setOscId(7);
    // The row belongs to A while the number changed on B: the editor watches the other
    // compositions and needs no new selection.
    EXPECT_TRUE(row->isValid());
    EXPECT_EQ(row->captionLabel()->text(), Texts::compositionOscIdInfo(QString(), a->oscId()).resolved());

    // With the actions id in use its number and a slash lead the address.
    ActionsSettings actions = document.actions();
    // Works on a local copy, which takes effect when it is handed back to the document.
    actions.useOSCActionsId = true;
    actions.oscActionsId = 3;
    document.setActions(actions);
    select({b});
    // With actions id 3 and composition number 7 the caption is built from "3/" and 7; before, the
    // first part was empty.
    EXPECT_EQ(detail->editor()->oscIdRow()->captionLabel()->text(),
              Texts::compositionOscIdInfo(QStringLiteral("3/"), 7).resolved());

    // The operator types a number: stored and saved; one out of range is refused.
    auto* field = detail->editor()->oscIdRow()->field();
    const int before = saves;
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "12");
    // Return ends the input and commits the number.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(b->oscId(), 12);
    EXPECT_TRUE(savedAfter(before));
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "1000");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // 1000 is not stored and is not cut down to the nearest accepted number either: the earlier 12
    // stays.
    EXPECT_EQ(b->oscId(), 12);
}

TEST_F(SettingsCompositionsTest, MakeDefaultAndActivateFollowTheDocument) {
    const auto a = add(1920, 1080);
    const auto b = add(1920, 1080);
    // The first composition of a size becomes its default and a second one of the same size does
    // not. The rest of the test depends on this start.
    ASSERT_TRUE(a->defaultForResolution());
    ASSERT_FALSE(b->defaultForResolution());
    select({b});
    auto* editor = detail->editor();
    EXPECT_TRUE(editor->makeDefaultButton()->isEnabled());
    EXPECT_EQ(editor->defaultRow()->captionLabel()->text(),
              Texts::compositionResolutionDefaultInactiveInfo(title(ResolutionPreset::hd1080p).resolved()).resolved());
    QTest::mouseClick(editor->makeDefaultButton(), Qt::LeftButton);
    // A size has one default, so making B the default takes it from A, and the button has nothing
    // left to do.
    EXPECT_TRUE(b->defaultForResolution());
    EXPECT_FALSE(a->defaultForResolution());
    EXPECT_FALSE(editor->makeDefaultButton()->isEnabled());

    // The editor and the pane each have an Activate button, and both must follow the document.
    EXPECT_TRUE(editor->activateButton()->isEnabled());
    EXPECT_TRUE(detail->activateButton()->isEnabled());
    QTest::mouseClick(editor->activateButton(), Qt::LeftButton);
    EXPECT_EQ(document.activeCompositionId(), b->id());
    EXPECT_FALSE(editor->activateButton()->isEnabled());
    EXPECT_FALSE(detail->activateButton()->isEnabled());
    // Activated from elsewhere: the row takes input again at once.
    document.activateComposition(a->id(), std::nullopt);
    EXPECT_TRUE(editor->activateButton()->isEnabled());

    // Out of its document, Make default does nothing.
    const auto orphan = add(1280, 720);
    select({orphan});
    auto* orphanEditor = detail->editor();
    // The shared pointer keeps the composition alive, and its editor open, after it is taken out
    // of its document.
    orphan->setPortableSettings(nullptr);
    // As the first of its size it was the default. It is cleared here, so a value of true after
    // the click could come just from the button.
    orphan->setDefaultForResolution(false);
    QTest::mouseClick(orphanEditor->makeDefaultButton(), Qt::LeftButton);
    EXPECT_FALSE(orphan->defaultForResolution());
}

TEST_F(SettingsCompositionsTest, TheEditorsSectionHeadersShowTheirSymbols) {
    const auto a = add(1920, 1080);
    select({a});
    auto* editor = detail->editor();
    ASSERT_NE(editor, nullptr);
    // In the order of the form: general, sizing, actions.
    const auto headers = editor->findChildren<QWidget*>("compositionSectionHeader");
    // Asserted before the loop, which indexes three headers and three symbols together.
    ASSERT_EQ(headers.size(), 3);
    const AppSymbol symbols[] = {AppSymbol::commonGeneral, AppSymbol::commonSizing, AppSymbol::actions};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* icon = headers[i]->findChild<QLabel*>();
        ASSERT_NE(icon, nullptr);
        // The picture is compared in the header's own text colour, so the check holds for whatever
        // palette is in use.
        EXPECT_TRUE(test::drawsSymbol(icon->pixmap(), symbols[i], headers[i]->palette().color(QPalette::WindowText)));
    }
    EXPECT_STREQ(systemName(AppSymbol::commonGeneral), "gearshape");
}

TEST_F(SettingsCompositionsTest, TheListRowsShowNamePresetAndSizeAndTheActiveBarFollows) {
    // The name contains markup, which must be shown literally; the plain text format checked below
    // sees to that.
    const auto a = add(1920, 1080, "<b>Main</b>");
    const auto b = add(16384, 9216);
    auto* list = page->list();
    auto* rowA = qobject_cast<CompositionListItem*>(list->itemWidget(list->item(0)));
    auto* rowB = qobject_cast<CompositionListItem*>(list->itemWidget(list->item(1)));
    ASSERT_TRUE(rowA && rowB);
    EXPECT_EQ(rowA->nameLabel()->textFormat(), Qt::PlainText);
    // A size that matches no preset is captioned with the custom title, followed by its width and
    // height.
    EXPECT_EQ(rowB->captionLabel()->text(), title(ResolutionPreset::custom).resolved() + " (16384 x 9216)");
    EXPECT_FALSE(rowA->isActive());
    document.activateComposition(a->id(), std::nullopt);
    EXPECT_TRUE(rowA->isActive());
    // The same widget is still in the row, so activating changed its bar in place. The pointers
    // taken above stay usable for the next checks.
    EXPECT_EQ(qobject_cast<CompositionListItem*>(list->itemWidget(list->item(0))), rowA) << "not rebuilt";
    document.activateComposition(b->id(), std::nullopt);
    EXPECT_FALSE(rowA->isActive());
    EXPECT_TRUE(rowB->isActive());
}

// The darkest grey drawn inside a part of the list, as the list shows it.
int darkest(QWidget& viewport, const QRect& area) {
    // Draws just the given area, in the viewport's coordinates, with the row widgets in it. The
    // darkest pixel is taken because soft glyph edges are lighter than the text colour itself.
    const QImage drawn = viewport.grab(area).toImage();
    // Starts at white, so an area with nothing drawn on a white ground gives 255.
    int lowest = 255;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) lowest = std::min(lowest, qGray(drawn.pixel(x, y)));
    return lowest;
}

// In the list the name is in the primary colour and the preset and size
// under it in the secondary one; the name, cut short or not, has no hover text.
TEST_F(SettingsCompositionsTest, TheRowCaptionIsSecondaryAndTheNameHasNoHoverText) {
    // Eighty wide letters cannot fit a page 320 pixels wide, so the name has to be cut.
    add(1920, 1080, QString(80, QLatin1Char('W')));
    auto* list = page->list();
    auto* row = qobject_cast<CompositionListItem*>(list->itemWidget(list->item(0)));
    ASSERT_NE(row, nullptr);
    QApplication::processEvents();
    // Turns a label's place into viewport coordinates, as darkest() needs, because the label sits
    // inside a row widget.
    const auto inList = [&](QLabel* label) { return QRect(label->mapTo(list->viewport(), QPoint(0, 0)), label->size()); };
    // Lower is darker. The gap between 60 for the name and 90 for the caption leaves room for
    // differences in drawing and still keeps the two colours apart.
    EXPECT_LT(darkest(*list->viewport(), inList(row->nameLabel())), 60);
    EXPECT_GT(darkest(*list->viewport(), inList(row->captionLabel())), 90);

    // 0x2026 is the ellipsis character. It confirms that the name really is shortened, the case in
    // which a hover text would be most expected.
    ASSERT_TRUE(row->nameLabel()->text().endsWith(QChar(0x2026))) << "the name is cut short";
    // Hides any tip left over from before, so that text found afterwards comes from the event sent
    // here.
    QToolTip::hideText();
    const QPoint at = row->nameLabel()->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, row->nameLabel()->mapToGlobal(at));
    // The event is sent straight to the label, with no wait for the hover delay.
    QApplication::sendEvent(row->nameLabel(), &hover);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
}

TEST_F(SettingsCompositionsTest, SortingComparesNamesAsAFileBrowserDoes) {
    add(1920, 1080, "Stage 10");
    add(1920, 1080, "stage 2");
    add(1920, 1080, "Lobby");
    // Reads the names from the document, so the test shows that sorting changes the stored order
    // and not just the view.
    const auto names = [&] {
        QStringList list;
        for (const auto& c : document.compositions()) list << c->name();
        return list;
    };
    page->sortAscendingAction()->trigger();
    // Letter case is ignored and digits compare as numbers, so 2 comes before 10. A plain
    // character comparison would put "Stage 10" ahead of "stage 2", as capitals sort before small
    // letters.
    EXPECT_EQ(names(), (QStringList{"Lobby", "stage 2", "Stage 10"}));
    page->sortDescendingAction()->trigger();
    // The exact reverse of the ascending order, starting from a list that is already sorted.
    EXPECT_EQ(names(), (QStringList{"Stage 10", "stage 2", "Lobby"}));
}

} // namespace
} // namespace kestrin
