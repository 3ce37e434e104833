// The connections page over a show with 100 connections: the page as the
// settings window makes it (its list and the detail column with one
// connection selected), laid out at the window's size and painted once
// offscreen, as opening the page shows it. The goal is below 200 ms; the
// figure is printed at the end.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/settings/PortableSettings.h"
#include "views/settings/SettingsPages.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QApplication>
#include <QImage>
#include <QSplitter>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace kestrin;

namespace {

constexpr double goalMs = 200.0;
constexpr std::size_t connectionCount = 100;
double worstMs = 0;
double meanMs = 0;

// A stored show of that many connections of the registered kinds in turn,
// as a file read at start holds them.
void fill(PortableSettings& document) {
    std::vector<EquatableConnection> list;
    const auto kinds = ConnectionTypeRegistry::registeredKinds();
    for (std::size_t i = 0; list.size() < connectionCount && !kinds.empty(); ++i) {
        auto connection = ConnectionTypeRegistry::make(kinds[i % kinds.size()]);
        if (!connection) continue;
        connection->info().setName(QStringLiteral("Console %1 in the booth").arg(i + 1));
        list.push_back({connection});
    }
    document.setConnections(std::move(list));
}

void BM_OpenConnectionsPage(benchmark::State& state) {
    AppCoordinator coordinator;
    coordinator.loadDeviceSettings();
    QTemporaryDir navigation;
    SceneViewModel scene(std::filesystem::path(navigation.path().toStdString()) / "DeviceNavigation.dat", nullptr);
    PortableSettings& document = *coordinator.portableSettings();
    fill(document);
    scene.setSettingsSidebarItem(SettingsRootItem::connections);
    scene.setSettingsConnectionsItems({SettingsConnectionsItem::connection(document.connections()[42].id())});
    SettingsContext context{coordinator, scene, document, coordinator.recordingModel(), coordinator.deviceSettings()};
    const auto* make = SettingsPages::maker(SettingsRootItem::connections);
    if (!make) {
        state.SkipWithError("the connections page is not registered");
        return;
    }
    QImage target(QSize(820, 640), QImage::Format_ARGB32_Premultiplied);
    double totalMs = 0;
    std::int64_t opened = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QSplitter columns;
        const SettingsPageViews views = (*make)(context, &columns);
        columns.addWidget(views.content);
        columns.addWidget(views.detail);
        columns.setSizes({280, 540});
        columns.resize(target.size());
        columns.render(&target);
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++opened;
        benchmark::DoNotOptimize(target.constBits());
    }
    meanMs = opened ? totalMs / double(opened) : 0;
    state.counters["ms_per_open"] = meanMs;
    state.counters["connections"] = double(document.connections().size());
    coordinator.stop(true);
}
BENCHMARK(BM_OpenConnectionsPage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // The page's own models over a private support folder, drawn offscreen.
    QTemporaryDir support;
    if (qEnvironmentVariableIsEmpty("KESTRIN_SUPPORT_DIRECTORY"))
        qputenv("KESTRIN_SUPPORT_DIRECTORY", support.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("connections page with {} connections: {:.1f} ms per open (worst {:.1f} ms), goal below {:.0f} ms: {}\n",
               connectionCount, meanMs, worstMs, goalMs, meanMs < goalMs && worstMs < goalMs ? "met" : "NOT met");
    return 0;
}
