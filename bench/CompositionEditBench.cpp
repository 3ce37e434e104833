// The composition editor against the frame path of the running application
// (the coordinator over the synthetic camera at 1080p, 30 fps):
//
// 1. An inspector edit to the composited frame: the starter Eos cue widget
//    is selected on the main window's canvas and its fill colour is picked in
//    the inspector's colour section, red and blue in turn, at random points of
//    the frame period. Measured from the pick to the first composited frame
//    (as the preview receives it) that shows the new colour behind the text.
//    Goal: p99 within one frame period plus 5 ms.
// 2. No dropped frame while dragging: with 50 widgets on the composition, a
//    recording runs while one widget is dragged back and forth on a canvas for
//    some seconds at 120 pointer moves a second. Reported: the frames the
//    engine dropped meanwhile and the movie's frames against its duration.
//    Goal: none dropped.
//
// Run inside a private network namespace (the application opens its ports):
//   /work/tools/ns-run . build/bench/bench_CompositionEditBench [edits] [drag seconds]
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/capture/CameraPreview.h"
#include "models/device/DeviceSettings.h"
#include "models/device/FilePicker.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetPlacement.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/forms/MultiColorPicker.h"
#include "views/main/CameraViewContainer.h"
#include "views/main/MainInspector.h"
#include "views/main/MainInspectorWidgets.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"
#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "BenchMainWindow.h"
#include "BenchSupport.h"

#include <fmt/format.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int rate = 30;

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};


bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(200us);
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
    return values[index];
}

std::shared_ptr<Widget> ofKind(Composition& composition, WidgetKind kind) {
    for (const auto& widget : composition.widgets())
        if (widget->kind() == kind) return widget;
    return nullptr;
}

// Which of the two fill colours a picture shows behind the cue's text; -1 for neither.
int shownColour(const QImage& image, QPointF at) {
    if (image.isNull()) return -1;
    const QColor c = image.pixelColor(int(at.x() * image.width() / width), int(at.y() * image.height() / height));
    if (c.red() > 180 && c.blue() < 80 && c.green() < 80) return 0;
    if (c.blue() > 180 && c.red() < 80 && c.green() < 80) return 1;
    return -1;
}

// The movie's decoded frame count and duration, read by ffprobe.
std::pair<long, double> probed(const QString& movie) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                            "stream=nb_read_frames:format=duration", "-of", "default=noprint_wrappers=1", movie});
    if (!probe.waitForFinished(120000)) return {-1, -1};
    long frames = -1;
    double duration = -1;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (line.startsWith("nb_read_frames=")) frames = line.mid(15).toLong();
        if (line.startsWith("duration=")) duration = line.mid(9).toDouble();
    }
    return {frames, duration};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("KESTRIN_SUPPORT_DIRECTORY", home.path().toUtf8());
    QDir(home.path()).mkpath("Desktop");
    qputenv(SyntheticCamera::environmentVariable,
            fmt::format("color=c=0x303030:size={}x{}:rate={},format=nv12", width, height, rate).c_str());
    QApplication app(argc, argv);
    const int edits = bench::argument(argc, argv, 1, 200);
    const int dragSeconds = bench::argument(argc, argv, 2, 8);

    DeviceSettings device;
    device.setOnboarding(DeviceSettings::Onboarding{0});
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&device);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();
    auto& intake = model->intake();
    if (!spinUntil([&] { return intake.frameSize().has_value(); }, 20s)) {
        fmt::print(stderr, "no camera frames\n");
        return 1;
    }
    auto& document = *coordinator.portableSettings();
    std::shared_ptr<Composition> composition;
    for (const auto& c : document.compositions())
        if (c->width() == width && c->height() == height) composition = c;
    if (!composition) {
        fmt::print(stderr, "no 1080p starter composition\n");
        return 1;
    }
    document.activateComposition(composition->id(), std::nullopt);
    auto cue = ofKind(*composition, WidgetKind::eosCue);
    if (!cue) {
        fmt::print(stderr, "no starter Eos cue widget\n");
        return 1;
    }

    bench::BenchMainWindow open(coordinator);
    MainWindow& window = open.window;
    SceneViewModel& scene = open.scene;
    QApplication::processEvents();

    // ---- 1. Inspector edit to composited frame ----
    window.findChild<QToolButton*>("layoutModeButton")->click();
    scene.setIsMainViewInspectorPresented(true);
    scene.setMainViewInspectorPage(MainInspectorPage::widgets);
    scene.selectLayoutWidgets({cue->id()});
    auto* inspector = window.mainView()->findChild<MainViewInspector*>()->widgetsView();
    WidgetColorSection* colors = nullptr;
    if (!spinUntil([&] { return (colors = inspector->findChild<WidgetColorSection*>()) != nullptr; }, 5s) ||
        !colors->isPresent()) {
        fmt::print(stderr, "the inspector shows no colour section\n");
        return 1;
    }
    // The fill behind the text, chosen as the operator does.
    colors->backgroundStylePicker()->setCurrentIndex(2);
    Q_EMIT colors->backgroundStylePicker()->activated(2);
    auto* picker = colors->backgroundColorPicker();
    picker->openPanel();
    // Inside the fill behind the first letters, at the bottom of the box.
    const QPointF sample = cue->placement().location() + QPointF(6, cue->placement().size().height() - 8);

    std::atomic<int> shown{-1};
    std::atomic<Clock::rep> shownAt{0};
    std::int64_t previews = 0;
    QObject::connect(model, &RecordingModel::previewImageChanged, [&] {
        const auto& image = model->previewImage();
        if (!image) return;
        ++previews;
        const int colour = shownColour(*image, sample);
        if (colour != shown.load()) {
            shownAt = Clock::now().time_since_epoch().count();
            shown = colour;
        }
    });
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phase(0, 1000000 / rate);
    std::vector<double> latencies;
    int missed = 0;
    std::array<int, 3> missedShowing{};
    for (int i = 0; i < edits; ++i) {
        spinUntil([] { return false; }, std::chrono::milliseconds(phase(random) / 1000 + 40));
        const int colour = i % 2;
        const auto picked = Clock::now();
        picker->panel()->setCurrentColor(colour ? QColor(0, 0, 255) : QColor(255, 0, 0));
        if (!spinUntil([&] { return shown.load() == colour; }, 2s)) {
            ++missed;
            // What the picture showed instead: no fill, or the colour before.
            ++missedShowing[std::size_t(shown.load() + 1)];
            continue;
        }
        const auto at = Clock::time_point(Clock::duration(shownAt.load()));
        latencies.push_back(std::chrono::duration<double, std::milli>(at - picked).count());
    }
    picker->panel()->close();
    const double framePeriod = 1000.0 / rate;
    if (latencies.empty()) {
        fmt::print("no inspector edit reached the picture ({} missed)\n", missed);
        return 1;
    }
    const double p99 = percentile(latencies, 0.99);
    fmt::print("inspector colour edit to composited frame, {}x{} at {} fps, {} edits ({} missed): p50 {:.1f} ms, "
               "p99 {:.1f} ms, max {:.1f} ms; goal p99 <= {:.1f} ms: {}\n",
               width, height, rate, latencies.size(), missed, percentile(latencies, 0.5), p99,
               *std::max_element(latencies.begin(), latencies.end()), framePeriod + 5,
               p99 <= framePeriod + 5 ? "met" : "not met");
    if (missed) {
        fmt::print("the missed edits' pictures showed: no fill {} times, the colour before {} times\n",
                   missedShowing[0], missedShowing[1] + missedShowing[2]);
    }

    // ---- 2. Dragging on a canvas while recording ----
    // 50 widgets: the three starters and 47 clocks, whose handlers redraw every tick.
    for (int i = 0; composition->widgets().size() < 50; ++i) {
        auto widget = composition->addWidget(WidgetKind::dateTime);
        if (!widget) break;
        widget->placement().setSize(QSizeF(240, 90));
        widget->placement().setLocation(QPointF((i % 7) * 260, 130 + (i / 7) * 130));
    }
    scene.selectLayoutWidgets({});
    // The recording hides the main window's layout; the editing canvas is
    // driven on a window of its own over the same composition.
    SceneViewModel canvasScene(std::filesystem::path(open.navigation.path().toStdString()) / "Canvas.dat", nullptr);
    CameraPreview preview;
    QObject::connect(model, &RecordingModel::previewImageChanged, &preview, [&] {
        if (const auto& image = model->previewImage()) preview.updateImage(*image);
    });
    preview.updateStatus(CameraPreview::Status::started);
    auto* camera = new CameraViewContainer(&preview);
    camera->setActiveVideoCaptureResolution(Resolution(width, height));
    ArrangeActions arrange(canvasScene, nullptr, nullptr);
    CompositionViewContainer canvas(camera, canvasScene, arrange);
    canvas.resize(1280, 720);
    canvas.setComposition(composition.get());
    canvasScene.setIsLayoutVisible(true);
    canvas.show();
    QApplication::processEvents();
    auto* layer = canvas.canvas()->widgetsLayout();
    const auto& dragged = composition->widgets().back();
    canvasScene.selectLayoutWidgets({dragged->id()});

    if (!spinUntil([&] { return model->previewImage().has_value(); }, 10s)) return 1;
    model->toggleRecording(RecordActionSource::user);
    if (!spinUntil([&] { return model->recordButtonState() == RecordButtonState::started; }, 10s)) {
        fmt::print(stderr, "the recording did not start\n");
        return 1;
    }
    spinUntil([] { return false; }, 500ms);
    const auto droppedBefore = intake.droppedFrames();
    const QPointF start = dragged->placement().position() * layer->modifier();
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, layer->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    };
    send(QEvent::MouseButtonPress, start);
    const auto dragStart = Clock::now();
    auto next = dragStart;
    int moves = 0;
    std::vector<double> moveTimes;
    while (Clock::now() - dragStart < std::chrono::seconds(dragSeconds)) {
        // Back and forth over a third of the picture, at 120 moves a second.
        const double t = std::chrono::duration<double>(Clock::now() - dragStart).count();
        const double swing = std::fmod(t / 2, 1.0);
        const double out = swing < 0.5 ? swing : 1 - swing;
        const auto begin = Clock::now();
        send(QEvent::MouseMove, start + QPointF(600 * out, 200 * out) * layer->modifier());
        QApplication::processEvents();
        moveTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        ++moves;
        next += 8333us;
        while (Clock::now() < next) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(200us);
        }
    }
    send(QEvent::MouseButtonRelease, start);
    const auto droppedDuring = intake.droppedFrames() - droppedBefore;
    spinUntil([] { return false; }, 500ms);
    model->toggleRecording(RecordActionSource::user);
    if (!spinUntil([&] { return model->recordButtonState() == RecordButtonState::stopped; }, 60s)) {
        fmt::print(stderr, "the recording did not stop\n");
        return 1;
    }
    const auto [frames, duration] = probed(model->lastRecordingPath());
    const long expected = long(std::lround(duration * rate));
    fmt::print("dragging 1 of {} widgets for {} s while recording {}x{} at {} fps: {} moves, per move p50 {:.2f} ms, "
               "p99 {:.2f} ms; frames dropped by the engine meanwhile: {}; movie {} frames for {:.2f} s ({} expected); "
               "goal none dropped: {}\n",
               composition->widgets().size(), dragSeconds, width, height, rate, moves, percentile(moveTimes, 0.5),
               percentile(moveTimes, 0.99), droppedDuring, frames, duration, expected,
               droppedDuring == 0 && frames >= expected - 1 ? "met" : "not met");
    coordinator.stop(true);
    spinUntil([] { return false; }, 100ms);
    return 0;
}
