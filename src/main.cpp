#include "app/AppCoordinator.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/Storage.h"
#include "views/main/MainWindow.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/network/Connection.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsLog.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT quit through the event loop, so quitting runs the same
// clean-up as closing the window.
void installTerminationHandlers(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    // First, so that what Qt reports while it starts is in the log as well.
    kestrin::QtMessageLog::install();
    QApplication app(argc, argv);
    kestrin::attachMainQueue();
    QApplication::setApplicationName("Kestrin");
    QApplication::setOrganizationDomain("kestrinhq.app");
    installTerminationHandlers(app);
    kestrin::AppCoordinator coordinator;
    coordinator.loadDeviceSettings();
    coordinator.deviceManager()->startBatteryMonitoring();
    {
        // The show document has no stored recording settings yet, so no show name.
        std::vector<kestrin::ConnectionKind> kinds;
        for (const auto& entry : coordinator.portableSettings()->connections()) {
            if (entry.connection) kinds.push_back(entry.connection->kind());
        }
        kestrin::Log::settingsLoaded("", kinds);
    }

    kestrin::MainWindow window;
    window.show();
    kestrin::postEvent(kestrin::AppEventSeverity::info, kestrin::AppEventCategory::system,
                       kestrin::LocalizedStringResource::plain("EVENT_MESSAGE_SYSTEM_LAUNCH"));
    coordinator.start();
    coordinator.recordingModel()->storage()->startHeartbeat();
    const int code = QApplication::exec();
    kestrin::Log::systemInfo("[Lifecycle] Preparing to quit");
    coordinator.recordingModel()->storage()->cancelHeartbeatOnQueue();
    coordinator.stop();
    kestrin::DeviceSettings::shared().flush();
    kestrin::Log::flush();
    return code;
}
