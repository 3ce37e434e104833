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

int DeviceMediaAccess::videoStatus() const {
    const QStringList devices = QDir(devFolder_).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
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
    const QDir sound(devFolder_ + QStringLiteral("/snd"));
    if (!sound.exists()) {
        return authorized;
    }
    // ALSA capture PCMs are named pcmC<card>D<device>c.
    const QStringList captures = sound.entryList({QStringLiteral("pcmC*D*c")}, QDir::System | QDir::Files);
    return captures.isEmpty() ? notDetermined : authorized;
}

int DeviceMediaAccess::authorizationStatus(Media media) {
    return media == Media::video ? videoStatus() : audioStatus();
}

QString DeviceMediaAccess::describe(Media media) {
    if (media == Media::video) {
        const QStringList devices =
            QDir(devFolder_).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
        if (devices.isEmpty()) return QStringLiteral("No camera: there is no %1/video device.").arg(devFolder_);
        QString refused;
        for (const QString& name : devices) {
            const QString path = devFolder_ + QLatin1Char('/') + name;
            const int error = tryOpen(path);
            if (!refusal(error)) return path;
            if (refused.isEmpty()) refused = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        }
        return refused;
    }
    const QDir sound(devFolder_ + QStringLiteral("/snd"));
    if (!sound.exists()) return QStringLiteral("No sound card: there is no %1 folder.").arg(sound.path());
    const QStringList captures =
        sound.entryList({QStringLiteral("pcmC*D*c")}, QDir::System | QDir::Files, QDir::Name);
    if (captures.isEmpty()) return QStringLiteral("No microphone: the sound cards have no capture device.");
    const QString path = sound.path() + QLatin1Char('/') + captures.front();
    const int error = tryOpen(path);
    if (refusal(error)) return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return path;
}

void DeviceMediaAccess::requestAccess(Media media, std::function<void(bool granted)> answer) {
    answer(authorizationStatus(media) == authorized);
}

} // namespace kestrin
