#pragma once

#include "views/connections/ConnectionEditorForm.h"

#include <QPointer>
#include <QUuid>

#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class CheckBoxFieldRow;
class ChoiceFieldRow;
class ConnectionEnabledSection;
class ConnectionHostRow;
class CueLightConnection;
class FormRow;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;
class NumberFieldRow;
class StatusDot;

// The settings of one cue-light input: enabled, status and name; the
// method and the rows it uses (interface, host, port, OSC version, bundle
// timing); then one row per light, numbered by its place, with its address,
// for sACN a dot that says whether its universe is received, and a remove
// button, under an add button (at most 50 lights). Main thread.
class CueLightConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    static constexpr std::size_t maximumLights = 50;

    CueLightConnectionEditor(CueLightConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    struct LightRow {
        QUuid id;
        FormRow* row = nullptr;
        QLineEdit* field = nullptr;
        StatusDot* indicator = nullptr;
        QToolButton* remove = nullptr;
    };

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    ChoiceFieldRow* methodRow() const { return method_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionHostRow* hostRow() const { return host_; }
    NumberFieldRow* portRow() const { return port_; }
    ChoiceFieldRow* versionRow() const { return version_; }
    CheckBoxFieldRow* bundleTimingRow() const { return bundleTiming_; }
    QPushButton* addLightButton() const { return addLight_; }
    const std::vector<LightRow>& lightRows() const { return lightRows_; }

private:
    void refresh();
    void rebuildLights();
    void refreshIndicators();

    QPointer<CueLightConnection> connection_;
    ConnectionEnabledSection* enabled_;
    ChoiceFieldRow* method_;
    NetworkInterfaceRow* interface_;
    ConnectionHostRow* host_;
    NumberFieldRow* port_;
    ChoiceFieldRow* version_;
    CheckBoxFieldRow* bundleTiming_;
    FormSection* lights_;
    QVBoxLayout* lightList_;
    QPushButton* addLight_;
    std::vector<LightRow> lightRows_;
};

} // namespace kestrin
