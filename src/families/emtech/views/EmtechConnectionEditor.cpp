#include "families/emtech/views/EmtechConnectionEditor.h"

#include "families/emtech/model/EmtechConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/CueObservationToggles.h"

namespace kestrin {

EmtechConnectionEditor::EmtechConnectionEditor(EmtechConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    // This family names the default interface with its own text.
    : CueFeedConnectionEditor(networkModel, connection, EmtechConnection::fields().formFields(),
                              QStringLiteral("emtechConnectionEditor"),
                              [weak = QPointer<EmtechConnection>(&connection)] {
                                  return weak ? weak->interfaceLabel() : QString();
                              },
                              parent) {
    using C = EmtechConnection;
    constexpr auto toggle = &cueObservationToggle<C>;
    observation_ = new ConnectionCueObservationSection(
        {toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_DISABLED_LABEL", &C::observeStateInactive,
                &C::setObserveStateInactive),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_ENABLED_LABEL", &C::observeStateActive,
                &C::setObserveStateActive)},
        connection, this);
    addSection(observation_);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::emtech, connectionEditorMaker<EmtechConnection, EmtechConnectionEditor>());
} // namespace

} // namespace kestrin
