#pragma once

#include "models/capture/AudioChannelRendering.h"
#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBuffer.h"
#include "models/capture/PixelBufferPoolBackedImageRenderer.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/recording/CompositionLayerStack.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingModelState.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

class RecordingFrameAnalyzer;
class SerialQueue;

// The one process-wide queue that carries the per-frame road: sources
// deliver on it, the intake and the layer changes run on it.
std::shared_ptr<SerialQueue> videoCaptureQueue();

// The recording state the main thread and the capture queue share; each
// record has its own lock, and the two are never held together.
struct RecordingSharedState {
    mutable std::mutex stateLock;
    RecordingModelState state;
    mutable std::mutex internalStateLock;
    RecordingModelInternalState internalState;
};

// What the intake tells the main thread; each runs there, posted.
struct RecordingIntakeEvents {
    // The frames' own size, and the size they are recorded at once oriented.
    std::function<void(std::int32_t width, std::int32_t height, std::int32_t orientedWidth, std::int32_t orientedHeight)>
        frameSizeChanged;
    // The preview picture and the rendered frame it was made from, as recorded.
    std::function<void(QImage image, PixelBufferRef frame)> compositedFrame;
    // A frame or audio buffer no longer matches the running file.
    std::function<void()> inputFormatChanged;
    // The layout is the stream's channel layout by name ("Stereo"); none when the stream names none.
    std::function<void(double sampleRate, std::uint32_t channels, std::uint32_t bits, bool isFloat,
                       std::optional<std::string> layout)>
        audioFormatObserved;
    // Camera preview status: a frame came while a video source switch runs.
    std::function<void()> previewCleared;
};

// The capture-queue side of the recording engine: every video frame and
// audio buffer enters here, frames are composited with the widget layers into
// pooled buffers in the writer's format and, while a recording runs, handed
// to the movie writer with the audio. Intake and layer state live on
// videoCaptureQueue(); the writer slot is guarded by its own lock, so that
// the main thread hands the writer over and takes it back without waiting
// on the queue.
class RecordingIntake : public CompositionLayerSink, public std::enable_shared_from_this<RecordingIntake> {
public:
    // A little more than 100 ms at 60 fps: a compositor stalled that long costs no frame.
    static constexpr int maxFramesInRender = 8;
    // The preview follows every composited frame up to the display's 60 Hz,
    // with room for frames that arrive or finish early: a limit of one camera
    // period would drop the preview of every frame that comes a little early,
    // and the picture would then show a change a frame late.
    static constexpr std::chrono::milliseconds previewInterval{12};

    static std::shared_ptr<RecordingIntake> make(std::shared_ptr<RecordingSharedState> state,
                                                 std::shared_ptr<RecordingFrameAnalyzer> analyzer,
                                                 RecordingIntakeEvents events, std::weak_ptr<void> eventContext);
    ~RecordingIntake() override;

    // Sources call these on videoCaptureQueue(), once per buffer; they never block.
    void processVideoFrame(const PixelBufferRef& frame, const MediaTime& presentationTime);
    void processAudioBuffer(const AudioSampleBufferRef& buffer);

    // The pixel format frames are rendered in; set by the main thread before a start.
    void setOutputPixelFormat(PixelFormat format);
    PixelFormat outputPixelFormat() const { return outputFormat_.load(); }

    // Writer hand-over, any thread. Installing forgets the recorder's last error first.
    void installMovieWriter(std::shared_ptr<MovieWriter> writer);
    // Feeds a writer whose encoders are still opening: the frames and sound
    // of those moments wait in its queue instead of being lost. The error
    // is kept until the writer is installed.
    void feedStartingMovieWriter(std::shared_ptr<MovieWriter> writer);
    std::shared_ptr<MovieWriter> clearMovieWriter();
    // Lets go of the writer only if it is still the installed one.
    void clearMovieWriter(const std::shared_ptr<MovieWriter>& writer);
    std::shared_ptr<MovieWriter> movieWriter() const;

    // Widget layers: any thread, applied on videoCaptureQueue() in call order.
    // While frames come in, a layer update without a completion waits for
    // the next frame to be taken in, which applies it before it is
    // composited: a widget redrawn between frames wakes no thread. Everything
    // else, and every update while no frames come, takes a turn of the queue
    // of its own, as a frame does, so a frame taken in before it keeps the
    // layers as they were.
    void updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid& handlerId,
                                std::function<void()> completion) override;
    void setCompositionHandlerOffsets(const CompositionHandlerOffsets& offsets, bool sortLayers) override;
    void removeCompositionLayers(const std::vector<QUuid>& handlerIds) override;
    void removeAllCompositionLayers() override;
    std::shared_ptr<const FramePace> framePace() const override { return framePace_; }
    void updateCompositionLayers(std::optional<std::set<std::uint16_t>> removing,
                                 std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers,
                                 const QUuid& handlerId, std::function<void()> completion) override;
    void removeCompositionLayers(std::optional<QUuid> handlerId, std::optional<std::set<std::uint16_t>> subLayers);
    // The stack itself: on videoCaptureQueue() only. Layer updates waiting
    // for the next frame are not in it yet.
    const CompositionLayerStack& layerStack() const { return layers_; }
    // Frames closer together than this count as coming in.
    static constexpr std::chrono::milliseconds framesComingInterval{100};

    // The audio format last taken in, for the next writer; any thread.
    struct AudioInput {
        double sampleRate = 0;
        std::uint32_t channels = 0;
        std::uint32_t bitsPerChannel = 0;
        bool isFloat = false;
    };
    std::optional<AudioInput> audioInput() const;
    // The size of the frames as recorded (oriented) arriving now; none before the first.
    std::optional<std::pair<std::int32_t, std::int32_t>> frameSize() const;
    // A composited frame was made and, when it had a picture, handed to the main thread's preview.
    bool hasCompositedFrame() const { return hasCompositedFrame_->load(); }

    // Frames the intake itself dropped (too many in render, a failed render); the writer counts its own.
    std::int64_t droppedFrames() const { return droppedFrames_.load(); }
    // Frames that left the renderer in order (recorded or not); any thread.
    std::uint64_t emittedFrames() const { return emittedFrames_.load(); }

    // ---- Camera preview status ----
    // When the source last delivered a frame (steady clock, nanoseconds),
    // also while a switch drops it; 0 before the first. Any thread.
    std::int64_t lastFrameArrival() const { return lastFrameArrival_.load(); }

    // ---- Orientation ----
    // The orientation every frame is rendered in; set once by the owner
    // before any frame arrives. None: upright.
    void setOrientations(std::shared_ptr<const CaptureOrientations> orientations) {
        orientations_ = std::move(orientations);
    }

    // ---- Audio format support ----
    // The verdict on the audio format last analysed; unknown until one was,
    // and again after a reset (the audio source changed), which makes the
    // next buffer be analysed. Any thread.
    AudioFormatSupport audioFormatSupport() const;
    void resetAudioFormatSupport();

    // ---- Audio steps: channel mapping, levels and fault reporting ----
    // Set once by the owner before any buffer arrives.
    void setAudioSteps(std::shared_ptr<RecordingAudioSteps> steps);
    // The last error an append to the installed writer gave, sound or picture; any thread.
    std::optional<MovieWriterAppendError> recorderError() const;

private:
    RecordingIntake(std::shared_ptr<RecordingSharedState> state, std::shared_ptr<RecordingFrameAnalyzer> analyzer,
                    RecordingIntakeEvents events, std::weak_ptr<void> eventContext);
    void finishFrame(std::uint64_t sequence, std::optional<PixelBufferPoolBackedImageRenderer::Output> output,
                     MediaTime presentationTime);
    void emitInOrder();
    void offerPreview(QImage image, PixelBufferRef frame);
    // A buffer the intake otherwise drops while a device settles, handed to
    // the running file alone (no meters, no append reports).
    void appendWhileSettling(const AudioSampleBufferRef& buffer, std::optional<double> userOffset,
                             const MediaTime& arrival);
    template <class F>
    void post(F&& work);
    std::shared_ptr<PixelBufferPoolBackedImageRenderer> rendererFor(PixelFormat format);
    // Queues a layer operation in call order: promptly, or while no frames
    // come in, a turn of the queue applies it, otherwise the next frame does.
    void layerOperation(std::function<void(CompositionLayerStack&)> operation, bool promptly);
    // On videoCaptureQueue(): the queued operations in order, up to and
    // including the one numbered `last`, or (none) up to the first that
    // has a turn of its own.
    void applyLayerOperations(std::optional<std::uint64_t> last);

    const std::shared_ptr<RecordingSharedState> state_;
    const std::shared_ptr<RecordingFrameAnalyzer> analyzer_;
    const RecordingIntakeEvents events_;
    const std::weak_ptr<void> eventContext_;
    const std::shared_ptr<SerialQueue> queue_;

    std::atomic<PixelFormat> outputFormat_{PixelFormat::nv12};

    mutable std::mutex writerLock_;
    std::shared_ptr<MovieWriter> writer_;

    struct LayerOperation {
        std::uint64_t number;
        bool hasTurn;
        std::function<void(CompositionLayerStack&)> apply;
    };
    std::mutex layerOperationsLock_;
    std::deque<LayerOperation> layerOperations_;
    std::uint64_t nextLayerOperation_ = 0;

    // videoCaptureQueue() only.
    CompositionLayerStack layers_;
    std::shared_ptr<PixelBufferPoolBackedImageRenderer> renderer_;
    std::shared_ptr<FrameRenderEngine> renderEngine_;
    PixelFormat rendererFormat_ = PixelFormat::nv12;
    std::optional<std::pair<std::int32_t, std::int32_t>> currentSize_;
    std::uint64_t nextSequence_ = 0;
    std::uint64_t nextToEmit_ = 0;
    struct Finished {
        std::optional<PixelBufferPoolBackedImageRenderer::Output> output;
        MediaTime presentationTime;
    };
    std::map<std::uint64_t, Finished> finished_;
    const std::shared_ptr<RecorderError> recorderError_ = std::make_shared<RecorderError>();
    bool formatChangeReported_ = false;

    mutable std::mutex infoLock_;
    std::optional<AudioInput> audioInput_;
    AudioFormatSupport audioFormatSupport_;
    std::optional<std::pair<std::int32_t, std::int32_t>> frameSize_;

    std::atomic<int> inRender_{0};
    const std::shared_ptr<std::atomic<bool>> hasCompositedFrame_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<std::int64_t> droppedFrames_{0};
    std::atomic<std::uint64_t> emittedFrames_{0};
    // The newest preview picture, waiting for the main thread to take it.
    struct PreviewSlot {
        std::mutex lock;
        QImage image;
        PixelBufferRef frame;
        bool posted = false; // a post to take it is on its way
    };
    const std::shared_ptr<PreviewSlot> previewSlot_ = std::make_shared<PreviewSlot>();

    // ---- Audio steps ----
    std::shared_ptr<RecordingAudioSteps> audioSteps_;
    std::shared_ptr<const CaptureOrientations> orientations_;

    // ---- Camera preview status ----
    std::atomic<std::int64_t> lastFrameArrival_{0};
    const std::shared_ptr<FramePace> framePace_ = std::make_shared<FramePace>();
    // videoCaptureQueue() only: the preview was told of the running switch.
};

} // namespace kestrin
