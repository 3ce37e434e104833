// The grandMA3 editor: the prefix caption for every class of prefix and each
// version's path hint; made through the registry for a connection the
// document adds, it shows the defaults without writing, keeps the port in
// 1024-65535, shows the host and the send prompt only when the console is
// reached over TCP and says which way it is, and follows the version in the
// prefix caption at once. Under Xvfb, a grandMA3 connection added in the
// settings window is set up there.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/model/MA3Texts.h"
#include "families/ma3/views/MA3ConnectionEditor.h"
#include "foundation/SupportRoot.h"
#include "models/settings/PortableSettings.h"
#include "support/Fixtures.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/ApplicationRun.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace ma3_connection_editor_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using Method = MA3Connection::Method;

// Wraps a bare key as a text without arguments, so the warnings fit the same table column as the
// captions built by accessors.
LocalizedStringResource plain(const char* key) { return LocalizedStringResource::plain(key); }

// Calls the two free functions directly, with no editor or connection, so that the rules for a
// prefix are checked apart from the form.
TEST(MA3PrefixCaptionTest, EachClassOfPrefixHasItsCaptionAndEachVersionItsHint) {
    const QString v221 = QStringLiteral("14.14.1.6.X");
    struct Case {
        const char* prefix;
        LocalizedStringResource caption;
        bool valid;
    };
    // The valid captions show the prefix without its outer slashes and in lower case, so "/Show/"
    // and "show/" both read "show". A lone "/" counts as a prefix with an empty word, while "" has
    // a caption of its own. The reserved word is refused whatever its case or slashes, but only as
    // the whole prefix: "/kestrinshow" passes. A space or a letter such as ö is invalid.
    const std::vector<Case> cases{
        {"", Texts::connectionMa3OscPrefixNoneInfo(v221), true},
        {"/Show/", Texts::connectionMa3OscPrefixValidInfo(QStringLiteral("show"), v221), true},
        {"show/", Texts::connectionMa3OscPrefixValidInfo(QStringLiteral("show"), v221), true},
        {"/kestrinshow", Texts::connectionMa3OscPrefixValidInfo(QStringLiteral("kestrinshow"), v221), true},
        {"/", Texts::connectionMa3OscPrefixValidInfo(QString(), v221), true},
        {"/Kestrin/", plain("CONNECTION_MA3_OSC_PREFIX_ACTIONS_WARNING"), false},
        {"KESTRIN", plain("CONNECTION_MA3_OSC_PREFIX_ACTIONS_WARNING"), false},
        {"my show", plain("CONNECTION_MA3_OSC_PREFIX_INVALID_WARNING"), false},
        {"sh\u00F6w", plain("CONNECTION_MA3_OSC_PREFIX_INVALID_WARNING"), false},
    };
    // Reading the table's literals as UTF-8 makes ö one letter. The prefix is printed on failure
    // because all the rows share these two checks.
    for (const auto& c : cases) {
        const auto caption = ma3PrefixCaption(QString::fromUtf8(c.prefix), MA3Version::v221_X);
        EXPECT_EQ(caption.text.resolved(), c.caption.resolved()) << c.prefix;
        EXPECT_EQ(caption.valid, c.valid) << c.prefix;
    }
    // The hints differ in separate places: 2.1.1 to 2.2.1 raises the first two numbers from 13 to
    // 14, and 2.2.1 to 2.5.0 raises the fourth from 6 to 7. Swapped versions would therefore fail.
    EXPECT_EQ(ma3PathHint(MA3Version::v211_X), QStringLiteral("13.13.1.6.X"));
    EXPECT_EQ(ma3PathHint(MA3Version::v221_X), v221);
    EXPECT_EQ(ma3PathHint(MA3Version::v250_X), QStringLiteral("14.14.1.7.X"));
}

class MA3ConnectionEditorTest : public test::ConnectionEditorTest<MA3Connection, MA3ConnectionEditor> {
protected:
    // A reference to the base fixture's pointer and not a copy, so it also sees a connection that
    // is assigned after the fixture has been constructed.
    std::shared_ptr<MA3Connection>& ma3 = connection;
};

TEST_F(MA3ConnectionEditorTest, ANewConnectionShowsItsDefaultsAndKeepsThePortInTheConsolesRange) {
    open();
    EXPECT_EQ(editor->methodRow()->valueLabel()->text(), localized("CONNECTION_COMMON_UDP_SERVER"));
    EXPECT_TRUE(editor->hostRow()->isHidden());
    auto* port = editor->portRow()->field()->lineEdit();
    EXPECT_EQ(port->text(), QStringLiteral("8000"));
    EXPECT_EQ(port->placeholderText(), localized("CONNECTION_COMMON_PORT_RX_PLACEHOLDER"));
    ASSERT_TRUE(editor->actionsJump());
    EXPECT_EQ(editor->actionsJump()->buttons().size(), 1u);
    EXPECT_EQ(editor->versionPicker()->currentText(), QStringLiteral("2.5.0+"));
    EXPECT_EQ(editor->versionPicker()->count(), 3);
    EXPECT_EQ(editor->versionRow()->captionLabel()->text(), localized("CONNECTION_MA3_VERSION_INFO"));
    EXPECT_EQ(editor->prefixRow()->captionLabel()->text(),
              Texts::connectionMa3OscPrefixNoneInfo(QStringLiteral("14.14.1.7.X")).resolved());
    // The wait gives a write put off to the event loop time to arrive; counting straight away
    // would miss it.
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);

    // The port must still be 8000 after each of these. 1023 and 65536 lie just outside the range,
    // and 65536 begins with 6553, which is in range and must not be left behind either.
    for (const char* refused : {"80", "1023", "65536", "8 000", "abc"}) {
        retype(port, QString::fromLatin1(refused));
        EXPECT_EQ(ma3->port(), 8000) << refused;
    }
    // Both ends of the range belong to it.
    for (const std::int64_t accepted : {1024, 65535}) {
        retype(port, QString::number(accepted));
        EXPECT_EQ(ma3->port(), accepted);
    }
}

TEST_F(MA3ConnectionEditorTest, TheVersionAndThePrefixShowTheirMeaningAndFollowEachOther) {
    open();
    auto* versions = editor->versionPicker();
    // QComboBox sends activated only for a choice made by the user, so the test sends it itself
    // after setting the index. The first entry is the oldest version.
    versions->setCurrentIndex(0);
    Q_EMIT versions->activated(0);
    EXPECT_EQ(ma3->version(), MA3Version::v211_X);
    EXPECT_EQ(editor->prefixRow()->captionLabel()->text(),
              Texts::connectionMa3OscPrefixNoneInfo(QStringLiteral("13.13.1.6.X")).resolved());

    auto* prefix = editor->prefixField()->lineEdit();
    prefix->setFocus();
    // The connection has the text after the last key, without Return or a change of focus. The
    // caption is read only after an event pass.
    QTest::keyClicks(prefix, QStringLiteral("/Kestrin"));
    EXPECT_EQ(ma3->prefix(), QStringLiteral("/Kestrin"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->prefixRow()->isValid());
    EXPECT_EQ(editor->prefixRow()->captionLabel()->text(), localized("CONNECTION_MA3_OSC_PREFIX_ACTIONS_WARNING"));
    // The typing goes on where it stopped, giving "/KestrinShow". This works only if the caption's
    // change to a warning left the text and the cursor alone. The longer word is no longer the
    // reserved one, so the row turns valid again.
    QTest::keyClicks(prefix, QStringLiteral("Show"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->prefixRow()->isValid());
    EXPECT_EQ(editor->prefixRow()->captionLabel()->text(),
              Texts::connectionMa3OscPrefixValidInfo(QStringLiteral("kestrinshow"), QStringLiteral("13.13.1.6.X"))
                  .resolved());

    // A version set elsewhere reaches the picker and the caption at once.
    ma3->setVersion(MA3Version::v250_X);
    QCoreApplication::processEvents();
    EXPECT_EQ(versions->currentText(), QStringLiteral("2.5.0+"));
    EXPECT_EQ(editor->prefixRow()->captionLabel()->text(),
              Texts::connectionMa3OscPrefixValidInfo(QStringLiteral("kestrinshow"), QStringLiteral("14.14.1.7.X"))
                  .resolved());
}

TEST_F(MA3ConnectionEditorTest, OverTCPTheHostAndTheSendPromptShowAndTheMethodRowStillReadsUDPServer) {
    ma3->setHostname(QStringLiteral("192.0.2.20"));
    ma3->setMethod(Method::tcp);
    // The set-up writes to the connection too. Letting it settle and then clearing the count
    // leaves only what the editor does from here on.
    settle();
    edits->clear();
    open();
    // The console sends and the program listens, whatever the stored method.
    EXPECT_EQ(editor->methodRow()->valueLabel()->text(), localized("CONNECTION_COMMON_UDP_SERVER"));
    ASSERT_FALSE(editor->hostRow()->isHidden());
    EXPECT_EQ(editor->hostRow()->field()->lineEdit()->text(), QStringLiteral("192.0.2.20"));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->placeholderText(),
              localized("CONNECTION_COMMON_PORT_TX_PLACEHOLDER"));
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);
    retype(editor->hostRow()->field()->lineEdit(), QStringLiteral("console.local"));
    EXPECT_EQ(ma3->hostname(), QStringLiteral("console.local"));

    // Back to UDP: the host is hidden and kept.
    ma3->setMethod(Method::udp);
    // The method was changed on the connection and not in the form, so the rows need an event pass
    // to follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->hostRow()->isHidden());
    EXPECT_EQ(ma3->hostname(), QStringLiteral("console.local"));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->placeholderText(),
              localized("CONNECTION_COMMON_PORT_RX_PLACEHOLDER"));
}

// ---- In the settings window ----

class MA3SettingsWindowTest : public test::ApplicationRunTest {};

TEST_F(MA3SettingsWindowTest, AGrandMA3ConnectionAddedInTheSettingsIsSetUpInItsEditor) {
    // When this returns true the rest is skipped, and no window is opened in this process.
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<MA3Connection, MA3ConnectionEditor>(app, ConnectionKind::ma3);
    // The input goes into the editor and the results are read from the connection, so a null in
    // either ends the test before it is used.
    ASSERT_TRUE(added.connection && added.editor);
    const auto& ma3 = added.connection;
    auto* editor = added.editor;

    test::retype(*editor->enabledSection()->info().name->field()->lineEdit(), QStringLiteral("Main console"));
    EXPECT_EQ(ma3->info().name(), QStringLiteral("Main console"));
    // The state before the click is kept, so the check holds whichever state a new connection
    // starts in.
    const bool enabled = ma3->enabled();
    QTest::mouseClick(editor->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_EQ(ma3->enabled(), !enabled);
    auto* port = editor->portRow()->field()->lineEdit();
    test::retype(*port, QStringLiteral("9001"));
    // The port is confirmed with Return, while the prefix below must reach the connection from the
    // keys alone.
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(ma3->port(), 9001);
    auto* version = editor->versionPicker();
    version->setFocus();
    // The picker starts on 2.5.0+, the last of its three entries, so one step up lands on 2.2.1.
    // The key counts as a user's choice, and no signal has to be sent by hand.
    QTest::keyClick(version, Qt::Key_Up);
    EXPECT_EQ(ma3->version(), MA3Version::v221_X);
    auto* prefix = editor->prefixField()->lineEdit();
    prefix->setFocus();
    QTest::keyClicks(prefix, QStringLiteral("show"));
    EXPECT_EQ(ma3->prefix(), QStringLiteral("show"));
    EXPECT_TRUE(editor->prefixRow()->isValid());
    app.quit();
}

} // namespace
} // namespace ma3_connection_editor_test
} // namespace kestrin
