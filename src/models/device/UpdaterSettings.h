#pragma once

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace kestrin {

class DeviceSettings;

// How the application looks for updates, kept in the device settings under
// "updater". A change is logged, saved and applied. Main thread.
class UpdaterSettings : public QObject {
    Q_OBJECT
public:
    enum class Method { manual = 0, check = 1, downloadInstall = 2 };
    enum class Interval { daily = 1, weekly = 2, monthly = 3 };
    enum class Channel { release = 1, patchBeta = 2, featureBeta = 3 };

    explicit UpdaterSettings(QObject* parent = nullptr);
    ~UpdaterSettings() override;

    // "method", "interval", "channel", all required; throws StoredValueError.
    static std::unique_ptr<UpdaterSettings> decode(const stored::Json& json);
    stored::Json encode() const;

    DeviceSettings* deviceSettings() const;
    void setDeviceSettings(DeviceSettings* settings);

    Method method() const { return method_; }
    void setMethod(Method value);
    Interval interval() const { return interval_; }
    void setInterval(Interval value);
    Channel channel() const { return channel_; }
    void setChannel(Channel value);

    static LocalizedStringResource label(Method method);
    static LocalizedStringResource label(Interval interval);
    static LocalizedStringResource label(Channel channel);
    static LocalizedStringResource footer(Channel channel);
    // Seconds between automatic checks.
    static int seconds(Interval interval);

    // The update service's own automatic-download switch changed: true makes
    // the method download and install, false turns that back to checking
    // only and leaves off as it is.
    void followAutomaticDownloads(bool downloads);

Q_SIGNALS:
    void methodChanged();
    void intervalChanged();
    void channelChanged();

private:
    QPointer<DeviceSettings> deviceSettings_;
    Method method_ = Method::check;
    Interval interval_ = Interval::weekly;
    Channel channel_ = Channel::release;
};

} // namespace kestrin
