// Actions timing, a small timed program. Run inside the test namespace (the
// MIDI part needs the JACK server of scripts/test-services):
//   bench_ActionsBench [messages] [rate per second]
// 1. OSC: from a datagram's send to the recorder's call on the main thread,
//    through an OSC actions source and the processor; p50/p99 and loss.
// 2. MTC: a 25 fps quarter-frame stream over JACK into the timecode tracker;
//    the spread of the report intervals around their 40 ms period.
#include "BenchSupport.h"
#include "foundation/MainQueue.h"
#include "models/actions/ActionsControl.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/actions/OSCActionsProcessor.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "models/network/midi/MIDITimecodeTracker.h"
#include "models/network/osc/OSCPacket.h"

#include <QCoreApplication>

#include <RtMidi.h>
#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

using kestrin::bench::argument;
using kestrin::bench::percentile;
using namespace kestrin;
using Clock = std::chrono::steady_clock;

namespace {

class TimingRecorder : public ActionsRecordingControl {
public:
    std::vector<Clock::time_point> calls; // main thread
    bool isRecording() const override { return false; }
    void toggleRecording(RecordActionSource) override { calls.push_back(Clock::now()); }
    void stopRecording(RecordActionSource) override { calls.push_back(Clock::now()); }
    void takeSnapshot() override { calls.push_back(Clock::now()); }
};

void spin(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

void runOSC(int messages, int rate) {
    constexpr std::uint16_t port = 39471;
    auto recorder = std::make_shared<TimingRecorder>();
    OSCActionsProcessor processor;
    processor.setTargets({recorder, {}, {}});
    auto connection = makeOSCActionsConnection();
    connection->setPort(port);
    connection->setInterface("lo");
    connection->setEnabled(true);
    auto handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, {},
                                                     processor.sink({connection->id(), nullptr}));
    handler->start();
    spin(std::chrono::milliseconds(300));

    // Alternating addresses: neither repeat rule drops any of them.
    const auto toggle = encodeOSCPacket(OSCMessage{"/kestrin/record/toggle", {}});
    const auto snapshot = encodeOSCPacket(OSCMessage{"/kestrin/record/snapshot", {}});
    std::vector<Clock::time_point> sent(static_cast<std::size_t>(messages));
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
        auto next = Clock::now();
        for (int i = 0; i < messages; ++i) {
            std::this_thread::sleep_until(next);
            const auto& bytes = (i % 2) ? snapshot : toggle;
            sent[std::size_t(i)] = Clock::now();
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            next += interval;
        }
        ::close(fd);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(messages / rate + 5);
    while (recorder->calls.size() < std::size_t(messages) && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    sender.join();
    spin(std::chrono::milliseconds(200));
    handler->stop();

    const std::size_t got = recorder->calls.size();
    std::vector<double> micros;
    // Loss would shift the pairing; only a loss-free run pairs by index.
    if (got == std::size_t(messages)) {
        for (std::size_t i = 0; i < got; ++i)
            micros.push_back(std::chrono::duration<double, std::micro>(recorder->calls[i] - sent[i]).count());
    }
    fmt::print("OSC actions: {} of {} messages at {}/s reached the recorder; datagram to call p50 {:.0f} us, "
               "p99 {:.0f} us\n",
               got, messages, rate, percentile(micros, 0.5), percentile(micros, 0.99));
}

void runMTC() {
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack);
    service->start();
    if (!service->isStarted()) {
        fmt::print("MTC tracker: no JACK server, skipped\n");
        return;
    }
    auto queue = SerialQueue::make("bench.MIDITimecodeTracker");
    std::mutex mutex;
    std::vector<Clock::time_point> reports;
    auto tracker = MIDITimecodeTracker::make(queue, [&](const std::optional<MIDITimecode>&) {
        std::lock_guard lock(mutex);
        reports.push_back(Clock::now());
    });
    const auto error = service->addManagedInput("bench", "Bench MTC", [&](std::span<const std::uint8_t> m) {
        queue->async([&, bytes = std::vector<std::uint8_t>(m.begin(), m.end())] {
            if (const auto piece = midi::readQuarterFrame(bytes)) tracker->receiveQuarterFrame(*piece);
        });
    });
    if (error) {
        fmt::print("MTC tracker: {}\n", *error);
        return;
    }
    RtMidiOut out(RtMidi::UNIX_JACK, "kestrin-bench-peer");
    bool connected = false;
    for (unsigned i = 0; i < out.getPortCount(); ++i) {
        const auto name = out.getPortName(i);
        if (name.size() >= 9 && name.ends_with(":Bench MTC")) {
            out.openPort(i, "out");
            connected = true;
        }
    }
    if (!connected) {
        fmt::print("MTC tracker: input port not found\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Four seconds at 25 fps: a piece every 10 ms, eight per two frames.
    const auto pieceInterval = std::chrono::milliseconds(10);
    auto next = Clock::now();
    int f = 0, s = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        const std::uint8_t pieces[8] = {std::uint8_t(f & 0x0F), std::uint8_t(0x10 | (f >> 4)),
                                        std::uint8_t(0x20 | (s & 0x0F)), std::uint8_t(0x30 | (s >> 4)),
                                        0x40, 0x50, 0x61, 0x72};
        for (const auto piece : pieces) {
            std::this_thread::sleep_until(next);
            const std::vector<unsigned char> message{0xF1, piece};
            out.sendMessage(&message);
            next += pieceInterval;
        }
        if ((f += 2) >= 25) f -= 25, ++s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    queue->sync([] {});
    service->removeManagedInput("bench");
    std::vector<double> spread;
    {
        std::lock_guard lock(mutex);
        // Reports come at pieces 3 and 7, four pieces (40 ms) apart.
        for (std::size_t i = 1; i < reports.size(); ++i) {
            const double ms = std::chrono::duration<double, std::milli>(reports[i] - reports[i - 1]).count();
            spread.push_back(std::abs(ms - 40.0));
        }
    }
    fmt::print("MTC tracker: {} reports; interval spread around 40 ms p50 {:.2f} ms, p99 {:.2f} ms\n",
               spread.size() + 1, percentile(spread, 0.5), percentile(spread, 0.99));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    attachMainQueue();
    runOSC(argument(argc, argv, 1, 10000), argument(argc, argv, 2, 2000));
    runMTC();
    return 0;
}
