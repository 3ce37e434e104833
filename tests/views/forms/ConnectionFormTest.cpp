// The form renderer over real connection kinds: a row per described field
// showing its value, a refused number that writes nothing, and rows that
// follow the connection without writing back.
#include "families/eos/model/EosConnection.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Every write a row makes is counted, an equal value too (the family's
// setters drop those silently).
std::vector<FormField> counted(std::vector<FormField> fields, int& writes) {
    for (auto& field : fields) {
        field.edit = [edit = field.edit, &writes](ConnectionBase& connection, const FieldValue& value) {
            ++writes;
            edit(connection, value);
        };
    }
    return fields;
}

std::shared_ptr<EosConnection> makeEos() {
    const auto type = ConnectionTypeRegistry::type(ConnectionKind::eos);
    return type ? std::dynamic_pointer_cast<EosConnection>(type->make()) : nullptr;
}

// What a row's control shows.
QString shown(const FormRow& row) {
    if (auto* picker = row.findChild<QComboBox*>()) return picker->currentText();
    if (auto* toggle = row.findChild<SwitchButton*>()) return toggle->isChecked() ? "on" : "off";
    if (auto* box = row.findChild<QCheckBox*>()) return box->isChecked() ? "on" : "off";
    if (auto* edit = row.findChild<QLineEdit*>()) return edit->text();
    return {};
}

// The label a row shows: a check box carries its own, the row's stays hidden.
QString title(const FormRow& row) {
    if (auto* box = row.findChild<QCheckBox*>()) return row.label()->isHidden() ? box->text() : QString();
    return row.label()->text();
}

void type(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

class ConnectionFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        osc = makeOSCActionsConnection();
        eos = makeEos();
        ASSERT_TRUE(eos);
        page = std::make_unique<QWidget>();
        layout = new QVBoxLayout(page.get());
    }
    FormRow* place(FormRow* row) {
        if (row) layout->addWidget(row);
        return row;
    }

    std::shared_ptr<OSCActionsConnection> osc;
    std::shared_ptr<EosConnection> eos;
    std::unique_ptr<QWidget> page;
    QVBoxLayout* layout = nullptr;
    int writes = 0;
};

TEST_F(ConnectionFormTest, DrawsARowPerDescribedFieldShowingItsValue) {
    osc->setMethod(OSCActionsConnection::Method::tcpClient);
    osc->setStreamFraming(OSCStreamFraming::slip);
    osc->setPort(9001);
    eos->setStreamFraming(OSCStreamFraming::plh);
    eos->setCueListsString(QStringLiteral("4, 2"));
    ConnectionForm oscForm(*osc, counted(OSCActionsConnection::fields().formFields(), writes));
    ConnectionForm eosForm(*eos, counted(EosConnection::fields().formFields(), writes));

    struct Case {
        ConnectionForm* form;
        const char* key;
        const char* labelKey;
        QString shows;
    };
    const Case cases[] = {
        {&oscForm, "method", "ACTIONS_SOURCE_OSC_METHOD_LABEL", localized("CONNECTION_COMMON_TCP_CLIENT")},
        {&oscForm, "streamFraming", "CONNECTION_COMMON_OSC_VERSION_LABEL", "1.1 (SLIP)"},
        {&oscForm, "port", "CONNECTION_COMMON_PORT_LABEL", "9001"},
        {&oscForm, "ignoreBundleTimeTags", "CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL", "on"},
        {&eosForm, "method", "CONNECTION_EOS_METHOD_LABEL", label(EosConnection::Method::tcpRfrEmulation)},
        {&eosForm, "streamFraming", "CONNECTION_COMMON_OSC_VERSION_LABEL", "1.0 (PLH)"},
        {&eosForm, "cueLists", "CONNECTION_EOS_CUE_LISTS_LABEL", "4, 2"},
        {&eosForm, "cuePhotoEnabled", "CONNECTION_EOS_CUE_PHOTO_ENABLED_LABEL", "off"},
    };
    for (const auto& c : cases) {
        auto* row = place(c.form->draw(c.key));
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(title(*row), localized(c.labelKey)) << c.key;
        EXPECT_EQ(shown(*row), c.shows) << c.key;
    }
    // Any other field described later draws a row too.
    for (auto* form : {&oscForm, &eosForm}) {
        for (const auto& field : form->fields()) {
            auto* row = place(form->draw(field.key));
            ASSERT_NE(row, nullptr) << field.key;
            EXPECT_EQ(title(*row), localized(field.form.labelKey)) << field.key;
        }
    }

    // Members kept by special sections have no standard row; a kind that is
    // not the field's draws none.
    EXPECT_EQ(oscForm.draw("systemCommandsEnabled"), nullptr);
    EXPECT_EQ(eosForm.draw("cuePhotoCueListTriggers"), nullptr);
    EXPECT_EQ(oscForm.toggle("port"), nullptr);
    EXPECT_EQ(writes, 0);
}

TEST_F(ConnectionFormTest, ARefusedNumberWritesNothingAndShowsTheStoredOne) {
    osc->setPort(9001);
    ConnectionForm form(*osc, counted(OSCActionsConnection::fields().formFields(), writes));
    auto* row = form.number("port");
    place(row);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    for (const char* refused : {"0", "65536", "12.5", "port"}) {
        type(*row->field()->lineEdit(), QString::fromLatin1(refused));
        EXPECT_EQ(osc->port(), 9001) << refused;
        EXPECT_EQ(writes, 0) << refused;
        EXPECT_EQ(row->field()->lineEdit()->text(), "9001") << refused;
    }
    type(*row->field()->lineEdit(), QStringLiteral("9000"));
    EXPECT_EQ(osc->port(), 9000);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(row->field()->lineEdit()->text(), "9000");
}

TEST_F(ConnectionFormTest, RowsFollowTheConnectionAndWriteOnlyTheOperatorsEdit) {
    ConnectionForm oscForm(*osc, counted(OSCActionsConnection::fields().formFields(), writes));
    ConnectionForm eosForm(*eos, counted(EosConnection::fields().formFields(), writes));
    auto* method = oscForm.choice("method");
    auto* port = oscForm.number("port");
    auto* bundle = oscForm.toggle("ignoreBundleTimeTags");
    auto* cueLists = eosForm.text("cueLists");
    auto* photos = eosForm.checkBox("cuePhotoEnabled");
    for (FormRow* row : std::initializer_list<FormRow*>{method, port, bundle, cueLists, photos}) place(row);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    // Changes made elsewhere show; a text the field would not type itself
    // (spaces around it) is not tidied back into the connection.
    osc->setMethod(OSCActionsConnection::Method::tcpServer);
    osc->setPort(7000);
    osc->setIgnoreBundleTimeTags(false);
    eos->setCueListsString(QStringLiteral(" 3,1 "));
    eos->setCuePhotoEnabled(true);
    test::spinFor(20ms);
    EXPECT_EQ(method->picker()->currentText(), localized("CONNECTION_COMMON_TCP_SERVER"));
    EXPECT_EQ(port->field()->lineEdit()->text(), "7000");
    EXPECT_FALSE(bundle->toggle()->isChecked());
    EXPECT_EQ(bundle->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));
    EXPECT_EQ(cueLists->field()->lineEdit()->text(), " 3,1 ");
    EXPECT_TRUE(photos->toggle()->isChecked());
    EXPECT_EQ(eos->cueListsString(), " 3,1 ");
    EXPECT_EQ(writes, 0);

    // The operator's own edits go through the family's setters.
    QTest::mouseClick(bundle->toggle(), Qt::LeftButton);
    EXPECT_TRUE(osc->ignoreBundleTimeTags());
    EXPECT_EQ(bundle->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));
    const int udp = method->picker()->findData(static_cast<qlonglong>(OSCActionsConnection::Method::udp));
    method->picker()->setCurrentIndex(udp);
    Q_EMIT method->picker()->activated(udp);
    EXPECT_EQ(osc->method(), OSCActionsConnection::Method::udp);
    EXPECT_EQ(writes, 2);
}

TEST_F(ConnectionFormTest, APortsPromptFollowsWhetherTheConnectionListensOnIt) {
    auto fields = counted(OSCActionsConnection::fields().formFields(), writes);
    for (auto& field : fields) {
        if (field.key != "port") continue;
        field.promptKey = [](const ConnectionBase& connection) {
            const auto& typed = static_cast<const OSCActionsConnection&>(connection);
            return fieldforms::portPrompt(typed.method() != OSCActionsConnection::Method::tcpClient);
        };
    }
    osc->setMethod(OSCActionsConnection::Method::tcpClient);
    ConnectionForm form(*osc, std::move(fields));
    auto* port = form.number("port");
    ASSERT_NE(port, nullptr);
    auto* edit = port->field()->lineEdit();
    EXPECT_EQ(edit->placeholderText(), localized("CONNECTION_COMMON_PORT_TX_PLACEHOLDER"));

    struct Case {
        OSCActionsConnection::Method method;
        const char* promptKey;
    };
    const Case cases[] = {
        {OSCActionsConnection::Method::udp, "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"},
        {OSCActionsConnection::Method::tcpClient, "CONNECTION_COMMON_PORT_TX_PLACEHOLDER"},
        {OSCActionsConnection::Method::tcpServer, "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"},
    };
    for (const auto& c : cases) {
        osc->setMethod(c.method);
        EXPECT_EQ(port->field()->lineEdit()->placeholderText(), localized(c.promptKey)) << c.promptKey;
    }
    EXPECT_EQ(writes, 0);
}

} // namespace
} // namespace kestrin
