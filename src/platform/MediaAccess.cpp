#include "platform/MediaAccess.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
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

void DeviceMediaAccess::requestAccess(Media media, std::function<void(bool granted)> answer) {
    answer(authorizationStatus(media) == authorized);
}

} // namespace kestrin
