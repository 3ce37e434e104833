/*
 * Processes each captured audio buffer: measures its channel levels, renders it with the chosen
 * map and gains, appends it to the movie writer and publishes the levels to the preview. The
 * rendering and the fault counts are shared with the main thread, each behind its own lock, and
 * readers work on copies. Faults are logged when they change or when a count reaches a threshold,
 * so a lasting fault does not log with every buffer. Results for the main thread are posted there.
 * A finished file can also be opened to log the audio tracks it holds.
 */
#include "models/recording/RecordingAudioSteps.h"

#include "foundation/MainQueue.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingModel.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrin {

namespace {
using LayoutError = AudioSampleLayout::LayoutError;

// The layout errors that say the format itself cannot be processed per channel.
bool isFormatFault(LayoutError::Kind kind) {
    // Kinds answered with true are logged once per format by logUnsupportedFormat. The others
    // concern the buffer's data or the channel map, so the format is not blamed for them.
    switch (kind) {
    case LayoutError::Kind::notLinearPCM:
    case LayoutError::Kind::unalignedFrameSize:
    case LayoutError::Kind::unsupportedContainer:
    case LayoutError::Kind::unsupportedFloatWidth:
    case LayoutError::Kind::unsupportedChannelArrangement:
    case LayoutError::Kind::unsupportedSampleType:
    case LayoutError::Kind::noChannels:
    case LayoutError::Kind::frameSizeNotReported: return true;
    case LayoutError::Kind::audioBufferListUnavailable:
    case LayoutError::Kind::channelMapMismatch:
    case LayoutError::Kind::mappedChannelNotDelivered:
    case LayoutError::Kind::formatDescriptionUnavailable: return false;
    }
    return false;
}

// A fault run acts once, at its 100th buffer.
constexpr std::int64_t faultThreshold = 100;
} // namespace

void RecorderError::note(MovieWriterAppendError error, Media media) {
    {
        std::lock_guard lock(lock_);
        // Compares with the last error alone: A, A, B, A logs three times. Logging happens after
        // the lock is released, so value() and clear() do not wait for it.
        if (error_ == error) return;
        error_ = error;
    }
    const std::string text = description(error).toStdString();
    if (media == Media::audio) {
        Log::audioAppendFailed(text);
    } else {
        Log::videoAppendFailed(text);
    }
}

// After this, the next error is logged even if it equals the previous one.
void RecorderError::clear() {
    std::lock_guard lock(lock_);
    error_.reset();
}

std::optional<MovieWriterAppendError> RecorderError::value() const {
    std::lock_guard lock(lock_);
    return error_;
}

namespace {
// The track's audio format as its four-character code: "aac " and "lpcm",
// whatever sample description the file names them by ("mp4a", "sowt",
// "in24", ...); any other codec by the file's own tag.
std::string audioFormatCode(const AVCodecParameters& codec) {
    switch (codec.codec_id) {
    case AV_CODEC_ID_AAC: return "aac ";
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_U8: return "lpcm";
    default: break;
    }
    std::string tag;
    // The tag holds its first character in the lowest byte, so 0x63616c61 reads "alac".
    for (int shift = 0; shift < 32; shift += 8) tag.push_back(static_cast<char>((codec.codec_tag >> shift) & 0xff));
    return tag;
}
} // namespace

void inspectRecordedAudio(const QString& path, bool audioExpected) {
    AVFormatContext* context = nullptr;
    // Must be a named variable: the pointer passed to the open call refers to its bytes.
    const QByteArray name = path.toUtf8();
    auto failed = [](int status) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        Log::recordedAudioInspectionFailed(text);
    };
    // The writer's own container, read from its header alone: the sample
    // descriptions hold what is logged, so nothing is guessed among every
    // demuxer and no picture is decoded.
    if (const int status = avformat_open_input(&context, name.constData(), av_find_input_format("mov"), nullptr);
        status < 0) {
        // A failed open leaves no context behind, so there is nothing to close on this path.
        failed(status);
        return;
    }
    bool hasAudio = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* codec = context->streams[i]->codecpar;
        if (codec->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        hasAudio = true;
        const std::string tag = audioFormatCode(*codec);
        // Named as the input format's layout is; a layout the program names
        // none of reads "unknown", channels without positions none.
        std::optional<std::string> layout;
        // The mask is meaningful only for the native order. Other orders with known positions take
        // the branch below, and an unspecified order leaves the layout empty.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
            layout = channelLayoutText(channelLayoutTagOfMask(codec->ch_layout.u.mask));
        } else if (codec->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            layout = channelLayoutText(std::nullopt);
        }
        Log::recordedAudioFormat(tag, codec->ch_layout.nb_channels, codec->sample_rate,
                                 layout ? std::optional<std::string_view>(*layout) : std::nullopt);
    }
    avformat_close_input(&context);
    // A file without audio is worth a log entry only when the recording was meant to have some.
    if (!hasAudio && audioExpected) Log::recordedFileHasNoAudioTrack();
}

RecordingAudioSteps::RecordingAudioSteps(std::shared_ptr<RecordingSharedState> state,
                                         std::shared_ptr<AudioPreview> preview, Events events,
                                         std::weak_ptr<void> eventContext)
    : state_(std::move(state)), preview_(std::move(preview)), events_(std::move(events)),
      eventContext_(std::move(eventContext)) {}

// Returns a copy, so a buffer can be measured and rendered with one consistent map and set of
// gains while the main thread changes the original.
AudioChannelRendering RecordingAudioSteps::rendering() const {
    std::lock_guard lock(renderingLock_);
    return rendering_;
}

// Runs the change under the lock, so the callback must not call rendering() or this method again.
// The generation is read under the same lock and therefore belongs to this very change.
std::int64_t RecordingAudioSteps::modifyRendering(const std::function<void(AudioChannelRendering&)>& change) {
    std::lock_guard lock(renderingLock_);
    change(rendering_);
    return rendering_.generation;
}

// The number of channels the file's track needs, which has to agree with what renderAudioForWriter
// delivers. With 4 channels delivered and 2 in the map it is 2; with no rendering applied it is
// the delivered count.
std::int64_t RecordingAudioSteps::recordedChannelCount(std::int64_t deliveredChannels) const {
    const auto current = rendering();
    if (current.channelCount < 1) return deliveredChannels;
    return static_cast<std::int64_t>(current.map.positions.size());
}

AudioFaultReport RecordingAudioSteps::faultReport() const {
    std::lock_guard lock(faultLock_);
    return faultReport_;
}

void RecordingAudioSteps::modifyFaultReport(const std::function<void(AudioFaultReport&)>& change) {
    std::lock_guard lock(faultLock_);
    change(faultReport_);
}

void RecordingAudioSteps::logUnsupportedFormat(const AudioStreamBasicDescription& description, const LayoutError& e) {
    const AudioSampleLayout::Signature signature(description);
    bool log = false;
    {
        std::lock_guard lock(faultLock_);
        // Remembers only the latest format, so going from one unsupported format to another and
        // back logs each time. The decision is made under the lock and the logging done after it.
        if (faultReport_.unsupportedFormat != signature) {
            faultReport_.unsupportedFormat = signature;
            log = true;
        }
    }
    if (log) Log::audioNotProcessablePerChannel(signature.summary().toStdString(), e.message().toStdString());
}

void RecordingAudioSteps::logUnreadableBufferList(std::int32_t status) {
    bool log = false;
    {
        std::lock_guard lock(faultLock_);
        // Logs again only when the status differs from the last one seen.
        if (faultReport_.unreadableBufferListStatus != status) {
            faultReport_.unreadableBufferListStatus = status;
            log = true;
        }
    }
    if (log) Log::audioSamplesUnreadable(status);
}

// Measures the peak of each channel with the gains applied and reports it with its volume and
// whether it is recorded. Returns nothing when no rendering is applied or the buffer cannot be
// measured.
std::optional<std::vector<AudioChannelReport>>
RecordingAudioSteps::audioChannelLevels(const AudioSampleBuffer& buffer, const AudioStreamBasicDescription& description,
                                        const AudioChannelRendering& rendering) {
    if (rendering.channelCount < 1) return std::nullopt;
    const auto gainCount = static_cast<std::int64_t>(rendering.gains.size());
    // A mismatch between gains and channels is counted but does not stop the measurement.
    if (static_cast<std::int64_t>(description.channelsPerFrame) != gainCount) {
        std::int64_t count = 0;
        {
            std::lock_guard lock(faultLock_);
            count = ++faultReport_.unappliedVolumeBuffers;
        }
        // Testing for equality logs at the 100th such buffer and not at the 101st.
        // updateDeliveredAudioChannelCount sets the count back to zero.
        if (count == faultThreshold) Log::channelVolumeNotApplied(gainCount, description.channelsPerFrame);
    }
    auto measured = AudioSampleLayout::channelPeakLevels(buffer, rendering.gains);
    if (const auto* error = std::get_if<LayoutError>(&measured)) {
        if (error->kind == LayoutError::Kind::audioBufferListUnavailable) {
            // For this kind of error, first carries the status code of the failed read.
            logUnreadableBufferList(static_cast<std::int32_t>(error->first));
        } else if (isFormatFault(error->kind)) {
            logUnsupportedFormat(description, *error);
        }
        return std::nullopt;
    }
    const auto& levels = std::get<std::vector<float>>(measured);
    const auto positions =
        AudioDeviceChannelSettings::positions(static_cast<int>(levels.size()), rendering.map.positions);
    std::vector<AudioChannelReport> reports;
    reports.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        AudioChannelReport report;
        report.level = levels[i];
        // A channel beyond the known gains is reported at unity volume.
        report.volume = i < rendering.gains.size() ? rendering.gains[i] : 1.0f;
        // A channel without a position in the map is still metered but marked as not recorded.
        report.recorded = positions[i].has_value();
        reports.push_back(report);
    }
    return reports;
}

// Returns the buffer to append, or null when there is nothing to write. Failures do not reach the
// caller as errors; they are counted, and the 100th in a row raises the audioNotRecorded event.
AudioSampleBufferRef RecordingAudioSteps::renderAudioForWriter(const AudioSampleBufferRef& buffer,
                                                               const AudioChannelRendering& rendering,
                                                               const MovieWriter* writer) {
    if (!writer || !writer->hasAudioTrack() || !buffer) return nullptr;
    // Without applied channel settings the file's track takes the source as
    // it is (recordedChannelCount), so the buffer goes as delivered.
    if (rendering.channelCount < 1) return buffer;

    std::optional<LayoutError> failure;
    AudioSampleBufferRef result;
    if (!buffer->format) {
        failure = LayoutError{LayoutError::Kind::formatDescriptionUnavailable};
    } else {
        const auto& format = *buffer->format;
        const std::size_t mapped = rendering.map.positions.size();
        std::optional<AudioStreamBasicDescription> output;
        // The output description is reused while the source format and the number of mapped
        // channels stay the same. No lock guards this cache, so calls have to stay on one queue.
        if (audioRenderFormat_ && audioRenderFormat_->source == format && audioRenderFormat_->mappedChannels == mapped) {
            output = audioRenderFormat_->output;
        } else {
            // A failure is not cached, so the next buffer tries again.
            auto made = AudioChannelRendering::makeFormatDescription(format, rendering.map);
            if (const auto* error = std::get_if<LayoutError>(&made)) {
                failure = *error;
            } else {
                output = std::get<AudioStreamBasicDescription>(made);
                audioRenderFormat_ = RenderFormat{format, mapped, *output};
            }
        }
        if (output) {
            auto rendered = AudioChannelRendering::render(buffer, rendering.gains, output, rendering.map);
            if (const auto* error = std::get_if<LayoutError>(&rendered)) {
                failure = *error;
            } else {
                result = std::get<AudioSampleBufferRef>(rendered);
            }
        }
    }
    if (!failure) {
        {
            std::lock_guard lock(faultLock_);
            // One successful buffer ends the run, so only uninterrupted failures add up to the
            // threshold.
            faultReport_.unrenderedBuffers = 0;
        }
        // A newly rendered buffer without samples is withheld, while the source buffer passed
        // through unchanged is returned even if it is empty.
        if (result && result != buffer && result->sampleCount < 1) return nullptr;
        return result;
    }
    if (isFormatFault(failure->kind) && buffer->format) logUnsupportedFormat(*buffer->format, *failure);
    std::int64_t before = 0;
    {
        std::lock_guard lock(faultLock_);
        // The value before the increment is kept: the 100th failure reads 99 here, matches the
        // test below and posts the event once for the run.
        before = faultReport_.unrenderedBuffers++;
    }
    if (before == faultThreshold - 1 && events_.audioNotRecorded) {
        // The callback and the message are copied into the task, which therefore does not depend
        // on this object still existing.
        postToMain(eventContext_, [f = events_.audioNotRecorded, reason = failure->message()] { f(reason); });
    }
    return nullptr;
}

// Hands the buffer to the writer and returns its error so the caller can react, after noting it
// for the log. A missing writer counts as no error.
std::optional<MovieWriterAppendError>
RecordingAudioSteps::appendAudioToWriter(const std::shared_ptr<MovieWriter>& writer, const AudioSampleBufferRef& buffer,
                                         std::optional<double> offset, std::optional<MediaTime> arrival) {
    if (!writer) return std::nullopt;
    const auto error = writer->appendAudio(buffer, offset, arrival);
    if (!error) return std::nullopt;
    // A full encoder queue loses the buffer too: logged once, like any other.
    recorderError_->note(*error, RecorderError::Media::audio);
    return error;
}

// The meters are updated on the calling thread with every call; the channel reports go to the main
// thread only when the preview asks for them. Both use the same time.
void RecordingAudioSteps::publishAudioLevels(const std::vector<AudioChannelReport>& levels, std::int64_t generation,
                                             double blockDuration) {
    if (!preview_) return;
    // The meters' peak hold runs on the same host clock as the buffers.
    const double now = hostClockNow().seconds();
    std::vector<float> values;
    values.reserve(levels.size());
    for (const auto& record : levels) values.push_back(record.level);
    preview_->levels().update(values, now, blockDuration);
    if (!preview_->shouldDispatchLevels(levels, now)) return;
    // Captures shared pointers and a copy of the levels instead of this object, so the task keeps
    // alive what it uses.
    postToMain(eventContext_, [state = state_, preview = preview_, levels, generation] {
        bool switching = false;
        if (state) {
            std::lock_guard lock(state->stateLock);
            // Read when the task runs, not when it is posted, so levels queued just before a
            // device switch are dropped.
            switching = state->state.audioSwitching;
        }
        if (!switching) preview->updateChannels(levels, generation, false);
    });
}

} // namespace kestrin
