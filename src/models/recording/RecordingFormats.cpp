/*
 * Keeps a recording's stored video and audio choices in step with what was selected and what a
 * device actually applied. The methods here return whether the stored state changed, so a caller
 * can skip further work on false. A resolution of 0x0 stands for no video format, and an empty
 * optional for no frame rate or audio format.
 */
#include "models/recording/Recording.h"

#include <utility>

namespace kestrin {

bool Recording::selectVideoFormat(const VideoFormat& format) {
    const auto before = std::pair{resolution, frameRate};
    resolution = format.resolution;
    if (format.frameRate) {
        frameRate = RecordingFrameRate::from(*format.frameRate);
    } else {
        frameRate.reset();
    }
    return before != std::pair{resolution, frameRate};
}

bool Recording::clearVideoFormat() {
    if (resolution == VideoDimensions{0, 0}) return false;
    resolution = {0, 0};
    frameRate.reset();
    return true;
}

bool Recording::resetFrameRate() {
    if (!frameRate) return false;
    frameRate.reset();
    return true;
}

// Unlike selectVideoFormat, this leaves the frame rate untouched.
bool Recording::adoptResolution(const VideoDimensions& frameSize) {
    if (frameSize == resolution) return false;
    resolution = frameSize;
    return true;
}

bool Recording::clearAudioFormat() {
    if (!audioFormat) return false;
    audioFormat.reset();
    return true;
}

// Without an applied format the resolution stays and only the frame rate is dropped.
bool Recording::reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested) {
    if (!applied) {
        if (!frameRate) return false;
        frameRate.reset();
        return true;
    }
    bool changed = false;
    // Only a deviation from the request is taken over: 1920x1080 requested and 1280x720 applied
    // stores 1280x720, but an applied size equal to the request leaves the stored one alone.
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
    // A different sample rate voids the choice: 48000 requested and 44100 applied clears it. A
    // different bit depth does not; the applied depth is stored below.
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
