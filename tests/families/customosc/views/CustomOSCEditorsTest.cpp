// The custom OSC connection editor and widget editor, made as the settings
// screens make them: showing writes nothing, the network rows follow the
// method and keep what a hidden row held, an address edit changes that
// variable alone, and the pattern field edits every selected widget.
#include "views/connections/ConnectionEditorTest.h"
#include "views/widgets/WidgetEditorFixture.h"

#include "families/customosc/model/CustomOSCConnection.h"
#include "families/customosc/views/CustomOSCConnectionEditor.h"
#include "families/customosc/views/CustomOSCWidgetEditor.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kestrin {
namespace custom_osc_editors_test {
namespace {

using Method = OSCTransportMethod;

// Binds the shared editor fixture to the custom OSC connection and its editor; the test gets
// open(), edits, connection and editor without declaring them here.
class CustomOSCConnectionEditorTest
    : public test::ConnectionEditorTest<CustomOSCConnection, CustomOSCConnectionEditor> {};

TEST_F(CustomOSCConnectionEditorTest, TheNetworkRowsFollowTheMethodAndAnAddressEditChangesOneVariable) {
    open();
    EXPECT_EQ(edits->count(), 0) << "showing the editor wrote into the connection";
    ASSERT_TRUE(editor->methodRow());
    // isVisibleTo asks whether the row would show if the editor did, so the answer does not depend
    // on the editor being on screen.
    EXPECT_FALSE(editor->interfaceRow()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->hostRow()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->versionRow()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), "5003");
    EXPECT_TRUE(editor->bundleTimingToggle()->isChecked());
    EXPECT_TRUE(editor->actionsJump());
    // This has to be fatal, because rows 2 and 3 are indexed further down and a shorter list would
    // be read past its end.
    ASSERT_EQ(editor->addressRows().size(), 20u);
    for (auto* row : editor->addressRows()) EXPECT_EQ(row->field()->lineEdit()->text(), "/kestrin/address");

    pick(editor->methodRow()->picker(), localized("CONNECTION_COMMON_TCP_CLIENT"));
    EXPECT_EQ(connection->method(), Method::tcpClient);
    EXPECT_TRUE(editor->hostRow()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->versionRow()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->interfaceRow()->isVisibleTo(editor.get()));
    // The host is typed while its row is visible. Two changes of method then hide the row, and the
    // stored name is read again after both.
    retype(editor->hostRow()->field()->lineEdit(), "192.0.2.9");
    EXPECT_EQ(connection->hostname(), "192.0.2.9");
    pick(editor->methodRow()->picker(), localized("CONNECTION_COMMON_UDP_SERVER"));
    EXPECT_FALSE(editor->hostRow()->isVisibleTo(editor.get()));
    pick(editor->methodRow()->picker(), localized("CONNECTION_COMMON_TCP_SERVER"));
    EXPECT_TRUE(editor->interfaceRow()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->hostRow()->isVisibleTo(editor.get()));
    EXPECT_EQ(connection->hostname(), "192.0.2.9") << "a hidden row keeps its value";

    // The address is stored exactly as typed, doubled and trailing slashes included, while its
    // parts leave out the empty pieces between slashes: "//show//cue/" gives "show" and "cue".
    retype(editor->addressRows()[2]->field()->lineEdit(), "//show//cue/");
    const auto variables = connection->variables();
    ASSERT_EQ(variables.size(), 20u);
    EXPECT_EQ(variables[2].address(), "//show//cue/");
    EXPECT_EQ(variables[2].parts(), (std::vector<std::string>{"show", "cue"}));
    // The id still equals the row's index, so the edit changed the variable's address and not
    // which variable it is.
    EXPECT_EQ(variables[2].id(), 2);
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (i != 2) {
            EXPECT_EQ(variables[i].address(), "/kestrin/address") << i;
        }
    EXPECT_EQ(editor->addressRows()[3]->field()->lineEdit()->text(), "/kestrin/address");

    // Port numbers are 16 bits wide, so 65535 is the highest and 70000 cannot be taken. The
    // connection keeps its 5003.
    retype(editor->portRow()->field()->lineEdit(), "70000");
    EXPECT_EQ(connection->port(), 5003) << "a refused port keeps the stored one";
}

class CustomOSCWidgetEditorTest : public test::WidgetEditorFixture {};

TEST_F(CustomOSCWidgetEditorTest, ThePatternFieldEditsEverySelectedWidget) {
    auto widgets = added<CustomOSCWidget>(2);
    // Only the second widget gets another pattern. The first keeps the "%1:1" it was made with,
    // which makes the selection mixed.
    widgets[1]->setVariablePattern("%2:1");
    // Settles the setup changes before the editor opens, so that the needsSave check below tells
    // only what opening it did.
    settle();
    auto* editor = open<CustomOSCWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    // This family has no styles to choose from: the picker exists but stays hidden, and no custom
    // style view is made.
    EXPECT_FALSE(editor->stylePicker()->isVisibleTo(editor));
    EXPECT_EQ(editor->customStyleView(), nullptr);
    ASSERT_TRUE(editor->customLabelFooter());
    EXPECT_EQ(editor->customLabelFooter()->text(), localized("WIDGET_CUSTOM_OSC_CUSTOM_LABEL_FOOTER"));
    // A caption: smaller than the row it explains, in the secondary colour.
    EXPECT_LT(editor->customLabelFooter()->font().pointSizeF(), editor->customLabelRow()->label()->font().pointSizeF());
    EXPECT_EQ(editor->customLabelFooter()->palette().color(QPalette::WindowText),
              QPalette().color(QPalette::PlaceholderText));
    auto* field = editor->customLabelRow()->field()->lineEdit();
    EXPECT_TRUE(field->text().isEmpty()) << "mixed patterns show an empty field";
    // The empty field stands for two differing patterns. Had it been written back on showing, this
    // pattern would now be empty.
    EXPECT_EQ(widgets[0]->variablePattern(), "%1:1");
    EXPECT_FALSE(device.needsSave()) << "showing the editor wrote into the widgets";

    // One committed edit must reach both widgets, and the subtitle in the widget list has to
    // follow the pattern without a separate call.
    commitTyped(field, "Cue %3:2");
    for (const auto& widget : widgets) {
        EXPECT_EQ(widget->variablePattern(), "Cue %3:2");
        EXPECT_EQ(widget->common().listSubtitle(), "Cue %3:2");
    }

    // A widget whose pattern was cleared shows the default pattern as the prompt.
    widgets[0]->setVariablePattern(QString());
    // Opens a second editor on one widget, so the empty field now means an empty pattern and not a
    // mixed selection.
    auto* single = open<CustomOSCWidgetEditor>({widgets[0]});
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->customLabelRow()->field()->lineEdit()->text().isEmpty());
    EXPECT_EQ(single->customLabelRow()->field()->lineEdit()->placeholderText(), CustomOSCWidget::defaultPattern());
    // The prompt is placeholder text only. Showing it must not store the default pattern in the
    // widget.
    EXPECT_TRUE(widgets[0]->variablePattern().isEmpty());
}

} // namespace
} // namespace custom_osc_editors_test
} // namespace kestrin
