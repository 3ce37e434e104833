#include "platform/MediaAccess.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrin {

namespace {
// 0 when it opens, else the errno.
int tryOpen(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno;
}

bool refusal(int error) { return error == EACCES || error == EPERM; }
} // namespace

QStringList DeviceMediaAccess::videoDevices() const {
    return QDir(devFolder_).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
}

QStringList DeviceMediaAccess::captureDevices() const {
    // ALSA capture PCMs are named pcmC<card>D<device>c.
    return QDir(devFolder_ + QStringLiteral("/snd"))
        .entryList({QStringLiteral("pcmC*D*c")}, QDir::System | QDir::Files, QDir::Name);
}

int DeviceMediaAccess::videoStatus() const {
    const QStringList devices = videoDevices();
    if (devices.isEmpty()) {
        return authorized;
    }
    for (const QString& name : devices) {
        if (!refusal(tryOpen(devFolder_ + QLatin1Char('/') + name))) {
            return authorized;
        }
    }
    return denied;
}

int DeviceMediaAccess::audioStatus() const {
    const QStringList captures = captureDevices();
    if (captures.isEmpty()) {
        return authorized;
    }
    for (const QString& name : captures) {
        if (!refusal(tryOpen(devFolder_ + QStringLiteral("/snd/") + name))) {
            return authorized;
        }
    }
    return denied;
}

int DeviceMediaAccess::authorizationStatus(Media media) {
    return media == Media::video ? videoStatus() : audioStatus();
}

QString DeviceMediaAccess::describe(Media media) {
    const bool video = media == Media::video;
    const QString folder = video ? devFolder_ : devFolder_ + QStringLiteral("/snd");
    const QStringList devices = video ? videoDevices() : captureDevices();
    if (devices.isEmpty()) {
        if (video) return QStringLiteral("No camera: there is no %1/video device.").arg(devFolder_);
        if (!QDir(folder).exists()) return QStringLiteral("No sound card: there is no %1 folder.").arg(folder);
        return QStringLiteral("No microphone: the sound cards have no capture device.");
    }
    // The first that opens, else why the first is refused.
    QString refused;
    for (const QString& name : devices) {
        const QString path = folder + QLatin1Char('/') + name;
        const int error = tryOpen(path);
        if (!refusal(error)) return path;
        if (refused.isEmpty()) refused = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    return refused;
}

MediaAccess::Look DeviceMediaAccess::look(Media media) {
    const bool present = !(media == Media::video ? videoDevices() : captureDevices()).isEmpty();
    return {authorizationStatus(media), describe(media), present};
}

void DeviceMediaAccess::requestAccess(Media media, std::function<void(bool granted)> answer) {
    answer(authorizationStatus(media) == authorized);
}

} // namespace kestrin
