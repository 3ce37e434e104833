// The sACN widget editor, reached through the widgets page: a new widget's
// values with the pieces always shown and nothing written, an address taken
// only as a whole number from 1 to 512 into every widget, and each picker
// marked alone while its values differ.
#include "families/sacn/views/SACNWidgetEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class SACNWidgetEditorTest : public test::WidgetEditorFixture {};

QStringList items(MixedPicker* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

TEST_F(SACNWidgetEditorTest, ShowsANewWidgetWithItsPiecesAndWritesNothing) {
    auto widgets = added<SACNWidget>(1);
    settle();
    auto* editor = open<SACNWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->styleRow()->isHidden()) << "no style to choose";
    EXPECT_NE(editor->customStyleView(), nullptr) << "the pieces are the whole text";
    ASSERT_EQ(editor->familyRows().size(), 3u);
    EXPECT_EQ(editor->familyRows().front(), editor->addressRow());
    EXPECT_EQ(editor->addressRow()->label()->text(), localized("CONNECTION_SACN_ADDRESS_LABEL"));
    EXPECT_EQ(editor->addressRow()->field()->lineEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(items(editor->valueFormatRow()->picker()),
              QStringList({localized("WIDGET_SACN_VALUE_FORMAT_OUTPUT_LABEL"),
                           localized("WIDGET_SACN_VALUE_FORMAT_PERCENT_LABEL")}));
    EXPECT_EQ(items(editor->valueSizeRow()->picker()), QStringList({"8-bit", "16-bit", "24-bit"}));
    EXPECT_EQ(editor->valueFormatRow()->picker()->currentText(), localized("WIDGET_SACN_VALUE_FORMAT_PERCENT_LABEL"));
    EXPECT_EQ(editor->valueSizeRow()->picker()->currentText(), QStringLiteral("8-bit"));
    EXPECT_EQ(editor->valueSizeRow()->label()->text(), localized("WIDGET_SACN_VALUE_SIZE_LABEL"));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
}

TEST_F(SACNWidgetEditorTest, TheAddressTakesWholeNumbersFromOneTo512IntoEveryWidget) {
    auto widgets = added<SACNWidget>(2);
    widgets[1]->setAddress(5);
    settle();
    auto* editor = open<SACNWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString label = localized("CONNECTION_SACN_ADDRESS_LABEL");
    EXPECT_EQ(editor->addressRow()->label()->text(), label + mixedMark());
    auto* address = editor->addressRow()->field()->lineEdit();
    EXPECT_EQ(address->text(), QStringLiteral("1")) << "the first widget's address";
    EXPECT_EQ(address->placeholderText(), mixedPlaceholder());

    commitTyped(address, QStringLiteral("7"));
    for (const auto& widget : widgets) EXPECT_EQ(widget->address(), 7);
    EXPECT_TRUE(test::spinUntil([&] { return editor->addressRow()->label()->text() == label; }));

    struct Typed {
        const char* text;
        std::int64_t stored;
    };
    const Typed typed[] = {{"0", 7}, {"513", 7}, {"-1", 7}, {"2.5", 7}, {"abc", 7}, {"512", 512}, {"1", 1}};
    for (const auto& t : typed) {
        commitTyped(address, QString::fromLatin1(t.text));
        for (const auto& widget : widgets) EXPECT_EQ(widget->address(), t.stored) << t.text;
    }
}

TEST_F(SACNWidgetEditorTest, EachPickerIsMarkedAloneAndWritesEveryWidget) {
    auto widgets = added<SACNWidget>(2);
    widgets[1]->setValueSize(SACNValueSize::bit16);
    settle();
    auto* editor = open<SACNWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString size = localized("WIDGET_SACN_VALUE_SIZE_LABEL");
    EXPECT_EQ(editor->valueSizeRow()->label()->text(), size + mixedMark());
    EXPECT_EQ(editor->valueFormatRow()->label()->text(), localized("WIDGET_SACN_VALUE_FORMAT_LABEL"));
    EXPECT_EQ(editor->addressRow()->label()->text(), localized("CONNECTION_SACN_ADDRESS_LABEL"));

    struct Choice {
        MultiChoiceFieldRow* row;
        QString item;
        SACNValueSize valueSize;
        SACNValueFormat valueFormat;
    };
    const Choice choices[] = {
        {editor->valueSizeRow(), QStringLiteral("24-bit"), SACNValueSize::bit24, SACNValueFormat::percent},
        {editor->valueFormatRow(), localized("WIDGET_SACN_VALUE_FORMAT_OUTPUT_LABEL"), SACNValueSize::bit24,
         SACNValueFormat::output},
    };
    for (const auto& c : choices) {
        const int index = c.row->picker()->findText(c.item);
        ASSERT_GE(index, 0) << c.item.toStdString();
        choose(c.row->picker(), index);
        for (const auto& widget : widgets) {
            EXPECT_EQ(widget->valueSize(), c.valueSize) << c.item.toStdString();
            EXPECT_EQ(widget->valueFormat(), c.valueFormat) << c.item.toStdString();
        }
    }
    EXPECT_TRUE(test::spinUntil([&] { return editor->valueSizeRow()->label()->text() == size; }));
}

} // namespace
} // namespace kestrin
