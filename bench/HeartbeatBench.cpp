// The clock's cost: a composition model ticking 20 clock handlers for 10 s
// (process CPU time, ticks, wake-ups), and the same model with only text
// handlers, which must never wake. A small timed program; prints one line per
// run and fails when the model without clock handlers woke.
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QGuiApplication>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

using namespace kestrin;

namespace {

// Counts text changes, not calls to tick(). All ClockHandler objects share it and run() zeroes it,
// so each Result covers one run.
std::atomic<long> ticks{0};

// A clock handler that formats its text and, like a real one, only counts a
// render when the text changed.
class ClockHandler : public WidgetHandler, public WidgetDateTimeHandler {
public:
    using WidgetHandler::WidgetHandler;
    void tick(std::chrono::system_clock::time_point date) override {
        // Integer division drops the last millisecond digit. With 61239 ms since the epoch this
        // gives 6123, which formats as 01:01.23; minutes wrap to 00 after an hour.
        const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count() / 10;
        std::string text = fmt::format("{:02}:{:02}.{:02}", (hundredths / 6000) % 60, (hundredths / 100) % 60, hundredths % 100);
        // Two ticks inside the same hundredth give the same text and count once. The first tick
        // counts, because last_ starts empty.
        if (text != last_) {
            last_ = std::move(text);
            ++ticks;
        }
    }

private:
    std::string last_;
};

class Probe : public Widget {
public:
    // Both parts carry the same id and exist before linkParts() is called, since common() and
    // placement() dereference these pointers.
    explicit Probe(bool clock) : clock_(clock) {
        const QUuid id = QUuid::createUuid();
        common_ = std::make_unique<WidgetCommon>(id, WidgetKind::dateTime, QStringLiteral("Clock"), true, true);
        placement_ = std::make_unique<WidgetPlacement>(id, QPointF(0, 0), QSizeF(480, 240));
        linkParts();
    }
    WidgetKind kind() const override { return WidgetKind::dateTime; }
    WidgetCommon& common() override { return *common_; }
    WidgetPlacement& placement() override { return *placement_; }
    nlohmann::ordered_json encode() const override { return nlohmann::ordered_json::object(); }
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> host) override {
        // Only this choice separates the two runs. The plain handler doesn't derive from
        // WidgetDateTimeHandler, so it has no tick() to call, although kind() still reports
        // dateTime.
        if (clock_) return std::make_shared<ClockHandler>(data, resolution, std::move(host));
        return std::make_shared<WidgetHandler>(data, resolution, std::move(host));
    }
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution&) override {
        return {data.id, [](WidgetHandler&) {}};
    }

private:
    bool clock_;
    std::unique_ptr<WidgetCommon> common_;
    std::unique_ptr<WidgetPlacement> placement_;
};

// Sums the CPU time of all threads in the process, so work off the main thread counts and sleeping
// doesn't. Only the difference between two readings is used.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Result {
    double cpu;
    long ticks;
    std::uint64_t wakes;
};

Result run(bool clocks, std::chrono::seconds duration) {
    std::vector<std::shared_ptr<Widget>> widgets;
    for (int i = 0; i < 20; ++i) widgets.push_back(std::make_shared<Probe>(clocks));
    Composition composition(nullptr, QSizeF(1920, 1080), widgets, {}, {});
    Composition* active = &composition;
    // The hook captures active by reference, so active and composition are declared before model
    // and outlive this local.
    auto model = CompositionModel::make(nullptr, nullptr,
                                                    CompositionModelHooks{[&] { return active; }, {}, {}, {}});
    ticks = 0;
    model->start();
    const double before = cpuSeconds();
    const auto end = std::chrono::steady_clock::now() + duration;
    // The deadline is checked once per pass, so a run can overshoot by about one pass. The cost of
    // this polling is part of both runs' CPU figures.
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Read before stop(), which keeps shutdown work out of the measurement.
    const double cpu = cpuSeconds() - before;
    const auto wakes = model->heartbeat()->wakeCount();
    model->stop();
    return {cpu, ticks.load(), wakes};
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, because the platform plugin is chosen
    // there. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto seconds = std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 10);
    const Result clocks = run(true, seconds);
    // The percentage is relative to one core: 0.25 s of CPU over 10 s prints 2.50 %.
    fmt::print("20 clock widgets, {} s: {:.3f} s CPU ({:.2f} %), {} wake-ups, {} text changes\n", seconds.count(),
               clocks.cpu, 100 * clocks.cpu / double(seconds.count()), clocks.wakes, clocks.ticks);
    const Result idle = run(false, seconds);
    fmt::print("20 text widgets, {} s: {:.3f} s CPU, {} wake-ups\n", seconds.count(), idle.cpu, idle.wakes);
    return idle.wakes == 0 ? 0 : 1;
}
