#pragma once

#include <optional>

namespace kestrin {

// The recording model's shared state, guarded by RecordingModel::stateLock().
struct RecordingModelState {
    bool videoSwitching = false;
    bool audioSwitching = false;
    // The operator's audio delay correction; none for no correction.
    std::optional<double> userAudioOffset;
    bool didAnalyzeAudio = false;
    bool recording = false;

    friend bool operator==(const RecordingModelState&, const RecordingModelState&) = default;
};

// The engine's own flags, guarded by RecordingModel::internalStateLock().
struct RecordingModelInternalState {
    bool needsResume = false;
    bool needsInterruptionStop = false;
    bool didAnalyzeVideo = false;

    friend bool operator==(const RecordingModelInternalState&, const RecordingModelInternalState&) = default;
};

} // namespace kestrin
