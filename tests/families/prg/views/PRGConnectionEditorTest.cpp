// The PRG and sACN input editors share their shape: enabled section,
// network section (the interface, and for PRG the multicast group with its
// dot) and one stepped number in a section of its own. Made through the
// registry over the running application: showing writes nothing, typed
// numbers outside the range are refused, the stepper stops at the ends, and
// the dot follows enabled and the handler's join report.
#include "families/prg/model/PRGConnection.h"
#include "families/prg/views/PRGConnectionEditor.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/views/SACNConnectionEditor.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"

#include "views/connections/ConnectionEditorTest.h"

#include <gtest/gtest.h>

#include <QToolButton>

namespace kestrin {
namespace {

using Tone = IndicatorState::Tone;

void step(StepperRow* row, bool up) {
    auto* stepper = row->stepper()->stepper();
    QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

class PRGConnectionEditorTest : public test::ConnectionEditorTest<PRGConnection, PRGConnectionEditor> {
protected:
    // Off, as a new connection of the settings screen.
    void prepare(PRGConnection& prg) override { prg.setEnabled(false); }
};

TEST_F(PRGConnectionEditorTest, TheConsoleNumberTakesOnlyOneToSixAndDecidesThePort) {
    open();
    EXPECT_EQ(edits->count(), 0) << "showing writes nothing";
    ASSERT_TRUE(editor->multicastRow());
    EXPECT_EQ(editor->networkSection()->rows().size(), 2u);
    EXPECT_EQ(editor->numberSection()->rows().size(), 1u);
    auto* field = editor->consoleNumberRow()->field()->lineEdit();
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    const std::pair<const char*, std::int64_t> typed[] = {{"0", 1}, {"7", 1}, {"x", 1}, {"6", 6}, {"2", 2}};
    for (const auto& [text, expected] : typed) {
        retype(field, QString::fromLatin1(text));
        QCoreApplication::processEvents();
        EXPECT_EQ(connection->consoleNumber(), expected) << text;
    }
    EXPECT_EQ(connection->port(), 21000);
    step(editor->consoleNumberRow(), false);
    EXPECT_EQ(connection->consoleNumber(), 1);
    EXPECT_FALSE(editor->consoleNumberRow()->stepper()->stepper()->downButton()->isEnabled());
    for (int i = 0; i < 6; ++i) step(editor->consoleNumberRow(), true);
    EXPECT_EQ(connection->consoleNumber(), 6);
    EXPECT_FALSE(editor->consoleNumberRow()->stepper()->stepper()->upButton()->isEnabled());
}

TEST_F(PRGConnectionEditorTest, TheJoinDotFollowsEnabledAndTheHandlersReport) {
    open();
    auto* dot = editor->multicastRow()->indicator();
    connection->setMulticastReady(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(dot->state().tone, Tone::secondary) << "disabled: grey whatever the handler said";
    // Not a multicast group: enabled, the join fails and the dot names the typed text.
    retype(editor->multicastRow()->field()->lineEdit(), QStringLiteral("192.0.2.7"));
    connection->setEnabled(true);
    EXPECT_TRUE(test::spinUntil([&] { return dot->state().tone == Tone::red; }));
    EXPECT_TRUE(dot->state().help.resolved().contains(QStringLiteral("192.0.2.7")));
}

class SACNInputEditorTest : public test::ConnectionEditorTest<SACNConnection, SACNConnectionEditor> {};

TEST_F(SACNInputEditorTest, TheUniverseStandsAloneAndTheStepperStopsAtTheEnds) {
    open();
    EXPECT_EQ(edits->count(), 0);
    EXPECT_EQ(editor->multicastRow(), nullptr);
    EXPECT_EQ(editor->networkSection()->rows().size(), 1u) << "the interface alone";
    EXPECT_EQ(editor->numberSection()->rows().size(), 1u);
    step(editor->universeRow(), false);
    EXPECT_EQ(connection->universe(), 1);
    auto* field = editor->universeRow()->field()->lineEdit();
    retype(field, QStringLiteral("63999"));
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->universe(), 63999);
    step(editor->universeRow(), true);
    EXPECT_EQ(connection->universe(), 63999);
    retype(field, QStringLiteral("0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(connection->universe(), 63999);
}

} // namespace
} // namespace kestrin
