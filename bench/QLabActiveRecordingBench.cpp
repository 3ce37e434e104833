// What the QLab active-cues widget adds to a recording: the synthetic camera
// at 1080p30 recorded to H.264 for N seconds, once with an active-cues
// handler showing 20 running cues of a 100-cue workspace (an update of the
// active list every second as QLab reports it, ticked by the composition's
// clock as the application ticks it: on its 10 ms grid, paced by the
// recording's frames) and once without, alternated over rounds since other
// programs share the machine. Prints the CPU seconds of each run and the
// ratio with/without.
//
// bench_QLabActiveRecordingBench [seconds per run, 8] [rounds, 3]
#include "BenchSupport.h"
#include "families/qlab/widgets/QLabActiveWidgetHandler.h"
#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/capture/SyntheticCameraCapture.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <thread>

namespace {

using namespace kestrin;
using namespace std::chrono_literals;

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class Host : public WidgetHandlerHost {
public:
    explicit Host(std::shared_ptr<CompositionLayerSink> sink) : sink_(std::move(sink)) {}
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink_; }
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        return WidgetHandlerConnectionCondition::available(ConnectionStatus::connected());
    }

private:
    std::shared_ptr<CompositionLayerSink> sink_;
};

// The workspace's 100 cues; the active list holds the 20 that run.
std::vector<QLabActiveCue> activeCues(QLabCueState::Clock::time_point start) {
    std::vector<QLabActiveCue> cues;
    for (int i = 0; i < 100; ++i) {
        QLabActiveCue cue;
        cue.id = QUuid::createUuid();
        cue.type = i % 3 ? QLabCueType::audio : QLabCueType::video;
        cue.number = QString::number(i + 1);
        cue.name = QStringLiteral("Cue %1 of the evening").arg(i + 1);
        cue.duration = 60.0 + i;
        cue.preWait = 0;
        cue.postWait = 0;
        cue.isBroken = false;
        cue.isRoot = true;
        cue.continueMode = QLabCueContinueMode::autoContinue;
        cue.state = QLabCueState::running(0, 0.01 * (i % 20), 0, start);
        cues.push_back(cue);
    }
    return {cues.begin() + 40, cues.begin() + 60};
}

// KESTRIN_BENCH_NO_TICK=1: the rows without the clock, to tell the cost of
// compositing the rows from that of redrawing their timings.
const bool ticks = qgetenv("KESTRIN_BENCH_NO_TICK") != "1";
// KESTRIN_BENCH_EVERY_TICK=1: a tick at every 10 ms, frames or not (the
// clock of a composition that is not recording), as a harder case.
const bool everyTick = qgetenv("KESTRIN_BENCH_EVERY_TICK") == "1";

double run(bool withWidget, int seconds) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{30, 1});
    auto sink = model.compositionLayerSink();
    const QUuid id = QUuid::createUuid();
    sink->setCompositionHandlerOffsets({{id, 0}}, false);
    auto host = std::make_shared<Host>(sink);
    std::shared_ptr<QLabActiveWidgetHandler> handler;
    if (withWidget) {
        WidgetTextFormatData format;
        format.formatterText = QStringLiteral("%03 %04");
        QLabActiveWidgetData data;
        data.showTypeIcon = data.showContinueModeIcon = true;
        widgetHandlerQueue()->sync([&] {
            handler = std::make_shared<QLabActiveWidgetHandler>(WidgetData{id, QPointF(60, 60), QSizeF(600, 900)},
                                                                format, WidgetPlatformColors{Qt::white, {}, {}},
                                                                WidgetConnectionData{QUuid::createUuid()}, data,
                                                                Resolution(1920, 1080), host);
            handler->applyConnectionCondition(
                WidgetHandlerConnectionCondition::available(ConnectionStatus::connected()));
        });
    }
    SyntheticCameraCapture camera("testsrc2=size=1920x1080:rate=30", true);
    camera.start([&model](VideoSampleBufferRef sample) {
        videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
    });
    spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s);
    const double before = bench::processCPUSeconds();
    model.toggleRecording(RecordActionSource::user);
    spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s);
    const auto start = QLabCueState::Clock::now();
    const auto cues = activeCues(start);
    // The composition model's clock: each tick on the handler queue, the
    // next wake-up only once it is done.
    const auto heartbeat = DateTimeHeartbeat::make();
    if (handler && ticks && !everyTick) {
        heartbeat->setFramePace(sink->framePace());
        heartbeat->setTick([handler](std::function<bool()> isCurrent, std::function<void()> done) {
            widgetHandlerQueue()->async([handler, isCurrent = std::move(isCurrent), done = std::move(done)] {
                if (isCurrent()) handler->tick(std::chrono::system_clock::now());
                done();
            });
        });
        heartbeat->setEnabled(true);
        heartbeat->start();
    }
    QElapsedTimer wall;
    wall.start();
    qint64 lastUpdate = -1000;
    while (wall.elapsed() < seconds * 1000) {
        if (handler) {
            if (wall.elapsed() - lastUpdate >= 1000) {
                lastUpdate = wall.elapsed();
                widgetHandlerQueue()->async([handler, cues] { handler->update(cues); });
            }
            if (ticks && everyTick)
                widgetHandlerQueue()->async([handler] { handler->tick(std::chrono::system_clock::now()); });
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(10ms);
    }
    heartbeat->stop();
    model.toggleRecording(RecordActionSource::user);
    spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 120s);
    const double cpu = bench::processCPUSeconds() - before;
    camera.stop();
    videoCaptureQueue()->sync([] {});
    widgetHandlerQueue()->sync([] {});
    return cpu;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = bench::argument(argc, argv, 1, 8);
    const int rounds = bench::argument(argc, argv, 2, 3);
    // KESTRIN_BENCH_SIDE=with or without: that side alone, once (for a profiler).
    if (const auto side = qgetenv("KESTRIN_BENCH_SIDE"); !side.isEmpty()) {
        fmt::print("{}: {:.2f} s CPU\n", side.toStdString(), run(side == "with", seconds));
        return 0;
    }
    double with = 0, without = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first, so a neighbour's burst falls on both.
        const bool widgetFirst = round % 2 == 1;
        const double a = run(widgetFirst, seconds);
        const double b = run(!widgetFirst, seconds);
        const double w = widgetFirst ? a : b;
        const double o = widgetFirst ? b : a;
        with += w;
        without += o;
        fmt::print("round {}: with the widget {:.2f} s CPU, without {:.2f} s, ratio {:.3f}\n", round + 1, w, o, w / o);
    }
    fmt::print("total: with {:.2f} s, without {:.2f} s, ratio {:.3f} ({:+.1f}%)\n", with, without, with / without,
               (with / without - 1) * 100);
    return 0;
}
