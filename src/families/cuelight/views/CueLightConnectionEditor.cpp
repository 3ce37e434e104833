/*
 * Builds the settings form of one cue-light connection and keeps it in step with that connection.
 * The constructor makes the fixed rows once; afterwards settingsChanged leads to refresh(), which
 * shows or hides rows by method, addressesChanged leads to rebuildLights(), and
 * universesReadyChanged only recolours the dots. Edits go from the fields to the connection, and
 * the rows follow from those signals. Light rows and addresses are paired by place, so
 * rebuildLights() has to run before anything relies on a new address having a row.
 */
#include "families/cuelight/views/CueLightConnectionEditor.h"

#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/model/CueLightTexts.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {
using Method = CueLightConnection::Method;
} // namespace

CueLightConnectionEditor::CueLightConnectionEditor(CueLightConnection& connection, NetworkModel& networkModel,
                                                   QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("cueLightConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    ConnectionForm form(connection, CueLightConnection::fields().formFields());
    method_ = form.choice("method", QStringLiteral("methodPicker"));
    network->addRow(method_);
    // The row can ask for its label at a later time than this constructor, so the lambda holds a
    // QPointer, which turns null when the connection is destroyed, and then answers with an empty
    // text.
    interface_ = makeConnectionInterfaceRow(networkModel, connection, [weak = QPointer<CueLightConnection>(&connection)] {
        return weak ? weak->interfaceLabel() : QString();
    });
    network->addRow(interface_);
    host_ = new ConnectionHostRow(connection, localized("CONNECTION_COMMON_IP_HOST_SERVER_PLACEHOLDER"));
    network->addRow(host_);
    port_ = form.number("port");
    network->addRow(port_);
    version_ = form.choice("streamFraming", QStringLiteral("oscVersionPicker"));
    network->addRow(version_);
    bundleTiming_ = form.checkBox("ignoreBundleTimeTags", QStringLiteral("bundleTimingToggle"));
    network->addRow(bundleTiming_);
    addSection(network);

    // No title: the header row holds only the add button, at the trailing end.
    lights_ = new FormSection(QString(), this);
    lights_->setObjectName(QStringLiteral("lightsSection"));
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch();
    addLight_ = new QPushButton(localized("CONNECTION_CUELIGHT_ADD_LIGHT_BUTTON_TITLE"));
    addLight_->setObjectName(QStringLiteral("addLightButton"));
    addLight_->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                           QSize(14, 14))));
    addLight_->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::commonAdd)));
    line->addWidget(addLight_);
    lights_->addWidget(header);
    // The rows come and go with the lights: they live in a list of their own.
    auto* list = new QWidget;
    lightList_ = new QVBoxLayout(list);
    lightList_->setContentsMargins(0, 0, 0, 0);
    lights_->addWidget(list);
    connect(addLight_, &QPushButton::clicked, this, [this] {
        // rebuildLights() disables the button at the limit; the count is tested again here so that
        // a click cannot add beyond it. With 49 lights one more is added, with 50 nothing happens.
        if (connection_ && connection_->addresses().size() < maximumLights) connection_->addAddress();
    });
    addSection(lights_);

    connect(&connection, &ConnectionBase::settingsChanged, this, [this] { refresh(); });
    connect(&connection, &CueLightConnection::addressesChanged, this, [this] { rebuildLights(); });
    connect(&connection, &CueLightConnection::universesReadyChanged, this, [this] { refreshIndicators(); });
    // The signals report later changes only, so the first fill is made by hand.
    rebuildLights();
    refresh();
}

// Which rows are visible follows from the method alone. Hidden rows are kept, not destroyed, so
// switching the method back and forth needs no rebuilding.
void CueLightConnectionEditor::refresh() {
    if (!connection_) return;
    const auto method = connection_->method();
    // For oscTcpClient this leaves host, port, version and bundle timing visible and hides the
    // interface; for sACN the interface is the only one of these five that stays.
    interface_->setVisible(method == Method::sACN || method == Method::oscTcpServer);
    host_->setVisible(method == Method::oscTcpClient);
    port_->setVisible(method != Method::sACN);
    version_->setVisible(method == Method::oscTcpClient || method == Method::oscTcpServer);
    bundleTiming_->setVisible(method != Method::sACN);
    // The casts give the list one element type, since the rows are of different classes. The
    // interface and host rows are not refreshed here.
    for (auto* row : {static_cast<FormRow*>(method_), static_cast<FormRow*>(port_), static_cast<FormRow*>(version_),
                      static_cast<FormRow*>(bundleTiming_)})
        row->refresh();
    refreshIndicators();
}

// Brings the light rows in line with the addresses, either by updating texts in place or by making
// all rows again. Rows are compared by id and order, so adding, removing or moving a light takes
// the second way.
void CueLightConnectionEditor::rebuildLights() {
    if (!connection_) return;
    const auto& addresses = connection_->addresses();
    addLight_->setEnabled(addresses.size() < maximumLights);
    // Typing in a field changes only its text: keep the rows and their focus.
    bool same = addresses.size() == lightRows_.size();
    // Stops at the first difference. Rows A, B against addresses A, C give false at index 1;
    // unequal counts have already made it false, so lightRows_ is not read past its end.
    for (std::size_t i = 0; same && i < addresses.size(); ++i) same = addresses[i].id == lightRows_[i].id;
    if (same) {
        // The text is set only where it differs, because setText() moves the cursor to the end,
        // which would disturb the field being typed in. It does not emit textEdited, so nothing is
        // written back.
        for (std::size_t i = 0; i < addresses.size(); ++i)
            if (lightRows_[i].field->text() != addresses[i].value) lightRows_[i].field->setText(addresses[i].value);
        refreshIndicators();
        return;
    }
    // This can run inside the click of a remove button that sits in one of these rows, so the rows
    // are deleted later and not on the spot. Hiding and detaching them takes them out of the list
    // at once, before the new ones go in.
    for (auto& light : lightRows_) {
        light.row->hide();
        light.row->setParent(nullptr);
        light.row->deleteLater();
    }
    lightRows_.clear();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Labels count from 1: the address at index 0 is light 1. A removal therefore renumbers
        // the lights after it, which the full rebuild takes care of.
        const auto number = std::int64_t(i + 1);
        LightRow light;
        light.id = addresses[i].id;
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        light.field = new QLineEdit(addresses[i].value);
        light.field->setObjectName(QStringLiteral("lightAddressField"));
        light.field->setPlaceholderText(Texts::connectionCuelightLightAddressPlaceholder(number).resolved());
        light.field->setAccessibleName(Texts::connectionCuelightLightAddressLabel(number).resolved());
        light.field->setMaximumWidth(80);
        line->addWidget(light.field);
        light.indicator = new StatusDot;
        line->addWidget(light.indicator);
        light.remove = new QToolButton;
        light.remove->setIcon(QIcon(ConnectionStatusStyle::symbol(
            AppSymbol::commonDismiss, palette().color(QPalette::ButtonText), QSize(14, 14))));
        light.remove->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::commonDismiss)));
        light.remove->setAutoRaise(true);
        light.remove->setObjectName(QStringLiteral("removeLightButton"));
        line->addWidget(light.remove);
        line->addStretch();
        light.row = new AdaptiveLabeledContent(Texts::connectionCuelightLightAddressLabel(number).resolved(), content);
        // The handlers keep the id and not the index, as an index would point to another light
        // once the order changes.
        const QUuid id = light.id;
        connect(light.field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            if (!connection_) return;
            // Works on a copy and hands the whole list back, so the connection sees the edit
            // through setAddresses() alone. The ids stay the same, and rebuildLights() then keeps
            // this row and its focus.
            auto list = connection_->addresses();
            for (auto& address : list)
                if (address.id == id) address.setValue(text);
            connection_->setAddresses(std::move(list));
        });
        connect(light.remove, &QToolButton::clicked, this, [this, id] {
            if (connection_) connection_->removeAddresses(id);
        });
        lightList_->addWidget(light.row);
        // The struct is copied, but its pointers refer to widgets owned by their Qt parents. They
        // stay valid only until the rows are torn down above, where the vector is cleared as well.
        lightRows_.push_back(light);
    }
    refreshIndicators();
}

void CueLightConnectionEditor::refreshIndicators() {
    if (!connection_) return;
    const bool sacn = connection_->method() == Method::sACN;
    const auto& addresses = connection_->addresses();
    const auto& ready = connection_->universesReady();
    // Bounded by both lists: a settings change may be handled while rows and addresses differ in
    // number, and then the surplus on either side is left alone.
    for (std::size_t i = 0; i < lightRows_.size() && i < addresses.size(); ++i) {
        auto* dot = lightRows_[i].indicator;
        dot->setVisible(sacn);
        const auto& components = addresses[i].components;
        // An address without components has no universe to look up and counts as not joined. With
        // universe 1 ready, an address whose first component is 1 turns green and one with 2 stays
        // red.
        const bool joined = components && ready.contains(components->first);
        dot->setState({joined ? IndicatorState::Tone::green : IndicatorState::Tone::red,
                       LocalizedStringResource::plain(joined ? "CONNECTION_CUELIGHT_SACN_JOIN_SUCCESS"
                                                             : "CONNECTION_CUELIGHT_SACN_JOIN_FAIL")});
    }
}

namespace {
// A namespace-scope object, so its constructor runs during static initialization and ties the
// connection kind to this editor without a call from elsewhere in the code here.
const ConnectionEditors::Registration registration(ConnectionKind::cueLight,
                                                   connectionEditorMaker<CueLightConnection, CueLightConnectionEditor>());
} // namespace

} // namespace kestrin
