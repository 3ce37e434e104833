#include "models/recording/RecordingIntake.h"
#include "models/recording/MovieWriter.h"

#include "foundation/SerialQueue.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

constexpr int width = 320;
constexpr int height = 240;
const QRectF swatch(40, 40, 96, 64);

PixelBufferRef greyFrame() {
    PixelBufferRef frame = PixelBuffer::make(width, height, PixelFormat::nv12);
    for (int i = 0; i < frame->planeCount(); ++i) {
        const auto& plane = frame->plane(i);
        for (std::int64_t row = 0; row < plane.rows; ++row) {
            std::memset(plane.data + row * plane.stride, 128, static_cast<std::size_t>(plane.rowBytes));
        }
    }
    return frame;
}

std::shared_ptr<const CompositionLayer> solidLayer(QColor colour) {
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = QImage(swatch.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer->image.fill(colour);
    layer->frame = swatch;
    return layer;
}

// The layers' hand-over and the frames both go through videoCaptureQueue():
// a frame taken in after a layer change is composited with it, and every such
// frame reaches the preview while the camera runs no faster than the display.
class RecordingIntakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingIntakeEvents events;
        events.compositedFrame = [this](QImage image, PixelBufferRef) { previews_.push_back(std::move(image)); };
        intake_ = RecordingIntake::make(std::make_shared<RecordingSharedState>(), nullptr, std::move(events), alive_);
        intake_->setCompositionHandlerOffsets({{widget_, 0}}, false);
    }
    void TearDown() override {
        videoCaptureQueue()->sync([] {});
        intake_.reset();
    }
    void sendFrame(std::int64_t number) {
        auto frame = greyFrame();
        videoCaptureQueue()->async([intake = intake_, frame, number] {
            intake->processVideoFrame(frame, MediaTime{number, 50});
        });
    }
    // The colour the swatch shows in a preview picture.
    static QColor swatchColour(const QImage& image) {
        return image.pixelColor(static_cast<int>(swatch.center().x()), static_cast<int>(swatch.center().y()));
    }

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<RecordingIntake> intake_;
    const QUuid widget_ = QUuid::createUuid();
    std::vector<QImage> previews_;
};

TEST_F(RecordingIntakeTest, EachFrameShowsTheLayerHandedOverJustBeforeIt) {
    // Red and blue in turn, so that every frame must carry its own change.
    const QColor colours[] = {Qt::red, Qt::blue, Qt::red, Qt::blue, Qt::red, Qt::blue};
    // Frames 20 ms apart (a 50 fps camera), each sent once the one before was
    // shown: faster than a preview limit of one 30 fps period, slower than the display.
    std::int64_t number = 0;
    for (const QColor& colour : colours) {
        SCOPED_TRACE(number);
        const std::size_t shown = previews_.size();
        intake_->updateCompositionLayer(solidLayer(colour), widget_, {});
        sendFrame(number++);
        ASSERT_TRUE(test::spinUntil([&] { return previews_.size() > shown; }, 2000ms))
            << "a composited frame did not reach the preview";
        ASSERT_EQ(previews_.size(), shown + 1);
        const QColor seen = swatchColour(previews_.back());
        if (colour == Qt::red) {
            EXPECT_GT(seen.red(), 180);
            EXPECT_LT(seen.blue(), 80);
        } else {
            EXPECT_GT(seen.blue(), 180);
            EXPECT_LT(seen.red(), 80);
        }
        test::spinFor(20ms);
    }
    EXPECT_EQ(intake_->droppedFrames(), 0);
}

TEST_F(RecordingIntakeTest, AFrameTakenInBeforeALayerChangeKeepsTheOldPicture) {
    intake_->updateCompositionLayer(solidLayer(Qt::red), widget_, {});
    // The frame is queued before the new layer: it is composited with red,
    // the one after it with blue.
    sendFrame(0);
    intake_->updateCompositionLayer(solidLayer(Qt::blue), widget_, {});
    ASSERT_TRUE(test::spinUntil([&] { return !previews_.empty(); }, 2000ms));
    test::spinFor(20ms);
    sendFrame(1);
    ASSERT_TRUE(test::spinUntil([&] { return previews_.size() >= 2; }, 2000ms));
    EXPECT_GT(swatchColour(previews_[0]).red(), 180);
    EXPECT_GT(swatchColour(previews_[1]).blue(), 180);
    EXPECT_LT(swatchColour(previews_[1]).red(), 80);
}

// While frames come in, a redraw without a completion waits for the next
// frame instead of taking a turn of the capture queue; one with a completion,
// or any while frames have stopped, is in the stack at once.
TEST_F(RecordingIntakeTest, ARedrawBetweenFramesWaitsForTheNextFrameUnlessItHasACompletion) {
    const auto swatchLayer = [&]() -> std::shared_ptr<const CompositionLayer> {
        std::shared_ptr<const CompositionLayer> found;
        videoCaptureQueue()->sync([&] {
            for (const auto& entry : intake_->layerStack().entries()) found = entry.layer;
        });
        return found;
    };
    const auto red = solidLayer(Qt::red);
    intake_->updateCompositionLayer(red, widget_, {});
    EXPECT_EQ(swatchLayer(), red) << "before any frame: at once";
    sendFrame(0);
    ASSERT_TRUE(test::spinUntil([&] { return !previews_.empty(); }, 2000ms));

    const auto blue = solidLayer(Qt::blue);
    intake_->updateCompositionLayer(blue, widget_, {});
    EXPECT_EQ(swatchLayer(), red) << "frames come in: it waits";
    test::spinFor(20ms); // the preview follows at most at the display rate
    sendFrame(1);
    ASSERT_TRUE(test::spinUntil([&] { return previews_.size() >= 2; }, 2000ms));
    EXPECT_EQ(swatchLayer(), blue);
    EXPECT_GT(swatchColour(previews_.back()).blue(), 180);

    std::atomic<bool> completed{false};
    const auto green = solidLayer(Qt::green);
    intake_->updateCompositionLayer(green, widget_, [&] { completed = true; });
    EXPECT_EQ(swatchLayer(), green) << "a completion is waited for: at once";
    EXPECT_TRUE(test::spinUntil([&] { return completed.load(); }, 2000ms));

    test::spinFor(RecordingIntake::framesComingInterval + 20ms);
    intake_->updateCompositionLayer(red, widget_, {});
    EXPECT_EQ(swatchLayer(), red) << "frames have stopped: at once";
}

// A stalled main thread: frames keep flowing, the preview waits in one slot,
// and what is shown once the thread runs again is the newest frame.
TEST_F(RecordingIntakeTest, AStalledMainThreadHoldsOnlyTheLatestPreview) {
    constexpr int frames = 20;
    for (int n = 0; n < frames; ++n) {
        intake_->updateCompositionLayer(solidLayer(n + 1 < frames ? Qt::red : Qt::blue), widget_, {});
        sendFrame(n);
        // Spaced beyond the preview's interval, so that each frame has a picture.
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (intake_->emittedFrames() < std::uint64_t(n + 1) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(intake_->emittedFrames(), std::uint64_t(n + 1)) << "frame " << n << " did not leave the renderer";
        std::this_thread::sleep_for(RecordingIntake::previewInterval + 5ms);
    }
    EXPECT_TRUE(previews_.empty());
    ASSERT_TRUE(test::spinUntil([&] { return !previews_.empty(); }, 2000ms));
    test::spinFor(50ms);
    ASSERT_EQ(previews_.size(), 1u) << "every frame was queued for the main thread";
    EXPECT_GT(swatchColour(previews_.back()).blue(), 180);
    EXPECT_LT(swatchColour(previews_.back()).red(), 80);
    EXPECT_TRUE(intake_->hasCompositedFrame());

    // The slot is free again: the next frame reaches the preview too.
    intake_->updateCompositionLayer(solidLayer(Qt::red), widget_, {});
    sendFrame(frames);
    ASSERT_TRUE(test::spinUntil([&] { return previews_.size() == 2; }, 2000ms));
    EXPECT_GT(swatchColour(previews_.back()).red(), 180);
}

// A frame the writer could not take is the writer's drop alone: the
// recording's count (the writer's plus the renderer's) has it once.
TEST_F(RecordingIntakeTest, AFrameTheWriterRefusesIsCountedOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto file = createUniqueFile(folder.path(), QStringLiteral("Take"), QStringLiteral("mov"));
    ASSERT_TRUE(file);
    MovieWriterSettings settings;
    settings.width = width;
    settings.height = height;
    // No room at all: every frame is refused as the encoder being busy.
    settings.videoQueueDepth = 0;
    const auto writer = MovieWriter::make(*file, settings);
    ASSERT_EQ(writer->start(hostClockNow(), [](const QString&) {}), std::nullopt);
    intake_->installMovieWriter(writer);
    constexpr int frames = 5;
    for (int i = 0; i < frames; ++i) {
        const auto emitted = intake_->emittedFrames();
        auto frame = greyFrame();
        videoCaptureQueue()->async([intake = intake_, frame] { intake->processVideoFrame(frame, hostClockNow()); });
        // The intake lets a frame out before it hands it to the writer, which
        // counts its refusal then.
        ASSERT_TRUE(test::spinUntil(
            [&] { return intake_->emittedFrames() > emitted && writer->droppedVideoFrames() >= i + 1; }, 2000ms));
    }
    intake_->clearMovieWriter();
    EXPECT_EQ(writer->droppedVideoFrames(), frames);
    EXPECT_EQ(intake_->droppedFrames(), 0) << "the writer's refusals were counted again by the intake";
    writer->stopRecording();
}

} // namespace
} // namespace kestrin
