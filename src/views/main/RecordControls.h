#pragma once

#include "foundation/AppSymbol.h"
#include "models/actions/ActionsControl.h"
#include "models/recording/RecordingError.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kestrin {

class RecordingModel;

// The snapshot call the controls are given: the error it refused with, or
// none. The coordinator wires it to the recording model.
using TakeSnapshot = std::function<std::optional<RecordingError>()>;

// What the record and snapshot controls share. Main thread.
namespace RecordControls {

// "Record", "Starting", "Stop", "Stopping" in the current locale.
QString title(RecordButtonState state);
AppSymbol overlaySymbol(RecordButtonState state);
AppSymbol toolbarSymbol(RecordButtonState state);
// Every toggle is off while a start or stop is under way.
inline bool isChanging(RecordButtonState state) {
    return state == RecordButtonState::starting || state == RecordButtonState::stopping;
}

// The reason texts of the failure lines; none where nothing is logged.
std::optional<const char*> startFailureReason(RecordingError error);
std::optional<const char*> snapshotFailureReason(RecordingError error);

// Toggles through the model for the operator and logs a refused start. The
// model reports its refusals as events while it handles the call; the first
// one that is a start error is taken as the call's error.
void toggleRecording(RecordingModel& model);
// Starts only when the model's own flag says no recording runs.
void startRecording(RecordingModel& model);
// Stops for the operator as an action, not an interruption; the model logs
// a failed stop itself.
void stopRecording(RecordingModel& model);
// Calls the snapshot and logs a refusal; the control stays usable.
void takeSnapshot(const TakeSnapshot& snapshot);

// Draws the symbol of a role centred in the box, in the colour.
void drawSymbol(QPainter& painter, AppSymbol symbol, const QRectF& box, const QColor& color);

} // namespace RecordControls
} // namespace kestrin
