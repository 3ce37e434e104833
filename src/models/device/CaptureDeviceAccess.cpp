#include "models/device/CaptureDeviceAccess.h"

#include "models/capture/CaptureDeviceCatalog.h"

namespace kestrin {

CaptureDeviceAccess::CaptureDeviceAccess(std::shared_ptr<CaptureDeviceCatalog> catalog,
                                         std::shared_ptr<MediaAccess> deviceFiles)
    : catalog_(std::move(catalog)), deviceFiles_(std::move(deviceFiles)) {}

QStringList CaptureDeviceAccess::listed(Media media) {
    QStringList names;
    if (!catalog_) return names;
    const auto devices = media == Media::video ? catalog_->videoDevices() : catalog_->audioDevices();
    // A sound server that did not answer lists what it last had, which says
    // nothing of now.
    if (media == Media::audio && !catalog_->reachedSoundServer()) return names;
    for (const auto& device : devices) {
        if (device) names.push_back(device->localizedName);
    }
    return names;
}

MediaAccess::Look CaptureDeviceAccess::look(Media media) {
    const QStringList names = listed(media);
    if (!names.isEmpty()) {
        // The first two by name; a long list would push the page apart.
        QString shown = names.mid(0, 2).join(QStringLiteral(", "));
        if (names.size() > 2) shown += QStringLiteral(" and %1 more").arg(names.size() - 2);
        return {authorized, shown, true};
    }
    return deviceFiles_->look(media);
}

void CaptureDeviceAccess::requestAccess(Media media, std::function<void(bool granted)> answer) {
    answer(look(media).status == authorized);
}

} // namespace kestrin
