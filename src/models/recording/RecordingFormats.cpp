#include "models/recording/Recording.h"

namespace kestrin {

void Recording::setVideoFormat(const Resolution& newResolution, const std::optional<FrameRate>& rate) {
    resolution = {newResolution.width(), newResolution.height()};
    if (rate) {
        frameRate = RecordingFrameRate::from(*rate);
    } else {
        frameRate.reset();
    }
}

bool Recording::reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested) {
    if (!applied) {
        if (!frameRate) return false;
        frameRate.reset();
        return true;
    }
    bool changed = false;
    if (applied->resolution != requested.resolution && applied->resolution != resolution) {
        resolution = applied->resolution;
        changed = true;
    }
    if (!applied->frameRate || !requested.frameRate) return changed;
    const FrameRate& a = *applied->frameRate;
    const FrameRate& r = *requested.frameRate;
    if (a.range == r.range && a.minDuration == r.minDuration && a.maxDuration == r.maxDuration) return changed;
    const auto candidate = RecordingFrameRate::from(a);
    if (!frameRate || *frameRate == candidate) return changed;
    // The device kept the chosen duration in another range: take its form;
    // otherwise the choice is gone.
    if (candidate.hasSameFrameDuration(*frameRate)) frameRate = candidate;
    else frameRate.reset();
    return true;
}

bool Recording::reconcileAudioFormat(const std::optional<AudioFormat>& applied,
                                     const std::optional<AudioFormat>& requested) {
    if (!applied || (requested && requested->sampleRate != applied->sampleRate)) {
        if (!audioFormat) return false;
        audioFormat.reset();
        return true;
    }
    if (!requested) return false;
    const RecordingAudioFormat now{applied->sampleRate, applied->bitDepth};
    if (audioFormat == now) return false;
    audioFormat = now;
    return true;
}

} // namespace kestrin
