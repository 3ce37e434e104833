// From a console's cue to the picture: the simulated Eos console sends a
// cue-list report on loopback, the Eos handler tracks it and feeds the
// list's widget handler, whose layer the recording engine composites over
// the synthetic camera at 30 fps. Measured from the peer's send to the first
// composited frame (as the preview receives it) that shows the new cue's
// layer, over 200 cue changes sent at random points of the frame period.
// The preview stands for the composited frame only while every frame reaches
// it: the run reports how many frames did, so that a preview that skips
// frames (and so shows a change a frame late) is seen for what it is.
// Goal: p99 within one frame period plus 5 ms.
//
// The widget handler is a stand-in that paints a swatch per cue (red and
// blue in turn, so that YUV rounding cannot blur two cues) with the number
// on it; the Eos cue widget's own text drawing is not part of this figure.
//
// Run inside a private network namespace (it listens on the console's ports):
//   unshare -n -m sh -c 'ip link set lo up; build/bench/bench_EosCueLatencyBench [changes]'
#include "foundation/MainQueue.h"
#include "models/capture/SyntheticCameraCapture.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnectionHandler.h"
#include "families/eos/model/WidgetEosCueHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "support/EosConsolePeer.h"

#include <fmt/format.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int width = 1280;
constexpr int height = 720;
constexpr int rate = 30;
const QRect swatch(40, 40, 240, 72);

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

// Stands in for the Eos cue widget's handler: one layer per cue.
class SwatchHandler : public WidgetEosCueHandler {
public:
    SwatchHandler(std::shared_ptr<CompositionLayerSink> sink, QUuid id) : sink_(std::move(sink)), id_(id) {}
    // When the last layer was handed to the engine.
    std::atomic<Clock::rep> handedAt{0};
    std::int64_t cueList() const override { return 1; }
    void update(std::optional<EosCue> cue, std::function<void()> completion) override {
        auto layer = std::make_shared<CompositionLayer>();
        layer->image = QImage(swatch.size(), QImage::Format_ARGB32_Premultiplied);
        const int number = cue ? cue->number.toInt() : 0;
        layer->image.fill(number % 2 ? QColor(0, 0, 255) : QColor(255, 0, 0));
        QPainter painter(&layer->image);
        painter.setPen(Qt::white);
        painter.drawText(layer->image.rect().adjusted(120, 0, 0, 0), Qt::AlignVCenter,
                         cue ? cue->number : QStringLiteral("-"));
        painter.end();
        layer->frame = swatch;
        handedAt = Clock::now().time_since_epoch().count();
        sink_->updateCompositionLayer(layer, id_, std::move(completion));
    }

private:
    const std::shared_ptr<CompositionLayerSink> sink_;
    const QUuid id_;
};

class Feeds : public ConnectionWidgetFeeds {
public:
    std::shared_ptr<SerialQueue> queue() const override { return queue_; }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const override {
        const auto found = table_.find(connectionId);
        return found == table_.end() ? std::vector<std::shared_ptr<ConnectionWidgetFeed>>{} : found->second;
    }
    void add(const QUuid& connectionId, std::shared_ptr<ConnectionWidgetFeed> feed) {
        queue_->sync([&] { table_[connectionId].push_back(std::move(feed)); });
    }

private:
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::named("app.kestrinhq.Kestrin.WidgetHandlerQueue");
    std::map<QUuid, std::vector<std::shared_ptr<ConnectionWidgetFeed>>> table_;
};

// Which of the two swatch colours the frame shows; -1 for neither.
int shownParity(const QImage& image) {
    if (image.width() <= 0) return -1;
    const int x = (swatch.left() + 30) * image.width() / width;
    const int y = swatch.center().y() * image.height() / height;
    const QColor c = image.pixelColor(x, y);
    if (c.red() > 180 && c.blue() < 80) return 0;
    if (c.blue() > 180 && c.red() < 80) return 1;
    return -1;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("KESTRIN_SUPPORT_DIRECTORY", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    attachMainQueue();
    const int changes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;

    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{rate, 1});
    const auto sink = model.compositionLayerSink();
    const QUuid widgetId = QUuid::createUuid();
    sink->setCompositionHandlerOffsets({{widgetId, 0}}, false);

    const std::string address = test::EosConsolePeer::uniqueLoopbackAddress();
    test::EosConsolePeer peer(address, 3036, test::EosConsolePeer::Framing::packetLength,
                              test::EosConsolePeer::Framing::slip);
    if (!peer.listen()) {
        fmt::print(stderr, "cannot listen on {} (run inside a network namespace with loopback up)\n", address);
        return 1;
    }
    NetworkModel network;
    auto feeds = std::make_shared<Feeds>();
    auto connection = makeEosConnection();
    connection->setHostname(QString::fromStdString(address));
    connection->setEnabled(true);
    const auto swatchHandler = std::make_shared<SwatchHandler>(sink, widgetId);
    feeds->add(connection->id(), swatchHandler);
    auto handler = EosConnectionHandler::make(connection, &network, {}, feeds);
    handler->start();
    if (!spinUntil([&] { return peer.hasClient(test::EosConsolePeer::Link::main); }, 5s)) {
        fmt::print(stderr, "the handler did not connect\n");
        return 1;
    }
    peer.sendShowName(test::EosConsolePeer::Link::main);

    std::atomic<int> shown{-1};
    std::atomic<std::int64_t> previews{0};
    std::atomic<std::int64_t> delivered{0};
    std::atomic<Clock::rep> shownAt{0};
    QObject::connect(&model, &RecordingModel::previewImageChanged, [&] {
        const auto& image = model.previewImage();
        if (!image) return;
        ++previews;
        const int parity = shownParity(*image);
        if (parity != shown.load()) {
            shownAt = Clock::now().time_since_epoch().count();
            shown = parity;
        }
    });

    SyntheticCameraCapture camera(fmt::format("testsrc2=size={}x{}:rate={}", width, height, rate), true);
    camera.start([&model, &delivered](VideoSampleBufferRef sample) {
        ++delivered;
        videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
    });
    if (!spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s)) {
        fmt::print(stderr, "no composited frame\n");
        return 1;
    }

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phase(0, 1000000 / rate);
    std::vector<double> latencies;
    std::vector<double> handOvers; // to the layer's hand-over: the connection's and the widget queue's share
    int missed = 0;
    for (int i = 1; i <= changes; ++i) {
        spinUntil([] { return false; }, std::chrono::milliseconds(phase(random) / 1000 + 40));
        const auto sent = Clock::now();
        peer.sendCue(1, std::to_string(i) + " Go", "Cue " + std::to_string(i), "", 3000, 3000);
        if (!spinUntil([&] { return shown.load() == i % 2; }, 2s)) {
            ++missed;
            continue;
        }
        const auto at = Clock::time_point(Clock::duration(shownAt.load()));
        latencies.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
        const auto handed = Clock::time_point(Clock::duration(swatchHandler->handedAt.load()));
        handOvers.push_back(std::chrono::duration<double, std::milli>(handed - sent).count());
    }
    camera.stop();
    handler->stop();
    videoCaptureQueue()->sync([] {});
    spinUntil([] { return false; }, 100ms); // the last previews on their way to the main thread

    if (latencies.empty()) {
        fmt::print("no cue reached the picture ({} missed)\n", missed);
        return 1;
    }
    const double framePeriod = 1000.0 / rate;
    const double p50 = percentile(latencies, 0.50);
    const double p99 = percentile(latencies, 0.99);
    fmt::print("Eos cue to composited frame, {}x{} at {} fps, {} changes ({} missed): p50 {:.1f} ms, p99 {:.1f} ms, "
               "max {:.1f} ms; goal p99 <= {:.1f} ms: {}\n",
               width, height, rate, latencies.size(), missed, p50, p99,
               *std::max_element(latencies.begin(), latencies.end()), framePeriod + 5,
               p99 <= framePeriod + 5 ? "met" : "not met");
    fmt::print("previews for {} of {} camera frames ({} dropped by the engine)\n", previews.load(), delivered.load(),
               model.intake().droppedFrames());
    fmt::print("of which console to layer hand-over: p50 {:.2f} ms, p99 {:.2f} ms\n", percentile(handOvers, 0.50),
               percentile(handOvers, 0.99));
    return 0;
}
