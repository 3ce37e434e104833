// The coordinator's shell: build information, quit and shut-down, sleep and
// wake, and the display-sleep and activity holds.
#include "app/AppCoordinator.h"

#include "app/CompositionModelControl.h"
#include "app/RecordingSettingsDocumentAdapter.h"
#include "foundation/MainQueue.h"
#include "models/device/DeviceLog.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "platform/CrashReporter.h"
#include "platform/Logind.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QRegularExpression>

namespace kestrin {

namespace {

const char* const displaySleepReason = "Recording in progress";
const char* const activityReason = "Listening for entertainment messages.";
const char* const applicationName = "Kestrin";

} // namespace

// ============================================================================
// Build information
// ============================================================================

AppCoordinator::BuildChannel AppCoordinator::BuildChannel::from(const QString& channel, std::int64_t number) {
    const QString name = channel.toLower();
    if (name == QLatin1String("beta")) return beta(number);
    if (name == QLatin1String("release")) return release(number);
    return release();
}

AppCoordinator::BuildChannel AppCoordinator::BuildChannel::read(const std::optional<QString>& channelText) {
    if (!channelText) return release();
    const QStringList components = channelText->split('.');
    const std::int64_t number = components.size() >= 2 ? parseBuildInteger(components[1]).value_or(0) : 0;
    return from(components[0], number);
}

std::optional<QString> AppCoordinator::buildDateFrom(const char* buildDate) {
    if (!buildDate || *buildDate == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(buildDate);
}

std::optional<QDateTime> AppCoordinator::parseBuildDate(const QString& text) {
    // Qt alone would take a date without a time; the internet form needs both
    // and a zone.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

QString AppCoordinator::displayVersion(const QString& marketingVersion, const BuildChannel& channel) {
    if (channel.kind == BuildChannel::Kind::release) return marketingVersion;
    return marketingVersion + QStringLiteral(" Beta ") + QString::number(channel.number);
}

QString AppCoordinator::displayVersion() const {
    return displayVersion(BundleInfo::running().shortVersion.value_or(QString()), buildChannel_);
}

std::optional<QString> AppCoordinator::releaseName(const BundleInfo& info, const BuildChannel& channel) {
    if (!info.bundleVersion || !parseBuildInteger(*info.bundleVersion)) return std::nullopt;
    const QString marker = channel.kind == BuildChannel::Kind::release ? QStringLiteral("-release.")
                                                                        : QStringLiteral("-beta.");
    return info.shortVersion.value_or(QString()) + marker + QString::number(channel.number);
}

// ============================================================================
// Quit and shut-down
// ============================================================================

void AppCoordinator::setActiveServices(unsigned services) {
    const bool changed = services != activeServices_;
    activeServices_ = services;
    if (changed) Q_EMIT activeServicesChanged();
    finishPendingTermination();
}

void AppCoordinator::setServiceRunning(ServicesRunning service, bool running) {
    setActiveServices(running ? (activeServices_ | unsigned(service)) : (activeServices_ & ~unsigned(service)));
}

void AppCoordinator::setTerminationCompletion(TerminationCompletion completion) {
    if (terminationCompletion_ == completion) return;
    terminationCompletion_ = completion;
    Q_EMIT terminationCompletionChanged();
}

bool AppCoordinator::shouldTerminateAfterLastWindowClosed() const {
    if (status_ == allModelsRunning) return true;
    if (!deviceSettings_) return false;
    // The set holds the steps still due. Completing either step (accepting
    // the licence) clears both, and a newer build trades the first-launch
    // step for the new-version one only where an earlier build ran here: a
    // step has been completed exactly when the first-launch one is not due.
    return !deviceSettings_->onboarding().contains(DeviceSettings::Onboarding::firstLaunch);
}

AppCoordinator::TerminationReply AppCoordinator::shouldTerminate() {
    if (activeServices_ == 0) return TerminationReply::terminateNow;
    if (isServiceRunning(ServicesRunning::recording)) {
        setAlert(AlertType::quit());
        return TerminationReply::cancel;
    }
    setTerminationCompletion(TerminationCompletion::quit);
    networkModel_->stop(false);
    return TerminationReply::cancel;
}

void AppCoordinator::requestTermination() {
    if (hooks_.terminate) hooks_.terminate();
}

// A running recording is finished first; the network stops after it.
void AppCoordinator::stopServicesForTermination() {
    QPointer<AppCoordinator> self(this);
    auto stopNetwork = [self] {
        if (self) self->networkModel_->stop(false);
    };
    if (recordingControl_) {
        recordingControl_->stopRecording(stopNetwork);
    } else {
        stopNetwork();
    }
}

void AppCoordinator::quit() {
    if (activeServices_ == 0) {
        if (hooks_.terminate) hooks_.terminate();
        return;
    }
    setTerminationCompletion(TerminationCompletion::quit);
    stopServicesForTermination();
}

void AppCoordinator::shutDown() {
    if (activeServices_ == 0) {
        scheduleDelayedShutDown();
        return;
    }
    setTerminationCompletion(TerminationCompletion::shutdown);
    stopServicesForTermination();
}

void AppCoordinator::requestShutDown() {
    postToMain(this, [this] { shutDown(); });
}

void AppCoordinator::finishPendingTermination() {
    if (!terminationCompletion_) return;
    switch (*terminationCompletion_) {
    case TerminationCompletion::quit:
        if (hooks_.terminate) hooks_.terminate();
        break;
    case TerminationCompletion::shutdown:
        // Never ask for a power-off while a service still runs: nothing on
        // this system would stop it in the middle of a recording.
        if (activeServices_ == 0) scheduleDelayedShutDown();
        break;
    }
}

void AppCoordinator::scheduleDelayedShutDown() {
    if (shutDownTimer_ && shutDownTimer_->isActive()) return;
    if (!shutDownTimer_) {
        shutDownTimer_ = new QTimer(this);
        shutDownTimer_->setSingleShot(true);
        shutDownTimer_->setTimerType(Qt::PreciseTimer);
        connect(shutDownTimer_, &QTimer::timeout, this, [this] {
            QPointer<AppCoordinator> self(this);
            auto answer = [self](const QString& error) {
                if (!self || error.isEmpty()) return;
                Log::shutdownFailed(error.toStdString());
                // The computer stays on: the application goes on as before,
                // and a later recording must not power it off.
                self->terminationCompletion_.reset();
                Q_EMIT self->terminationCompletionChanged();
                if (!self->networkModel_->isRunning()) self->networkModel_->scheduleStart(false);
            };
            if (hooks_.shutDownComputer) {
                hooks_.shutDownComputer(answer);
            } else if (power_.logind) {
                power_.logind->powerOff(false, answer);
            } else {
                answer(QStringLiteral("No shut-down service is available"));
            }
        });
    }
    shutDownTimer_->start(timing_.shutDownDelay);
}

// ============================================================================
// Sleep, wake and the display-sleep hold
// ============================================================================

void AppCoordinator::prepareForSleep(bool sleeping) {
    handleLifecycleNotification(sleeping ? LifecycleNotification::willSleep : LifecycleNotification::didWake);
    // The models have stopped and saved: the sleep may go on.
    if (sleeping && sleepDelay_) sleepDelay_->release();
}

void AppCoordinator::handleLifecycleNotification(LifecycleNotification notification) {
    switch (notification) {
    case LifecycleNotification::willSleep:
    case LifecycleNotification::screensDidSleep:
        crashreporter::leaveBreadcrumb("system", notification == LifecycleNotification::willSleep
                                                     ? "computer going to sleep"
                                                     : "screens going to sleep");
        Log::systemInfo("[Lifecycle] Going to sleep");
        stop(false);
        if (recordingControl_) recordingControl_->stopCapture();
        break;
    case LifecycleNotification::didWake:
    case LifecycleNotification::screensDidWake:
        crashreporter::leaveBreadcrumb("system", notification == LifecycleNotification::didWake ? "computer woke"
                                                                                                 : "screens woke");
        Log::systemInfo("[Lifecycle] Resuming from sleep");
        // A second wake notice must not tear down a capture that already
        // runs again, possibly recording.
        if (!isModelRunning(ModelsRunning::recording) && recordingControl_) recordingControl_->replaceCamera();
        start(true);
        break;
    }
}

bool AppCoordinator::isRecording() const { return recordingModel_ && recordingModel_->stateSnapshot().recording; }

bool AppCoordinator::preventSleepAlways() const {
    if (hooks_.preventSleepAlways) return hooks_.preventSleepAlways();
    return portableSettings_ && portableSettings_->recording().preventSleepAlways;
}

void AppCoordinator::recordingStateChanged() {
    const bool now = isRecording();
    if (now == recording_) return;
    recording_ = now;
    // The computer's idle sleep is held off while the state record says a
    // recording runs. The display hold and the running service follow the
    // recording's own steps: the writer start and the stop call for them.
    if (now) {
        if (recordingInhibitor_) recordingInhibitor_->acquire();
    } else if (recordingInhibitor_) {
        recordingInhibitor_->release();
    }
}

void AppCoordinator::preventDisplaySleep(const QString& reason) {
    if (!preventSleepAlways() && !isRecording()) return;
    // One hold at most, also while the first is still being asked for.
    if (sleepDisabled_ || displayHoldWanted_) return;
    if (!power_.screenSaver) return;
    auto wanted = std::make_shared<bool>(true);
    displayHoldWanted_ = wanted;
    QPointer<AppCoordinator> self(this);
    QPointer<ScreenSaverInhibitor> screenSaver(power_.screenSaver);
    power_.screenSaver->inhibit(reason, [self, wanted, screenSaver](std::optional<std::uint32_t> cookie) {
        if (!*wanted || !self) {
            // Let go of a hold that came after it was no longer wanted.
            if (cookie && screenSaver) screenSaver->uninhibit(*cookie);
            return;
        }
        self->displayHoldWanted_.reset();
        if (!cookie) return;
        self->assertionID_ = *cookie;
        Q_EMIT self->assertionIDChanged();
        self->sleepDisabled_ = true;
        Q_EMIT self->sleepDisabledChanged();
    });
}

void AppCoordinator::allowDisplaySleep() {
    if (!preventSleepAlways() && isRecording()) return;
    if (displayHoldWanted_) {
        *displayHoldWanted_ = false;
        displayHoldWanted_.reset();
    }
    if (!sleepDisabled_) return;
    if (power_.screenSaver) power_.screenSaver->uninhibit(assertionID_);
    sleepDisabled_ = false;
    Q_EMIT sleepDisabledChanged();
}

void AppCoordinator::updateDisplaySleepAssertion() {
    if (isRecording()) return;
    if (preventSleepAlways()) {
        preventDisplaySleep(displaySleepReason);
    } else {
        allowDisplaySleep();
    }
}

// ============================================================================
// Power services
// ============================================================================

void AppCoordinator::setPowerServices(PowerServices services) {
    if (power_.logind) disconnect(power_.logind, nullptr, this, nullptr);
    if (power_.screenSaver) disconnect(power_.screenSaver, nullptr, this, nullptr);
    power_ = services;
    activity_.reset();
    recordingInhibitor_.reset();
    sleepDelay_.reset();
    // The screens going dark is handled as a sleep, their return as a wake.
    if (power_.screenSaver) {
        connect(power_.screenSaver, &ScreenSaverInhibitor::activeChanged, this, [this](bool active) {
            handleLifecycleNotification(active ? LifecycleNotification::screensDidSleep
                                               : LifecycleNotification::screensDidWake);
        });
    }
    if (!power_.logind) return;
    const QDBusConnection& bus = power_.logind->bus();
    activity_ = std::make_unique<LogindInhibitor>(bus, "idle", applicationName, activityReason, "block");
    // Idle only: a suspend the operator asks for during a take still runs
    // the sleep steps, which stop the take as an interruption.
    recordingInhibitor_ = std::make_unique<LogindInhibitor>(bus, "idle", applicationName, displaySleepReason, "block");
    // Holds the sleep back until the models have stopped and saved.
    sleepDelay_ = std::make_unique<LogindInhibitor>(bus, "sleep", applicationName,
                                                    "Stopping and saving before sleep", "delay");
    connect(power_.logind, &Logind::prepareForSleep, this, &AppCoordinator::prepareForSleep);
    if (recording_) recordingInhibitor_->acquire();
}

} // namespace kestrin
