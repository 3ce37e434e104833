// The ETC Response editor over the running application: made through the
// registry for a connection the document adds, it shows a new connection's
// defaults without writing, the MIDI gateway brings the filter pickers with
// their groups, a picked filter and the multicast switch reach the
// connection, and the join dot follows the running handler's report.
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "families/etcresponse/model/ETCResponseConnectionHandler.h"
#include "families/etcresponse/views/ETCResponseConnectionEditor.h"
#include "models/network/NetworkModel.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include "views/connections/ConnectionEditorTest.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

int separators(const QComboBox* picker) {
    int count = 0;
    for (int i = 0; i < picker->count(); ++i)
        if (picker->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")) ++count;
    return count;
}

// The operator picks the entry with this text.
void pickByKeys(QComboBox* picker, const QString& text) {
    const int index = picker->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setFocus();
    while (picker->currentIndex() != index) {
        const int before = picker->currentIndex();
        QTest::keyClick(picker, picker->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(picker->currentIndex(), before);
    }
}

class ETCResponseConnectionEditorTest
    : public test::ConnectionEditorTest<ETCResponseConnection, ETCResponseConnectionEditor> {
protected:
    void prepare(ETCResponseConnection& connection) override { connection.setEnabled(false); }
    std::shared_ptr<ETCResponseConnectionHandler> handler() const {
        const auto list = coordinator->networkModel()->handlers(ConnectionKind::etcResponse);
        return list.empty() ? nullptr : std::dynamic_pointer_cast<ETCResponseConnectionHandler>(list.front());
    }

    std::shared_ptr<ETCResponseConnection>& etc = connection;
};

TEST_F(ETCResponseConnectionEditorTest, ANewConnectionShowsItsDefaultsWithoutTheFiltersAndWritesNothing) {
    open();
    EXPECT_EQ(editor->multicastRow()->field()->lineEdit()->text(), QStringLiteral("224.0.0.1"));
    EXPECT_FALSE(editor->multicastRow()->field()->isEnabled());
    EXPECT_FALSE(editor->multicastRow()->toggle()->isChecked());
    EXPECT_EQ(editor->multicastRow()->indicator()->state().tone, IndicatorState::Tone::secondary);
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("5004"));
    EXPECT_EQ(editor->modelRow()->picker()->currentText(), QStringLiteral("SMPTE"));
    EXPECT_EQ(editor->terminatorRow()->picker()->currentText(), QStringLiteral("CR"));
    EXPECT_EQ(editor->terminatorRow()->picker()->count(), 4);
    EXPECT_TRUE(editor->mscSection()->isHidden());
    EXPECT_FALSE(editor->mscFooter()->isVisible());
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);
}

TEST_F(ETCResponseConnectionEditorTest, TheMIDIGatewayShowsTheGroupedFiltersAndAPickedOneIsStored) {
    open();
    pickByKeys(editor->modelRow()->picker(), QStringLiteral("MIDI"));
    EXPECT_EQ(etc->model(), ResponseGateway::midi);
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor->mscSection()->isHidden());
    ASSERT_TRUE(editor->mscFooter()->isVisible());
    // The footer under the filters, in line with their rows.
    const auto left = [&](QWidget* widget) { return widget->mapTo(editor.get(), QPoint(0, 0)).x(); };
    EXPECT_EQ(left(editor->mscFooter()), left(editor->mscSection()->deviceIdRow()->label()));
    EXPECT_GT(editor->mscFooter()->mapTo(editor.get(), QPoint(0, 0)).y(),
              editor->mscSection()->commandRow()->mapTo(editor.get(), QPoint(0, 0)).y());

    auto* device = editor->mscSection()->deviceIdRow()->picker();
    auto* format = editor->mscSection()->commandFormatRow()->picker();
    auto* command = editor->mscSection()->commandRow()->picker();
    const QString noFilter = localized("COMMON_MSC_NO_FILTER");
    for (auto* picker : {device, format, command}) EXPECT_EQ(picker->currentText(), noFilter);
    // All, then devices 0 to 126; the groups from 112 on.
    EXPECT_EQ(device->count(), 128);
    EXPECT_EQ(device->itemText(112), QStringLiteral("111"));
    EXPECT_NE(device->itemText(113), QStringLiteral("112"));
    // Eight sections of formats, three of commands, and no "none" command.
    EXPECT_EQ(separators(format), 7);
    EXPECT_EQ(separators(command), 2);
    EXPECT_EQ(command->findText(QStringLiteral("GO")), 2);

    pickByKeys(command, QStringLiteral("STOP"));
    EXPECT_EQ(etc->msc().command, MSCCommand::stop);
    EXPECT_TRUE(etc->msc().deviceId.isAll());
    pickByKeys(device, QStringLiteral("5"));
    EXPECT_EQ(etc->msc(), (ETCResponseConnectionMSC{MSCDeviceID::device(5), MSCCommandFormat::all, MSCCommand::stop}));

    // Back to SMPTE: the filters hide and keep their values.
    pickByKeys(editor->modelRow()->picker(), QStringLiteral("SMPTE"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->mscSection()->isHidden());
    EXPECT_EQ(etc->msc().command, MSCCommand::stop);
}

TEST_F(ETCResponseConnectionEditorTest, TheMulticastSwitchReachesTheRunningHandlerAndTheDotFollowsIt) {
    ASSERT_TRUE(etc->setPort(test::freeUdpPort()));
    etc->setInterface(QStringLiteral("en-kt0"));
    etc->setHostname(QStringLiteral("239.7.7.9"));
    etc->setEnabled(true);
    settle();
    open();
    ASSERT_TRUE(handler());
    ASSERT_TRUE(spinUntil([&] { return etc->info().status() == ConnectionStatus::listening(); }, 5s));
    // Multicast off, nothing joined: grey, whatever the handler says.
    EXPECT_EQ(editor->multicastRow()->indicator()->state().tone, IndicatorState::Tone::secondary);

    QTest::mouseClick(editor->multicastRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(etc->isMulticast());
    EXPECT_TRUE(editor->multicastRow()->field()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return etc->multicastReady(); }, 10s));
    EXPECT_TRUE(spinUntil([&] {
        return editor->multicastRow()->indicator()->state().tone == IndicatorState::Tone::green;
    }));
    EXPECT_EQ(handler()->udpServer().joinedMulticastGroups(), (std::set<std::string>{"239.7.7.9"}));

    // Edited elsewhere, the field follows.
    etc->setHostname(QStringLiteral("239.7.7.10"));
    EXPECT_TRUE(spinUntil([&] { return editor->multicastRow()->field()->lineEdit()->text() == "239.7.7.10"; }));
}

} // namespace
} // namespace kestrin
