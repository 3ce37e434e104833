#pragma once

#include "platform/MediaAccess.h"

#include <QStringList>

#include <memory>

namespace kestrin {

class CaptureDeviceCatalog;

// Camera and microphone access as the device lists the recording uses see it:
// a camera or a sound-server input that is listed can be used, whatever the
// /dev folder holds (the synthetic camera has no device file; the sound
// server opens the sound cards itself). Without a listed device the answer is
// the device files': denied only where every one is refused, and granted
// where there is none, so that a computer without a camera or microphone is
// never held back. Main thread, like the catalog it shares with the capture.
class CaptureDeviceAccess : public MediaAccess {
public:
    CaptureDeviceAccess(std::shared_ptr<CaptureDeviceCatalog> catalog,
                        std::shared_ptr<MediaAccess> deviceFiles = std::make_shared<DeviceMediaAccess>());

    int authorizationStatus(Media media) override { return look(media).status; }
    // No prompt to wait for: a look at the lists again.
    void requestAccess(Media media, std::function<void(bool granted)> answer) override;
    // The listed devices by name, or what the device files say.
    QString describe(Media media) override { return look(media).description; }
    // One look at the list: a look can open devices and ask the sound server.
    Look look(Media media) override;

private:
    // The names of the listed devices; empty when there is none.
    QStringList listed(Media media);

    std::shared_ptr<CaptureDeviceCatalog> catalog_;
    std::shared_ptr<MediaAccess> deviceFiles_;
};

} // namespace kestrin
