#include "families/hudson/views/HudsonConnectionEditor.h"

#include "families/hudson/model/HudsonConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/CueObservationToggles.h"

namespace kestrin {

namespace {
constexpr auto toggle = &cueObservationToggle<HudsonConnection>;
} // namespace

HudsonConnectionEditor::HudsonConnectionEditor(HudsonConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    : CueFeedConnectionEditor(networkModel, connection, HudsonConnection::fields().formFields(),
                              QStringLiteral("hudsonConnectionEditor"), {}, parent) {
    cueObservation_ = new ConnectionCueObservationSection(
        {toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_LOAD_LABEL", &HudsonConnection::observeStateLoaded,
                &HudsonConnection::setObserveStateLoaded),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_RUNNING_LABEL", &HudsonConnection::observeStateRunning,
                &HudsonConnection::setObserveStateRunning),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_STOP_LABEL", &HudsonConnection::observeStateStopped,
                &HudsonConnection::setObserveStateStopped),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_COMPLETE_LABEL",
                &HudsonConnection::observeStateCompleted, &HudsonConnection::setObserveStateCompleted)},
        connection, this);
    addSection(cueObservation_);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::hudson, connectionEditorMaker<HudsonConnection, HudsonConnectionEditor>());
} // namespace

} // namespace kestrin
