#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kestrin {

// Camera and microphone access as the platform grants it, with the status
// values of the permission screens: 0 not determined, 1 restricted, 2 denied,
// 3 authorized. Linux has no per-application consent: access exists when the
// device can be opened.
class MediaAccess {
public:
    enum class Media { video, audio };
    static constexpr int notDetermined = 0;
    static constexpr int restricted = 1;
    static constexpr int denied = 2;
    static constexpr int authorized = 3;

    virtual ~MediaAccess() = default;
    virtual int authorizationStatus(Media media) = 0;
    // Answers granted or not, possibly on another thread.
    virtual void requestAccess(Media media, std::function<void(bool granted)> answer) = 0;
    // There is no Photos library; adding to it always counts as authorized.
    virtual int photosAddOnlyStatus() { return authorized; }
    // Which device the status is about and, when it cannot be used, why
    // ("/dev/video0: Permission denied"); empty when there is nothing to say.
    virtual QString describe(Media) { return {}; }

    // What a look at the media finds, all at once.
    struct Look {
        int status = notDetermined;
        QString description;
        // False when there is no such device at all.
        bool hasDevice = true;
    };
    virtual Look look(Media media) { return {authorizationStatus(media), describe(media), true}; }
};

// The devices under a /dev folder: the camera is available when a video device
// can be opened (a busy one counts; one refused for every video device means
// denied), and when there is none at all, since then nothing is refused. The
// microphone likewise with ALSA's capture devices: denied only when every one
// is refused, available when one opens or there is none (no sound card, no
// ALSA, or audio through a sound server only).
class DeviceMediaAccess : public MediaAccess {
public:
    explicit DeviceMediaAccess(QString devFolder = QStringLiteral("/dev")) : devFolder_(std::move(devFolder)) {}
    int authorizationStatus(Media media) override;
    // Looks again; the answer comes at once, as there is no prompt.
    void requestAccess(Media media, std::function<void(bool granted)> answer) override;
    QString describe(Media media) override;
    Look look(Media media) override;

private:
    QStringList videoDevices() const;
    QStringList captureDevices() const;
    int videoStatus() const;
    int audioStatus() const;
    QString devFolder_;
};

} // namespace kestrin
