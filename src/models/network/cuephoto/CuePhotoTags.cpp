#include "models/network/cuephoto/CuePhotoTags.h"

#include <QLocale>

namespace kestrin {

QString rawValue(CuePhotoConsoleFamily family) {
    switch (family) {
    case CuePhotoConsoleFamily::eos: return QStringLiteral("eos");
    }
    return {};
}

QString CuePhotoTags::captureTimeText(const QTimeZone& zone) const {
    const QDateTime local = captureTime.toTimeZone(zone);
    const int offset = zone.offsetFromUtc(captureTime);
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    const QLocale c = QLocale::c();
    return c.toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace kestrin
