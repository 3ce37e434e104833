#pragma once

#include "models/device/UpdaterSettings.h"
#include "platform/UpdateController.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

// The version texts the update window shows: an offered release's own
// display version, and the running application's display version text.
class MarketingVersionDisplay {
public:
    static QString formatUpdateVersion(const AppcastItem& item) { return item.displayVersion; }
    static QString formatRunningVersion(const QString& displayVersion) { return displayVersion; }
};

// Owns the update controller and answers it: checks are refused while a
// recording is written or onboarding is open, the feed is the one of the
// selected channel, and the operator's choice on an offered update is
// logged. The coordinator makes it, hands it what it reads of the
// application and starts it. Main thread.
class UpdaterModel : public QObject, public UpdateControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* errorDomain = "app.kestrinhq.Kestrin";
    static constexpr int recordingInProgress = 3001;
    static constexpr int onboardingInProgress = 3002;

    // What the model reads of the application; without it (the coordinator
    // gone) checks are allowed and no feed is known.
    struct App {
        std::function<bool()> isRecording;
        std::function<bool()> needsOnboarding;
        // The device settings' channel; none without device settings.
        std::function<std::optional<UpdaterSettings::Channel>()> channel;
        std::function<QString()> displayVersion;
    };

    // Where each channel's feed lives: a base address ("https://host" or
    // "https://host/prefix") below which the feed is "changelog.xml". None
    // is built in; an empty one has no feed.
    struct FeedHosts {
        QString release;
        QString patchBeta;
        QString featureBeta;
        // KESTRIN_UPDATE_FEED_RELEASE, KESTRIN_UPDATE_FEED_PATCH_BETA and
        // KESTRIN_UPDATE_FEED_FEATURE_BETA.
        static FeedHosts configured();
    };

    explicit UpdaterModel(FeedHosts hosts = FeedHosts::configured(),
                          std::filesystem::path stateFile = UpdateController::defaultStateFile(),
                          std::optional<QString> runningVersion = std::nullopt, QObject* parent = nullptr);
    ~UpdaterModel() override;

    void setApp(std::optional<App> app) { app_ = std::move(app); }
    bool hasApp() const { return app_.has_value(); }
    UpdateController* controller() const { return controller_.get(); }

    // Starts the controller once; a failure is logged and the application
    // goes on without updates.
    void start();
    // Pushes the settings into the controller (each value written only when
    // it differs) and checks in the background when the channel's feed is
    // not the one last read.
    void apply(const UpdaterSettings& settings);
    // The check the operator asked for.
    void checkForUpdates();

    // The feed address of a channel; none when its host is unset or does not
    // make an http(s) address.
    std::optional<QUrl> feedURL(UpdaterSettings::Channel channel) const;

    // ---- The controller's questions ----
    std::optional<Refusal> mayPerformUpdateCheck(CheckKind kind) override;
    std::optional<QUrl> feedURL() override;
    QStringList allowedChannels() override { return {}; }
    void userMadeChoice(Choice choice, const AppcastItem& item) override;
    bool mayOpenDownloadNow() override;
    QString runningDisplayVersion() override;

private:
    FeedHosts hosts_;
    std::optional<App> app_;
    std::unique_ptr<UpdateController> controller_;
};

} // namespace kestrin
