// The rows every connection editor shares, over a real connection: each
// shows the stored value without writing it back, writes what the operator
// edits, follows edits made elsewhere, and keeps a port the formatter refuses.
#include "app/ui/SceneViewModel.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace kestrin {
namespace {

using Tone = IndicatorState::Tone;

class ConnectionEditorRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = makeConnection<DisguiseConnection>();
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("10.0.0.5"));
        connection->setPort(7401);
        connection->setStreamFraming(OSCStreamFraming::plh);
        connection->setIgnoreBundleTimeTags(false);
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
        edits = std::make_unique<QSignalSpy>(connection.get(), &ConnectionBase::settingsChanged);
    }

    template <class Row>
    Row* place(Row* row) {
        layout->addWidget(row);
        return row;
    }
    void show() {
        window->resize(520, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }
    static void retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // The port, OSC version and bundle timing rows as the family describes them.
    ConnectionForm& form() {
        if (!form_) form_.emplace(*connection, DisguiseConnection::fields().formFields());
        return *form_;
    }

    std::shared_ptr<DisguiseConnection> connection;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<QSignalSpy> edits;
    std::optional<ConnectionForm> form_;
};

TEST_F(ConnectionEditorRowsTest, RowsShowTheConnectionWithoutWritingIt) {
    auto* enabled = place(new ConnectionEnabledSection(*connection));
    auto* host = place(new ConnectionHostRow(*connection, QStringLiteral("prompt")));
    auto* portRow = place(form().number("port"));
    auto* framing = place(form().choice("streamFraming"));
    auto* timing = place(form().toggle("ignoreBundleTimeTags"));
    show();

    EXPECT_TRUE(enabled->enabledRow()->toggle()->isChecked());
    EXPECT_EQ(host->field()->lineEdit()->text(), "10.0.0.5");
    EXPECT_EQ(portRow->field()->lineEdit()->text(), "7401");
    EXPECT_EQ(framing->picker()->currentText(), "1.0 (PLH)");
    EXPECT_FALSE(timing->toggle()->isChecked());
    EXPECT_EQ(timing->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));
    // Leaving a field the operator did not edit writes nothing either.
    portRow->field()->lineEdit()->setFocus();
    host->field()->lineEdit()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edits->count(), 0);

    // Edits made elsewhere show, and still nothing is written back.
    connection->setEnabled(false);
    connection->setHostname(QStringLiteral("console.local"));
    connection->setPort(9000);
    connection->setStreamFraming(OSCStreamFraming::slip);
    connection->setIgnoreBundleTimeTags(true);
    const int outside = edits->count();
    QCoreApplication::processEvents();
    EXPECT_FALSE(enabled->enabledRow()->toggle()->isChecked());
    EXPECT_EQ(host->field()->lineEdit()->text(), "console.local");
    EXPECT_EQ(portRow->field()->lineEdit()->text(), "9000");
    EXPECT_EQ(framing->picker()->currentText(), "1.1 (SLIP)");
    EXPECT_TRUE(timing->toggle()->isChecked());
    EXPECT_EQ(timing->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));
    EXPECT_EQ(edits->count(), outside);
}

TEST_F(ConnectionEditorRowsTest, OperatorEditsReachTheConnection) {
    auto* enabled = place(new ConnectionEnabledSection(*connection));
    auto* host = place(new ConnectionHostRow(*connection, QString()));
    auto* portRow = place(form().number("port"));
    auto* framing = place(form().choice("streamFraming"));
    auto* timing = place(form().toggle("ignoreBundleTimeTags"));
    show();
    EXPECT_EQ(portRow->label()->text(), localized("CONNECTION_COMMON_PORT_LABEL"));

    QTest::mouseClick(enabled->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(connection->enabled());
    retype(host->field()->lineEdit(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(connection->hostname(), "192.168.1.20");
    retype(portRow->field()->lineEdit(), QStringLiteral("65535"));
    QTest::keyClick(portRow->field()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(connection->port(), 65535);
    framing->picker()->activated(1);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::slip);
    // The explanation follows the switch before any delivery.
    QTest::mouseClick(timing->toggle(), Qt::LeftButton);
    EXPECT_TRUE(connection->ignoreBundleTimeTags());
    EXPECT_EQ(timing->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));

    // The name row renames the status record at every keystroke.
    retype(enabled->info().name->field()->lineEdit(), QStringLiteral("Media"));
    EXPECT_EQ(connection->info().name(), "Media");
}

TEST_F(ConnectionEditorRowsTest, ARefusedPortKeepsTheStoredOneAndSaysNothing) {
    auto* portRow = place(form().number("port"));
    show();
    struct Case {
        const char* typed;
        std::optional<std::int64_t> stored; // none: refused
    };
    const Case cases[] = {{"0", std::nullopt}, {"70000", std::nullopt}, {"8o00", std::nullopt},
                          {"1,000", std::nullopt}, {"1", 1},          {"65535", 65535}};
    for (const auto& c : cases) {
        const auto before = connection->port();
        retype(portRow->field()->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(portRow->field()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(connection->port(), c.stored.value_or(before)) << c.typed;
        // A refused text gives way to the stored port.
        EXPECT_EQ(portRow->field()->lineEdit()->text(), QString::number(connection->port())) << c.typed;
    }
}

TEST_F(ConnectionEditorRowsTest, TheHostAndGroupFieldsStoreWhateverIsTyped) {
    // Neither field refuses a text: what cannot be reached shows in the
    // connection's status.
    auto* host = place(new ConnectionHostRow(*connection, QString()));
    auto* group = place(new ConnectionMulticastRow(*connection, [] { return false; }));
    show();
    for (const QString& typed : {QStringLiteral("console one"), QStringLiteral("<b>x</b>!"),
                                 QStringLiteral("fe80::1%eth0")}) {
        retype(host->field()->lineEdit(), typed);
        EXPECT_EQ(connection->hostname(), typed) << typed.toStdString();
        EXPECT_TRUE(host->field()->errorLabel()->isHidden()) << typed.toStdString();
        retype(group->field()->lineEdit(), typed + QStringLiteral(" "));
        EXPECT_EQ(connection->hostname(), typed + QStringLiteral(" "));
        EXPECT_TRUE(group->field()->errorLabel()->isHidden()) << typed.toStdString();
    }
}

TEST(ConnectionEditorIndicatorsTest, MulticastJoinIndicatorTable) {
    const QString group = QStringLiteral("239.1.2.3");
    struct Case {
        bool enabled;
        bool ready;
        IndicatorState expected;
    };
    const Case cases[] = {
        {false, false, {Tone::secondary, LocalizedStringResource::plain("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP")}},
        {false, true, {Tone::secondary, LocalizedStringResource::plain("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP")}},
        {true, true, {Tone::green, Texts::connectionCommonMulticastJoinSuccessHelp(group)}},
        {true, false, {Tone::red, Texts::connectionCommonMulticastJoinFailedHelp(group)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(multicastJoinIndicator(c.enabled, c.ready, group), c.expected) << c.enabled << c.ready;
    }
    // The help names the group joined or not joined, an empty one too.
    EXPECT_EQ(multicastJoinIndicator(true, false, group).help.resolved(),
              QStringLiteral("Could not join the multicast group 239.1.2.3."));
    EXPECT_EQ(multicastJoinIndicator(true, true, group).help.resolved(),
              QStringLiteral("Joined the multicast group 239.1.2.3."));
    for (const QString& empty : {QString(), QStringLiteral(" ")}) {
        const auto state = multicastJoinIndicator(true, false, empty);
        EXPECT_EQ(state.tone, Tone::red);
        EXPECT_EQ(state.help, Texts::connectionCommonMulticastJoinFailedHelp(empty));
    }
    EXPECT_EQ(multicastJoinIndicator(false, false, QString()).help,
              LocalizedStringResource::plain("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP"));
}

TEST(ConnectionEditorIndicatorsTest, ControlStatusIndicatorTable) {
    const auto key = [](const char* k) { return LocalizedStringResource::plain(k); };
    struct Case {
        std::optional<ConnectionStatus> status;
        Tone tone;
        const char* help;
    };
    const Case cases[] = {
        {std::nullopt, Tone::red, "CONNECTION_COMMON_CONTROL_STATUS_UNKNOWN_LABEL"},
        {ConnectionStatus::disconnected(), Tone::red, "CONNECTION_COMMON_CONTROL_STATUS_DISCONNECTED_LABEL"},
        {ConnectionStatus::disconnected(QStringLiteral("refused")), Tone::red,
         "CONNECTION_COMMON_CONTROL_STATUS_DISCONNECTED_LABEL"},
        {ConnectionStatus::connectedErrors(), Tone::yellow, "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_ERRORS_LABEL"},
        {ConnectionStatus::connectedErrors(QStringLiteral("bad reply")), Tone::yellow,
         "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_ERRORS_LABEL"},
        {ConnectionStatus::initialized(), Tone::secondary, "CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL"},
        {ConnectionStatus::disabled(), Tone::secondary, "CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL"},
        {ConnectionStatus::listening(), Tone::green, "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_LABEL"},
        {ConnectionStatus::connected(), Tone::green, "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_LABEL"},
    };
    for (const auto& c : cases) {
        const auto state = controlStatusIndicator(c.status);
        EXPECT_EQ(state.tone, c.tone) << c.help;
        EXPECT_EQ(state.help, key(c.help));
    }
}

TEST_F(ConnectionEditorRowsTest, IndicatorsFollowTheirSources) {
    bool ready = true;
    auto* multicast = place(new ConnectionMulticastRow(*connection, [&ready] { return ready; }));
    auto* control = place(new ControlStatusIndicator(connection->info()));
    show();
    EXPECT_EQ(multicast->indicator()->state().tone, Tone::green);
    EXPECT_EQ(edits->count(), 0);
    // The help names the group as typed; the colour waits for the handler.
    retype(multicast->field()->lineEdit(), QStringLiteral("239.9.9.9"));
    EXPECT_EQ(multicast->indicator()->state().help, Texts::connectionCommonMulticastJoinSuccessHelp("239.9.9.9"));
    EXPECT_EQ(multicast->indicator()->state().tone, Tone::green);
    ready = false;
    connection->setEnabled(false);
    ASSERT_TRUE(test::spinUntil([&] { return multicast->indicator()->state().tone == Tone::secondary; },
                                std::chrono::seconds(2)));

    connection->info().setControlStatus(ConnectionStatus::connectedErrors());
    EXPECT_EQ(control->state().tone, Tone::yellow);
    connection->info().setControlStatus(ConnectionStatus::connected());
    EXPECT_EQ(control->state().tone, Tone::green);
}

TEST_F(ConnectionEditorRowsTest, StatusRowShowsTheDetailLine) {
    ConnectionEnabledSection section(*connection);
    auto* status = section.info().status;
    struct Case {
        ConnectionStatus status;
        QString detail;
    };
    const Case cases[] = {
        {ConnectionStatus::connected(), QStringLiteral("No errors")},
        {ConnectionStatus::listening(), QStringLiteral("No errors")},
        {ConnectionStatus::disconnected(), QStringLiteral("No errors")},
        {ConnectionStatus::disconnected(QStringLiteral("<b>refused</b>"), true), QStringLiteral("<b>refused</b>")},
        {ConnectionStatus::disconnected(QStringLiteral("refused"), false),
         localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL")},
        {ConnectionStatus::connectedErrors(), localized("CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_ERROR_LABEL")},
    };
    for (const auto& c : cases) {
        connection->info().setStatus(c.status);
        status->refresh();
        EXPECT_EQ(status->titleLabel()->text(), c.status.label().title.resolved());
        EXPECT_EQ(status->detailLabel()->text(), c.detail);
        EXPECT_EQ(status->detailLabel()->textFormat(), Qt::PlainText);
    }
}

TEST_F(ConnectionEditorRowsTest, JumpRowOpensTheActionsOfTheKind) {
    SceneViewModel scene(std::filesystem::temp_directory_path() / "kestrin-jump-nav.dat", nullptr);
    EXPECT_EQ(makeActionsJumpRow(ConnectionKind::absolute, scene), nullptr);
    std::unique_ptr<ActionsJumpButton> row(makeActionsJumpRow(ConnectionKind::midi, scene));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->buttons().size(), 2u);
    scene.setSettingsSidebarItem(SettingsRootItem::connections);
    row->buttons()[1]->click();
    EXPECT_EQ(scene.settingsSidebarItem(), SettingsRootItem::actions);
    EXPECT_EQ(scene.settingsActionsItems(), std::set<SettingsActionsItem>{SettingsActionsItem::timecode()});
}

TEST_F(ConnectionEditorRowsTest, InterfaceRowAndCueTogglesBindBothWays) {
    NetworkModel model;
    InterfaceAddressReport eth;
    eth.name = "eth70";
    eth.family = NetworkInterface::Family::ipv4;
    eth.address = "10.77.0.1";
    eth.up = eth.running = eth.multicast = true;
    auto environment = model.environment();
    environment.listInterfaces = [eth] { return std::vector<InterfaceAddressReport>{eth}; };
    model.setEnvironment(environment);
    bool listed = false;
    model.refreshInterfaces([&] { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 5000));

    // Two cue states, kept in a set as the cue-feed connections keep theirs.
    std::set<int> observed{0};
    std::vector<CueObservationToggle> toggles;
    for (int state = 0; state < 2; ++state) {
        toggles.push_back({QStringLiteral("State %1").arg(state),
                           {[&observed, state] { return observed.count(state) > 0; },
                            [this, &observed, state](const bool& on) {
                                if (on ? observed.insert(state).second : observed.erase(state) > 0)
                                    connection->notifySettingsChanged();
                            }}});
    }
    auto* interface = place(makeConnectionInterfaceRow(model, *connection));
    auto* cues = place(new ConnectionCueObservationSection(toggles, *connection));
    show();
    EXPECT_EQ(interface->button()->text(), interfaceLabel(QString()));
    EXPECT_TRUE(cues->toggles()[0]->isChecked());
    EXPECT_FALSE(cues->toggles()[1]->isChecked());
    EXPECT_EQ(edits->count(), 0);

    // On its box, as the operator clicks it.
    QTest::mouseClick(cues->toggles()[1], Qt::LeftButton, {}, QPoint(8, cues->toggles()[1]->height() / 2));
    EXPECT_EQ(observed, (std::set<int>{0, 1}));
    interface->openPopover();
    ASSERT_NE(interface->list(), nullptr);
    ASSERT_EQ(interface->list()->entries().size(), 2u);
    QTest::mouseClick(interface->list()->entries()[1], Qt::LeftButton);
    EXPECT_EQ(connection->interface(), "eth70");
    if (auto* popover = interface->popover()) popover->close();

    connection->setInterface(QString());
    observed = {1};
    connection->notifySettingsChanged();
    ASSERT_TRUE(test::spinUntil([&] { return !cues->toggles()[0]->isChecked(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(test::spinUntil([&] { return interface->button()->text() == interfaceLabel(QString()); },
                                std::chrono::seconds(2)));
}

} // namespace
} // namespace kestrin
