/*
 * Holds the update method, interval and channel, and passes each change on. A setter stores the
 * new value, emits its signal, logs the English label and then has the device settings apply the
 * updater settings, if they are set. decode and encode carry the three values through JSON as
 * integers, and the label and footer functions map them to text keys.
 */
#include "models/device/UpdaterSettings.h"

#include "models/device/DeviceSettings.h"
#include "foundation/Log.h"

namespace kestrin {

UpdaterSettings::UpdaterSettings(QObject* parent) : QObject(parent) {}
UpdaterSettings::~UpdaterSettings() = default;

DeviceSettings* UpdaterSettings::deviceSettings() const { return deviceSettings_.data(); }
void UpdaterSettings::setDeviceSettings(DeviceSettings* settings) { deviceSettings_ = settings; }

// Fills the members directly instead of calling the setters, so loading stored settings emits no
// signal, logs nothing and applies nothing. The result has no device settings until
// setDeviceSettings is called.
std::unique_ptr<UpdaterSettings> UpdaterSettings::decode(const stored::Json& json) {
    stored::toObject(json, "updater");
    auto settings = std::make_unique<UpdaterSettings>();
    // The bounds passed along are the range the cast relies on: 0 to 2 here, 1 to 3 for interval
    // and channel. A new enumerator beyond them needs a wider bound as well.
    settings->method_ = static_cast<Method>(stored::toInteger(stored::require(json, "method"), "method", 0, 2));
    settings->interval_ = static_cast<Interval>(stored::toInteger(stored::require(json, "interval"), "interval", 1, 3));
    settings->channel_ = static_cast<Channel>(stored::toInteger(stored::require(json, "channel"), "channel", 1, 3));
    return settings;
}

// Writes the same three keys that decode requires, so a change to one has to be made in both.
stored::Json UpdaterSettings::encode() const {
    stored::Json json = stored::Json::object();
    json["method"] = static_cast<int>(method_);
    json["interval"] = static_cast<int>(interval_);
    json["channel"] = static_cast<int>(channel_);
    return json;
}

LocalizedStringResource UpdaterSettings::label(Method method) {
    switch (method) {
    case Method::manual: return LocalizedStringResource::plain("UPDATER_AUTOMATIC_UPDATES_OFF");
    case Method::check: return LocalizedStringResource::plain("UPDATER_AUTOMATIC_UPDATES_CHECK_ONLY");
    case Method::downloadInstall: return LocalizedStringResource::plain("UPDATER_AUTOMATIC_UPDATES_INSTALL");
    }
    // Reached only by a value that is none of the enumerators; the caller then gets a resource
    // with an empty key.
    return {};
}

LocalizedStringResource UpdaterSettings::label(Interval interval) {
    switch (interval) {
    case Interval::daily: return LocalizedStringResource::plain("UPDATER_FREQUENCY_DAILY_LABEL");
    case Interval::weekly: return LocalizedStringResource::plain("UPDATER_FREQUENCY_WEEKLY_LABEL");
    case Interval::monthly: return LocalizedStringResource::plain("UPDATER_FREQUENCY_MONTHLY_LABEL");
    }
    return {};
}

LocalizedStringResource UpdaterSettings::label(Channel channel) {
    switch (channel) {
    case Channel::release: return LocalizedStringResource::plain("UPDATER_CHANNEL_RELEASE_LABEL");
    case Channel::patchBeta: return LocalizedStringResource::plain("UPDATER_CHANNEL_PATCH_LABEL");
    case Channel::featureBeta: return LocalizedStringResource::plain("UPDATER_CHANNEL_FEATURE_LABEL");
    }
    return {};
}

LocalizedStringResource UpdaterSettings::footer(Channel channel) {
    switch (channel) {
    case Channel::release: return LocalizedStringResource::plain("UPDATER_CHANNEL_FOOTER_RELEASE_LABEL");
    case Channel::patchBeta: return LocalizedStringResource::plain("UPDATER_CHANNEL_FOOTER_PATCH_LABEL");
    case Channel::featureBeta: return LocalizedStringResource::plain("UPDATER_CHANNEL_FOOTER_FEATURE_LABEL");
    }
    return {};
}

// A month counts as 30 days: 30 * 86400 = 2592000. A week is 7 * 86400 = 604800.
int UpdaterSettings::seconds(Interval interval) {
    switch (interval) {
    case Interval::daily: return 86400;
    case Interval::weekly: return 604800;
    case Interval::monthly: return 2592000;
    }
    return 0;
}

// Maps an on/off download flag onto the three methods. On selects downloadInstall from any state.
// Off turns downloadInstall into check, leaves check alone because setMethod ignores an equal
// value, and keeps manual, so that switching downloads off does not switch checking on.
void UpdaterSettings::followAutomaticDownloads(bool downloads) {
    if (downloads) {
        setMethod(Method::downloadInstall);
    } else if (method_ != Method::manual) {
        setMethod(Method::check);
    }
}

void UpdaterSettings::setMethod(Method value) {
    // An equal value ends here, so setting the same method twice does not signal, log or apply
    // again.
    if (method_ == value) {
        return;
    }
    method_ = value;
    Q_EMIT methodChanged();
    Log::updaterInfo("Switch automatic update method to: " + label(value).resolvedEnglish().toStdString());
    // The settings also work on their own: without device settings the change is stored and
    // announced, but not applied.
    if (deviceSettings_) {
        deviceSettings_->applyUpdaterSettings();
    }
}

void UpdaterSettings::setInterval(Interval value) {
    if (interval_ == value) {
        return;
    }
    interval_ = value;
    Q_EMIT intervalChanged();
    // The English label keeps log lines the same whatever language the interface uses.
    Log::updaterInfo("Switch automatic update interval to: " + label(value).resolvedEnglish().toStdString());
    if (deviceSettings_) {
        deviceSettings_->applyUpdaterSettings();
    }
}

void UpdaterSettings::setChannel(Channel value) {
    if (channel_ == value) {
        return;
    }
    channel_ = value;
    Q_EMIT channelChanged();
    Log::updaterInfo("Switch automatic update channel to: " + label(value).resolvedEnglish().toStdString());
    if (deviceSettings_) {
        // Applied last, when the channel is stored and the slots connected directly to
        // channelChanged have run.
        deviceSettings_->applyUpdaterSettings();
    }
}

} // namespace kestrin
