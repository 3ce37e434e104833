#pragma once

#include "models/capture/AudioChannelRendering.h"
#include "models/capture/AudioPreview.h"
#include "models/capture/AudioSampleBuffer.h"
#include "models/recording/MovieWriter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

struct RecordingSharedState;

// The last error an append to the running writer gave, sound and picture
// alike: each change of error is logged once, with the recorder's text, and
// the error is forgotten only when a new writer is installed. Any thread.
class RecorderError {
public:
    enum class Media { audio, video };
    void note(MovieWriterAppendError error, Media media);
    void clear();
    std::optional<MovieWriterAppendError> value() const;

private:
    mutable std::mutex lock_;
    std::optional<MovieWriterAppendError> error_;
};

// Logs the audio tracks a finished movie holds, or that it holds none when
// audio was expected. Blocks on the file: call it off the main thread.
void inspectRecordedAudio(const QString& path, bool audioExpected);

// The per-buffer audio work of the intake: the meters' levels, the
// channel-mapped copy that is recorded, its append to the writer, and the
// fault report that keeps a broken source to a few log lines and one event.
//
// The rendering and the fault report are each guarded by their own lock,
// held only to copy or assign; the main thread changes the rendering, the
// steps read a copy per buffer. Everything else runs on videoCaptureQueue().
class RecordingAudioSteps {
public:
    struct Events {
        // The 100th failed mapping in a row; posted to the main thread with the reason.
        std::function<void(QString reason)> audioNotRecorded;
    };

    RecordingAudioSteps(std::shared_ptr<RecordingSharedState> state, std::shared_ptr<AudioPreview> preview,
                        Events events, std::weak_ptr<void> eventContext);

    // ---- Rendering (any thread) ----
    AudioChannelRendering rendering() const;
    // Changes the rendering under its lock and answers the new generation.
    std::int64_t modifyRendering(const std::function<void(AudioChannelRendering&)>& change);
    // The channel count the next file's audio track takes for a source of
    // that many channels: the mapped channels, or all of them while no
    // channel settings have been applied.
    std::int64_t recordedChannelCount(std::int64_t deliveredChannels) const;

    // ---- Fault report (any thread) ----
    AudioFaultReport faultReport() const;
    void modifyFaultReport(const std::function<void(AudioFaultReport&)>& change);

    // ---- The buffer steps (videoCaptureQueue() only) ----
    std::optional<std::vector<AudioChannelReport>> audioChannelLevels(const AudioSampleBuffer& buffer,
                                                                      const AudioStreamBasicDescription& description,
                                                                      const AudioChannelRendering& rendering);
    // The buffer holding only the mapped channels; none when nothing is to be
    // recorded or the mapping failed.
    AudioSampleBufferRef renderAudioForWriter(const AudioSampleBufferRef& buffer, const AudioChannelRendering& rendering,
                                              const MovieWriter* writer);
    // Answers the writer's error so the intake can react to a changed format.
    // The error goes to the recorder's error, which logs each change once.
    std::optional<MovieWriterAppendError> appendAudioToWriter(const std::shared_ptr<MovieWriter>& writer,
                                                              const AudioSampleBufferRef& buffer,
                                                              std::optional<double> offset,
                                                              std::optional<MediaTime> arrival = std::nullopt);
    // The levels of a buffer that lasts blockDuration seconds.
    void publishAudioLevels(const std::vector<AudioChannelReport>& levels, std::int64_t generation,
                            double blockDuration);
    std::optional<MovieWriterAppendError> recorderError() const { return recorderError_->value(); }
    // The intake's record, shared with the picture's appends; set before any buffer arrives.
    void setRecorderError(std::shared_ptr<RecorderError> record) { recorderError_ = std::move(record); }

private:
    void logUnsupportedFormat(const AudioStreamBasicDescription& description, const AudioSampleLayout::LayoutError& e);
    void logUnreadableBufferList(std::int32_t status);

    const std::shared_ptr<RecordingSharedState> state_;
    const std::shared_ptr<AudioPreview> preview_;
    const Events events_;
    const std::weak_ptr<void> eventContext_;

    mutable std::mutex renderingLock_;
    AudioChannelRendering rendering_;
    mutable std::mutex faultLock_;
    AudioFaultReport faultReport_;

    // videoCaptureQueue() only.
    struct RenderFormat {
        AudioStreamBasicDescription source;
        std::size_t mappedChannels = 0;
        AudioStreamBasicDescription output;
    };
    std::optional<RenderFormat> audioRenderFormat_;
    std::shared_ptr<RecorderError> recorderError_ = std::make_shared<RecorderError>();
};

} // namespace kestrin
