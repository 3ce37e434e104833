// The cue-light widget editor, reached through the widgets page: its
// sections for one and for two widgets, the group positions offered by the
// first widget's orientation, writes into every widget, the text size's
// range, and the group list's rows, adds and drops.
#include "families/cuelight/views/CueLightWidgetEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValue.h"
// The light number's stepper.
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetSectionControls.h"
#include "support/AccentPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kestrin {
namespace cue_light_widget_editor_test {
namespace {

using W = CueLightWidget;

// The widgets page fixture supplies the widgets, the device and the opening of the editor for the
// tests below.
class CueLightWidgetEditorTest : public test::WidgetEditorFixture {};

// Finds a row by its key and narrows it to the choice type. A row of another type gives null, so
// use it only for keys of choice rows.
MultiChoiceFieldRow* choiceRow(CueLightWidgetEditor& editor, const char* key) {
    return dynamic_cast<MultiChoiceFieldRow*>(editor.row(key));
}

TEST_F(CueLightWidgetEditorTest, OneWidgetGetsItsLayoutAndTwoShareTheRest) {
    auto widgets = added<W>(2);
    // Settled before the editor opens, so the needsSave check below speaks only of what showing
    // the editor did.
    settle();
    auto* one = open<CueLightWidgetEditor>({widgets[0]});
    ASSERT_TRUE(one);
    // One widget has four sections, the last with its group list. That list belongs to a single
    // grid, so two widgets share only three sections and get no list.
    EXPECT_EQ(one->sections().size(), 4u);
    ASSERT_TRUE(one->groupList());
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    // The second widget now differs from the first, which is what puts the mixed mark on the
    // orientation label.
    widgets[1]->setOrientation(W::Orientation::vertical);
    auto* two = open<CueLightWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->sections().size(), 3u);
    EXPECT_FALSE(two->groupList());
    EXPECT_EQ(choiceRow(*two, "orientation")->label()->text(),
              localized("WIDGET_CUELIGHT_ORIENTATION_LABEL") + mixedMark());
    // The first widget is horizontal: top and bottom are offered, and bottom goes into both.
    EXPECT_FALSE(two->row("groupPosition")->isHidden());
    // The two position rows share one place in the form, and the first widget's orientation
    // decides which is shown.
    EXPECT_TRUE(two->row("groupPositionVertical")->isHidden());
    choose(choiceRow(*two, "groupPosition")->picker(), 1);
    EXPECT_EQ(widgets[0]->settings().groupPosition, W::GroupPosition::bottom);
    // The second widget is vertical, yet it takes bottom as well: a choice is written into every
    // widget, whatever its own orientation.
    EXPECT_EQ(widgets[1]->settings().groupPosition, W::GroupPosition::bottom);

    choose(choiceRow(*two, "orientation")->picker(), 1);
    // Turning the widget also changes its position, from bottom to leading, so it does not keep
    // one that the vertical row does not offer.
    EXPECT_EQ(widgets[0]->settings().groupPosition, W::GroupPosition::leading);
    EXPECT_TRUE(two->row("groupPosition")->isHidden());
    EXPECT_FALSE(two->row("groupPositionVertical")->isHidden());
}

// Both show toggles are check boxes in the accent colour, with a mixed
// state; a click gives every widget the state reached.
TEST_F(CueLightWidgetEditorTest, TheShowTogglesAreAccentCheckBoxes) {
    auto widgets = added<W>(2);
    auto s = widgets[1]->settings();
    // Both flags are flipped from whatever they are, so the two widgets differ without the test
    // knowing the defaults.
    s.showGroup = !s.showGroup;
    s.showName = !s.showName;
    widgets[1]->setSettings(s);
    settle();
    auto* editor = open<CueLightWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    for (const char* key : {"showGroup", "showName"}) {
        SCOPED_TRACE(key);
        auto* row = editor->row(key);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->label()->text(), localized("WIDGET_CUELIGHT_SHOW_GROUPS_SLOTS_LABEL") + mixedMark());
        EXPECT_EQ(row->findChild<MixedSwitch*>(), nullptr) << "not a switch";
        auto* box = row->findChild<QCheckBox*>();
        ASSERT_TRUE(box);
        // The widgets disagree, which a check box shows as partially checked.
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        // The click is aimed at the mark at the left edge. A check box can be wider than its mark
        // and text, and Qt ignores clicks in the empty rest, so the middle is no sure target.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(box->checkState(), Qt::Checked);
        // Counts pixels in the accent colour within the box, which shows that the mark is really
        // painted and not only that the state is right.
        EXPECT_GT(test::accentMarkPixels(*box), 4);
        // Once the widgets agree, the mixed mark must leave the label.
        EXPECT_EQ(row->label()->text(), localized("WIDGET_CUELIGHT_SHOW_GROUPS_SLOTS_LABEL"));
    }
    // From the mixed state a click leads to checked, so both widgets end with true, though one of
    // them had false before.
    EXPECT_TRUE(widgets[0]->settings().showGroup);
    EXPECT_TRUE(widgets[1]->settings().showGroup);
    EXPECT_TRUE(widgets[0]->settings().showName);
    EXPECT_TRUE(widgets[1]->settings().showName);
}

TEST_F(CueLightWidgetEditorTest, TheTextSizeIsKeptWithinItsRangeAndColoursMarkTheirRow) {
    auto widgets = added<W>(2);
    auto s = widgets[1]->settings();
    // Only the group background differs, so the mark must appear on the group colours row and not
    // on the slot colours row.
    s.groupBackgroundColor = StoredColor{0.5, 0, 0, 1};
    widgets[1]->setSettings(s);
    settle();
    auto* editor = open<CueLightWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString colors = localized("WIDGET_CUELIGHT_COLORS_LABEL");
    EXPECT_EQ(editor->row("groupColors")->label()->text(), colors + mixedMark());
    EXPECT_EQ(editor->row("slotColors")->label()->text(), colors);
    // Each well shows its own title beside it.
    QStringList titles;
    for (auto* well : editor->row("slotColors")->findChildren<MultiColorPicker*>())
        if (well->titleLabel()->isVisible()) titles << well->titleLabel()->text();
    // The order counts as well: text, background, blank.
    EXPECT_EQ(titles, (QStringList{localized("WIDGET_CUELIGHT_TEXT_COLOR_COMPACT_LABEL"),
                                   localized("WIDGET_CUELIGHT_BACKGROUND_COLOR_COMPACT_LABEL"),
                                   localized("WIDGET_CUELIGHT_BLANK_COLOR_COMPACT_LABEL")}));

    auto* size = dynamic_cast<WidgetFontSizeEditor*>(editor->row("groupTextSize"));
    ASSERT_TRUE(size);
    auto* field = size->field()->lineEdit();
    // The range is 5 to 400: a typed 2 is stored as 5 and 1000 as 400, while 27 lies inside and is
    // stored as typed.
    for (const auto& [typed, stored] : std::vector<std::pair<const char*, double>>{{"2", 5}, {"1000", 400}, {"27", 27}}) {
        commitTyped(field, QString::fromLatin1(typed));
        EXPECT_EQ(widgets[0]->settings().groupTextSize, stored) << typed;
        EXPECT_EQ(widgets[1]->settings().groupTextSize, stored) << typed;
    }
}

TEST_F(CueLightWidgetEditorTest, TheGroupListAddsEditsAndMovesItems) {
    auto widget = added<W>(1).front();
    settle();
    auto* editor = open<CueLightWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    // Light 7 is set first so that the new group's number can be told from a default: it must
    // count on to 8.
    widget->groups().front()->slots()->front()->setLight(7);
    QTest::mouseClick(editor->addGroupButton(), Qt::LeftButton);
    // The blank is added after the group, since a blank before it would make the numbers start
    // over.
    QTest::mouseClick(editor->addBlankButton(), Qt::LeftButton);
    ASSERT_EQ(widget->groups().size(), 3u);
    EXPECT_EQ(widget->groups()[1]->slots()->front()->light(), 8);
    EXPECT_TRUE(widget->groups()[2]->isBlank());
    // Lets the list catch up with the widget before its rows are counted.
    QCoreApplication::processEvents();
    auto* list = editor->groupList();
    EXPECT_EQ(list->rows().size(), 5u) << "three top-level rows and two slot rows";
    // A divider is found by a pair of group and slot positions. The group at index 2 is the blank,
    // so asking for a slot divider in it gives null.
    EXPECT_FALSE(list->divider({2, -1})) << "a blank has no slot dividers";

    // A slot row's light field takes 1 to 50 only.
    auto* light = list->findChildren<QLineEdit*>(QStringLiteral("cueLightSlotLightField")).front();
    commitTyped(light, QStringLiteral("60"));
    // A number out of range is refused and the old 7 stays. It is not moved to the nearest limit,
    // as the text size is.
    EXPECT_EQ(widget->groups()[0]->slots()->front()->light(), 7);
    commitTyped(light, QStringLiteral("12"));
    EXPECT_EQ(widget->groups()[0]->slots()->front()->light(), 12);

    // Dragging the blank onto the divider above the first group lights only group dividers.
    const auto blank = widget->groups()[2];
    // The rows are group, slot, group, slot, blank, so the blank is at index 4; the check below
    // confirms it.
    auto* blankRow = list->rows()[4];
    ASSERT_EQ(blankRow->item(), blank);
    // Marks the row's item as the one being dragged. The dividers need this to judge whether the
    // item may land on them.
    blankRow->beginDrag();
    auto* top = list->divider({-1, -2});
    // The test calls the divider's delegate directly, so no real mouse drag has to run.
    auto topDelegate = top->delegate();
    topDelegate.dropEntered();
    EXPECT_TRUE(top->isHighlighted());
    auto slotDelegate = list->divider({0, -1})->delegate();
    slotDelegate.dropEntered();
    EXPECT_FALSE(list->divider({0, -1})->isHighlighted()) << "a group-level item never lights a slot divider";
    // The slot divider was the last one entered, so the drag enters the top divider again before
    // it is dropped there.
    topDelegate.dropEntered();
    EXPECT_TRUE(topDelegate.performDrop());
    EXPECT_EQ(widget->groups().front(), blank);
    // A finished drop must clear the dragged item, or a later drag would begin with a stale one.
    EXPECT_FALSE(list->dragState().dragItem);
    // The move changes the rows, so events are handled before the picker and the well are looked
    // up.
    QCoreApplication::processEvents();

    // A preset colour shows in a well that cannot be edited; custom opens it.
    auto* picker = list->findChildren<QComboBox*>(QStringLiteral("cueLightSlotColorPicker")).front();
    auto* well = list->findChildren<QWidget*>(QStringLiteral("cueLightSlotColorWell")).front();
    EXPECT_FALSE(well->isEnabled());
    picker->setCurrentIndex(picker->findData(int(CueLightWidgetSlot::ColorSelection::custom)));
    // Setting the index does not count as a choice by the user in Qt, so the signal that the row
    // acts on is sent by hand.
    Q_EMIT picker->activated(picker->currentIndex());
    EXPECT_TRUE(well->isEnabled());
    // An edit made elsewhere shows in the row.
    const auto slot = widget->groups()[1]->slots()->front();
    // The blank now stands first, so this slot is in the group at index 1, and its picker is the
    // first in the list. The colour is set on the model, and both well and picker must follow.
    slot->setColorSelection(CueLightWidgetSlot::ColorSelection::yellow);
    EXPECT_FALSE(well->isEnabled());
    EXPECT_EQ(picker->currentData().toInt(), int(CueLightWidgetSlot::ColorSelection::yellow));
}

// A drop of the item's type from another program (without this program's
// mark) moves nothing, even while a drag of the list is under way.
TEST_F(CueLightWidgetEditorTest, ADropFromAnotherProgramMovesNothing) {
    auto widget = added<W>(1).front();
    // A second group is needed, because with one group a wrong move would not show in the order.
    widget->addGroup();
    settle();
    auto* editor = open<CueLightWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    auto* list = editor->groupList();
    const auto second = widget->groups()[1];
    // The first group and its slot take rows 0 and 1, so the second group is at row 2.
    auto* secondRow = list->rows()[2];
    ASSERT_EQ(secondRow->item(), second);
    // The drag is really under way, so the drop below must be refused for its data and not for the
    // lack of a dragged item.
    secondRow->beginDrag();
    auto* top = list->divider({-1, -2});
    ASSERT_TRUE(top);
    const auto own = second->mimeData();
    QMimeData forged;
    // Copies the bytes of the item's own type and nothing else, so the data matches while the
    // program's mark is left out.
    forged.setData(QString::fromLatin1(CueLightWidgetSlot::mimeType),
                   own->data(QString::fromLatin1(CueLightWidgetSlot::mimeType)));
    const QPointF at = QPointF(top->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    // The events are built by hand and sent straight to the divider, which needs no running drag
    // and gives full control of the data.
    QApplication::sendEvent(top, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(top->isHighlighted());
    QDropEvent drop(at, Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent although the enter was refused, because the drop handler must refuse such
    // data on its own.
    QApplication::sendEvent(top, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(widget->groups()[1], second) << "the order stays";

    // The list's own drag, with the same data and the mark, goes through.
    secondRow->beginDrag();
    // The events only point at the mime data and do not own it, so own must live until the drop
    // has been handled.
    QDragEnterEvent ownEnter(at.toPoint(), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &ownEnter);
    EXPECT_TRUE(ownEnter.isAccepted());
    QDropEvent ownDrop(at, Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &ownDrop);
    // The same bytes with the mark move the group to the front, which shows that the mark made the
    // difference above.
    EXPECT_EQ(widget->groups()[0], second);
}

TEST_F(CueLightWidgetEditorTest, SectionsRowsAndButtonsShowTheirSymbols) {
    auto widget = added<W>(1).front();
    settle();
    auto* editor = open<CueLightWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    // Reads the symbol's name from the property; an object without one gives an empty text and
    // fails the comparison.
    const auto symbol = [](const QObject* o) { return o->property("kestrinSymbol").toString(); };
    std::vector<QString> sections;
    for (auto* section : editor->sections()) sections.push_back(symbol(section));
    // The names are compared in section order. The layout section comes last, which is why back()
    // finds it below.
    EXPECT_EQ(sections, (std::vector<QString>{"wrench.and.screwdriver", "squares.below.rectangle", "dot.squareshape",
                                               "square.grid.3x2"}));
    // Add group and Add blank stand in the layout section's header line.
    auto* layoutHeader = editor->sections().back()->findChild<QWidget*>(QStringLiteral("sectionHeaderLine"));
    ASSERT_TRUE(layoutHeader);
    // Being a descendant of the header line is the point here: a button placed in the section's
    // body would fail.
    EXPECT_TRUE(layoutHeader->isAncestorOf(editor->addGroupButton()));
    EXPECT_TRUE(layoutHeader->isAncestorOf(editor->addBlankButton()));
    EXPECT_EQ(symbol(editor->addGroupButton()), "squares.below.rectangle");
    EXPECT_EQ(symbol(editor->addBlankButton()), "squareshape");
    EXPECT_FALSE(editor->addGroupButton()->icon().isNull());

    // Every row: the handle image, and a delete button drawn as a cross.
    auto* list = editor->groupList();
    const auto handles = list->findChildren<QLabel*>(QStringLiteral("cueLightRowHandle"));
    // One handle for each row, whether it is a group, a slot or a blank.
    EXPECT_EQ(handles.size(), list->rows().size());
    for (auto* handle : handles) {
        EXPECT_EQ(symbol(handle), "line.3.horizontal");
        EXPECT_FALSE(handle->pixmap().isNull());
    }
    for (const char* name : {"cueLightDeleteItemButton", "cueLightDeleteSlotButton"}) {
        SCOPED_TRACE(name);
        auto* remove = list->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(remove);
        // Groups and slots have separate delete buttons with names of their own, but both show the
        // same cross and no text.
        EXPECT_EQ(symbol(remove), "xmark");
        EXPECT_TRUE(remove->text().isEmpty());
        EXPECT_FALSE(remove->icon().isNull());
    }
    auto* addSlot = list->findChild<QToolButton*>(QStringLiteral("cueLightAddSlotButton"));
    ASSERT_TRUE(addSlot);
    EXPECT_EQ(symbol(addSlot), "dot.squareshape");
    // The button's title is given as its accessible name, so a screen reader has words for it.
    EXPECT_EQ(addSlot->accessibleName(), localized("WIDGET_CUELIGHT_ADD_SLOT_BUTTON_TITLE"));
    auto* light = list->findChild<QLineEdit*>(QStringLiteral("cueLightSlotLightField"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->width(), 60);
    // The handle must be a picture: no label may show the character U+2261, three stacked lines,
    // in its place.
    for (auto* label : list->findChildren<QLabel*>()) EXPECT_NE(label->text(), QStringLiteral("\u2261"));
}

TEST_F(CueLightWidgetEditorTest, TheEditorFitsTheInspectorAtItsNarrowest) {
    auto widget = added<W>(1).front();
    // The grid gets a second slot, a blank and a second group, so every kind of row is tried at
    // the narrow width.
    widget->groups().front()->addSlot();
    widget->addBlank();
    widget->addGroup();
    settle();
    const auto cut = cutInInspector({widget});
    // The entries of the list appear in the failure message, so it says which parts did not fit.
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();

    // The layout header and every group header are one line each: the add
    // buttons on the title's or the name's line, a group's remove mark at
    // the trailing end.
    const auto middle = [](QWidget* part, QWidget* in) { return part->mapTo(in, part->rect().center()).y(); };
    auto* layoutHeader = inspector->findChild<QWidget*>(QStringLiteral("cueLightAddButtons"));
    ASSERT_TRUE(layoutHeader);
    // The object found by name only holds the add buttons; its parent is the section header,
    // against which the heights are measured.
    auto* header = qobject_cast<FormSectionHeader*>(layoutHeader->parentWidget());
    ASSERT_TRUE(header);
    for (const char* button : {"cueLightAddGroupButton", "cueLightAddBlankButton"}) {
        auto* b = layoutHeader->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        // The vertical middles may differ by two pixels, which leaves room for rounding between
        // parts of different heights.
        EXPECT_NEAR(middle(b, header), middle(header->title(), header), 2) << button;
    }
    const auto names = inspector->findChildren<QLineEdit*>(QStringLiteral("cueLightGroupNameField"));
    const auto adds = inspector->findChildren<QToolButton*>(QStringLiteral("cueLightAddSlotButton"));
    // There are three items but only two of each control, as a blank has neither a name field nor
    // an add button.
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(adds.size(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* row = names[i]->parentWidget();
        EXPECT_NEAR(middle(adds[i], row), middle(names[i], row), 2);
        // The button must begin at or after the field's right edge. A field at 40 that is 100 wide
        // covers 40 to 139, so the button's left edge must be greater than 139.
        EXPECT_GT(adds[i]->mapTo(row, QPoint()).x(), names[i]->mapTo(row, QPoint()).x() + names[i]->width() - 1);
    }
}

// A preset colour shows in full in its well, which takes no edit; only a
// disabled widget dims the wells, and it follows the widget's switch.
TEST_F(CueLightWidgetEditorTest, TheWellShowsThePresetAndDimsOnlyForADisabledWidget) {
    auto widget = added<W>(1).front();
    auto slot = widget->groups().front()->slots()->front();
    slot->setColorSelection(CueLightWidgetSlot::ColorSelection::red);
    settle();
    auto* editor = open<CueLightWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    auto* list = editor->groupList();
    auto* well = list->findChildren<MultiColorPicker*>(QStringLiteral("cueLightSlotColorWell")).front();
    auto* holder = list->findChildren<QWidget*>(QStringLiteral("cueLightSlotColorWellHolder")).front();
    // The dimming effect sits on the holder around the well, so it can be switched apart from the
    // well's own enabled state.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(holder->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_FALSE(well->isEnabled()) << "a preset takes no edit";
    // The well is disabled, yet it must still be drawn at full strength so that the preset can be
    // recognised.
    EXPECT_DOUBLE_EQ(well->drawnOpacity(), 1);
    EXPECT_FALSE(dim->isEnabled());
    auto* swatch = well->findChild<QToolButton*>(QStringLiteral("well"));
    ASSERT_TRUE(swatch);
    const QImage picture = swatch->grab().toImage();
    const QColor middle = picture.pixelColor(picture.rect().center());
    // The pixel in the middle needs much red and little green. A grey has equal channels and
    // cannot pass both checks.
    EXPECT_GT(middle.red(), 200) << "the preset's red, not a grey";
    EXPECT_LT(middle.green(), 60);

    widget->common().setEnabled(false);
    // No event loop runs and the editor is not opened again, so the dimming must follow the
    // widget's switch at once.
    EXPECT_TRUE(dim->isEnabled());
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.4);
    auto* picker = list->findChildren<QComboBox*>(QStringLiteral("cueLightSlotColorPicker")).front();
    // While the widget is disabled the colour choice still decides whether the well takes edits:
    // custom opens it and green closes it. The dimming stays on in both cases.
    for (const auto choice : {CueLightWidgetSlot::ColorSelection::custom, CueLightWidgetSlot::ColorSelection::green}) {
        picker->setCurrentIndex(picker->findData(int(choice)));
        Q_EMIT picker->activated(picker->currentIndex());
        EXPECT_EQ(well->isEnabled(), choice == CueLightWidgetSlot::ColorSelection::custom);
        EXPECT_DOUBLE_EQ(well->drawnOpacity(), 1);
        EXPECT_TRUE(dim->isEnabled());
    }
    widget->common().setEnabled(true);
    // Dimming ends with the widget's switch, although the well itself is still closed by the green
    // preset.
    EXPECT_FALSE(dim->isEnabled());
}

// Group rows are plates of the quaternary fill, slot rows a step darker,
// both with rounded corners; the light number has a stepper from 1 to 50.
TEST_F(CueLightWidgetEditorTest, RowsArePlatesAndTheLightNumberSteps) {
    auto widget = added<W>(1).front();
    auto slot = widget->groups().front()->slots()->front();
    // One below the upper limit, so a single step reaches 50.
    slot->setLight(49);
    settle();
    auto* editor = open<CueLightWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    auto* list = editor->groupList();
    ASSERT_GE(list->rows().size(), 2u);
    auto* groupRow = list->rows()[0];
    auto* slotRow = list->rows()[1];
    ASSERT_EQ(slotRow->item(), slot);
    // Each picture is drawn over the window's background.
    const QColor background = groupRow->palette().color(QPalette::Window);
    const QColor text = groupRow->palette().color(QPalette::WindowText);
    // Works out the colour expected when the text colour is laid over the window with the given
    // opacity. With black on white, 0.08 gives about 235 of 255 in each channel and 0.2 gives 204.
    const auto over = [&](double alpha) {
        return QColor::fromRgbF(float(background.redF() * (1 - alpha) + text.redF() * alpha),
                                float(background.greenF() * (1 - alpha) + text.greenF() * alpha),
                                float(background.blueF() * (1 - alpha) + text.blueF() * alpha));
    };
    // Allows two steps of difference in each channel, since the painter and the sum above may
    // round differently.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    const QImage group = groupRow->grab().toImage();
    const QImage slotPicture = slotRow->grab().toImage();
    // The sample is taken one pixel from the left edge at half height, inside the plate but clear
    // of its rounded corners.
    EXPECT_TRUE(near(group.pixelColor(1, group.height() / 2), over(0.08))) << "quaternary";
    EXPECT_TRUE(near(slotPicture.pixelColor(1, slotPicture.height() / 2), over(0.2))) << "tertiary";
    // The very corner lies outside the rounded plate, so the window's background must show through
    // there.
    EXPECT_TRUE(near(group.pixelColor(0, 0), background)) << "rounded corners";
    EXPECT_TRUE(near(slotPicture.pixelColor(0, 0), background));

    auto* stepper = list->findChildren<MultiStepperView*>(QStringLiteral("cueLightSlotLightStepper")).front();
    auto* field = list->findChildren<QLineEdit*>(QStringLiteral("cueLightSlotLightField")).front();
    ASSERT_TRUE(stepper && field);
    QTest::mouseClick(stepper->stepper()->upButton(), Qt::LeftButton);
    // The step is written into the slot at once, and the number field beside the stepper must show
    // it too.
    EXPECT_EQ(slot->light(), 50);
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    EXPECT_FALSE(stepper->stepper()->upButton()->isEnabled()) << "50 at most";
    // Goes to the lower limit through the model, so the stepper has to follow a change it did not
    // make.
    slot->setLight(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stepper->stepper()->downButton()->isEnabled()) << "1 at least";
    QTest::mouseClick(stepper->stepper()->upButton(), Qt::LeftButton);
    // The up button was disabled at 50, so this step also shows that it is enabled again away from
    // the limit.
    EXPECT_EQ(slot->light(), 2);
}

} // namespace
} // namespace cue_light_widget_editor_test
} // namespace kestrin
