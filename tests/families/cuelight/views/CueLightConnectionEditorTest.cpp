// The cue-light connection editor, reached as the settings screen reaches
// it: the rows each method shows, the light rows numbered by place with
// their join dots, and the add button's limit of 50.
#include "families/cuelight/views/CueLightConnectionEditor.h"

#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/model/CueLightTexts.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kestrin {
namespace cue_light_connection_editor_test {
namespace {

using Method = CueLightConnection::Method;
using Tone = IndicatorState::Tone;

// Binds the shared editor fixture to the cue-light model and its form; the tests below work on its
// connection and editor once open() has run.
class CueLightConnectionEditorTest : public test::ConnectionEditorTest<CueLightConnection, CueLightConnectionEditor> {};

TEST_F(CueLightConnectionEditorTest, EachMethodShowsTheRowsItUses) {
    open();
    // Reads the visibility anew on each call, in the order interface, host, port, version, bundle
    // timing. The expected lists below use the same order.
    auto shown = [&] {
        return std::vector<bool>{editor->interfaceRow()->isVisible(), editor->hostRow()->isVisible(),
                                 editor->portRow()->isVisible(), editor->versionRow()->isVisible(),
                                 editor->bundleTimingRow()->isVisible()};
    };
    EXPECT_TRUE(editor->methodRow()->isVisible());
    // A new connection uses sACN, which needs nothing but the network interface.
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
    ASSERT_EQ(editor->lightRows().size(), 1u);
    EXPECT_TRUE(editor->lightRows()[0].indicator->isVisible());

    // A TCP client needs a host to call, while a TCP server and sACN choose an interface instead.
    // The version row belongs to the two TCP methods. sACN comes last, so the way back from OSC is
    // covered too.
    const std::vector<std::pair<Method, std::vector<bool>>> cases{
        {Method::oscTcpClient, {false, true, true, true, true}},
        {Method::oscUdp, {false, false, true, false, true}},
        {Method::oscTcpServer, {true, false, true, true, true}},
        {Method::sACN, {true, false, false, false, false}},
    };
    for (const auto& [method, rows] : cases) {
        // The choice goes through the picker by its visible label, so both the write into the
        // connection and the change of rows are checked.
        pick(editor->methodRow()->picker(), CueLightConnection::label(method));
        EXPECT_EQ(connection->method(), method);
        EXPECT_EQ(shown(), rows) << int(method);
        EXPECT_EQ(editor->lightRows()[0].indicator->isVisible(), method == Method::sACN);
    }
}

TEST_F(CueLightConnectionEditorTest, LightsAreNumberedByPlaceAndLimitedToFifty) {
    open();
    // The connection starts with one light, so 48 clicks give 49, one short of the limit, and the
    // button must still be enabled.
    for (int i = 0; i < 48; ++i) QTest::mouseClick(editor->addLightButton(), Qt::LeftButton);
    ASSERT_EQ(connection->addresses().size(), 49u);
    EXPECT_TRUE(editor->addLightButton()->isEnabled());
    QTest::mouseClick(editor->addLightButton(), Qt::LeftButton);
    EXPECT_EQ(connection->addresses().size(), 50u);
    EXPECT_FALSE(editor->addLightButton()->isEnabled());
    // Every suggestion counts on from the light before it, so the fiftieth light is 1/50.
    EXPECT_EQ(connection->addresses().back().value, QStringLiteral("1/50"));

    // Removes 1/2. The row for 1/3 moves up to place 1 and is now labelled as light 2, though its
    // own text does not change.
    QTest::mouseClick(editor->lightRows()[1].remove, Qt::LeftButton);
    EXPECT_TRUE(editor->addLightButton()->isEnabled());
    ASSERT_EQ(editor->lightRows().size(), 49u);
    EXPECT_EQ(editor->lightRows()[1].field->text(), QStringLiteral("1/3"));
    EXPECT_EQ(editor->lightRows()[1].row->label()->text(),
              Texts::connectionCuelightLightAddressLabel(2).resolved()) << "numbers are places";

    while (!connection->addresses().empty()) QTest::mouseClick(editor->lightRows().front().remove, Qt::LeftButton);
    EXPECT_TRUE(editor->lightRows().empty());
    // An emptied list is no dead end: the button still works and starts over at 1/1.
    QTest::mouseClick(editor->addLightButton(), Qt::LeftButton);
    ASSERT_EQ(connection->addresses().size(), 1u);
    EXPECT_EQ(connection->addresses().front().value, QStringLiteral("1/1"));
}

TEST_F(CueLightConnectionEditorTest, TheLightsSectionHasNoTitleAndItsButtonsShowSymbols) {
    open();
    auto* section = editor->findChild<FormSection*>(QStringLiteral("lightsSection"));
    ASSERT_TRUE(section);
    auto* title = section->findChild<QLabel*>(QStringLiteral("sectionHeader"));
    // The header label may be absent, empty or hidden; the three count alike as having no title.
    EXPECT_TRUE(!title || title->text().isEmpty() || !title->isVisibleTo(section));
    EXPECT_EQ(editor->addLightButton()->text(), localized("CONNECTION_CUELIGHT_ADD_LIGHT_BUTTON_TITLE"));
    // The symbol's name is kept as a property on the button, so the test can tell which picture
    // was chosen without comparing pixels.
    EXPECT_EQ(editor->addLightButton()->property("kestrinSymbol").toString(), "plus");
    EXPECT_FALSE(editor->addLightButton()->icon().isNull());
    ASSERT_FALSE(editor->lightRows().empty());
    auto* remove = editor->lightRows().front().remove;
    EXPECT_TRUE(remove->text().isEmpty());
    EXPECT_EQ(remove->property("kestrinSymbol").toString(), "xmark");
    EXPECT_FALSE(remove->icon().isNull());
}

TEST_F(CueLightConnectionEditorTest, TheJoinDotFollowsTheTextAndTheReadyUniverses) {
    open();
    // The pointer is kept for the check below that typing has not replaced the row. A rebuilt row
    // would take the focus away in the middle of a word.
    auto* field = editor->lightRows()[0].field;
    field->setFocus();
    field->selectAll();
    // No Return follows: each key already writes into the connection.
    QTest::keyClicks(field, QStringLiteral("1/x"));
    EXPECT_EQ(connection->addresses()[0].value, QStringLiteral("1/x"));
    EXPECT_EQ(editor->lightRows()[0].field, field) << "typing keeps the row and its focus";
    EXPECT_EQ(editor->lightRows()[0].indicator->state().tone, Tone::red);
    // Universe 1 is ready and the text begins with 1, yet the dot stays red because 1/x names no
    // light.
    connection->setUniversesReady({1});
    EXPECT_EQ(editor->lightRows()[0].indicator->state().tone, Tone::red) << "the text does not parse";
    // Backspace leaves 1/ and the 5 makes it 1/5. The ready universes are not set again, so the
    // dot turns green from the text alone.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("5"));
    EXPECT_EQ(editor->lightRows()[0].indicator->state().tone, Tone::green);
    EXPECT_EQ(editor->lightRows()[0].indicator->state().help.key, "CONNECTION_CUELIGHT_SACN_JOIN_SUCCESS");
    // The opposite case: the text is still good, but its universe is no longer ready.
    connection->setUniversesReady({});
    EXPECT_EQ(editor->lightRows()[0].indicator->state().tone, Tone::red);
}

} // namespace
} // namespace cue_light_connection_editor_test
} // namespace kestrin
