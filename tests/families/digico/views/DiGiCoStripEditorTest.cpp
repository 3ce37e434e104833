// The DiGiCo strip widget editor over the real document: showing writes
// nothing, the mixed marks follow the widgets, sizes are kept in range, an
// edit reaches every selected widget, and one widget's slot list adds,
// renumbers, removes and reorders slots by dragging a row onto a divider.
#include "families/digico/views/DiGiCoStripWidgetEditor.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"
#include "views/widgets/common/WidgetSectionControls.h"
#include "support/AccentPixels.h"

#include <gtest/gtest.h>

#include <map>

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class DiGiCoStripEditorTest : public test::WidgetEditorFixture {};

QString labelOf(DiGiCoStripWidgetEditor* editor, const char* key) {
    auto* row = editor->row(key);
    EXPECT_TRUE(row) << key;
    return row ? row->label()->text() : QString();
}

TEST_F(DiGiCoStripEditorTest, MixedMarksRangesAndEditsOverTwoWidgets) {
    auto widgets = added<DiGiCoStripWidget>(2);
    auto s = widgets[1]->settings();
    s.showFaderValue = false;
    widgets[1]->setSettings(s);
    settle();
    auto* editor = open<DiGiCoStripWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
    EXPECT_EQ(editor->sections().size(), 5u);
    EXPECT_FALSE(editor->slotList());
    EXPECT_TRUE(labelOf(editor, "WIDGET_DIGICO_STRIP_SHOW_FADER_VALUE_LABEL").endsWith(mixedMark()));
    EXPECT_FALSE(labelOf(editor, "WIDGET_DIGICO_STRIP_SHOW_CHANNEL_LABEL_LABEL").endsWith(mixedMark()));
    EXPECT_FALSE(labelOf(editor, "WIDGET_DIGICO_STRIP_COLORS_LABEL").endsWith(mixedMark()));
    // The two slot wells show their own titles beside them.
    QStringList titles;
    for (auto* well : editor->row("WIDGET_DIGICO_STRIP_COLORS_LABEL")->findChildren<MultiColorPicker*>())
        if (well->titleLabel()->isVisible()) titles << well->titleLabel()->text();
    EXPECT_EQ(titles, (QStringList{localized("WIDGET_DIGICO_STRIP_BACKGROUND_COLOR_COMPACT_LABEL"),
                                   localized("WIDGET_DIGICO_STRIP_BLANK_COLOR_COMPACT_LABEL")}));

    // Either colour of the pair marks the row.
    s = widgets[1]->settings();
    s.blankSlotBackgroundColor = StoredColor{0.2, 0.2, 0.2, 1};
    widgets[1]->setSettings(s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(labelOf(editor, "WIDGET_DIGICO_STRIP_COLORS_LABEL").endsWith(mixedMark()));

    auto* size = dynamic_cast<WidgetFontSizeEditor*>(editor->row("channelLabelTextSize"));
    ASSERT_TRUE(size);
    for (const auto& [typed, stored] : std::vector<std::pair<const char*, double>>{{"3", 5}, {"500", 400}, {"12", 12}}) {
        commitTyped(size->field()->lineEdit(), QString::fromLatin1(typed));
        EXPECT_EQ(widgets[0]->settings().channelLabelTextSize, stored) << typed;
        EXPECT_EQ(widgets[1]->settings().channelLabelTextSize, stored) << typed;
    }
    // A size read as stored, above the field's bounds, is written as a
    // plain number, without a thousands separator.
    for (auto& w : widgets) {
        s = w->settings();
        s.channelLabelTextSize = 1200;
        w->setSettings(s);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(size->field()->lineEdit()->text(), QStringLiteral("1200"));
    // Only the edited setting is written: the second keeps its fader switch.
    EXPECT_FALSE(widgets[1]->settings().showFaderValue);
    EXPECT_TRUE(widgets[0]->settings().showFaderValue);

    auto* orientation = dynamic_cast<MultiChoiceFieldRow*>(editor->row("WIDGET_DIGICO_STRIP_ORIENTATION_LABEL"));
    ASSERT_TRUE(orientation);
    const int vertical = orientation->picker()->findText(localized("WIDGET_DIGICO_STRIP_ORIENTATION_VERTICAL_LABEL"));
    ASSERT_GE(vertical, 0);
    choose(orientation->picker(), vertical);
    EXPECT_EQ(widgets[0]->settings().orientation, DiGiCoStripOrientation::vertical);
    EXPECT_EQ(widgets[1]->settings().orientation, DiGiCoStripOrientation::vertical);
}

// The display units toggle is an accent check box with a mixed state; the
// other toggles of the strip are switches.
TEST_F(DiGiCoStripEditorTest, TheDisplayUnitsToggleIsAnAccentCheckBox) {
    auto widgets = added<DiGiCoStripWidget>(2);
    auto s = widgets[1]->settings();
    s.displayUnits = !s.displayUnits;
    widgets[1]->setSettings(s);
    settle();
    auto* editor = open<DiGiCoStripWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* row = editor->row("WIDGET_DIGICO_DISPLAY_UNITS_LABEL");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->label()->text().endsWith(mixedMark()));
    EXPECT_EQ(row->findChild<MixedSwitch*>(), nullptr) << "not a switch";
    auto* box = row->findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(widgets[0]->settings().displayUnits);
    EXPECT_TRUE(widgets[1]->settings().displayUnits);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_GT(test::accentMarkPixels(*box), 4);
    for (const char* key : {"WIDGET_DIGICO_STRIP_SHOW_CHANNEL_LABEL_LABEL", "WIDGET_DIGICO_STRIP_SHOW_FADER_VALUE_LABEL",
                            "WIDGET_DIGICO_STRIP_SHOW_STATUS_DRAWER_LABEL"}) {
        ASSERT_TRUE(editor->row(key)) << key;
        EXPECT_NE(editor->row(key)->findChild<MixedSwitch*>(), nullptr) << key;
    }
}

TEST_F(DiGiCoStripEditorTest, OneWidgetsSlotList) {
    auto widgets = added<DiGiCoStripWidget>(1);
    const auto w = widgets[0];
    settle();
    auto* editor = open<DiGiCoStripWidgetEditor>({w});
    ASSERT_TRUE(editor);
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave());
    EXPECT_EQ(editor->sections().size(), 6u);
    auto* list = editor->slotList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows().size(), 1u);
    std::vector<QString> symbols;
    for (auto* section : editor->sections()) symbols.push_back(section->property("kestrinSymbol").toString());
    EXPECT_EQ(symbols, (std::vector<QString>{"wrench.and.screwdriver", "lightswitch.on.square",
                                             "inset.filled.topthird.rectangle", "slider.vertical.3",
                                             "inset.filled.bottomthird.rectangle", "square.grid.3x2"}));
    // The add buttons stand in the slot section's header, each with its symbol.
    auto* buttons = editor->addButtons();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->parentWidget(), editor->sections().back()->findChild<FormSectionHeader*>());
    EXPECT_EQ(buttons->addSlotButton()->property("kestrinSymbol").toString(), "lightswitch.on.square");
    EXPECT_EQ(buttons->addBlankButton()->property("kestrinSymbol").toString(), "squareshape");
    EXPECT_FALSE(buttons->addSlotButton()->icon().isNull());
    // The fader digits: a number with a stepper.
    EXPECT_TRUE(dynamic_cast<MultiStepperFieldRow*>(editor->row("WIDGET_DIGICO_FADER_DIGITS_LABEL")));

    QTest::mouseClick(editor->addButtons()->addSlotButton(), Qt::LeftButton);
    QTest::mouseClick(editor->addButtons()->addBlankButton(), Qt::LeftButton);
    ASSERT_EQ(w->slots().size(), 3u);
    EXPECT_EQ(w->slots()[1]->channelNumber(), 2);
    EXPECT_TRUE(w->slots()[2]->isBlank());
    EXPECT_EQ(list->rows().size(), 3u);

    auto* number = list->rows()[1]->findChild<QLineEdit*>(QStringLiteral("digicoStripChannelNumberField"));
    ASSERT_TRUE(number);
    commitTyped(number, QStringLiteral("2000"));
    EXPECT_EQ(w->slots()[1]->channelNumber(), 2);
    commitTyped(number, QStringLiteral("40"));
    EXPECT_EQ(w->slots()[1]->channelNumber(), 40);
    // The stepper moves by one within 1...1024, and the field follows.
    auto* stepper = list->rows()[1]->findChild<Stepper*>(QStringLiteral("digicoStripChannelNumberStepper"));
    ASSERT_TRUE(stepper);
    QTest::mouseClick(stepper->upButton(), Qt::LeftButton);
    EXPECT_EQ(w->slots()[1]->channelNumber(), 41);
    EXPECT_EQ(number->text(), QStringLiteral("41"));
    w->slots()[1]->setChannelNumber(1024);
    EXPECT_FALSE(stepper->upButton()->isEnabled());
    QTest::mouseClick(stepper->upButton(), Qt::LeftButton);
    EXPECT_EQ(w->slots()[1]->channelNumber(), 1024);
    w->slots()[1]->setChannelNumber(1);
    EXPECT_FALSE(stepper->downButton()->isEnabled());
    QTest::mouseClick(stepper->downButton(), Qt::LeftButton);
    EXPECT_EQ(w->slots()[1]->channelNumber(), 1);
    commitTyped(number, QStringLiteral("40"));
    EXPECT_EQ(w->slots()[0]->channelNumber(), 1);

    auto* remove = list->rows()[0]->findChild<QPushButton*>(QStringLiteral("digicoStripRemoveSlotButton"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->property("kestrinSymbol").toString(), "xmark");
    EXPECT_TRUE(remove->text().isEmpty()) << "the symbol alone";
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(w->slots().size(), 2u);
    EXPECT_EQ(w->slots()[0]->channelNumber(), 40);

    while (w->slots().size() < DiGiCoStripWidget::maximumSlots) w->addBlankSlot();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->addButtons()->addSlotButton()->isEnabled());
    EXPECT_FALSE(editor->addButtons()->addBlankButton()->isEnabled());
}

std::vector<std::int64_t> channelsOf(const DiGiCoStripWidget& w) {
    std::vector<std::int64_t> out;
    for (const auto& s : w.slots()) out.push_back(s->channelNumber());
    return out;
}

std::vector<int> highlighted(const DiGiCoStripWidgetEditorSlots& list) {
    std::vector<int> out;
    for (auto* d : list.dividers())
        if (d->isHighlighted()) out.push_back(d->index());
    return out;
}

TEST_F(DiGiCoStripEditorTest, EverySectionSharesOneLabelColumnAndTheEditorFitsTheInspector) {
    const auto w = added<DiGiCoStripWidget>(1).front();
    w->addChannelSlot();
    w->addBlankSlot();
    settle();
    auto* editor = open<DiGiCoStripWidgetEditor>({w});
    ASSERT_TRUE(editor);
    QCoreApplication::processEvents();
    // The channel label, fader and status drawer sections and the shared
    // ones: every label as wide as the widest, so the fields start at one x.
    std::map<int, QStringList> widths;
    for (auto* row : detail->findChildren<FormRow*>()) {
        if (!row->isVisibleTo(detail.get()) || row->label()->text().isEmpty()) continue;
        // A label squeezed by wide content wraps beside it.
        if (row->label()->width() < row->naturalLabelWidth()) continue;
        widths[row->label()->width()] << row->label()->text();
    }
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.size(), 1u) << [&] {
        std::string out;
        for (const auto& [width, labels] : widths) out += std::to_string(width) + ": " + labels.join(", ").toStdString() + "\n";
        return out;
    }();

    const auto cut = cutInInspector({w});
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();

    // In the 260-wide inspector the slot header is one line: its title, then
    // the add buttons at the trailing end.
    auto* buttons = inspector->findChild<DiGiCoStripWidgetEditorAddButtons*>();
    ASSERT_TRUE(buttons);
    auto* header = qobject_cast<FormSectionHeader*>(buttons->parentWidget());
    ASSERT_TRUE(header);
    const auto middle = [header](QWidget* part) { return part->mapTo(header, part->rect().center()).y(); };
    EXPECT_NEAR(middle(buttons->addSlotButton()), middle(header->title()), 2);
    EXPECT_NEAR(middle(buttons->addBlankButton()), middle(header->title()), 2);
    EXPECT_EQ(buttons->addBlankButton()->mapTo(header, QPoint(buttons->addBlankButton()->width(), 0)).x(),
              header->width());
    EXPECT_LT(header->title()->x() + header->title()->width(), buttons->x() + buttons->addSlotButton()->x());
    // Each slot row one line: handle, bus, channel label, a field 60 wide,
    // stepper, and the remove mark at the trailing end; a blank one has the
    // handle and the remove mark alone.
    auto* list = inspector->findChild<DiGiCoStripWidgetEditorSlots*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 3u);
    for (auto* row : list->rows()) {
        const bool blank = row == list->rows().back();
        std::vector<QWidget*> parts;
        for (const char* name : {"digicoStripSlotHandle", "digicoStripSlotBus", "digicoStripChannelNumberLabel",
                                 "digicoStripChannelNumberField", "digicoStripChannelNumberStepper",
                                 "digicoStripRemoveSlotButton"}) {
            if (auto* part = row->findChild<QWidget*>(QString::fromLatin1(name))) parts.push_back(part);
        }
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.size(), blank ? 2u : 6u);
        // Where each part stands in the row (a field sits inside its control).
        const auto inRow = [row](QWidget* part) { return QRect(part->mapTo(row, QPoint()), part->size()); };
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_NEAR(inRow(parts[i]).center().y(), row->height() / 2, 2) << i;
            if (i > 0) {
                EXPECT_GE(inRow(parts[i]).x(), inRow(parts[i - 1]).right() + 1) << i;
            }
        }
        EXPECT_EQ(inRow(parts.back()).right() + 1, row->width() - 4) << "the remove mark ends the line";
    }
    auto* number = list->rows().front()->findChild<QLineEdit*>(QStringLiteral("digicoStripChannelNumberField"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->width(), 60);
    // The bus and channel texts have no hover text, also where they are cut short.
    for (const char* name : {"digicoStripSlotBus", "digicoStripChannelNumberLabel"}) {
        auto* text = list->rows().front()->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(text) << name;
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), text->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(text, &hover);
        EXPECT_FALSE(QToolTip::isVisible()) << name << ": " << QToolTip::text().toStdString();
    }
}

TEST_F(DiGiCoStripEditorTest, ARowDraggedOntoADividerMovesItsSlotThere) {
    auto widgets = added<DiGiCoStripWidget>(1);
    const auto w = widgets[0];
    for (int i = 0; i < 3; ++i) w->addChannelSlot();
    settle();
    auto* editor = open<DiGiCoStripWidgetEditor>({w});
    ASSERT_TRUE(editor);
    auto* list = editor->slotList();
    ASSERT_TRUE(list);
    // A leading divider, then one below each row.
    ASSERT_EQ(list->dividers().size(), 5u);
    EXPECT_EQ(list->dividers().front()->index(), -1);
    EXPECT_EQ(list->dividers().back()->index(), 3);

    // The events reach the list, which hands them to the divider under the pointer.
    const auto send = [&](QEvent& event) {
        QApplication::sendEvent(list, &event);
        return event.isAccepted();
    };
    const auto over = [&](int divider) { return list->dividers()[std::size_t(divider + 1)]->geometry().center(); };
    const QPoint overRow = list->rows()[1]->geometry().center();
    EXPECT_EQ(list->dividerAt(overRow), nullptr);
    QMimeData foreign;
    foreign.setText(QStringLiteral("1"));
    auto dragged = w->slots()[0]->mimeData();

    // No row is dragged: a drag of the slot's own form is refused.
    QDragEnterEvent early(over(2), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(early));

    list->beginDrag(w->slots()[0]);
    QDragEnterEvent other(over(2), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(other)) << "only the slot's drag type is taken";
    EXPECT_TRUE(highlighted(*list).empty());
    // Another program offering the slot's type, without this program's mark, is refused.
    QMimeData forged;
    forged.setData(QString::fromLatin1(DiGiCoStripWidgetSlot::mimeType),
                   dragged->data(QString::fromLatin1(DiGiCoStripWidgetSlot::mimeType)));
    QDragEnterEvent forgedEnter(over(2), Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(forgedEnter));
    QDropEvent forgedDrop(QPointF(over(2)), Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(forgedDrop));
    EXPECT_EQ(channelsOf(*w), (std::vector<std::int64_t>{1, 2, 3, 4}));

    // The drag starts over its own row, then crosses divider 0 and leaves it.
    QDragEnterEvent enter(overRow, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(enter));
    EXPECT_TRUE(highlighted(*list).empty());
    QDragMoveEvent onFirst(over(0), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(onFirst));
    EXPECT_EQ(highlighted(*list), std::vector<int>{0});
    QDragMoveEvent offAgain(overRow, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    send(offAgain);
    EXPECT_TRUE(highlighted(*list).empty());
    EXPECT_TRUE(list->dragItem()) << "leaving a divider keeps the drag";
    // Released over a row: nothing moves and the drag stays.
    QDropEvent onRow(QPointF(overRow), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(onRow));
    EXPECT_TRUE(list->dragItem());
    EXPECT_EQ(channelsOf(*w), (std::vector<std::int64_t>{1, 2, 3, 4}));

    // The next drag of the same row, onto divider 2.
    list->beginDrag(w->slots()[0]);
    QDragEnterEvent next(overRow, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(send(next));
    QDragMoveEvent onto(over(2), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(send(onto));
    EXPECT_EQ(highlighted(*list), std::vector<int>{2});
    QDropEvent drop(QPointF(over(2)), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(drop));
    EXPECT_EQ(channelsOf(*w), (std::vector<std::int64_t>{2, 3, 1, 4}));
    EXPECT_FALSE(list->dragItem());
    EXPECT_FALSE(list->dropIndex());
    // The rows follow the new order.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->rows().size(), 4u);
    EXPECT_EQ(list->rows()[2]->slot(), w->slots()[2]);
    EXPECT_TRUE(highlighted(*list).empty());
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); })) << "the new order is stored";

    // After the drop a second one, without a new drag, moves nothing.
    QDropEvent again(QPointF(over(-1)), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(again));
    EXPECT_EQ(channelsOf(*w), (std::vector<std::int64_t>{2, 3, 1, 4}));
}

} // namespace
} // namespace kestrin
