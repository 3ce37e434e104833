#pragma once

#include "models/capture/VideoFormat.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/PreRecordChecks.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingEvent.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

class RecordingModel;

// The start of a recording's movie writer: what the file is encoded with,
// the checks that refuse a start before anything is created, and the fixed
// order in which the application enters the recording state. Main thread;
// the sources it reads copy their values under their own locks.
class RecordingWriterStart {
public:
    explicit RecordingWriterStart(RecordingModel& model);

    // H.264 and HEVC average bits per second: a rate per pixel (8 Mbit/s at
    // 1280 x 720 and below, 16 Mbit/s at 1920 x 1080 scaled by pixel count
    // above; 3 and 7 Mbit/s for HEVC), times the quality's factor, times 1.3
    // above 30 fps. None for ProRes and without a known picture size.
    static std::optional<std::int64_t> averageBitRate(RecordingVideoCodec codec,
                                                      const std::optional<VideoDimensions>& dimensions,
                                                      RecordingQuality quality, double framesPerSecond);
    // Whether the next recording has an audio track.
    bool recordsAudio() const;
    RecordingAudioCodec recordingAudioCodec() const;
    // The one reason to refuse a start, or none.
    std::optional<PreRecordCheckError> runPreRecordChecks() const;
    std::optional<bool> audioCodecSupportsDeviceSampleRate(const AudioCaptureDevice& device,
                                                           RecordingAudioCodec codec) const;
    // What the start reads of the audio side and the computer; wired by the
    // coordinator and gone with it.
    void setStartSources(std::weak_ptr<RecordingStartSources> sources) { startSources_ = std::move(sources); }
    std::shared_ptr<RecordingStartSources> startSources() const { return startSources_.lock(); }
    // Why the display is held awake while a recording runs.
    static const QString displaySleepReason;
    // The sACN status output's recording flag, set on that output's own queue
    // before the start is reported; none while no such output runs.
    void setRecordingStatusOutput(std::function<void(bool recording)> output) {
        recordingStatusOutput_ = std::move(output);
    }

    // Opens the file and the writer and enters the recording state; a
    // failure is reported and leaves the button stopped.
    void startMovieWriter(std::int32_t orientation, const QString& url, RecordActionSource source);
    // The recording state left: the status output hears of it.
    void reportRecordingStopped() const {
        if (recordingStatusOutput_) recordingStatusOutput_(false);
    }

private:
    std::optional<MovieWriterSettings> writerSettings(RecordActionSource source);

    RecordingModel& model_;
    std::weak_ptr<RecordingStartSources> startSources_;
    std::function<void(bool)> recordingStatusOutput_;
};

} // namespace kestrin
