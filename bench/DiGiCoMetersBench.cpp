// A DiGiCo console's 128 input faders moving at 30 Hz during a 1080p30
// recording, through the application's own wiring: the coordinator's DiGiCo
// handler mirrors the tests' fake console, 128 channel widgets (one per
// input) are drawn into the recording, and a sender thread sends every
// thirtieth of a second a bundle with a new level for each of the 128
// faders. Each widget redraws only when its own channel changed. Reports the
// process CPU with the console idle and while the faders move, the frames
// the recording dropped, and how many store changes reached the widgets.
// Goals: no frame dropped, CPU at most 15% above the idle figure. The
// sender thread stands for the console: its own CPU is left out of the
// moving figure. Each phase also lists the CPU by thread: the encoder
// ("movieEncoder" and the unnamed threads, x264's own, beside which only
// the fake console's small receiver goes unnamed) apart from the widgets'
// drawing, the layers' conversion and the compositor. Run inside a
// network namespace:
//   bench_DiGiCoMetersBench [seconds per phase, default 20] [1: widgets without the glow, default 0]
//                           [1: seven strip widgets of 20 slots (every one of the 128 channels) in place of
//                            the channel widgets; 2: one strip of channels 1 to 20 of the 128, default 0]
//                           [rounds of idle and moving phases, default 1]
// The machine may be busy: the rounds alternate idle and moving, and each
// round's ratio stands on its own.
// CI builds this program but never runs it.
#include "app/AppCoordinator.h"
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoConnectionHandler.h"
#include "families/digico/widgets/DiGiCoStripWidget.h"
#include "families/digico/widgets/DiGiCoTextWidgetHandlers.h"
#include "families/digico/widgets/DiGiCoTextWidgets.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"
#include "support/peers/DiGiCoConsolePeer.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int channels = 128;

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

// 128 new fader levels in one bundle.
class Meters {
public:
    explicit Meters(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Meters() { ::close(fd_); }
    void send(std::uint64_t frame) {
        OSCBundle bundle{OSCTimeTag::immediate(), {}};
        for (int n = 1; n <= channels; ++n) {
            const float level = float(-40.0 + 30.0 * std::sin(double(frame) * 0.2 + n));
            bundle.elements.push_back(OSCPacket(OSCMessage{"/Input_Channels/" + std::to_string(n) + "/fader",
                                                           {OSCArguments::float32(level)}}));
        }
        const auto datagram = encodeOSCPacket(OSCPacket(std::move(bundle)));
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }

private:
    const int fd_;
    sockaddr_in to_{};
};

} // namespace

int main(int argc, char** argv) {
    const auto home = bench::privateHome();
    QtMessageLog::install();
    QGuiApplication app(argc, argv);
    attachMainQueue();
    const int seconds = bench::argument(argc, argv, 1, 20);
    const bool plain = bench::argument(argc, argv, 2, 0) != 0;
    const int stripsArgument = bench::argument(argc, argv, 3, 0);
    const bool strips = stripsArgument != 0;
    const bool oneStrip = stripsArgument == 2;
    const int rounds = std::max(1, bench::argument(argc, argv, 4, 1));

    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer console(receivePort);
    console.fill(channels);

    auto coordinator = std::make_unique<AppCoordinator>();
    coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    auto& model = *coordinator->recordingModel();
    model.setStartupDelay(20ms);
    model.setActiveVideoFrameRate(std::pair{30, 1});
    auto* document = coordinator->portableSettings();
    const auto digico = std::dynamic_pointer_cast<DiGiCoConnection>(document->addConnection(ConnectionKind::digico));
    digico->setHostname(QStringLiteral("127.0.0.1"));
    digico->setSendPort(console.port());
    digico->setReceivePort(receivePort);
    digico->setEnabled(true);

    const auto composition = document->composition(document->addComposition(Resolution(1920, 1080)));
    std::vector<std::shared_ptr<Widget>> widgets;
    std::vector<QUuid> order;
    if (strips) {
        // Seven strips of up to twenty input channels each, one under the other.
        const int shown = oneStrip ? int(DiGiCoStripWidget::maximumSlots) : channels;
        for (int first = 1, row = 0; first <= shown; first += int(DiGiCoStripWidget::maximumSlots), ++row) {
            auto strip = DiGiCoStripWidget::make(true, QPointF(10, 10 + row * 150), QSizeF(1900, 140),
                                                 WidgetAlignment::topLeading, true);
            strip->connection()->setConnectionId(digico->id());
            auto settings = strip->settings();
            settings.busType = WidgetDiGiCoBusType::input;
            strip->setSettings(settings);
            strip->slots().front()->setChannelNumber(first);
            while (strip->slots().size() < DiGiCoStripWidget::maximumSlots &&
                   strip->slots().back()->channelNumber() < shown)
                strip->addChannelSlot();
            strip->setComposition(composition.get());
            order.push_back(strip->id());
            widgets.push_back(std::move(strip));
        }
    } else {
        for (int n = 1; n <= channels; ++n) {
            // Eight columns of sixteen strips.
            const QPointF at(10 + ((n - 1) % 8) * 238, 10 + ((n - 1) / 8) * 66);
            auto widget = DiGiCoChannelWidget::make(true, at, QSizeF(230, 60), WidgetAlignment::topLeading, true);
            widget->connection()->setConnectionId(digico->id());
            widget->setChannelNumber(n);
            if (plain) widget->textColor()->setTextBackgroundStyle(WidgetBackground::none);
            widget->setComposition(composition.get());
            order.push_back(widget->id());
            widgets.push_back(std::move(widget));
        }
    }
    composition->setWidgets(widgets);
    composition->setWidgetsZOrder(order);
    document->activateComposition(composition->id(), std::nullopt);

    coordinator->networkModel()->start();
    auto camera = std::make_unique<test::PacedCaptureSource>(model, 1920, 1080, /*withAudio=*/false);
    if (!bench::spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s)) return 1;
    coordinator->compositionModel()->start();
    if (!bench::spinUntil([&] { return digico->info().status() == ConnectionStatus::connected(); }, 10s)) {
        fmt::print(stderr, "the fake console did not answer (run inside a network namespace)\n");
        return 1;
    }
    model.toggleRecording(RecordActionSource::user);
    if (!bench::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s)) return 1;
    // The camera's resolution brought its default composition: ours again.
    document->activateComposition(composition->id(), std::nullopt);
    if (!bench::spinUntil([&] { return coordinator->compositionModel()->handlerCount() >= widgets.size(); }, 10s)) {
        fmt::print(stderr, "the channel widgets were not installed\n");
        return 1;
    }
    coordinator->networkModel()->handlers(ConnectionKind::digico).front()->refreshWidgets();
    // Settled: the mirror is whole, the encoder's buffers are in place.
    bench::spinFor(5s);
    const auto writer = model.movieWriter();
    const auto dropped = [&] { return (writer ? writer->droppedVideoFrames() : 0) + model.intake().droppedFrames(); };

    const auto phase = [&](bool moving) {
        const auto droppedBefore = dropped();
        const auto writtenBefore = writer ? writer->writtenVideoFrames() : 0;
        const double cpuBefore = bench::processCPUSeconds();
        const auto threadsBefore = bench::threadCPUSeconds();
        const auto begin = Clock::now();
        std::uint64_t bundles = 0;
        double console = 0;
        std::map<std::string, double> threadsAfter;
        if (moving) {
            Meters sender(receivePort);
            // Every 1/30 s.
            bench::PacedPeer meters("meters", 30, std::chrono::seconds(seconds),
                                    [&](std::uint64_t frame) { sender.send(frame); });
            bench::runLoopUntil([&] { return meters.done(); }, std::chrono::seconds(seconds + 10));
            bundles = meters.sent();
            console = meters.cpuSeconds();
            threadsAfter = bench::threadCPUSeconds();
        } else {
            bench::spinFor(std::chrono::seconds(seconds));
            threadsAfter = bench::threadCPUSeconds();
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        struct Result {
            double cores;
            std::int64_t dropped;
            std::int64_t written;
            std::uint64_t bundles;
            double console;
            std::string threads;
        };
        return Result{(bench::processCPUSeconds() - cpuBefore - console) / elapsed,
                      std::int64_t(dropped() - droppedBefore),
                      std::int64_t((writer ? writer->writtenVideoFrames() : 0) - writtenBefore),
                      bundles,
                      console / elapsed,
                      bench::threadCores(threadsBefore, threadsAfter, elapsed)};
    };
    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    // What the widgets of channels 1 and 128 show now: their levels move with the console.
    const auto shown = [&] {
        QStringList texts;
        feeds->queue()->sync([&] {
            for (const auto& feed : feeds->feeds(digico->id()))
                if (const auto h = std::dynamic_pointer_cast<DiGiCoChannelWidgetHandler>(feed)) texts << h->text();
        });
        texts.sort();
        return texts.isEmpty() ? QString() : texts.front() + QStringLiteral(" … ") + texts.back();
    };
    fmt::print("{} widget handlers installed\n", coordinator->compositionModel()->handlerCount());
    const auto kind = strips ? fmt::format("{} strip widgets of {} slots in all", widgets.size(),
                                           oneStrip ? int(DiGiCoStripWidget::maximumSlots) : channels)
                             : fmt::format("{} channel widgets ({})", channels, plain ? "no background" : "glow");
    fmt::print("DiGiCo meters, 1080p30 recording with {}, {} s per phase, {} rounds\n", kind, seconds, rounds);
    for (int round = 1; round <= rounds; ++round) {
        const auto idle = phase(false);
        const QString before = shown();
        const auto moving = phase(true);
        if (!strips)
            fmt::print("widgets before the faders moved: {}; after: {}\n", before.toStdString(), shown().toStdString());
        fmt::print("round {}: idle console: process CPU {:.3f} cores, {} frames written, {} dropped\n", round,
                   idle.cores, idle.written, idle.dropped);
        fmt::print("round {}: 128 faders at 30 Hz ({} bundles): process CPU {:.3f} cores (ratio {:.3f}, {:+.1f}% over "
                   "idle, goal at most +15%), {} frames written, {} dropped (goal 0)\n",
                   round, moving.bundles, moving.cores, moving.cores / idle.cores,
                   100.0 * (moving.cores - idle.cores) / idle.cores, moving.written, moving.dropped);
        fmt::print("round {}: threads, idle: {}\n", round, idle.threads);
        fmt::print("round {}: threads, moving: {} (the console's sender, {:.3f}, is left out of the figure above)\n",
                   round, moving.threads, moving.console);
    }

    model.toggleRecording(RecordActionSource::user);
    bench::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s);
    camera.reset();
    coordinator->stop(true);
    bench::spinFor(50ms);
    coordinator.reset();
    return 0;
}
