#pragma once

#include "foundation/BundleInfo.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsControl.h"
#include "models/recording/RecordingModelState.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

class ApplicationActionsControl;
class DocumentActionsControl;
class CompositionModel;
class DeviceManager;
class NDIModel;
class DeckLinkModel;
class DeckLinkSourceEngine;
namespace decklink {
class DeckLinkApi;
}
class SACNOutputService;
class AVFModel;
class CaptureSourceEngine;
class CaptureDeviceCatalog;
class DeviceSettings;
class LogindInhibitor;
class Logind;
class MIDIActionsProcessor;
class ModelControl;
class NetworkModel;
class OSCActionsProcessor;
class PermissionsModel;
class PortableSettings;
class RecordingActionsControl;
class RecordingControl;
class ActionsSettingsTarget;
class RecordingSettingsApplier;
class RecordingModel;
class RecordingSettingsDocument;
class ScreenSaverInhibitor;
class TimecodeActionsProcessor;
class UpdaterModel;
class MailingList;

// The one place where the application's models are made and wired: it owns
// them for the life of the process and connects each model's narrow
// interfaces and signals to the others. No model reaches it. A family that
// needs it wires itself from its own unit (FamilyWiring.h, src/families/<family>/wiring/);
// the definitions are split by concern (AppCoordinator*.cpp).
// Main thread: every member is read and written there.
class AppCoordinator : public QObject {
    Q_OBJECT
public:
    // ---- Build ----
    struct BuildChannel {
        enum class Kind { beta, release };
        Kind kind = Kind::release;
        std::int64_t number = 0;

        static BuildChannel release(std::int64_t number = 0) { return {Kind::release, number}; }
        static BuildChannel beta(std::int64_t number) { return {Kind::beta, number}; }
        // From a channel name ("release" or "beta") and its number; another
        // name is release 0.
        static BuildChannel from(const QString& channel, std::int64_t number);
        // From the build's channel text, split at every ".": the name first
        // (any case), then the number; no text is release 0.
        static BuildChannel read(const std::optional<QString>& channelText);
        friend bool operator==(const BuildChannel&, const BuildChannel&) = default;
    };

    // ---- Models that run, services that delay quitting ----
    enum class ModelsRunning : unsigned { network = 1, composition = 2, recording = 4 };
    static constexpr unsigned allModelsRunning = 7;
    enum class ServicesRunning : unsigned { recording = 1, sACNOutput = 2 };
    enum class TerminationCompletion { quit, shutdown };
    enum class TerminationReply { terminateNow, cancel };
    enum class Display { preview, settings };

    // ---- The main window's alert ----
    struct AlertType {
        enum class Kind { general, newSettings, openSettings, quit };
        Kind kind = Kind::general;
        // general only.
        LocalizedStringResource title;
        LocalizedStringResource message;

        static AlertType general(LocalizedStringResource title, LocalizedStringResource message) {
            return {Kind::general, std::move(title), std::move(message)};
        }
        static AlertType newSettings() { return {Kind::newSettings, {}, {}}; }
        static AlertType openSettings() { return {Kind::openSettings, {}, {}}; }
        static AlertType quit() { return {Kind::quit, {}, {}}; }
        // By case and payload, so that a second alert never hides behind the
        // one shown (the dialog acts on the value it displays).
        friend bool operator==(const AlertType& a, const AlertType& b) {
            return a.kind == b.kind && (a.kind != Kind::general || (a.title == b.title && a.message == b.message));
        }
    };

    // ---- Sleep and wake ----
    enum class LifecycleNotification { willSleep, screensDidSleep, didWake, screensDidWake };

    // The operating system's power services; absent members do nothing.
    struct PowerServices {
        Logind* logind = nullptr;
        ScreenSaverInhibitor* screenSaver = nullptr;
    };

    // What the coordinator asks of the application around it.
    struct ApplicationHooks {
        // The application's termination request; it comes back through
        // shouldTerminate(). Empty: nothing happens.
        std::function<void()> terminate;
        // Asks the operating system to shut down; answers the error text,
        // empty on success. Empty: logind's power-off, else a failure.
        std::function<void(std::function<void(const QString& error)>)> shutDownComputer;
        // Imports the settings document at the URL; shows the open panel
        // for none; replaces the document by a new one.
        std::function<void(const QUrl&)> importSettingsFile;
        std::function<void()> chooseSettingsFile;
        std::function<void()> newSettingsFile;
        // The recording settings' keep-the-display-awake switch; the show
        // document's own when not given.
        std::function<bool()> preventSleepAlways;
    };

    // The waits; tests shorten them.
    struct Timing {
        std::chrono::milliseconds shutDownDelay{1000};
    };

    explicit AppCoordinator(QObject* parent = nullptr);
    ~AppCoordinator() override;

    EventStore* eventStore() const { return eventStore_.get(); }

    unsigned status() const { return status_; }
    bool isModelRunning(ModelsRunning model) const { return (status_ & unsigned(model)) != 0; }
    // Observers of status are told of every write, also of an equal value.
    void setModelRunning(ModelsRunning model, bool running);

    // The open settings document, fixed for the coordinator's life.
    PortableSettings* portableSettings() const { return portableSettings_.get(); }
    NetworkModel* networkModel() const { return networkModel_.get(); }
    // Starts every model that does not run; while camera or microphone
    // access is missing it only logs that it waits, and the grant in the
    // onboarding starts it again. The network waits for the delay the device
    // settings ask for when the start comes from launch or wake.
    void start(bool launching = true);
    // Stops every model; before sleep (not quitting) also saves the document
    // and the device settings at once.
    void stop(bool quitting = false);

    // The per-computer settings; none until taken.
    DeviceSettings* deviceSettings() const;
    // Takes the shared settings (loading them on first use, after the event
    // log exists so a load failure reaches it).
    void loadDeviceSettings();
    // Takes the given settings and points them back at this coordinator.
    void setDeviceSettings(DeviceSettings* settings);
    // Battery state; the first model the coordinator makes.
    DeviceManager* deviceManager() const { return deviceManager_.get(); }
    // Camera and microphone access, read again at every start.
    PermissionsModel* permissionsModel() const { return permissionsModel_.get(); }
    // Replaces the permissions model (tests drive access through a fake).
    void setPermissionsModel(std::unique_ptr<PermissionsModel> model);
    // The application's one recording model.
    RecordingModel* recordingModel() const { return recordingModel_.get(); }
    // Replaces the recording model (the engine's, or a test double). The
    // recording control, the actions' recorder and the composition model
    // (which draws into the model's layer sink) are made anew over it.
    void setRecordingModel(std::unique_ptr<RecordingModel> model);
    // ---- Recording screen ----
    // The recording model's start record: devices and audio offset from the
    // device settings (defaults until they are loaded), the resolution from
    // the show's recording settings.
    RecordingModelConfig recordingModelConfig() const;
    // Where the recording screen's format choices are written.
    RecordingSettingsDocument* recordingSettingsDocument() const { return recordingDocument_.get(); }
    // ---- End of recording screen ----
    // The handlers of the active composition's widgets; made over the
    // recording model's layer sink.
    CompositionModel* compositionModel() const { return compositionModel_.get(); }
    // How the recording and the composition model are started and stopped.
    void setRecordingControl(std::unique_ptr<RecordingControl> control);
    RecordingControl* recordingControl() const { return recordingControl_.get(); }
    // The NDI capture source; none when no NDI runtime is installed or it
    // does not initialise.
    NDIModel* ndiModel() const { return ndiModel_.get(); }
    // The capture-card source; it lists no card when none can be reached.
    DeckLinkModel* deckLinkModel() const { return deckLinkModel_.get(); }
    // The card interface the coordinators made from now on reach; none
    // means the platform's.
    static void useDeckLinkApi(std::shared_ptr<decklink::DeckLinkApi> api);
    // The cameras and sound-server inputs, and the engine's side of them.
    AVFModel* avfModel() const { return avfModel_.get(); }
    CaptureSourceEngine* captureSourceEngine() const { return captureSourceEngine_.get(); }

    // The actions processors the actions sources feed.
    OSCActionsProcessor& oscActionsProcessor() const { return *oscActionsProcessor_; }
    MIDIActionsProcessor& midiActionsProcessor() const { return *midiActionsProcessor_; }
    TimecodeActionsProcessor& timecodeActionsProcessor() const { return *timecodeActionsProcessor_; }
    // What the actions act on (the recording model's, the document's and the
    // application's adaptors); handed to all three processors. Main thread.
    // The coordinator hands its own recording and application adaptors at
    // once; a document adaptor comes from the document's owner.
    void setActionsTargets(ActionsTargets targets);
    const ActionsTargets& actionsTargets() const { return actionsTargets_; }

    void setApplicationHooks(ApplicationHooks hooks) { hooks_ = std::move(hooks); }
    void setTiming(Timing timing) { timing_ = timing; }
    // Before start(): where sleep notices, inhibitors and the display-sleep
    // hold come from. The coordinator does not own them.
    void setPowerServices(PowerServices services);

    // ---- Updates and the mailing list ----
    // The updater, made and started with the coordinator.
    UpdaterModel* updaterModel() const { return updaterModel_.get(); }
    // Replaces the updater (tests give it their own feeds and state file) and
    // starts it.
    void setUpdaterModel(std::unique_ptr<UpdaterModel> model);
    // The optional sign-up of onboarding: sent when the text is an e-mail
    // address and the service is set; the outcome is only logged.
    void subscribeToMailingList(const QString& email);
    MailingList* mailingList() const { return mailingList_.get(); }

    // ---- Build ----
    BuildChannel buildChannel() const { return buildChannel_; }
    std::optional<QString> buildDateString() const { return buildDateString_; }
    std::optional<QDateTime> buildDate() const { return buildDate_; }
    // None when the build carries no date.
    static std::optional<QString> buildDateFrom(const char* buildDate);
    // An internet date-time ("2031-03-04T05:06:07Z", "...+02:00", fractions
    // allowed); none for anything else, a date alone included.
    static std::optional<QDateTime> parseBuildDate(const QString& text);
    // The marketing version, with " Beta n" on the beta channel.
    QString displayVersion() const;
    static QString displayVersion(const QString& marketingVersion, const BuildChannel& channel);
    // "2.4.1-beta.7": the marketing version, the channel and its number;
    // none without a bundle version that is an integer.
    static std::optional<QString> releaseName(const BundleInfo& info, const BuildChannel& channel);

    // ---- Alert ----
    const std::optional<AlertType>& alert() const { return alert_; }
    void setAlert(std::optional<AlertType> alert);

    // ---- Display ----
    std::optional<Display> activeDisplay() const { return activeDisplay_; }
    void setActiveDisplay(std::optional<Display> display);

    // ---- Settings documents ----
    const std::optional<QUrl>& openUrl() const { return openUrl_; }
    void setOpenUrl(std::optional<QUrl> url);
    void openSettingsFileWhenReady(const QUrl& url);
    void openSettingsFile(bool force);
    void newSettingsFile(bool force);

    // ---- Quit and shut-down ----
    unsigned activeServices() const { return activeServices_; }
    bool isServiceRunning(ServicesRunning service) const { return (activeServices_ & unsigned(service)) != 0; }
    // Every assignment, also of an equal value, tries a pending termination.
    void setActiveServices(unsigned services);
    void setServiceRunning(ServicesRunning service, bool running);
    // The show keeps the display awake also while no recording runs.
    bool preventSleepAlways() const;
    std::optional<TerminationCompletion> terminationCompletion() const { return terminationCompletion_; }
    TerminationReply shouldTerminate();
    // Whether closing the last window quits: when every model runs, or once
    // an onboarding step has been completed on this computer.
    bool shouldTerminateAfterLastWindowClosed() const;
    // The Quit command: the application's termination request, which comes
    // back through shouldTerminate() and so follows the same quit rules.
    void requestTermination();
    void quit();
    void shutDown();
    void requestShutDown();
    void finishPendingTermination();

    // ---- Sleep, wake and the display-sleep hold ----
    void handleLifecycleNotification(LifecycleNotification notification);
    void preventDisplaySleep(const QString& reason);
    void allowDisplaySleep();
    void updateDisplaySleepAssertion();
    bool sleepDisabled() const { return sleepDisabled_; }
    std::uint32_t assertionID() const { return assertionID_; }

Q_SIGNALS:
    void statusChanged();
    void alertChanged();
    void activeServicesChanged();
    void terminationCompletionChanged();
    void sleepDisabledChanged();
    void assertionIDChanged();
    void openUrlChanged();
    void activeDisplayChanged();

private:
    friend class CoordinatorFamilyContext;
    // ---- Creation, in this order ----
    void wireNetwork();
    void wireActionsSettings();
    void wireRecording();
    void makeNDIModel();
    void wireConnectionLimits();
    // The device settings' update choices, pushed into the updater.
    void applyUpdaterSettings();
    void stopServicesForTermination();
    // The network model's run began or ended.
    void networkRunningChanged();
    // The recording model's recording flag may have changed.
    void recordingStateChanged();
    bool isRecording() const;
    void setTerminationCompletion(TerminationCompletion completion);
    void scheduleDelayedShutDown();
    void prepareForSleep(bool sleeping);
    // ---- Recording, composition and actions wiring ----
    void wireRecordingModel(RecordingModel* model);
    void makeCompositionModel();

    BuildChannel buildChannel_;
    std::optional<QString> buildDateString_;
    std::optional<QDateTime> buildDate_;
    std::unique_ptr<EventStore> eventStore_;
    QPointer<DeviceSettings> deviceSettings_;
    std::unique_ptr<DeviceManager> deviceManager_;
    std::shared_ptr<OSCActionsProcessor> oscActionsProcessor_;
    std::shared_ptr<MIDIActionsProcessor> midiActionsProcessor_;
    std::shared_ptr<TimecodeActionsProcessor> timecodeActionsProcessor_;
    std::unique_ptr<RecordingModel> recordingModel_;
    std::unique_ptr<RecordingControl> recordingControl_;
    std::unique_ptr<ModelControl> compositionControl_;
    std::shared_ptr<CompositionModel> compositionModel_;
    // Held here; the processors keep weak references.
    std::shared_ptr<RecordingActionsControl> recordingActions_;
    std::shared_ptr<ApplicationActionsControl> systemActions_;
    std::shared_ptr<DocumentActionsControl> documentActions_;
    ActionsTargets actionsTargets_;
    std::shared_ptr<NDIModel> ndiModel_;
    void wireCaptureSource();
    void wireDeckLinkSource();
    void followRecordingForCapture();
    std::shared_ptr<AVFModel> avfModel_;
    std::shared_ptr<CaptureSourceEngine> captureSourceEngine_;
    // The NDI source's side of the engine: its senders, selections and samples.
    std::shared_ptr<CaptureSourceEngine> ndiSourceEngine_;
    std::shared_ptr<DeckLinkModel> deckLinkModel_;
    std::shared_ptr<DeckLinkSourceEngine> deckLinkSourceEngine_;
    bool captureSourceRunning_ = false;
    // ---- Recording start inputs ----
    // What the recording model reads for its pre-record checks and its writer start.
    std::shared_ptr<class RecordingStartSources> recordingStartSources_;
    // ---- End of recording start inputs ----
    unsigned status_ = 0;
    // The document outlives the model, whose handlers refer to its connections.
    std::unique_ptr<PortableSettings> portableSettings_;
    // The processors as the document's edited actions settings reach them.
    std::unique_ptr<ActionsSettingsTarget> actionsSettingsTarget_;
    // The show's recording settings reach the recording model through it.
    std::unique_ptr<RecordingSettingsApplier> recordingSettingsTarget_;
    // ---- Recording screen ----
    std::unique_ptr<RecordingSettingsDocument> recordingDocument_;
    std::unique_ptr<NetworkModel> networkModel_;
    // The cameras and sound-server inputs, for the capture and for the access.
    std::shared_ptr<CaptureDeviceCatalog> captureCatalog_;
    std::unique_ptr<PermissionsModel> permissionsModel_;
    std::unique_ptr<UpdaterModel> updaterModel_;
    std::unique_ptr<MailingList> mailingList_;

    ApplicationHooks hooks_;
    Timing timing_;
    std::optional<AlertType> alert_;
    std::optional<Display> activeDisplay_;
    std::optional<QUrl> openUrl_;
    unsigned activeServices_ = 0;
    std::optional<TerminationCompletion> terminationCompletion_;
    QTimer* shutDownTimer_ = nullptr;

    PowerServices power_;
    bool recording_ = false;
    std::unique_ptr<LogindInhibitor> activity_;
    std::unique_ptr<LogindInhibitor> recordingInhibitor_;
    std::unique_ptr<LogindInhibitor> sleepDelay_;
    bool sleepDisabled_ = false;
    std::uint32_t assertionID_ = 0;
    // A screen-saver request on its way; cleared when it is no longer wanted.
    std::shared_ptr<bool> displayHoldWanted_;
    // ---- sACN status output ----
    // The network model's output service takes the recording flag and the
    // snapshot flash.
    void makeSACNOutputFactory();
    void wireSACNOutput();
    SACNOutputService* sACNOutputService() const;
    // ---- End of sACN status output ----
};

} // namespace kestrin
