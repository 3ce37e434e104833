// An operator under Xvfb sets up the three inputs of tracked positions and
// levels from the settings window's add menu: a PosiStageNet and an OTP
// input, each bound to the test network's interface, whose point previews
// move live while producers written from the standards move a point, and
// whose "make widget" buttons add a bound widget to the show; and an sACN
// input whose level widget follows a source on its universe.
#include "families/otp/model/OTPConnection.h"
#include "families/otp/views/OTPConnectionEditor.h"
#include "families/otp/widgets/OTPWidget.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/views/PSNConnectionEditor.h"
#include "families/psn/widgets/PSNWidget.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/views/SACNConnectionEditor.h"
#include "families/sacn/widgets/SACNWidget.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "views/connections/AutoPointGrid.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/settings/WidgetsPageRun.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/Sockets.h"
#include "support/peers/OTPPeer.h"
#include "support/peers/PSNPeer.h"
#include "support/peers/SACNPeer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Chosen in the row's popover, as the operator does; false when the host
// interface is not listed.
bool chooseInterface(NetworkInterfaceRow& row, const std::string& name) {
    QTest::mouseClick(row.button(), Qt::LeftButton);
    NetworkInterfaceView* wanted = nullptr;
    // The running model lists the host's interfaces at its first heartbeat.
    const bool listed = spinUntil([&] {
        for (auto* entry : row.list()->entries())
            if (entry->interface() && entry->interface()->name == name) wanted = entry;
        return wanted != nullptr;
    }, 15s);
    if (!listed) return false;
    QTest::mouseClick(wanted, Qt::LeftButton);
    if (row.popover()) row.popover()->close();
    return true;
}

template <class E>
void switchOn(E& editor) {
    if (!editor.enabledSection()->enabledRow()->toggle()->isChecked())
        QTest::mouseClick(editor.enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
}

// The preview's rows move with the producer's point; false when they do not.
bool previewFollows(AutoPointPreviewSection& preview, const std::function<void(int)>& moveTo, const QString& expected,
                    int step) {
    return spinUntil([&] {
        moveTo(step);
        const auto rows = preview.rowTexts();
        return rows.size() == 1 && rows.front().contains(expected);
    }, 10s);
}

// The widget the block's menu entry added: the last of the composition, of
// kind W, bound to the connection and following the point's address.
template <class W>
std::shared_ptr<W> madeFromBlock(AutoPointPreviewSection& preview, Composition& composition) {
    const auto before = composition.widgets().size();
    auto* grid = preview.grid();
    const QPoint at = grid->blockRect(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    QCoreApplication::sendEvent(grid, &event);
    EXPECT_NE(grid->contextMenu(), nullptr);
    if (!grid->contextMenu() || grid->contextMenu()->actions().isEmpty()) return nullptr;
    grid->contextMenu()->actions().front()->trigger();
    grid->contextMenu()->close();
    if (!spinUntil([&] { return composition.widgets().size() == before + 1; })) return nullptr;
    return std::dynamic_pointer_cast<W>(composition.widgets().back());
}

class TrackingSetupRunTest : public test::ApplicationRunTest {};

TEST_F(TrackingSetupRunTest, EachInputIsAddedItsPreviewMovesAndAPointBecomesAWidget) {
    if (test::ranOnVirtualDisplay()) return;
    // The preview's numbers are grouped in the user's locale.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(locale); });
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    Composition* composition = test::activeComposition(app.document());
    ASSERT_NE(composition, nullptr);
    test::MulticastSender sender("192.0.2.1");
    const auto feeds = app.coordinator.networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);

    // ---- PosiStageNet ----
    const auto psn = test::addInSettings<PSNConnection, PSNConnectionEditor>(app, ConnectionKind::psn);
    ASSERT_TRUE(psn.connection && psn.editor);
    switchOn(*psn.editor);
    ASSERT_TRUE(chooseInterface(*psn.editor->interfaceRow(), "en-kt0"));
    EXPECT_EQ(psn.connection->interface(), QStringLiteral("en-kt0"));
    const auto psnPort = test::freeUdpPort();
    test::typeAndCommit(psn.editor->portRow()->field()->lineEdit(), QString::number(psnPort));
    EXPECT_EQ(psn.connection->port(), psnPort);
    auto* psnPreview = psn.editor->previewSection();
    const auto tracker = [&](int x) {
        sender.send(PSNConnection::defaultHostname, psnPort,
                    test::psnpeer::dataPacket({{3, std::vector<float>{float(x), 0.5f, 0}, std::nullopt, ""}}));
    };
    EXPECT_TRUE(previewFollows(*psnPreview, tracker, QStringLiteral("|1,000 500 0|"), 1))
        << psnPreview->rowTexts().join(u'|').toStdString();
    EXPECT_TRUE(previewFollows(*psnPreview, tracker, QStringLiteral("|2,000 500 0|"), 2))
        << psnPreview->rowTexts().join(u'|').toStdString();
    const auto psnWidget = madeFromBlock<PSNWidget>(*psnPreview, *composition);
    ASSERT_TRUE(psnWidget);
    EXPECT_EQ(psnWidget->address(), QStringLiteral("3"));
    EXPECT_EQ(psnWidget->connection()->connectionId(), psn.connection->id());
    // The widget made follows the tracker as it moves on.
    EXPECT_TRUE(spinUntil([&] {
        tracker(4);
        return test::feedText<PSNWidgetHandler>(*feeds, psn.connection->id()).contains(QStringLiteral("4.000m"));
    }, 10s)) << test::feedText<PSNWidgetHandler>(*feeds, psn.connection->id()).toStdString();

    // ---- OTP ----
    const auto otp = test::addInSettings<OTPConnection, OTPConnectionEditor>(app, ConnectionKind::otp);
    ASSERT_TRUE(otp.connection && otp.editor);
    switchOn(*otp.editor);
    ASSERT_TRUE(chooseInterface(*otp.editor->interfaceRow(), "en-kt0"));
    test::typeAndCommit(otp.editor->systemNumbersRow()->field()->lineEdit(), QStringLiteral("4"));
    EXPECT_EQ(otp.connection->systemNumbers(), std::vector<std::uint8_t>{4});
    auto* otpPreview = otp.editor->previewSection();
    test::otppeer::Producer producer;
    producer.cid.fill(0x6B);
    const auto point = [&](int x) {
        sender.send(test::otppeer::transformGroup(4), 5568,
                    test::otppeer::transform(producer, 4,
                                             {{2, 3, 100, std::array<std::int32_t, 3>{x * 1000, 0, 250}, true,
                                               std::nullopt}}));
    };
    EXPECT_TRUE(previewFollows(*otpPreview, point, QStringLiteral("|1,000 0 250|"), 1))
        << otpPreview->rowTexts().join(u'|').toStdString();
    EXPECT_TRUE(previewFollows(*otpPreview, point, QStringLiteral("|3,000 0 250|"), 3))
        << otpPreview->rowTexts().join(u'|').toStdString();
    const auto otpWidget = madeFromBlock<OTPWidget>(*otpPreview, *composition);
    ASSERT_TRUE(otpWidget);
    EXPECT_EQ(otpWidget->address(), QStringLiteral("4/2/3"));
    EXPECT_EQ(otpWidget->connection()->connectionId(), otp.connection->id());

    // ---- sACN input ----
    const auto sacn = test::addInSettings<SACNConnection, SACNConnectionEditor>(app, ConnectionKind::sACN);
    ASSERT_TRUE(sacn.connection && sacn.editor);
    switchOn(*sacn.editor);
    ASSERT_TRUE(chooseInterface(*sacn.editor->interfaceRow(), "en-kt0"));
    const std::uint16_t universe = 3210;
    test::typeAndCommit(sacn.editor->universeRow()->field()->lineEdit(), QString::number(universe));
    EXPECT_EQ(sacn.connection->universe(), universe);
    const auto level = std::dynamic_pointer_cast<SACNWidget>(composition->addWidget(WidgetKind::sACN));
    ASSERT_TRUE(level);
    level->connection()->setConnectionId(sacn.connection->id());
    level->setAddress(2);
    test::sacnpeer::Packet packet;
    packet.cid.fill(0x7C);
    packet.universe = universe;
    packet.slots = {0, 128, 0};
    EXPECT_TRUE(spinUntil([&] {
        ++packet.sequence;
        sender.send(test::sacnpeer::group(universe), 5568, test::sacnpeer::encode(packet));
        return test::feedText<SACNWidgetHandler>(*feeds, sacn.connection->id()).endsWith(QStringLiteral("50%"));
    }, 10s)) << test::feedText<SACNWidgetHandler>(*feeds, sacn.connection->id()).toStdString();
    app.quit();
}

} // namespace
} // namespace kestrin
