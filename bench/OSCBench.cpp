// OSC decode throughput on typical console traffic, ours against liblo's
// lo_message_deserialise on the same bytes, in like-for-like pairs: the
// owning decodes against liblo's copying one, and the in-place view against
// oscpack's in-place ReceivedMessage, each reading every value. Run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true so
// that the sides alternate in rounds. And how late held bundles are
// released against their time tags (at the first of the re-checks, 20 ms
// apart, at or after the tag: up to one period late by design), what holding
// them costs in CPU, and that a processor with nothing held wakes no thread.
#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCBundleProcessor.h"
#include "models/network/osc/OSCPacket.h"
#include "models/network/osc/OSCPacketView.h"

#include <benchmark/benchmark.h>

#include <lo/lo.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <mutex>
#include <random>
#include <string_view>

namespace {

using namespace kestrin;
using namespace std::chrono_literals;

std::vector<std::vector<std::uint8_t>> consoleMessages() {
    const std::vector<OSCMessage> messages{
        {"/eos/out/active/chan", {OSCArguments::string("101 [100] Cyc Blue @ 75 Full")}},
        {"/eos/out/active/cue/1/23", {OSCArguments::float32(0.42f)}},
        {"/eos/out/softkey/3", {OSCArguments::string("Sneak")}},
        {"/eos/fader/1/4", {OSCArguments::float32(0.5f)}},
        {"/cue/12/go", {}},
        {"/kestrin/cuelight/3", {OSCArguments::float32(1.0f)}},
        {"/eos/out/event/cue/1/23/fire", {OSCArguments::int32(1), OSCArguments::string("Act 1 open")}},
        {"/d3/showcontrol/trackposition", {OSCArguments::string("00:01:02.10"), OSCArguments::float64(62.4)}},
    };
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const auto& message : messages) {
        bytes.push_back(encodeOSCPacket(message));
    }
    return bytes;
}

void BM_DecodeKestrin(benchmark::State& state) {
    const auto messages = consoleMessages();
    for (auto _ : state) {
        for (const auto& bytes : messages) {
            auto packet = decodeOSCPacket(bytes);
            benchmark::DoNotOptimize(packet);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeKestrin);

// What the receive path does: check the packet and read every argument in
// place, with no owning copy.
void BM_DecodeKestrinView(benchmark::State& state) {
    const auto messages = consoleMessages();
    for (auto _ : state) {
        for (const auto& bytes : messages) {
            auto packet = viewOSCPacket(bytes);
            if (packet && !packet->isBundle()) {
                const auto message = packet->message();
                benchmark::DoNotOptimize(message.addressPattern().data());
                for (const auto argument : message) {
                    benchmark::DoNotOptimize(argument.bytes().data());
                }
            }
            benchmark::DoNotOptimize(packet);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeKestrinView);

void BM_DecodeLiblo(benchmark::State& state) {
    auto messages = consoleMessages();
    for (auto _ : state) {
        for (auto& bytes : messages) {
            int result = 0;
            lo_message message = lo_message_deserialise(bytes.data(), bytes.size(), &result);
            benchmark::DoNotOptimize(message);
            lo_message_free(message);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeLiblo);

// The like-for-like pair: each decoder reads every value by its type tag, so
// both byte-swap every number and find every string.
void BM_DecodeKestrinViewReadAll(benchmark::State& state) {
    const auto messages = consoleMessages();
    for (auto _ : state) {
        for (const auto& bytes : messages) {
            const auto packet = viewOSCPacket(bytes);
            if (!packet || packet->isBundle()) continue;
            const auto message = packet->message();
            benchmark::DoNotOptimize(message.addressPattern().data());
            for (const auto argument : message) {
                switch (argument.typeTag()) {
                case 'i': benchmark::DoNotOptimize(argument.asInt32()); break;
                case 'f': benchmark::DoNotOptimize(argument.asFloat32()); break;
                case 'd': benchmark::DoNotOptimize(argument.asFloat64()); break;
                case 'h': benchmark::DoNotOptimize(argument.asInt64()); break;
                case 's':
                case 'S': benchmark::DoNotOptimize(argument.asString()); break;
                default: benchmark::DoNotOptimize(argument.bytes().data());
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeKestrinViewReadAll);

void BM_DecodeLibloReadAll(benchmark::State& state) {
    auto messages = consoleMessages();
    for (auto _ : state) {
        for (auto& bytes : messages) {
            int result = 0;
            lo_message message = lo_message_deserialise(bytes.data(), bytes.size(), &result);
            if (!message) continue;
            const char* types = lo_message_get_types(message);
            lo_arg** argv = lo_message_get_argv(message);
            const int count = lo_message_get_argc(message);
            for (int i = 0; i < count; ++i) {
                switch (types[i]) {
                case 'i': benchmark::DoNotOptimize(argv[i]->i); break;
                case 'f': benchmark::DoNotOptimize(argv[i]->f); break;
                case 'd': benchmark::DoNotOptimize(argv[i]->d); break;
                case 'h': benchmark::DoNotOptimize(argv[i]->h); break;
                case 's':
                case 'S': benchmark::DoNotOptimize(std::string_view(&argv[i]->s)); break;
                default: benchmark::DoNotOptimize(argv[i]);
                }
            }
            lo_message_free(message);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeLibloReadAll);

// The in-place peer of the view: oscpack checks the packet and reads each
// argument where it lies, as the view does.
void BM_DecodeOscpackReadAll(benchmark::State& state) {
    const auto messages = consoleMessages();
    for (auto _ : state) {
        for (const auto& bytes : messages) {
            try {
                const osc::ReceivedPacket packet(reinterpret_cast<const char*>(bytes.data()),
                                                 bytes.size());
                if (packet.IsBundle()) continue;
                const osc::ReceivedMessage message(packet);
                benchmark::DoNotOptimize(message.AddressPattern());
                for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
                    switch (argument->TypeTag()) {
                    case 'i': benchmark::DoNotOptimize(argument->AsInt32Unchecked()); break;
                    case 'f': benchmark::DoNotOptimize(argument->AsFloatUnchecked()); break;
                    case 'd': benchmark::DoNotOptimize(argument->AsDoubleUnchecked()); break;
                    case 'h': benchmark::DoNotOptimize(argument->AsInt64Unchecked()); break;
                    case 's': benchmark::DoNotOptimize(std::string_view(argument->AsStringUnchecked())); break;
                    case 'S': benchmark::DoNotOptimize(std::string_view(argument->AsSymbolUnchecked())); break;
                    default: benchmark::DoNotOptimize(argument->TypeTag());
                    }
                }
            } catch (const osc::Exception&) {
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(BM_DecodeOscpackReadAll);

// Records how late each bundle message reaches the handler's own queue, where
// a connection acts on it, and how late the processor released it.
// handOn: the released messages also go on to the handler's queue (the hop a
// connection makes); without it the probe stops at the release.
class LatenessProbe : public OSCBundleCapableHandler {
public:
    explicit LatenessProbe(bool handOn)
        : handOn_(handOn), queue_(SerialQueue::make("bench.latenessProbe", SerialQueue::Kind::ownThread)),
          processor_(false, {}, queue_.get()) {}
    OSCBundleProcessor& bundleProcessor() override { return processor_; }
    void handleBundleMessages(std::vector<OSCMessage> messages) override {
        const auto now = std::chrono::system_clock::now();
        {
            std::lock_guard lock(mutex_);
            for (const auto& message : messages) released_.push_back(latenessOf(message, now));
            if (!handOn_ && released_.size() == expected_) done_.notify_all();
        }
        if (handOn_) OSCBundleCapableHandler::handleBundleMessages(std::move(messages));
    }
    struct Lateness {
        std::vector<double> released;
        std::vector<double> handled;
    };
    // Set before the bundles go out, so the waiting thread is woken once,
    // not for every message.
    // The records are reserved too: growing them amid the releases would
    // charge the holding for the benchmark's own bookkeeping.
    void expect(std::size_t count) {
        std::lock_guard lock(mutex_);
        expected_ = count;
        released_.reserve(count);
        handled_.reserve(count);
    }
    // As the transport does: bundles are decoded on the handler's queue (so
    // their memory is its thread's, and is let go there when released),
    // and handed to the processor from there.
    std::vector<OSCBundle> makeOnHandlerQueue(const std::function<std::vector<OSCBundle>()>& make) {
        std::vector<OSCBundle> bundles;
        queue_->sync([&] { bundles = make(); });
        return bundles;
    }
    void processOnHandlerQueue(std::vector<OSCBundle> bundles) {
        queue_->async([this, bundles = std::move(bundles)]() mutable {
            for (auto& bundle : bundles) processor_.process(std::move(bundle));
            bundles.clear();
        });
    }
    Lateness waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, 5s, [&] { return (handOn_ ? handled_.size() : released_.size()) >= count; });
        Lateness out{std::move(released_), std::move(handled_)};
        released_.clear();
        handled_.clear();
        return out;
    }

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return queue_; }
    void handleOSCMessage(const OSCMessage& message) override {
        const auto now = std::chrono::system_clock::now();
        std::lock_guard lock(mutex_);
        handled_.push_back(latenessOf(message, now));
        if (handled_.size() == expected_) done_.notify_all();
    }

private:
    static double latenessOf(const OSCMessage& message, std::chrono::system_clock::time_point now) {
        const auto tag = OSCTimeTag::fromRaw(static_cast<std::uint64_t>(*OSCArguments::asInt64(message.arguments[0])));
        return std::chrono::duration<double, std::milli>(now - tag.timePoint()).count();
    }

    const bool handOn_;
    std::shared_ptr<SerialQueue> queue_;
    OSCBundleProcessor processor_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<double> released_;
    std::vector<double> handled_;
    std::size_t expected_ = 0;
};

void reportLateness(benchmark::State& state, const char* prefix, std::vector<double> all) {
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(q * all.size()))]; };
    const std::string name(prefix);
    state.counters[name + "_p50_ms"] = at(0.50);
    state.counters[name + "_p99_ms"] = at(0.99);
    state.counters[name + "_max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters[name + "_early_ms"] = all.empty() ? 0.0 : std::min(0.0, all.front());
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The whole process's context switches and page faults so far: a wake-up
// more per bundle, or memory first touched, shows here.
struct Switches {
    long switches = 0;
    long faults = 0;
    static Switches now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {usage.ru_nvcsw + usage.ru_nivcsw, usage.ru_minflt + usage.ru_majflt};
    }
    Switches operator-(const Switches& earlier) const { return {switches - earlier.switches, faults - earlier.faults}; }
    Switches& operator+=(const Switches& more) {
        switches += more.switches;
        faults += more.faults;
        return *this;
    }
};

void reportSwitches(benchmark::State& state, const Switches& first, const Switches& all, std::size_t bundles) {
    if (state.range(1)) return; // the load threads' switches would be counted too
    state.counters["first_bundles_switches"] = double(first.switches);
    state.counters["first_bundles_faults"] = double(first.faults);
    state.counters["switches_per_bundle"] = double(all.switches) / double(std::max<std::size_t>(bundles, 1));
}

// Spinning threads that keep every core busy while they live, for lateness
// under load.
class Load {
public:
    explicit Load(int threads) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(spin_++);
            });
    }
    ~Load() {
        stop_ = true;
        for (auto& worker : workers_) worker.join();
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> spin_{0};
    std::vector<std::thread> workers_;
};

int loadThreads(const benchmark::State& state) {
    return state.range(1) ? static_cast<int>(std::thread::hardware_concurrency()) : 0;
}

// Time tags now + 0..500 ms, as a show controller sends them ahead.
std::vector<OSCTimeTag> aheadTags(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> offsetUs(0, 500'000);
    std::vector<OSCTimeTag> tags;
    const auto now = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < count; ++i)
        tags.push_back(OSCTimeTag::fromTimePoint(now + std::chrono::microseconds(offsetUs(random))));
    return tags;
}

// Lateness of the release against the time tag, and the whole process's CPU
// per bundle (the queue's thread included, the benchmark's own thread is
// almost idle), the processor's first 16 bundles included. range(0): bundles
// per round; range(1): 1 to keep every core busy meanwhile; range(2): 1 to
// hand the messages on to the handler's queue as a connection does. A
// release is up to one re-check period (20 ms) late by design, and never
// early (released_early_ms stays 0). After the rounds the quiet run also
// counts the process's context switches over half a second with nothing
// held: the benchmark's own sleep, and no re-check.
void BM_HeldBundleLateness(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Load load(loadThreads(state));
    auto probe = std::make_shared<LatenessProbe>(state.range(2) != 0);
    probe->bundleProcessor().setDelegate(probe);
    std::mt19937 random(7);
    std::vector<double> released;
    std::vector<double> handled;
    double cpu = 0;
    std::size_t bundles = 0;
    Switches switches, firstSwitches;
    // A processor's first bundles, reported on their own as well. The same 16
    // again after the rounds tell what 16 such sparse bundles cost a
    // processor that has run a while.
    constexpr std::size_t sparse = 16;
    const auto sixteenSparse = [&] {
        auto made = probe->makeOnHandlerQueue([] {
            std::vector<OSCBundle> bundles;
            const auto now = std::chrono::system_clock::now();
            for (std::size_t i = 0; i < sparse; ++i) {
                const auto tag = OSCTimeTag::fromTimePoint(now + std::chrono::milliseconds(5 * (i + 1)));
                bundles.push_back(
                    OSCBundle{tag, {OSCMessage{"/go", {OSCArguments::int64(static_cast<std::int64_t>(tag.raw()))}}}});
            }
            return bundles;
        });
        probe->expect(sparse);
        const auto switchesBefore = Switches::now();
        const double before = processCpuMs();
        probe->processOnHandlerQueue(std::move(made));
        probe->waitFor(sparse);
        return std::pair{processCpuMs() - before, Switches::now() - switchesBefore};
    };
    {
        const auto [spent, used] = sixteenSparse();
        firstSwitches = used;
        switches += used;
        if (!state.range(1)) state.counters["first_bundles_cpu_ms"] = spent;
        cpu += spent;
        bundles += sparse;
    }
    for (auto _ : state) {
        // Made before the clock starts: the decoder's work is not the holding's.
        const auto tags = aheadTags(random, count);
        auto round = probe->makeOnHandlerQueue([&] {
            std::vector<OSCBundle> made;
            for (const auto& tag : tags)
                made.push_back(
                    OSCBundle{tag, {OSCMessage{"/go", {OSCArguments::int64(static_cast<std::int64_t>(tag.raw()))}}}});
            return made;
        });
        probe->expect(count);
        const auto switchesBefore = Switches::now();
        const double before = processCpuMs();
        probe->processOnHandlerQueue(std::move(round));
        auto lateness = probe->waitFor(count);
        cpu += processCpuMs() - before;
        switches += Switches::now() - switchesBefore;
        bundles += count;
        released.insert(released.end(), lateness.released.begin(), lateness.released.end());
        handled.insert(handled.end(), lateness.handled.begin(), lateness.handled.end());
    }
    if (!state.range(1)) {
        state.counters["later_bundles_cpu_ms"] = sixteenSparse().first;
        const auto before = Switches::now();
        std::this_thread::sleep_for(500ms);
        state.counters["idle_switches"] = double((Switches::now() - before).switches);
    }
    reportLateness(state, "released", std::move(released));
    reportLateness(state, "handled", std::move(handled));
    // The load threads' CPU is in the process figure too; only the quiet run
    // gives a CPU figure to compare.
    if (!state.range(1)) state.counters["cpu_per_bundle_ms"] = cpu / double(std::max<std::size_t>(bundles, 1));
    reportSwitches(state, firstSwitches, switches, bundles);
}
BENCHMARK(BM_HeldBundleLateness)
    ->Args({500, 0, 0})
    ->Args({500, 1, 0})
    ->Args({500, 0, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
