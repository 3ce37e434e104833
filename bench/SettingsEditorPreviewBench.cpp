// The main window's preview while an operator types in the settings window:
// the application as the program assembles it, the synthetic camera's
// frames through the compositor into the main window's preview. First the
// preview alone, then with the settings window open on an Eos connection
// whose host field receives typing in bursts (a key every 40 ms for ten
// keys, then a pause past the edit's quiet interval, so that the handler
// restarts and the show saves while the preview runs). The figures are the
// preview's frames per second (published to the main window, and painted
// there) and its longest gap, each without and with the editor busy. The
// goal: with the editor busy the preview keeps 90 % of its rate and no gap
// is longer than three frames of the camera.
//
// Opens sockets (the connection's handler): run it inside the test
// namespace, e.g. /work/tools/ns-run TREE build/bench/bench_SettingsEditorPreviewBench [seconds]
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/common/FileDialogPicker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "families/eos/views/EosConnectionEditor.h"
#include "views/forms/MultiTextField.h"
#include "views/main/CameraView.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace kestrin;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int cameraRate = 30;
constexpr double goalRateShare = 0.9;
constexpr double goalLongestGapMs = 3 * 1000.0 / cameraRate;

// Spins the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The times of one kind of event, kept while counting is on.
struct Times {
    bool counting = false;
    std::vector<Clock::time_point> at;
    void note() {
        if (counting) at.push_back(Clock::now());
    }
    double perSecond(double seconds) const { return seconds > 0 ? double(at.size()) / seconds : 0; }
    double longestGapMs() const {
        double longest = 0;
        for (std::size_t i = 1; i < at.size(); ++i)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count());
        return longest;
    }
};

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(Times& times) : times_(times) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) times_.note();
        return false;
    }

private:
    Times& times_;
};

struct Phase {
    double published = 0;
    double painted = 0;
    double longestGapMs = 0;
};

// The preview counted for so long, the step run every 40 ms meanwhile.
Phase measure(Times& published, Times& painted, std::chrono::seconds length, const std::function<void()>& step) {
    published.at.clear();
    painted.at.clear();
    published.counting = painted.counting = true;
    Phase phase;
    QTimer ticks;
    ticks.setInterval(40);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (step) step();
    });
    ticks.start();
    QElapsedTimer clock;
    clock.start();
    spinUntil([] { return false; }, length);
    const double seconds = double(clock.elapsed()) / 1000.0;
    ticks.stop();
    published.counting = painted.counting = false;
    phase.published = published.perSecond(seconds);
    phase.painted = painted.perSecond(seconds);
    phase.longestGapMs = published.longestGapMs();
    return phase;
}

void key(QWidget& field, int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&field, &press);
    QCoreApplication::sendEvent(&field, &release);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    // Nothing of this run reaches the real support folder or home.
    qputenv("KESTRIN_SUPPORT_DIRECTORY", (home.path() + QStringLiteral("/Support")).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    if (qEnvironmentVariableIsEmpty(SyntheticCamera::environmentVariable))
        qputenv(SyntheticCamera::environmentVariable,
                QByteArray("testsrc2=size=1280x720:rate=") + QByteArray::number(cameraRate) + ",format=nv12");
    QApplication app(argc, argv);
    const auto length = std::chrono::seconds(bench::argument(argc, argv, 1, 5));

    AppCoordinator coordinator;
    coordinator.loadDeviceSettings();
    coordinator.deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
    SceneViewModel scene(std::filesystem::path(home.path().toStdString()) / "DeviceNavigation.dat", nullptr);
    FileDialogPicker picker(false);
    SettingsDocumentCommands commands(coordinator, picker);
    MainWindow window(coordinator, scene, commands);
    window.resize(1280, 800);
    window.show();
    coordinator.start(false);

    auto* recording = coordinator.recordingModel();
    Times published;
    Times painted;
    QObject::connect(recording, &RecordingModel::previewImageChanged, [&] { published.note(); });
    auto* preview = window.findChild<CameraView*>();
    if (!preview) {
        fmt::print("the main window has no camera preview\n");
        return 1;
    }
    PaintCounter paints(painted);
    preview->installEventFilter(&paints);
    if (!spinUntil([&] { return recording->previewImage().has_value(); }, std::chrono::seconds(20))) {
        fmt::print("the synthetic camera shows no picture in the preview\n");
        return 1;
    }
    // Past the first frames' start-up.
    spinUntil([] { return false; }, std::chrono::seconds(1));

    const Phase alone = measure(published, painted, length, {});

    // The settings window on an Eos connection of the show, its host field focused.
    auto& document = *coordinator.portableSettings();
    const auto eos = document.addConnection(ConnectionKind::eos);
    if (!eos) {
        fmt::print("no Eos connection can be added\n");
        return 1;
    }
    eos->setEnabled(true);
    scene.setSettingsSidebarItem(SettingsRootItem::connections);
    scene.setSettingsConnectionsItems({SettingsConnectionsItem::connection(eos->id())});
    window.menus()->settingsAction()->trigger();
    EosConnectionEditor* editor = nullptr;
    if (!spinUntil(
            [&] {
                auto* settings = window.settingsWindow();
                editor = settings && settings->isVisible() ? settings->findChild<EosConnectionEditor*>() : nullptr;
                return editor != nullptr;
            },
            std::chrono::seconds(10))) {
        fmt::print("the settings window does not show the Eos editor\n");
        return 1;
    }
    // Each edit the connection took from the field.
    int delivered = 0;
    QObject::connect(eos.get(), &ConnectionBase::settingsChanged, [&] { ++delivered; });
    QLineEdit& host = *editor->hostRow()->field()->lineEdit();
    host.setFocus();
    host.end(false);
    // Ten keys (a digit typed, then taken back), then a pause past the quiet interval.
    int tick = 0;
    int keys = 0;
    const int pauseTicks = int((ConnectionBase::interactionInterval + PortableSettings::persistInterval) /
                               std::chrono::milliseconds(40)) + 2;
    const Phase busy = measure(published, painted, length, [&] {
        const int inBurst = tick++ % (10 + pauseTicks);
        if (inBurst >= 10) return;
        if (inBurst % 2 == 0)
            key(host, Qt::Key_2, QStringLiteral("2"));
        else
            key(host, Qt::Key_Backspace, QString());
        ++keys;
    });

    coordinator.stop(true);
    coordinator.networkModel()->stop(true);
    spinUntil([] { return false; }, std::chrono::milliseconds(100));

    const auto line = [](const char* what, const Phase& phase) {
        fmt::print("{:<28} {:6.1f} frames/s published, {:6.1f} painted, longest gap {:6.1f} ms\n", what,
                   phase.published, phase.painted, phase.longestGapMs);
    };
    line("preview alone:", alone);
    line("settings editor busy:", busy);
    fmt::print("{} keys typed into the host field, {} edits reached the connection\n", keys, delivered);
    const double share = alone.published > 0 ? busy.published / alone.published : 0;
    const bool met = share >= goalRateShare && busy.longestGapMs <= goalLongestGapMs && keys > 0 && delivered > 0;
    fmt::print("with the editor busy the preview keeps {:.0f} % of its rate ({} {:.0f} %), longest gap {:.1f} ms ({} "
               "{:.0f} ms)\n",
               share * 100, share >= goalRateShare ? "goal" : "BELOW", goalRateShare * 100, busy.longestGapMs,
               busy.longestGapMs <= goalLongestGapMs ? "goal" : "ABOVE", goalLongestGapMs);
    return met ? 0 : 1;
}
