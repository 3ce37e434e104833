#include "models/recording/RecordingIntake.h"

#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingLog.h"

#include <libyuv.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace kestrin {

std::shared_ptr<SerialQueue> videoCaptureQueue() {
    static const auto queue = SerialQueue::named(QueueLabels::videoCapture, SerialQueue::Kind::ownThread);
    return queue;
}

std::shared_ptr<RecordingIntake> RecordingIntake::make(std::shared_ptr<RecordingSharedState> state,
                                                       std::shared_ptr<RecordingFrameAnalyzer> analyzer,
                                                       RecordingIntakeEvents events, std::weak_ptr<void> eventContext) {
    return std::shared_ptr<RecordingIntake>(
        new RecordingIntake(std::move(state), std::move(analyzer), std::move(events), std::move(eventContext)));
}

RecordingIntake::RecordingIntake(std::shared_ptr<RecordingSharedState> state,
                                 std::shared_ptr<RecordingFrameAnalyzer> analyzer, RecordingIntakeEvents events,
                                 std::weak_ptr<void> eventContext)
    : state_(std::move(state)), analyzer_(std::move(analyzer)), events_(std::move(events)),
      eventContext_(std::move(eventContext)), queue_(videoCaptureQueue()),
      renderEngine_(makeCompositingRenderEngine(3)) {}

RecordingIntake::~RecordingIntake() = default;

template <class F>
void RecordingIntake::post(F&& work) {
    postToMain(eventContext_, std::forward<F>(work));
}

void RecordingIntake::setOutputPixelFormat(PixelFormat format) { outputFormat_.store(format); }

void RecordingIntake::installMovieWriter(std::shared_ptr<MovieWriter> writer) {
    recorderError_->clear();
    std::lock_guard lock(writerLock_);
    writer_ = std::move(writer);
}

void RecordingIntake::feedStartingMovieWriter(std::shared_ptr<MovieWriter> writer) {
    std::lock_guard lock(writerLock_);
    writer_ = std::move(writer);
}

void RecordingIntake::setAudioSteps(std::shared_ptr<RecordingAudioSteps> steps) {
    audioSteps_ = std::move(steps);
    if (audioSteps_) audioSteps_->setRecorderError(recorderError_);
}

std::optional<MovieWriterAppendError> RecordingIntake::recorderError() const { return recorderError_->value(); }

std::shared_ptr<MovieWriter> RecordingIntake::clearMovieWriter() {
    std::lock_guard lock(writerLock_);
    return std::exchange(writer_, nullptr);
}

void RecordingIntake::clearMovieWriter(const std::shared_ptr<MovieWriter>& writer) {
    std::lock_guard lock(writerLock_);
    if (writer_ == writer) writer_.reset();
}

std::shared_ptr<MovieWriter> RecordingIntake::movieWriter() const {
    std::lock_guard lock(writerLock_);
    return writer_;
}

std::optional<RecordingIntake::AudioInput> RecordingIntake::audioInput() const {
    std::lock_guard lock(infoLock_);
    return audioInput_;
}

AudioFormatSupport RecordingIntake::audioFormatSupport() const {
    std::lock_guard lock(infoLock_);
    return audioFormatSupport_;
}

void RecordingIntake::resetAudioFormatSupport() {
    std::lock_guard lock(infoLock_);
    audioFormatSupport_ = {};
}

std::optional<std::pair<std::int32_t, std::int32_t>> RecordingIntake::frameSize() const {
    std::lock_guard lock(infoLock_);
    return frameSize_;
}

std::shared_ptr<PixelBufferPoolBackedImageRenderer> RecordingIntake::rendererFor(PixelFormat format) {
    if (!renderer_ || rendererFormat_ != format) {
        PixelBufferPoolBackedImageRenderer::Options options;
        options.format = format;
        options.inFlightLimit = 3;
        options.previewMaxWidth = 960;
        options.previewInterval = previewInterval;
        // Frames come from the capture queue: a render starts on its thread.
        renderer_ = PixelBufferPoolBackedImageRenderer::make(options, renderEngine_, queue_);
        rendererFormat_ = format;
    }
    return renderer_;
}

void RecordingIntake::processVideoFrame(const PixelBufferRef& frame, const MediaTime& presentationTime) {
    bool switching = false;
    {
        std::lock_guard lock(state_->stateLock);
        switching = state_->state.videoSwitching;
    }
    if (!frame) return;
    const auto arrival = std::chrono::steady_clock::now();
    // The changes handed over before this frame are taken first, and only
    // then is the frame's arrival told: a change that sees this arrival
    // waits for the next frame instead of joining this one.
    applyLayerOperations(std::nullopt);
    lastFrameArrival_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(arrival.time_since_epoch()).count());
    framePace_->noteFrame(arrival);
    if (switching) {
        // The picture of the source being left is not shown any longer: every
        // frame clears it again, as a frame still in render may bring it back.
        if (events_.previewCleared) post(events_.previewCleared);
        return;
    }
    bool analysed = false;
    {
        std::lock_guard lock(state_->internalStateLock);
        analysed = state_->internalState.didAnalyzeVideo;
    }
    const ImageOrientation orientation = orientations_ ? orientations_->combined.load() : ImageOrientation::up;
    // Everything downstream (pool, layers, writer, preview) sees the oriented picture.
    const auto size = orientedSize(frame->width(), frame->height(), orientation);
    if (!analysed || !currentSize_ || *currentSize_ != size) {
        {
            std::lock_guard lock(state_->internalStateLock);
            state_->internalState.didAnalyzeVideo = true;
        }
        currentSize_ = size;
        {
            std::lock_guard lock(infoLock_);
            frameSize_ = size;
        }
        if (analyzer_) {
            if (presentationTime.isValid() && analyzer_->timescale() != presentationTime.timescale) {
                analyzer_->setTimescale(presentationTime.timescale);
            }
            analyzer_->reset();
        }
        if (events_.frameSizeChanged) {
            post([f = events_.frameSizeChanged, w = frame->width(), h = frame->height(), size] {
                f(w, h, size.first, size.second);
            });
        }
    }
    if (analyzer_) analyzer_->addFrame(presentationTime);

    const PixelFormat format = outputFormat_.load();
    // A frame that no longer fits the running file is never written: the
    // recording is stopped in order and the next one takes the new shape.
    if (const auto writer = movieWriter()) {
        const auto& settings = writer->settings();
        if (settings.width != size.first || settings.height != size.second || settings.pixelFormat != format) {
            if (!formatChangeReported_ && events_.inputFormatChanged) {
                formatChangeReported_ = true;
                post(events_.inputFormatChanged);
            }
            return;
        }
    } else {
        formatChangeReported_ = false;
    }

    // The renderer never queues without bound: a frame beyond the limit is dropped here.
    if (inRender_.load() >= maxFramesInRender) {
        droppedFrames_.fetch_add(1);
        return;
    }
    auto renderer = rendererFor(format);
    CompositeFrame composite;
    composite.frame = frame;
    composite.orientation = orientation;
    composite.layers = layers_.converted(size.first, size.second, format);
    const std::uint64_t sequence = nextSequence_++;
    inRender_.fetch_add(1);
    std::weak_ptr<RecordingIntake> weak = weak_from_this();
    renderer->render(std::move(composite), queue_,
                     [weak, sequence, presentationTime](
                         std::variant<PixelBufferPoolBackedImageRenderer::Output, RenderError> result) {
                         const auto self = weak.lock();
                         if (!self) return;
                         self->inRender_.fetch_sub(1);
                         if (auto* output = std::get_if<PixelBufferPoolBackedImageRenderer::Output>(&result)) {
                             self->finishFrame(sequence, std::move(*output), presentationTime);
                         } else {
                             self->droppedFrames_.fetch_add(1);
                             self->finishFrame(sequence, std::nullopt, presentationTime);
                         }
                     });
}

void RecordingIntake::finishFrame(std::uint64_t sequence,
                                  std::optional<PixelBufferPoolBackedImageRenderer::Output> output,
                                  MediaTime presentationTime) {
    // Renders finish on several workers; frames leave in the order they came.
    finished_.emplace(sequence, Finished{std::move(output), presentationTime});
    emitInOrder();
}

void RecordingIntake::emitInOrder() {
    for (auto next = finished_.find(nextToEmit_); next != finished_.end(); next = finished_.find(nextToEmit_)) {
        Finished done = std::move(next->second);
        finished_.erase(next);
        ++nextToEmit_;
        emittedFrames_.fetch_add(1);
        if (!done.output) continue;
        if (const auto writer = movieWriter()) {
            if (const auto error = writer->appendVideo(done.output->pixelBuffer, done.presentationTime)) {
                // A frame the encoder had no room for is the writer's to count.
                // The frame is not shown: the preview keeps the last one recorded.
                recorderError_->note(*error, RecorderError::Media::video);
                continue;
            }
        }
        if (done.output->image && events_.compositedFrame) {
            offerPreview(std::move(*done.output->image), done.output->pixelBuffer);
        } else {
            hasCompositedFrame_->store(true);
        }
    }
}

void RecordingIntake::offerPreview(QImage image, PixelBufferRef frame) {
    // The slot holds the newest picture only; one post at a time takes it, so
    // a stalled main thread costs one frame, not a queue of them.
    bool post = false;
    {
        std::lock_guard lock(previewSlot_->lock);
        previewSlot_->image = std::move(image);
        previewSlot_->frame = std::move(frame);
        post = !std::exchange(previewSlot_->posted, true);
    }
    if (!post) return;
    this->post([f = events_.compositedFrame, shown = hasCompositedFrame_, slot = previewSlot_] {
        QImage image;
        PixelBufferRef frame;
        {
            std::lock_guard lock(slot->lock);
            image = std::exchange(slot->image, QImage());
            frame = std::exchange(slot->frame, PixelBufferRef());
            slot->posted = false;
        }
        // Marked where the picture is handed over: whoever sees the mark finds the preview holding it.
        shown->store(true);
        f(std::move(image), std::move(frame));
    });
}

void RecordingIntake::appendWhileSettling(const AudioSampleBufferRef& buffer, std::optional<double> userOffset,
                                          const MediaTime& arrival) {
    const auto writer = movieWriter();
    if (!writer) return;
    // What the file cannot take (another format) is dropped here without a
    // report: the buffers after the settling tell whether the format changed.
    if (!audioSteps_) {
        writer->appendAudio(buffer, userOffset, arrival);
        return;
    }
    if (const auto mapped = audioSteps_->renderAudioForWriter(buffer, audioSteps_->rendering(), writer.get())) {
        writer->appendAudio(mapped, userOffset, arrival);
    }
}

void RecordingIntake::processAudioBuffer(const AudioSampleBufferRef& buffer) {
    if (!buffer || !buffer->format) return;
    bool switching = false;
    bool analysed = false;
    bool recording = false;
    std::optional<double> userOffset;
    {
        std::lock_guard lock(state_->stateLock);
        switching = state_->state.audioSwitching;
        analysed = state_->state.didAnalyzeAudio;
        recording = state_->state.recording;
        userOffset = state_->state.userAudioOffset;
    }
    // The sources hand each buffer over as it comes: this is when it arrived.
    const MediaTime arrival = hostClockNow();
    if (switching) {
        // The meters and the format's analysis wait out a device's first
        // buffers, but a running file keeps the sound it can take: a
        // recording started right after the device came up would otherwise
        // begin silent.
        appendWhileSettling(buffer, userOffset, arrival);
        return;
    }
    const auto& format = *buffer->format;
    bool same = false;
    {
        std::lock_guard lock(infoLock_);
        same = audioFormatSupport_.signature &&
               *audioFormatSupport_.signature == AudioSampleLayout::Signature(format);
    }
    if (!analysed || (!recording && !same)) {
        {
            std::lock_guard lock(state_->stateLock);
            state_->state.didAnalyzeAudio = true;
        }
        const AudioInput input{format.sampleRate, format.channelsPerFrame, format.bitsPerChannel,
                               (format.formatFlags & AudioStreamBasicDescription::isFloat) != 0};
        // The verdict the pre-record checks read: can these samples be mapped at all.
        const AudioFormatSupport support = AudioFormatSupport::of(format);
        {
            std::lock_guard lock(infoLock_);
            audioInput_ = input;
            audioFormatSupport_ = support;
        }
        // A new format starts a new fault report.
        if (audioSteps_) audioSteps_->modifyFaultReport([](AudioFaultReport& report) { report = {}; });
        if (events_.audioFormatObserved) {
            std::optional<std::string> layout;
            if (buffer->channelLayoutTag) layout = channelLayoutText(buffer->channelLayoutTag);
            post([f = events_.audioFormatObserved, input, layout = std::move(layout)] {
                f(input.sampleRate, input.channels, input.bitsPerChannel, input.isFloat, layout);
            });
        }
        // The first buffer of a newly analysed format is not recorded, unless
        // a running file takes it: the sound it holds then runs on unbroken.
        appendWhileSettling(buffer, userOffset, arrival);
        return;
    }
    // ---- Audio steps: levels, the mapped copy, its append ----
    if (audioSteps_) {
        const auto rendering = audioSteps_->rendering();
        const auto levels = audioSteps_->audioChannelLevels(*buffer, format, rendering);
        const auto writer = movieWriter();
        if (const auto mapped = audioSteps_->renderAudioForWriter(buffer, rendering, writer.get())) {
            const auto error = audioSteps_->appendAudioToWriter(writer, mapped, userOffset, arrival);
            if (error && *error == MovieWriterAppendError::formatMismatch && !formatChangeReported_ &&
                events_.inputFormatChanged) {
                // The audio changed under a running file: stop in order rather than write it wrongly.
                formatChangeReported_ = true;
                post(events_.inputFormatChanged);
            }
        }
        if (levels) {
            const double duration = format.sampleRate > 0 ? double(buffer->sampleCount) / format.sampleRate : 0.0;
            audioSteps_->publishAudioLevels(*levels, rendering.generation, duration);
        }
        return;
    }
    const auto writer = movieWriter();
    if (!writer) return;
    if (const auto error = writer->appendAudio(buffer, userOffset, arrival)) {
        if (*error == MovieWriterAppendError::formatMismatch && !formatChangeReported_ && events_.inputFormatChanged) {
            // The audio changed under a running file: stop in order rather than write it wrongly.
            formatChangeReported_ = true;
            post(events_.inputFormatChanged);
        }
        recorderError_->note(*error, RecorderError::Media::audio);
    }
}

void RecordingIntake::layerOperation(std::function<void(CompositionLayerStack&)> operation, bool promptly) {
    if (!promptly) {
        const auto arrival = lastFrameArrival_.load();
        promptly = arrival == 0 || std::chrono::steady_clock::now() - std::chrono::steady_clock::time_point(
                                                                            std::chrono::nanoseconds(arrival)) >=
                                       framesComingInterval;
    }
    std::uint64_t number = 0;
    {
        std::lock_guard lock(layerOperationsLock_);
        number = nextLayerOperation_++;
        layerOperations_.push_back({number, promptly, std::move(operation)});
    }
    if (!promptly) return;
    queue_->async([weak = weak_from_this(), number] {
        if (const auto self = weak.lock()) self->applyLayerOperations(number);
    });
}

void RecordingIntake::applyLayerOperations(std::optional<std::uint64_t> last) {
    std::vector<LayerOperation> due;
    {
        std::lock_guard lock(layerOperationsLock_);
        while (!layerOperations_.empty()) {
            const auto& next = layerOperations_.front();
            if (last ? next.number > *last : next.hasTurn) break;
            due.push_back(std::move(layerOperations_.front()));
            layerOperations_.pop_front();
        }
    }
    for (auto& operation : due) operation.apply(layers_);
}

void RecordingIntake::updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid& handlerId,
                                             std::function<void()> completion) {
    const bool promptly = static_cast<bool>(completion);
    layerOperation(
        [layer = std::move(layer), handlerId, completion = std::move(completion)](CompositionLayerStack& layers) {
            if (layers.updateLayer(handlerId, layer) && completion) widgetHandlerQueue()->async(completion);
        },
        promptly);
}

void RecordingIntake::updateCompositionLayers(
    std::optional<std::set<std::uint16_t>> removing,
    std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers, const QUuid& handlerId,
    std::function<void()> completion) {
    const bool promptly = static_cast<bool>(completion);
    layerOperation(
        [removing = std::move(removing), layers = std::move(layers), handlerId,
         completion = std::move(completion)](CompositionLayerStack& stack) {
            if (stack.updateLayers(handlerId, removing, layers) && completion) widgetHandlerQueue()->async(completion);
        },
        promptly);
}

void RecordingIntake::removeCompositionLayers(const std::vector<QUuid>& handlerIds) {
    layerOperation(
        [handlerIds](CompositionLayerStack& layers) {
            for (const auto& id : handlerIds) layers.removeLayers(id);
        },
        true);
}

void RecordingIntake::removeAllCompositionLayers() {
    layerOperation([](CompositionLayerStack& layers) { layers.removeLayers(std::nullopt); }, true);
}

void RecordingIntake::removeCompositionLayers(std::optional<QUuid> handlerId,
                                              std::optional<std::set<std::uint16_t>> subLayers) {
    layerOperation([handlerId, subLayers = std::move(subLayers)](
                       CompositionLayerStack& layers) { layers.removeLayers(handlerId, subLayers); },
                   true);
}

// The layers always stand in key order, asked for or not: after a widget is
// removed no new key would come to sort a moved layer into its place.
void RecordingIntake::setCompositionHandlerOffsets(const CompositionHandlerOffsets& offsets, bool) {
    layerOperation([offsets](CompositionLayerStack& layers) { layers.setHandlerOffsets(offsets); }, true);
}

} // namespace kestrin
