// The mouse wheel over a drop-down or a spin box of a scrolled page: it
// scrolls the page until the control has the keyboard focus, and only then
// changes the value. The guard is the application's own, as every screen has it.
#include "FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace kestrin {
namespace {

TEST(WheelFocusTest, AControlTakesTheWheelOnlyWithTheFocus) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QString(QWidget*)> value;
    };
    const std::vector<Case> cases{
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             box->addItems({"Overflow", "Wrap", "Truncate"});
             box->setCurrentIndex(1);
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"spin box",
         [] {
             auto* box = new QSpinBox;
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
        {"decimal spin box",
         [] {
             auto* box = new QDoubleSpinBox;
             box->setRange(0, 10);
             box->setValue(5);
             return box;
         },
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->text(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollArea page;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // Where the keyboard focus is meanwhile.
        auto* name = new QLineEdit;
        column->addWidget(name);
        column->addSpacing(400);
        QWidget* control = c.make();
        column->addWidget(control);
        column->addSpacing(400);
        page.setWidget(content);
        page.resize(240, 300);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        name->setFocus();
        page.ensureWidgetVisible(control);
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
        QScrollBar* bar = page.verticalScrollBar();
        const QString before = c.value(control);
        const int scrolled = bar->value();

        test::turnWheel(control, -120);
        EXPECT_EQ(c.value(control), before);
        EXPECT_GT(bar->value(), scrolled) << "the page scrolls instead";
        EXPECT_FALSE(control->hasFocus());

        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const int at = bar->value();
        test::turnWheel(control, -120);
        EXPECT_NE(c.value(control), before);
        EXPECT_EQ(bar->value(), at);
    }
}

} // namespace
} // namespace kestrin
