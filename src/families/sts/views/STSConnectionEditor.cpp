/*
 * Builds the form for one STS connection and registers it as the editor of that connection kind.
 * The constructor adds the enabled, reception and cue observation sections in the order they
 * appear, then ties the visibility of the last one to the connection's method. From then on
 * settingsChanged drives showObservation, so the form needs no call from outside to stay current.
 */
#include "families/sts/views/STSConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/sts/model/STSConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/connections/CueObservationToggles.h"
#include "views/forms/ConnectionForm.h"
#include "views/settings/SettingsPages.h"

#include <QPointer>

namespace kestrin {

namespace {
constexpr auto toggle = &cueObservationToggle<STSConnection>;
} // namespace

STSConnectionEditor::STSConnectionEditor(STSConnection& connection, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("stsConnectionEditor"), parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    reception_ = new FormSection(QString(), this);
    reception_->setObjectName(QStringLiteral("receptionSection"));
    // The rows are asked for by name from the connection's own field list, so "method" and "port"
    // have to stay in step with STSConnection::fields().
    ConnectionForm form(connection, STSConnection::fields().formFields());
    method_ = form.choice("method");
    reception_->addRow(method_);
    port_ = form.number("port");
    reception_->addRow(port_);
    addSection(reception_);

    cueObservation_ = new ConnectionCueObservationSection(
        {toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_UNLOAD_LABEL", &STSConnection::observeStateUnloaded,
                &STSConnection::setObserveStateUnloaded),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_LOAD_LABEL", &STSConnection::observeStateLoaded,
                &STSConnection::setObserveStateLoaded),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_START_LABEL", &STSConnection::observeStateStarted,
                &STSConnection::setObserveStateStarted),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_UNKNOWN_LABEL", &STSConnection::observeStateUnknown,
                &STSConnection::setObserveStateUnknown)},
        connection, this);
    addSection(cueObservation_);

    // The lambda may outlive neither end: passing this as the context ends the signal connection
    // with the editor, and the weak pointer makes the call do nothing once the connection object
    // is gone.
    const QPointer<STSConnection> weak(&connection);
    const auto follow = [this, weak] {
        if (weak) showObservation(weak->method() == STSConnection::Method::json);
    };
    connect(&connection, &ConnectionBase::settingsChanged, this, follow);
    // The signal reports later changes only. Without this first call a connection already set to
    // plain text would show the cue states until its next change.
    follow();
}

void STSConnectionEditor::showObservation(bool json) { cueObservation_->setHidden(!json); }

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::sts, [](SettingsContext&, Connection& connection, QWidget* parent) -> QWidget* {
        // Casting the address rather than the reference gives null for another class instead of
        // throwing std::bad_cast, and the caller then receives no editor.
        auto* sts = dynamic_cast<STSConnection*>(&connection);
        if (!sts) return nullptr;
        return new STSConnectionEditor(*sts, parent);
    });
} // namespace

} // namespace kestrin
