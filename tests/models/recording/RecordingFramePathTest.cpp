// The frame path of the real recording model as the operator meets it: the
// picture mirrored and turned as set, stills the size of the movie, and every
// refused start, lost frame and engine-stopped recording told in the window.
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/CameraPreview.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingViewModel.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>

#include <atomic>
#include <cstring>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// A dark picture whose top-left quarter-by-quarter block is bright: where the
// block lands tells how the picture was turned and mirrored.
PixelBufferRef markedFrame(std::int32_t width, std::int32_t height) {
    PixelBufferRef frame = PixelBuffer::make(width, height, PixelFormat::nv12);
    const auto& luma = frame->plane(0);
    for (std::int64_t row = 0; row < luma.rows; ++row) {
        auto* line = luma.data + row * luma.stride;
        std::memset(line, 16, static_cast<std::size_t>(luma.rowBytes));
        if (row < height / 4) std::memset(line, 235, static_cast<std::size_t>(width / 4));
    }
    const auto& chroma = frame->plane(1);
    for (std::int64_t row = 0; row < chroma.rows; ++row) {
        std::memset(chroma.data + row * chroma.stride, 128, static_cast<std::size_t>(chroma.rowBytes));
    }
    return frame;
}

// The marked picture at 30 fps on the host clock, as a camera delivers it.
class MarkedCamera {
public:
    MarkedCamera(RecordingModel& model, std::int32_t width, std::int32_t height)
        : model_(model), frame_(markedFrame(width, height)) {
        thread_ = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                videoCaptureQueue()->async(
                    [&model = model_, frame = frame_, now = hostClockNow()] { model.processVideoFrame(frame, now); });
                next += 33333us;
                std::this_thread::sleep_until(next);
            }
            videoCaptureQueue()->sync([] {});
        });
    }
    ~MarkedCamera() {
        stop_ = true;
        thread_.join();
    }

private:
    RecordingModel& model_;
    const PixelBufferRef frame_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

bool bright(int grey) { return grey > 200; }
bool dark(int grey) { return grey < 60; }

// The grey of each corner, sampled an eighth of the way in.
std::vector<int> cornerGreys(const std::function<int(int x, int y)>& grey, int width, int height) {
    const int left = width / 8, right = width - 1 - width / 8, top = height / 8, bottom = height - 1 - height / 8;
    return {grey(left, top), grey(right, top), grey(left, bottom), grey(right, bottom)};
}

void expectOnlyCornerBright(const std::vector<int>& greys, Corner corner) {
    for (int i = 0; i < 4; ++i) {
        if (i == static_cast<int>(corner)) {
            EXPECT_TRUE(bright(greys[i])) << "corner " << i << " grey " << greys[i];
        } else {
            EXPECT_TRUE(dark(greys[i])) << "corner " << i << " grey " << greys[i];
        }
    }
}

nlohmann::json probeVideo(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_streams", "-of",
                                          "json", path.toStdString()});
    const auto info = nlohmann::json::parse(result.output, nullptr, false);
    if (!info.is_object() || !info.contains("streams") || info["streams"].empty()) return {};
    return info["streams"][0];
}

class RecordingFramePathTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        makeModel();
    }
    void TearDown() override {
        model_.reset();
        DesktopHomeTest::TearDown();
    }
    void makeModel() {
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        events_.clear();
        QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event); });
        QObject::connect(model_.get(), &RecordingModel::alertRequested,
                         [this](const LocalizedStringResource& title, const LocalizedStringResource& message) {
                             alerts_.emplace_back(title.key, message.key);
                         });
    }
    QString desktop() const { return home_ + QStringLiteral("/Desktop"); }
    QStringList movies() const { return QDir(desktop()).entryList({QStringLiteral("*.mov")}, QDir::Files); }
    bool waitForButton(RecordButtonState state, std::chrono::milliseconds timeout = 10s) {
        return test::spinUntil([&] { return model_->recordButtonState() == state; }, timeout);
    }
    bool waitForPicture(std::optional<QSize> size = std::nullopt) {
        return test::spinUntil(
            [&] {
                const auto image = model_->preview().snapshotImage();
                return image && (!size || image->size() == *size);
            },
            5s);
    }
    // Returns once the running file has taken a picture: a file without one is not kept.
    void startRecording() {
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
        ASSERT_TRUE(test::waitForRecordedPicture(*model_));
    }
    QString stopRecording() {
        model_->toggleRecording(RecordActionSource::user);
        if (!waitForButton(RecordButtonState::stopped)) return {};
        return model_->lastRecordingPath();
    }
    std::vector<RecordingEvent::Kind> kinds() const {
        std::vector<RecordingEvent::Kind> result;
        for (const auto& event : events_) result.push_back(event.kind);
        return result;
    }
    const RecordingEvent* find(RecordingEvent::Kind kind) const {
        for (const auto& event : events_) {
            if (event.kind == kind) return &event;
        }
        return nullptr;
    }
    // The text the main window's status banner shows now.
    std::string statusKey() const {
        const auto& message = model_->view().statusMessage();
        return message ? message->key : std::string();
    }
    bool waitForStatus(const std::string& key) {
        return test::spinUntil([&] { return statusKey() == key; }, 5s);
    }

    std::unique_ptr<RecordingModel> model_;
    std::vector<RecordingEvent> events_;
    std::vector<std::pair<std::string, std::string>> alerts_;
};

// Each orientation moves the marked corner where a viewer expects it, and a
// quarter turn swaps the picture's sides, the active resolution with it.
TEST_F(RecordingFramePathTest, EachOrientationTurnsAndMirrorsTheRenderedPicture) {
    struct Row {
        ImageOrientation orientation;
        Corner corner;
        bool quarterTurn;
    };
    const Row rows[] = {
        {ImageOrientation::up, Corner::topLeft, false},
        {ImageOrientation::upMirrored, Corner::topRight, false},
        {ImageOrientation::down, Corner::bottomRight, false},
        {ImageOrientation::downMirrored, Corner::bottomLeft, false},
        {ImageOrientation::leftMirrored, Corner::topLeft, true},
        {ImageOrientation::right, Corner::topRight, true},
        {ImageOrientation::rightMirrored, Corner::bottomRight, true},
        {ImageOrientation::left, Corner::bottomLeft, true},
    };
    constexpr int width = 160, height = 96;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.orientation));
        makeModel();
        videoCaptureQueue()->sync(
            [&] { model_->deviceApplication().applyCombinedPresentationOrientation(row.orientation); });
        const QSize expected = row.quarterTurn ? QSize(height, width) : QSize(width, height);
        MarkedCamera camera(*model_, width, height);
        ASSERT_TRUE(waitForPicture(expected));
        const QImage still = *model_->preview().snapshotImage();
        expectOnlyCornerBright(cornerGreys([&](int x, int y) { return qGray(still.pixel(x, y)); }, still.width(),
                                           still.height()),
                               row.corner);
        // The preview is the same picture, made smaller only when it is large.
        ASSERT_TRUE(model_->previewImage());
        EXPECT_EQ(model_->previewImage()->size(), expected);
        const auto active = model_->screenMirror().activeVideoCaptureResolution();
        ASSERT_TRUE(active);
        EXPECT_EQ(QSize(active->width, active->height), expected);
    }
}

// The mirror the operator sets reaches the file itself, not only the preview.
TEST_F(RecordingFramePathTest, AMirroredCameraIsRecordedMirrored) {
    constexpr int width = 320, height = 192;
    model_->deviceApplication().updateCaptureOrientation(static_cast<int>(ImageOrientation::upMirrored));
    ASSERT_TRUE(test::spinUntil(
        [&] { return model_->deviceApplication().combinedPresentationOrientation() == ImageOrientation::upMirrored; }));
    MarkedCamera camera(*model_, width, height);
    ASSERT_TRUE(waitForPicture());
    startRecording();
    test::spinFor(800ms);
    const QString path = stopRecording();
    ASSERT_FALSE(path.isEmpty());
    const auto decoded = test::runProgram({"ffmpeg", "-v", "error", "-ss", "0.3", "-i", path.toStdString(), "-frames:v",
                                           "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_EQ(decoded.output.size(), static_cast<std::size_t>(width * height));
    const auto& bytes = decoded.output;
    expectOnlyCornerBright(
        cornerGreys([&](int x, int y) { return static_cast<unsigned char>(bytes[y * width + x]); }, width, height),
        Corner::topRight);
}

// A snapshot is the picture exactly as recorded: the movie's size, not the
// preview's, in the 8-bit frames of H.264 and the 10-bit ones of ProRes.
TEST_F(RecordingFramePathTest, ASnapshotHasThePixelSizeOfTheMovie) {
    for (const auto codec : {RecordingVideoCodec::h264, RecordingVideoCodec::proRes422}) {
        SCOPED_TRACE(static_cast<int>(codec));
        makeModel();
        Recording settings;
        settings.videoCodec = codec;
        model_->setRecordingSettings(settings);
        for (const auto& name : QDir(desktop()).entryList(QDir::Files)) QFile::remove(desktop() + '/' + name);
        // Stills are taken while capture runs.
        model_->setStartupDelay(0ms);
        model_->start();
        ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }));
        test::PacedCaptureSource source(*model_, 1280, 720, false);
        ASSERT_TRUE(waitForPicture());
        // The preview stays small for the screen.
        EXPECT_LT(model_->previewImage()->width(), 1280);
        startRecording();
        test::spinFor(300ms);
        ASSERT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
        const QString path = stopRecording();
        ASSERT_FALSE(path.isEmpty());
        const auto stills = QDir(desktop()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        ASSERT_EQ(stills.size(), 1);
        const QImage still(desktop() + QLatin1Char('/') + stills[0]);
        const auto video = probeVideo(path);
        ASSERT_TRUE(video.contains("width"));
        EXPECT_EQ(still.size(), QSize(video["width"].get<int>(), video["height"].get<int>()));
        EXPECT_EQ(still.size(), QSize(1280, 720));
        // The paced source's grey survives into the still.
        EXPECT_NEAR(qGray(still.pixel(640, 360)), 126, 10);
    }
}

// A source that went silent leaves no picture: record is refused as having no
// frames, visibly, and a snapshot then does not speak of a recording.
TEST_F(RecordingFramePathTest, ALostSourceRefusesRecordAndSnapshotInTheWindow) {
    model_->setStartupDelay(0ms);
    model_->preview().setPreviewSourceTimeout(200ms);
    model_->start();
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }));
    test::PacedCaptureSource source(*model_, 160, 96, false);
    ASSERT_TRUE(waitForPicture());
    source.setDelivering(false);
    ASSERT_TRUE(test::spinUntil(
        [&] { return model_->view().cameraPreview().status() == CameraPreview::Status::sourceLost; }, 5s));

    model_->toggleRecording(RecordActionSource::user);
    EXPECT_EQ(kinds(), std::vector{RecordingEvent::Kind::noFrames});
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_EQ(model_->movieWriter(), nullptr);
    EXPECT_TRUE(movies().isEmpty());
    EXPECT_TRUE(waitForStatus("EVENT_MESSAGE_RECORDING_NO_FRAMES"));

    events_.clear();
    EXPECT_EQ(model_->snapshots().takeSnapshot(), RecordingError::noFrames);
    ASSERT_EQ(kinds(), std::vector{RecordingEvent::Kind::noFrames});
    const QString shown = events_[0].message()->resolved();
    EXPECT_FALSE(shown.contains(QStringLiteral("Recording"), Qt::CaseInsensitive)) << shown.toStdString();

    // The source delivering again brings record back.
    source.setDelivering(true);
    ASSERT_TRUE(waitForPicture());
    startRecording();
    EXPECT_FALSE(stopRecording().isEmpty());
    model_->stop();
}

// The Desktop is made when it is missing; only a Desktop that cannot exist
// refuses the start, and the window says so.
TEST_F(RecordingFramePathTest, AMissingDesktopIsMadeAndAnImpossibleOneRefusesInTheWindow) {
    test::PacedCaptureSource source(*model_, 160, 96, false);
    ASSERT_TRUE(waitForPicture());
    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    startRecording();
    const QString path = stopRecording();
    EXPECT_TRUE(path.startsWith(desktop() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));

    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    QFile blocker(desktop());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    events_.clear();
    model_->toggleRecording(RecordActionSource::user);
    EXPECT_EQ(kinds(), std::vector{RecordingEvent::Kind::recordingNoLocation});
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    EXPECT_TRUE(waitForStatus("EVENT_MESSAGE_RECORDING_NO_LOCATION"));
}

// A recording the engine stops on its own raises the window's alert: low
// storage, a failed file, and a failed file replaced by a new recording.
TEST_F(RecordingFramePathTest, EngineStopsRaiseTheirAlerts) {
    const std::string title = "RECORDING_ALERT_STOPPED_TITLE";
    test::PacedCaptureSource source(*model_, 160, 96, false);
    ASSERT_TRUE(waitForPicture());

    startRecording();
    model_->stopForLowStorage(QStringLiteral("2 GB"));
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_EQ(alerts_, (std::vector<std::pair<std::string, std::string>>{{title, "RECORDING_ALERT_STOPPED_LOW_STORAGE"}}));
    EXPECT_NE(find(RecordingEvent::Kind::recordingStoppedLowDiskSpace), nullptr);
    // Nothing runs: no alert.
    model_->stopForLowStorage(QStringLiteral("2 GB"));
    EXPECT_EQ(alerts_.size(), 1u);

    // Failed within the first 30 seconds: stopped, not restarted.
    alerts_.clear();
    startRecording();
    model_->handleWriterFailure(QStringLiteral("the disk went away"), model_->movieWriter());
    ASSERT_TRUE(test::spinUntil([&] { return !alerts_.empty(); }));
    EXPECT_EQ(alerts_, (std::vector<std::pair<std::string, std::string>>{{title, "RECORDING_ALERT_STOPPED_WRITER_FAILED"}}));
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_NE(find(RecordingEvent::Kind::recordingStoppedWriterFailed), nullptr);

    // Failed after the minimum run, in a later second (a new name), while
    // capture runs: a new recording replaces it.
    alerts_.clear();
    model_->setStartupDelay(0ms);
    model_->start();
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }));
    model_->setMinimumRunBeforeRestart(0ms);
    startRecording();
    const auto failed = model_->movieWriter();
    test::spinFor(1100ms);
    model_->handleWriterFailure(QStringLiteral("the disk went away"), failed);
    ASSERT_TRUE(test::spinUntil([&] { return !alerts_.empty(); }));
    EXPECT_EQ(alerts_, (std::vector<std::pair<std::string, std::string>>{
                           {title, "RECORDING_ALERT_STOPPED_WRITER_FAILED_RESTARTED"}}));
    EXPECT_TRUE(model_->stateSnapshot().recording);
    EXPECT_NE(model_->movieWriter(), failed);
    ASSERT_TRUE(test::waitForRecordedPicture(*model_));
    EXPECT_FALSE(stopRecording().isEmpty());
    model_->stop();
}

// Frames the engine cannot take in time reach the operator while they are
// lost and, counted, when the recording ends, in the events and the window.
TEST_F(RecordingFramePathTest, DroppedFramesAreToldWhileRecordingAndAtTheStop) {
    constexpr int width = 1920, height = 1080;
    auto camera = std::make_unique<MarkedCamera>(*model_, width, height);
    ASSERT_TRUE(waitForPicture());
    startRecording();
    camera.reset();
    // Then a burst, in order, far faster than the renderer takes frames.
    const auto frame = markedFrame(width, height);
    const MediaTime start = hostClockNow();
    const std::int64_t millisecond = start.timescale / 1000;
    for (std::int64_t i = 1; i <= 120; ++i) {
        videoCaptureQueue()->async(
            [&model = *model_, frame, at = MediaTime{start.value + i * millisecond, start.timescale}] {
                model.processVideoFrame(frame, at);
            });
    }
    ASSERT_TRUE(test::spinUntil([&] { return find(RecordingEvent::Kind::framesDropping) != nullptr; }, 5s));
    EXPECT_TRUE(waitForStatus("EVENT_MESSAGE_RECORDING_FRAMES_DROPPING"));
    ASSERT_FALSE(stopRecording().isEmpty());
    const auto* total = find(RecordingEvent::Kind::framesDropped);
    ASSERT_NE(total, nullptr);
    EXPECT_GT(total->detail.toLongLong(), 0);
    EXPECT_GE(total->detail.toLongLong(), find(RecordingEvent::Kind::framesDropping)->detail.toLongLong());
    EXPECT_TRUE(waitForStatus("EVENT_MESSAGE_RECORDING_FRAMES_DROPPED"));
    // Told once while recording, not once per lost frame.
    const auto all = kinds();
    EXPECT_EQ(std::count(all.begin(), all.end(), RecordingEvent::Kind::framesDropping), 1);
}

} // namespace
} // namespace kestrin
