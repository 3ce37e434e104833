// The disguise connection editor offers no method: its network rows follow
// the stored one. Its widget editor is the custom OSC editor's twin.
#include "views/connections/ConnectionEditorTest.h"
#include "views/widgets/WidgetEditorFixture.h"

#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/views/DisguiseConnectionEditor.h"
#include "families/disguise/views/DisguiseWidgetEditor.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kestrin {
namespace {

class DisguiseConnectionEditorTest : public test::ConnectionEditorTest<DisguiseConnection, DisguiseConnectionEditor> {
};

TEST_F(DisguiseConnectionEditorTest, ANewConnectionShowsThePortAndTheTwentyAddresses) {
    open();
    EXPECT_EQ(edits->count(), 0);
    EXPECT_EQ(editor->methodRow(), nullptr);
    EXPECT_EQ(editor->hostRow(), nullptr);
    EXPECT_FALSE(editor->interfaceRow()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->versionRow()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), "5002");
    ASSERT_EQ(editor->addressRows().size(), 20u);
    EXPECT_EQ(editor->addressRows()[0]->field()->lineEdit()->text(), "/d3/showcontrol/trackposition");
    EXPECT_EQ(editor->addressRows()[19]->field()->lineEdit()->text(), "/d3/showcontrol");

    // A stored TCP method brings the interface and the OSC version.
    connection->setMethod(OSCTransportMethod::tcpServer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->interfaceRow()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->versionRow()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->versionRow()->picker()->currentText(), "1.1 (SLIP)");
}

class DisguiseWidgetEditorTest : public test::WidgetEditorFixture {};

TEST_F(DisguiseWidgetEditorTest, ShowsOnlyThePatternWithTheDisguiseTexts) {
    auto widgets = added<DisguiseWidget>(1);
    settle();
    auto* editor = open<DisguiseWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->customLabelRow()->field()->lineEdit()->text(), "%1:1");
    EXPECT_EQ(editor->customLabelFooter()->text(), localized("WIDGET_DISGUISE_CUSTOM_LABEL_FOOTER"));
    commitTyped(editor->customLabelRow()->field()->lineEdit(), "Track %2:1");
    EXPECT_EQ(widgets[0]->variablePattern(), "Track %2:1");
}

} // namespace
} // namespace kestrin
