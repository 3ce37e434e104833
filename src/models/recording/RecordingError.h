#pragma once

#include <QString>

namespace kestrin {

// Why a recording operation was refused; the operator hears of it through
// the event that comes with it.
enum class RecordingError { sessionInterrupted, noFrames, startNoURL, snapshotNoURL };

QString description(RecordingError error);

} // namespace kestrin
