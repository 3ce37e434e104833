#include "families/showmotion/views/ShowMotionConnectionEditor.h"

#include "families/showmotion/model/ShowMotionConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/CueObservationToggles.h"

namespace kestrin {

ShowMotionConnectionEditor::ShowMotionConnectionEditor(ShowMotionConnection& connection, NetworkModel& networkModel,
                                                       QWidget* parent)
    : CueFeedConnectionEditor(networkModel, connection, ShowMotionConnection::fields().formFields(),
                              QStringLiteral("showMotionConnectionEditor"), {}, parent) {
    using C = ShowMotionConnection;
    constexpr auto toggle = &cueObservationToggle<C>;
    cueObservation_ = new ConnectionCueObservationSection(
        {toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_LOAD_LABEL", &C::observeStateLoaded,
                &C::setObserveStateLoaded),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_RUNNING_LABEL", &C::observeStateRunning,
                &C::setObserveStateRunning),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_FAULT_LABEL", &C::observeStateSystemFault,
                &C::setObserveStateSystemFault),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_COMPLETE_LABEL", &C::observeStateCompleted,
                &C::setObserveStateCompleted)},
        connection, this);
    addSection(cueObservation_);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::showMotion, connectionEditorMaker<ShowMotionConnection, ShowMotionConnectionEditor>());
} // namespace

} // namespace kestrin
