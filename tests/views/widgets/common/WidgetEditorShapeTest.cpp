// The shape every kind's editor is built from, over a widget kind of the
// tests' own with one value of each row kind: a row's label is marked while
// the selected widgets differ in its value, an edit goes into every one of
// them, and showing or redrawing the editor writes nothing.
#include "views/widgets/common/DescribedWidgetEditor.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/widgets/common/WidgetKindColorSection.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "views/widgets/common/ShapeTestWidget.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using test::ShapeWidget;
using Editor = DescribedColoredWidgetEditor<ShapeWidget>;

const QString mark = QStringLiteral(" \u2014");

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class WidgetEditorShapeTest : public ::testing::Test {
public:
    void select(std::size_t count) {
        widgets_.clear();
        for (std::size_t i = 0; i < count; ++i) widgets_.push_back(ShapeWidget::make());
    }
    Editor& open() {
        editor_ = std::make_unique<Editor>(WidgetEditorProxy<ShapeWidget>{widgets_});
        editor_->resize(480, 800);
        editor_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
        settle();
        return *editor_;
    }
    int writes() const {
        int total = 0;
        for (const auto& widget : widgets_) total += widget->writes;
        return total;
    }
    WidgetConfigurationSection& configuration() const { return *editor_->configuration(); }
    template <class Row>
    Row* row(const char* key) const {
        return configuration().fieldRowAs<Row>(key);
    }
    MultiColorFieldRow* colorRow(int index) const { return editor_->colorSection()->rows().at(std::size_t(index)); }
    // Every row's label, in the editor's order.
    std::vector<QString> labels() const {
        std::vector<QString> all;
        for (auto* row : editor_->colorSection()->rows()) all.push_back(row->label()->text());
        all.push_back(configuration().styleRow()->label()->text());
        all.push_back(configuration().customLabelRow()->label()->text());
        for (const char* key : {"showIcon", "maxCues", "order"}) all.push_back(configuration().fieldRow(key)->label()->text());
        return all;
    }
    static std::vector<QString> unmarked() {
        return {localized("WIDGET_QLAB_ICON_COLOR_LABEL"),  localized("WIDGET_QLAB_ODD_BACKGROUND_COLOR_LABEL"),
                localized("WIDGET_COMMON_STYLE_LABEL"),      localized("WIDGET_COMMON_CUSTOM_LABEL_LABEL"),
                localized("WIDGET_QLAB_CUE_ICON_LABEL"),     localized("WIDGET_QLAB_MAX_CUES_LABEL"),
                localized("WIDGET_QLAB_CUE_SORT_LABEL")};
    }

    std::vector<std::shared_ptr<ShapeWidget>> widgets_;
    std::unique_ptr<Editor> editor_;
};

TEST_F(WidgetEditorShapeTest, OneWidgetShowsItsValuesUnmarkedAndShowingWritesNothing) {
    select(1);
    widgets_[0]->setMaxCues(7);
    widgets_[0]->setOrder(ShapeWidget::Order::recentLast);
    widgets_[0]->writes = 0;
    Editor& editor = open();
    EXPECT_EQ(editor.objectName(), QStringLiteral("shapeWidgetEditor"));
    EXPECT_EQ(editor.colorSection()->headerLabel()->text(), localized("WIDGET_COMMON_COLOR_SECTION_TITLE"));
    EXPECT_EQ(configuration().headerLabel()->text(), localized("WIDGET_COMMON_CONFIGURATION_SECTION_TITLE"));
    // The colour section stands above the configuration.
    EXPECT_LT(editor.colorSection()->geometry().top(), configuration().geometry().top());
    EXPECT_EQ(labels(), unmarked());
    EXPECT_FALSE(row<MultiToggleFieldRow>("showIcon")->toggle()->isMixed());
    EXPECT_TRUE(row<MultiToggleFieldRow>("showIcon")->toggle()->isChecked());
    EXPECT_EQ(row<MultiStepperFieldRow>("maxCues")->field()->lineEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(row<MultiChoiceFieldRow>("order")->picker()->currentIndex(), 1);
    EXPECT_EQ(colorRow(0)->picker()->shownColor(), (StoredColor{1, 1, 1, 1}));
    EXPECT_FALSE(colorRow(0)->picker()->titleLabel()->isVisible());
    // A preset style hides the custom style.
    EXPECT_EQ(configuration().customStyleView(), nullptr);
    // Redrawn, also after a change made elsewhere, it still writes nothing.
    widgets_[0]->setIconColor(StoredColor{0, 0, 1, 1});
    widgets_[0]->writes = 0;
    settle();
    EXPECT_EQ(colorRow(0)->picker()->shownColor(), (StoredColor{0, 0, 1, 1}));
    configuration().refresh();
    editor.colorSection()->refresh();
    settle();
    EXPECT_EQ(writes(), 0);
}

// Two widgets that differ in one value only: that row alone is marked, and
// the operator's edit writes into both and clears the mark.
TEST_F(WidgetEditorShapeTest, OnlyTheDifferingRowIsMarkedAndItsEditReachesEveryWidget) {
    struct Case {
        const char* name;
        int labelIndex;
        std::function<void(ShapeWidget&)> differ;
        std::function<void(WidgetEditorShapeTest&)> edit;
        std::function<bool(const ShapeWidget&)> edited;
    };
    const std::vector<Case> cases{
        {"icon colour", 0, [](ShapeWidget& w) { w.setIconColor(StoredColor{1, 0, 0, 1}); },
         [](WidgetEditorShapeTest& t) {
             MultiColorPicker* picker = t.colorRow(0)->picker();
             picker->openPanel();
             picker->panel()->setCurrentColor(QColor::fromRgbF(0, 0.5f, 0, 0.25f));
             picker->panel()->close();
         },
         [](const ShapeWidget& w) { return std::abs(w.iconColor().opacity - 0.25) < 0.01; }},
        {"style", 2, [](ShapeWidget& w) { w.setStyle(ShapeWidget::Style::numbered); },
         [](WidgetEditorShapeTest& t) { Q_EMIT t.configuration().stylePicker()->activated(1); },
         [](const ShapeWidget& w) { return w.style() == ShapeWidget::Style::numbered; }},
        {"custom label", 3, [](ShapeWidget& w) { w.setCustomLabel(QStringLiteral("Booth")); },
         [](WidgetEditorShapeTest& t) {
             QLineEdit* edit = t.configuration().customLabelRow()->field()->findChild<QLineEdit*>();
             ASSERT_NE(edit, nullptr);
             edit->setFocus();
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("Stage"));
         },
         [](const ShapeWidget& w) { return w.customLabel() == QLatin1String("Stage"); }},
        {"toggle", 4, [](ShapeWidget& w) { w.setShowIcon(false); },
         [](WidgetEditorShapeTest& t) { QTest::mouseClick(t.row<MultiToggleFieldRow>("showIcon")->toggle(), Qt::LeftButton); },
         // A click on a mixed switch turns it on.
         [](const ShapeWidget& w) { return w.showIcon(); }},
        {"stepper", 5, [](ShapeWidget& w) { w.setMaxCues(9); },
         [](WidgetEditorShapeTest& t) {
             QTest::mouseClick(t.row<MultiStepperFieldRow>("maxCues")->stepper()->stepper()->upButton(), Qt::LeftButton);
         },
         // One step from the first widget's value.
         [](const ShapeWidget& w) { return w.maxCues() == 6; }},
        {"enum picker", 6, [](ShapeWidget& w) { w.setOrder(ShapeWidget::Order::recentLast); },
         [](WidgetEditorShapeTest& t) { Q_EMIT t.row<MultiChoiceFieldRow>("order")->picker()->activated(1); },
         [](const ShapeWidget& w) { return w.order() == ShapeWidget::Order::recentLast; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(2);
        c.differ(*widgets_[1]);
        for (auto& widget : widgets_) widget->writes = 0;
        open();
        auto expected = unmarked();
        expected[std::size_t(c.labelIndex)] += mark;
        EXPECT_EQ(labels(), expected);
        EXPECT_EQ(writes(), 0);
        c.edit(*this);
        settle();
        for (const auto& widget : widgets_) EXPECT_TRUE(c.edited(*widget));
        EXPECT_EQ(labels(), unmarked());
        editor_.reset();
    }
}

TEST_F(WidgetEditorShapeTest, TheNumberRowKeepsItsBounds) {
    select(2);
    widgets_[0]->setMaxCues(10);
    widgets_[1]->setMaxCues(10);
    open();
    auto* maxCues = row<MultiStepperFieldRow>("maxCues");
    ASSERT_NE(maxCues, nullptr);
    EXPECT_FALSE(maxCues->stepper()->stepper()->upButton()->isEnabled());
    EXPECT_TRUE(maxCues->stepper()->stepper()->downButton()->isEnabled());
    for (const char* typed : {"0", "11", "x"}) {
        QLineEdit* edit = maxCues->field()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        for (const auto& widget : widgets_) EXPECT_EQ(widget->maxCues(), 10) << typed;
    }
    QLineEdit* edit = maxCues->field()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    for (const auto& widget : widgets_) EXPECT_EQ(widget->maxCues(), 1);
    EXPECT_FALSE(maxCues->stepper()->stepper()->downButton()->isEnabled());
}

TEST_F(WidgetEditorShapeTest, TheCustomStyleShowsOnlyWhileEveryWidgetHasIt) {
    select(2);
    widgets_[1]->setStyle(ShapeWidget::Style::custom);
    open();
    EXPECT_EQ(configuration().customStyleView(), nullptr);
    EXPECT_EQ(configuration().styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL") + mark);
    Q_EMIT configuration().stylePicker()->activated(2);
    settle();
    EXPECT_NE(configuration().customStyleView(), nullptr);
    for (const auto& widget : widgets_) EXPECT_EQ(widget->style(), ShapeWidget::Style::custom);
}

// Where a kind places the custom label, or has none and no custom style.
TEST_F(WidgetEditorShapeTest, AKindPlacesOrLeavesOutTheCustomLabelAndStyle) {
    select(1);
    widgets_[0]->setStyle(ShapeWidget::Style::custom);
    auto order = [](WidgetConfigurationSection& section) {
        std::vector<QWidget*> rows;
        for (auto* row : section.findChildren<FormRow*>())
            if (row != section.styleRow()) rows.push_back(row);
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return rows;
    };
    {
        auto pattern = WidgetConfigurationSection::pattern(widgets_, &ShapeWidget::subtitle);
        pattern.customLabelAfter = "maxCues";
        WidgetConfigurationSection section(pattern);
        section.resize(480, 800);
        section.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
        settle();
        ASSERT_NE(section.customLabelRow(), nullptr);
        EXPECT_NE(section.customStyleView(), nullptr);
        const auto rows = order(section);
        const auto at = [&](QWidget* row) { return std::find(rows.begin(), rows.end(), row) - rows.begin(); };
        EXPECT_LT(at(section.fieldRow("showIcon")), at(section.fieldRow("maxCues")));
        EXPECT_LT(at(section.fieldRow("maxCues")), at(section.customLabelRow()));
        EXPECT_LT(at(section.customLabelRow()), at(section.fieldRow("order")));
    }
    {
        auto pattern = WidgetConfigurationSection::pattern(widgets_, &ShapeWidget::subtitle);
        pattern.hasCustomLabel = false;
        pattern.hasCustomStyle = false;
        WidgetConfigurationSection section(pattern);
        section.show();
        settle();
        EXPECT_EQ(section.customLabelRow(), nullptr);
        EXPECT_EQ(section.customStyleView(), nullptr);
        EXPECT_EQ(section.findChildren<FormLabeledMultiTextView*>().size(), 0);
        EXPECT_NE(section.fieldRow("order"), nullptr);
    }
    EXPECT_EQ(widgets_[0]->writes, 1);
}

} // namespace
} // namespace kestrin
