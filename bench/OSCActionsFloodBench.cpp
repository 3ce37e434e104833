// A peer's OSC actions flood during a 1080p30 recording, through the
// application's own wiring: the coordinator's document listens for OSC
// actions on UDP, and a sender thread sends 1 KB "/kestrin/showname/set"
// alternating with "/kestrin/shownumber/set" (the alternation passes the
// repeat rule). Reports the resident memory's growth during the flood and
// after it, how late the main thread's 10 ms timer ever ran, and the frames
// the recording dropped. Goals: memory within +50 MB, the main thread at
// most 100 ms late, no frame dropped. Run inside a network namespace:
//   bench_OSCActionsFloodBench [seconds, default 60] [messages per second, default 100000]
// CI builds this program but never runs it.
#include "app/AppCoordinator.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/ProcessMemory.h"
#include "support/PacedCaptureSource.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t port = 39371;

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

std::int64_t residentBytes() { return ProcessMemory::residentBytes().value_or(0); }

// The i-th message of the flood: the show name (1 KB) and the show number in turn.
class Flood {
public:
    Flood() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Flood() { ::close(fd_); }
    void send(std::uint64_t i) {
        const bool name = i % 2 == 0;
        const std::int32_t number = std::int32_t(i % 999 + 1);
        const auto datagram =
            name ? encodeOSCPacket(OSCMessage{"/kestrin/showname/set", {OSCArguments::string(filler_ + std::to_string(i))}})
                 : encodeOSCPacket(OSCMessage{"/kestrin/shownumber/set", {OSCArguments::int32(number)}});
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
        if (!name) lastNumber_ = number;
    }
    std::int32_t lastNumber() const { return lastNumber_.load(); }

private:
    const int fd_;
    sockaddr_in to_{};
    const std::string filler_ = std::string(1000, 'n');
    std::atomic<std::int32_t> lastNumber_{0};
};

} // namespace

int main(int argc, char** argv) {
    const auto home = bench::privateHome();
    QtMessageLog::install();
    QGuiApplication app(argc, argv);
    attachMainQueue();
    const int seconds = bench::argument(argc, argv, 1, 60);
    const int rate = bench::argument(argc, argv, 2, 100'000);

    auto coordinator = std::make_unique<AppCoordinator>();
    coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    auto& model = *coordinator->recordingModel();
    model.setStartupDelay(20ms);
    model.setActiveVideoFrameRate(std::pair{30, 1});
    auto* document = coordinator->portableSettings();
    auto source = makeOSCActionsConnection();
    source->setPort(port);
    source->setHostname("127.0.0.1");
    source->setInterface("lo");
    source->setEnabled(true);
    document->setActionsConnections({source});
    coordinator->networkModel()->start();
    if (!bench::spinUntil([&] { return source->info().status() == ConnectionStatus::listening(); }, 5s)) {
        fmt::print(stderr, "the OSC actions source did not listen (run inside a network namespace)\n");
        return 1;
    }
    auto camera = std::make_unique<test::PacedCaptureSource>(model, 1920, 1080, /*withAudio=*/false);
    if (!bench::spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s)) return 1;
    model.toggleRecording(RecordActionSource::user);
    if (!bench::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s)) return 1;
    // Settled: the encoder, the compositor's and the preview's buffers are in place.
    bench::spinFor(3s);
    const auto writer = model.movieWriter();
    const auto dropped = [&] { return (writer ? writer->droppedVideoFrames() : 0) + model.intake().droppedFrames(); };
    const auto droppedBefore = dropped();
    const auto writtenBefore = writer ? writer->writtenVideoFrames() : 0;
    const std::int64_t before = residentBytes();
    const double cpuBefore = bench::processCPUSeconds();

    bench::Lateness lateness;
    lateness.start();
    std::int64_t peak = before;
    {
        Flood sender;
        bench::PacedPeer flood("flood", std::uint64_t(rate), std::chrono::seconds(seconds),
                               [&](std::uint64_t i) { sender.send(i); });
        QElapsedTimer sample;
        sample.start();
        bench::runLoopUntil(
            [&] {
                if (sample.elapsed() >= 250) {
                    peak = std::max(peak, residentBytes());
                    sample.restart();
                }
                return flood.done();
            },
            std::chrono::seconds(seconds + 10));
        const double worstDuring = lateness.worstMilliseconds();
        const std::int64_t atEnd = residentBytes();
        // The flood's own thread stands for the peer: left out.
        const double cpu = bench::processCPUSeconds() - cpuBefore - flood.cpuSeconds();
        // What is left to do is done within a moment; then memory is back.
        bench::spinFor(2s);
        const auto& processor = coordinator->oscActionsProcessor();
        fmt::print("OSC actions flood, {} messages a second for {} s during a 1080p30 recording: {} sent, {} taken by "
                   "the processor, {} dropped before the main thread\n",
                   rate, seconds, flood.sent(), processor.receivedCount(), processor.droppedCount());
        fmt::print("resident memory: {} MB before, peak {:+.1f} MB, {:+.1f} MB at the flood's end, {:+.1f} MB two "
                   "seconds later (goal within +50 MB)\n",
                   before >> 20, double(peak - before) / (1 << 20), double(atEnd - before) / (1 << 20),
                   double(residentBytes() - before) / (1 << 20));
        fmt::print("main thread: at worst {:.1f} ms late during the flood, {:.1f} ms with the wind-down (goal at most "
                   "100 ms); process CPU {:.2f} cores\n",
                   worstDuring, lateness.worstMilliseconds(), cpu / seconds);
        fmt::print("recording: {} frames written during the flood, {} dropped (goal 0); show number now {} (last "
                   "sent {})\n",
                   (writer ? writer->writtenVideoFrames() : 0) - writtenBefore, dropped() - droppedBefore,
                   document->recording().showNumber, sender.lastNumber());
    }
    model.toggleRecording(RecordActionSource::user);
    bench::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s);
    camera.reset();
    coordinator->stop(true);
    bench::spinFor(50ms);
    coordinator.reset();
    return 0;
}
