/*
 * Connects the application's state and settings to the update controller. The model creates the
 * controller with itself as the delegate, so calls run both ways: start, apply and checkForUpdates
 * go down to it, while its questions about permission, feed and version come back here. The
 * answers are read from the App callbacks at the moment of asking, so they follow the current
 * state. A missing App or callback has a fallback answer.
 */
#include "models/settings/UpdaterModel.h"

#include "foundation/BundleInfo.h"
#include "foundation/Log.h"
#include "models/device/DeviceLog.h"

namespace kestrin {

UpdaterModel::FeedHosts UpdaterModel::FeedHosts::configured() {
    // An unset variable gives an empty string, which feedURL turns into no feed for that channel.
    return {qEnvironmentVariable("KESTRIN_UPDATE_FEED_RELEASE"), qEnvironmentVariable("KESTRIN_UPDATE_FEED_PATCH_BETA"),
            qEnvironmentVariable("KESTRIN_UPDATE_FEED_FEATURE_BETA")};
}

// The version given by the caller wins, then the bundle's own, then an empty text. The controller
// receives a reference to this object while it is still being constructed; hosts_ is declared
// before controller_ and is therefore already set.
UpdaterModel::UpdaterModel(FeedHosts hosts, std::filesystem::path stateFile, std::optional<QString> runningVersion,
                           QObject* parent)
    : QObject(parent), hosts_(std::move(hosts)),
      controller_(std::make_unique<UpdateController>(
          *this, std::move(stateFile),
          runningVersion.value_or(BundleInfo::running().bundleVersion.value_or(QString())))) {}

UpdaterModel::~UpdaterModel() = default;

void UpdaterModel::start() {
    // Repeated calls do nothing once the controller has started; after a failed start a later call
    // may try again.
    if (!controller_ || controller_->started()) return;
    QString error;
    if (!controller_->start(&error)) Log::updaterStartFailed(error.toStdString());
}

void UpdaterModel::apply(const UpdaterSettings& settings) {
    if (!controller_) return;
    using Method = UpdaterSettings::Method;
    UpdateController& c = *controller_;
    // Manual turns off both automatic checks and downloads and sets the interval to 0. The other
    // methods check automatically and differ only in whether they download: downloadInstall does.
    if (settings.method() == Method::manual) {
        if (c.automaticallyChecksForUpdates()) c.setAutomaticallyChecksForUpdates(false);
        if (c.updateCheckInterval() != 0) c.setUpdateCheckInterval(0);
        if (c.automaticallyDownloadsUpdates()) c.setAutomaticallyDownloadsUpdates(false);
    } else {
        if (!c.automaticallyChecksForUpdates()) c.setAutomaticallyChecksForUpdates(true);
        const int seconds = UpdaterSettings::seconds(settings.interval());
        if (c.updateCheckInterval() != seconds) c.setUpdateCheckInterval(seconds);
        const bool downloads = settings.method() == Method::downloadInstall;
        if (c.automaticallyDownloadsUpdates() != downloads) c.setAutomaticallyDownloadsUpdates(downloads);
    }
    const auto current = c.feedURL();
    const auto selected = feedURL(settings.channel());
    // A feed that appears or disappears counts as different too, and the addresses are compared
    // only when both exist. With no feed on either side there is no check.
    if (current.has_value() != selected.has_value() || (current && *current != *selected)) {
        c.checkForUpdatesInBackground();
    }
}

void UpdaterModel::checkForUpdates() {
    if (controller_) controller_->checkForUpdates();
}

std::optional<QUrl> UpdaterModel::feedURL(UpdaterSettings::Channel channel) const {
    QString host;
    switch (channel) {
    case UpdaterSettings::Channel::release: host = hosts_.release; break;
    case UpdaterSettings::Channel::patchBeta: host = hosts_.patchBeta; break;
    case UpdaterSettings::Channel::featureBeta: host = hosts_.featureBeta; break;
    }
    host = host.trimmed();
    // The setting itself must name a host: "https://" would otherwise
    // become a feed on the host "changelog.xml".
    const QUrl base(host, QUrl::StrictMode);
    // Testing the base first matters because the text added below could otherwise supply the
    // missing host.
    if (host.isEmpty() || !base.isValid() || base.host().isEmpty()) return std::nullopt;
    if (!host.endsWith('/')) host += '/';
    const QUrl url(host + QStringLiteral("changelog.xml"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) {
        return std::nullopt;
    }
    return url.adjusted(QUrl::NormalizePathSegments);
}

// ---- The controller's questions ----

std::optional<UpdateControllerDelegate::Refusal> UpdaterModel::mayPerformUpdateCheck(CheckKind kind) {
    // Asking for information is allowed even during onboarding or a recording; the tests below
    // apply to the other kinds.
    if (kind == CheckKind::information) {
        Log::updaterInfo("A request to check for update info was allowed");
        return std::nullopt;
    }
    const std::string word = kind == CheckKind::userInitiated ? "foreground" : "background";
    // The callback itself is tested before the call, as calling an empty std::function throws.
    // Onboarding comes first, so it is the reason given when a recording runs as well.
    if (app_ && app_->needsOnboarding && app_->needsOnboarding()) {
        Log::updaterInfo("A request to check for updates in the " + word + " was refused while onboarding");
        return Refusal{onboardingInProgress, QStringLiteral("Onboarding in progress")};
    }
    if (app_ && app_->isRecording && app_->isRecording()) {
        Log::updaterInfo("A request to check for updates in the " + word + " was refused while recording");
        return Refusal{recordingInProgress, QStringLiteral("Recording in progress")};
    }
    Log::updaterInfo("A request to check for updates in the " + word + " was allowed");
    return std::nullopt;
}

// True without an App or its callback, in line with the checks above.
bool UpdaterModel::mayOpenDownloadNow() { return !(app_ && app_->isRecording && app_->isRecording()); }

// Answers for the channel selected now. No App, no channel callback or no channel each mean no
// feed.
std::optional<QUrl> UpdaterModel::feedURL() {
    if (!app_ || !app_->channel) return std::nullopt;
    const auto channel = app_->channel();
    if (!channel) return std::nullopt;
    return feedURL(*channel);
}

void UpdaterModel::userMadeChoice(Choice choice, const AppcastItem& item) {
    // A display version of 2.1 with version 210 is logged as "2.1 (210)".
    const std::string version = (item.displayVersion + " (" + item.version + ")").toStdString();
    switch (choice) {
    case Choice::skip: Log::updateSkipped(version); return;
    case Choice::install: Log::updateInstalled(version); return;
    case Choice::dismiss: Log::updateDismissed(version); return;
    }
    // Reached only by a value outside the three choices, since each case returns.
    Log::updateUnknownChoice(version);
}

QString UpdaterModel::runningDisplayVersion() {
    // Without an App or its callback the text is empty.
    const QString text = app_ && app_->displayVersion ? app_->displayVersion() : QString();
    return MarketingVersionDisplay::formatRunningVersion(text);
}

} // namespace kestrin
