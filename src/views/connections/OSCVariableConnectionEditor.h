#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/network/connections/OSCVariableConnection.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorForm.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"

#include <QCheckBox>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <vector>

namespace kestrin {

class SceneViewModel;

// What a family's OSC variable editor says of itself.
struct OSCVariableEditorOptions {
    QString objectName;
    // The operator picks the transport; otherwise the stored one stands.
    bool methodPicker = false;
    // The label of the row of the variable with this id ("1" for id 0).
    std::function<QString(std::int64_t)> addressLabel;
    QString addressPrompt;
    // The bundle timing is a switch under its row title; otherwise a check
    // box with its own label.
    bool bundleTimingSwitch = false;
};

// The settings of one OSC variable connection (custom OSC, disguise):
// enabled, status and name; the transport (the method when the family lets
// the operator pick it, the interface for a TCP server, the host for a TCP
// client, the port, the OSC version of a TCP stream, the bundle timing, the
// jump to the OSC actions); then one address row per variable, numbered from
// 1. A hidden row keeps its value. Every row writes straight into the
// connection on an operator edit only and follows its changes; an address
// edit replaces that variable's address and nothing else. Main thread.
template <class Family>
class OSCVariableConnectionEditor : public ConnectionEditorForm {
public:
    using C = OSCVariableConnection<Family>;
    using Method = typename C::Method;

    OSCVariableConnectionEditor(C& connection, NetworkModel& networkModel, SceneViewModel* scene,
                                OSCVariableEditorOptions options, QWidget* parent = nullptr)
        : ConnectionEditorForm(options.objectName, parent), connection_(&connection) {
        enabled_ = new ConnectionEnabledSection(connection, this);
        addSection(enabled_);

        network_ = new FormSection(QString(), this);
        network_->setObjectName(QStringLiteral("networkSection"));
        ConnectionForm form(connection, C::fields().formFields());
        if (options.methodPicker) {
            method_ = form.choice("method", QStringLiteral("methodPicker"));
            network_->addRow(method_);
        }
        interface_ = makeConnectionInterfaceRow(networkModel, connection, [weak = QPointer<C>(&connection)] {
            return weak ? weak->interfaceLabel() : QString();
        });
        network_->addRow(interface_);
        if (options.methodPicker) {
            host_ = new ConnectionHostRow(connection, localized("CONNECTION_COMMON_IP_HOST_SERVER_PLACEHOLDER"));
            network_->addRow(host_);
        }
        port_ = form.number("port");
        network_->addRow(port_);
        version_ = form.choice("streamFraming", QStringLiteral("oscVersionPicker"));
        network_->addRow(version_);
        const QString bundleName = QStringLiteral("bundleTimingToggle");
        if (options.bundleTimingSwitch) {
            auto* timing = form.toggle("ignoreBundleTimeTags", bundleName);
            bundleTiming_ = timing;
            bundleTimingToggle_ = timing->toggle();
        } else {
            auto* timing = form.checkBox("ignoreBundleTimeTags", bundleName);
            bundleTiming_ = timing;
            bundleTimingToggle_ = timing->toggle();
        }
        network_->addRow(bundleTiming_);
        if (scene) {
            actionsJump_ = makeActionsJumpRow(connection.kind(), *scene);
            if (actionsJump_) network_->addRow(actionsJump_);
        }
        addSection(network_);

        addresses_ = new FormSection(QString(), this);
        addresses_->setObjectName(QStringLiteral("addressesSection"));
        for (std::size_t index = 0; index < connection.variables().size(); ++index) {
            const auto id = connection.variables()[index].id();
            auto* row = new TextFieldRow(options.addressLabel(id + 1), bindAddress(connection, index),
                                         options.addressPrompt);
            row->setObjectName(QStringLiteral("addressRow%1").arg(id + 1));
            addresses_->addRow(row);
            addressRows_.push_back(row);
        }
        addSection(addresses_);

        connect(&connection, &ConnectionBase::settingsChanged, this, [this] { refresh(); });
        refresh();
    }

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    ChoiceFieldRow* methodRow() const { return method_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionHostRow* hostRow() const { return host_; }
    NumberFieldRow* portRow() const { return port_; }
    ChoiceFieldRow* versionRow() const { return version_; }
    CaptionedRow* bundleTimingRow() const { return bundleTiming_; }
    QAbstractButton* bundleTimingToggle() const { return bundleTimingToggle_; }
    ActionsJumpButton* actionsJump() const { return actionsJump_; }
    const std::vector<TextFieldRow*>& addressRows() const { return addressRows_; }

private:
    // Reads and writes only the address of the variable at index.
    static Binding<QString> bindAddress(C& connection, std::size_t index) {
        return bindConnection<QString>(
            connection,
            [index](C& c) {
                const auto& list = c.variables();
                return index < list.size() ? QString::fromStdString(list[index].address()) : QString();
            },
            [index](C& c, const QString& address) {
                auto list = c.variables();
                if (index >= list.size()) return;
                list[index].setAddress(address.toStdString());
                c.setVariables(std::move(list));
            });
    }

    void refresh() {
        if (!connection_) return;
        const auto method = connection_->method();
        interface_->setVisible(showsInterface(method));
        if (host_) host_->setVisible(method == Method::tcpClient);
        version_->setVisible(method != Method::udp);
        for (auto* row : addressRows_) row->refresh();
    }
    // The interface counts for a server: a TCP server binds to it (a UDP
    // server listens on every interface); with a fixed method, for both TCP kinds.
    bool showsInterface(Method method) const {
        return host_ ? method == Method::tcpServer : method != Method::udp;
    }

    QPointer<C> connection_;
    ConnectionEnabledSection* enabled_;
    FormSection* network_;
    ChoiceFieldRow* method_ = nullptr;
    NetworkInterfaceRow* interface_;
    ConnectionHostRow* host_ = nullptr;
    NumberFieldRow* port_;
    ChoiceFieldRow* version_;
    CaptionedRow* bundleTiming_;
    QAbstractButton* bundleTimingToggle_;
    ActionsJumpButton* actionsJump_ = nullptr;
    FormSection* addresses_;
    std::vector<TextFieldRow*> addressRows_;
};

} // namespace kestrin
