#include "app/AppCoordinator.h"
#include "app/ModelControl.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/AllocatorSettings.h"
#include "foundation/BundleInfo.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "foundation/SerialQueue.h"
#include "foundation/SupportRoot.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/Storage.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsLog.h"
#include "platform/Logind.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/SingleInstance.h"
#include "views/common/FileDialogPicker.h"
#include "views/common/TestHostWindow.h"
#include "views/crash/Monitoring.h"
#include "views/main/MainWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT reach the event loop through a socket pair and are
// answered there like any other request to quit.
void installTerminationHandlers(QApplication& app, std::function<void()> onSignal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [onSignal = std::move(onSignal)] {
        char byte;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Waits, bounded, until every Bonjour advertisement is withdrawn, so the
// network learns at once that the servers are gone.
void waitForWithdrawnAdvertisements(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (kestrin::DiscoveryService::liveAdvertisements() > 0 && std::chrono::steady_clock::now() < deadline) {
        // The handlers' teardown may post to the main thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Opens a settings document once every model runs, in the one main window.
void openFromOutside(kestrin::AppCoordinator& coordinator, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    coordinator.setOpenUrl(url);
    coordinator.openSettingsFileWhenReady(url);
}

// Everything that lives while the application runs, made and ended inside
// the life of the application object.
int run(QApplication& app, kestrin::SingleInstance& instance, const QStringList& documents) {
    using kestrin::AppCoordinator;
    // ---- Coordinator and crash reporting, before any window ----
    AppCoordinator coordinator;
    kestrin::Monitoring monitoring(AppCoordinator::releaseName(kestrin::BundleInfo::running(), coordinator.buildChannel()),
                                   kestrin::Monitoring::configuredEndpoint());
    monitoring.start();

    // ---- Shared interface state and the document commands ----
    // One scene model for every window, kept for the whole run.
    kestrin::SceneViewModel sceneModel;
    kestrin::FileDialogPicker filePicker;
    kestrin::SettingsDocumentCommands documentCommands(coordinator, filePicker);

    // ---- Termination ----
    AppCoordinator::ApplicationHooks hooks;
    documentCommands.installHooks(hooks);
    // The coordinator's answer is final: quit() would close the windows
    // first, and the main window's close asks about unsaved changes again,
    // which would keep a confirmed quit or a termination signal waiting.
    hooks.terminate = [&coordinator] {
        if (coordinator.shouldTerminate() == AppCoordinator::TerminationReply::terminateNow) QApplication::exit(0);
    };
    coordinator.setApplicationHooks(std::move(hooks));
    // A signal asks like the quit alert's confirmation: a running recording
    // is finished, then the application quits.
    installTerminationHandlers(app, [&coordinator] { coordinator.quit(); });

    coordinator.loadDeviceSettings();
    coordinator.deviceManager()->startBatteryMonitoring();

    // ---- Power: sleep notices, inhibitors, the display-sleep hold ----
    kestrin::Logind logind(QDBusConnection::systemBus());
    kestrin::ScreenSaverInhibitor screenSaver(QDBusConnection::sessionBus(), "Kestrin");
    coordinator.setPowerServices({&logind, &screenSaver});

    // ---- Main window ----
    kestrin::MainMenus::Support support;
    // The maker's support address, unless the environment sets another.
    if (qEnvironmentVariableIsSet("KESTRIN_SUPPORT_EMAIL"))
        support.emailAddress = qEnvironmentVariable("KESTRIN_SUPPORT_EMAIL");
    // The product's web site, where the help page is, unless it is set apart.
    if (qEnvironmentVariableIsSet("KESTRIN_WEB_HOST")) support.webHost = qEnvironmentVariable("KESTRIN_WEB_HOST");
    // Every window carries Kestrin's icon.
    QApplication::setWindowIcon(kestrin::MainWindow::applicationIcon());
    // The window can be neither closed nor minimised: quitting is the Quit
    // command's, answered by the coordinator's quit rules.
    kestrin::MainWindow window(coordinator, sceneModel, documentCommands, std::move(support));
    window.show();
    // The platform's rule: a termination request, answered by the quit rules.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &coordinator, [&coordinator] {
        if (coordinator.shouldTerminateAfterLastWindowClosed()) coordinator.requestTermination();
    });
    // ---- Documents opened from outside: local files only, kept until every
    // model runs, then opened; a later start hands its own over ----
    for (const QString& path : documents) openFromOutside(coordinator, path);
    QObject::connect(&instance, &kestrin::SingleInstance::openRequested, &coordinator,
                     [&coordinator](const QString& path) { openFromOutside(coordinator, path); });
    QObject::connect(&instance, &kestrin::SingleInstance::activateRequested, &window, [&window] {
        window.raise();
        window.activateWindow();
    });

    // ---- Launch steps, once the event loop runs ----
    QTimer::singleShot(0, &coordinator, [&coordinator] {
        coordinator.start(true);
        // Taken from launch when the show keeps the display awake always.
        coordinator.preventDisplaySleep(QStringLiteral("Recording in progress"));
    });
    const int code = QApplication::exec();

    // ---- Quit steps ----
    kestrin::Log::systemInfo("[Lifecycle] Preparing to quit");
    // The desktop rarely tells an application that it went to the
    // background; quitting is where the layout is kept for the next launch.
    sceneModel.saveNavigationState();
    coordinator.recordingModel()->storage()->cancelHeartbeatOnQueue();
    coordinator.stop(true);
    if (auto* recording = coordinator.recordingControl()) recording->stopCapture();
    // Written before the process goes, with any edit still in the debounce.
    coordinator.portableSettings()->saveNow();
    kestrin::DeviceSettings::shared().flush();
    coordinator.allowDisplaySleep();
    // Handlers go now, each withdrawing its advertisement.
    coordinator.networkModel()->stop(true);
    waitForWithdrawnAdvertisements(std::chrono::seconds(2));
    return code;
}

// A process that hosts unit tests: one window with a plain text, and no
// coordinator, model, crash reporter or log.
int runTestHost(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto window = kestrin::makeTestHostWindow();
    window->show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariable("KESTRIN_TEST_HOST") == QLatin1String("1")) return runTestHost(argc, argv);
    kestrin::settleAllocator();
    // A peer or a log reader that goes away is an error on that write, never
    // the end of the show.
    std::signal(SIGPIPE, SIG_IGN);
    // First, so that what Qt reports while it starts is in the log as well.
    kestrin::QtMessageLog::install();
    QApplication app(argc, argv);
    kestrin::attachMainQueue();
    QApplication::setApplicationName("Kestrin");
    QApplication::setApplicationVersion(kestrin::BundleInfo::running().shortVersion.value_or(QString()));
    QApplication::setOrganizationDomain("kestrinhq.app");
    QApplication::setDesktopFileName("kestrin");
    // Closing windows never ends the program by itself: quitting goes
    // through the coordinator, which waits for running services.
    QApplication::setQuitOnLastWindowClosed(false);
    // One application per support folder: a second start hands its
    // documents to the running one and ends, before it touches any file.
    kestrin::SingleInstance instance(QDBusConnection::sessionBus(),
                                     kestrin::SingleInstance::serviceName(kestrin::supportRootDirectory(),
                                                                          kestrin::isSupportRootOverridden()));
    const QStringList documents = kestrin::SingleInstance::documentPaths(QApplication::arguments().mid(1));
    if (!instance.claim()) {
        if (instance.forward(documents)) return 0;
        std::fputs("Kestrin already runs for this support folder and does not answer.\n", stderr);
        return 1;
    }
    const int code = run(app, instance, documents);
    // The queues' threads end while the application object, and the data
    // Qt keeps for each thread, still exist.
    kestrin::SerialQueue::endAllThreads();
    kestrin::Log::writeLeftOutSummaries();
    kestrin::Log::flush();
    return code;
}
