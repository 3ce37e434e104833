/*
 * Ties the application's file types to the desktop's MIME database, which is asked anew on each
 * call. Dialog filters and name checks both start from that lookup and fall back to the built-in
 * suffix when it fails.
 */
#include "foundation/ContentTypes.h"

#include <QMimeDatabase>

namespace kestrin {

QMimeType ContentType::mimeType() const {
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromLatin1(mimeName));
    // The lookup also resolves aliases, so a type that comes back under another name is treated as
    // not installed.
    return type.isValid() && type.name() == QLatin1String(mimeName) ? type : QMimeType();
}

QString ContentType::nameFilter() const {
    const QMimeType type = mimeType();
    if (type.isValid() && !type.globPatterns().isEmpty()) {
        return type.filterString();
    }
    return QStringLiteral("*.%1").arg(QLatin1String(suffix));
}

bool ContentType::matchesFileName(const QString& fileName) const {
    const QMimeType type = mimeType();
    if (!type.isValid()) {
        return fileName.endsWith(QLatin1Char('.') + QLatin1String(suffix), Qt::CaseInsensitive);
    }
    // Matching by extension looks at the name alone, so the file need not exist.
    const QMimeType found = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return found.inherits(QLatin1String(mimeName));
}

namespace ContentTypes {
const ContentType& settingsDocument() {
    static const ContentType type{"app.kestrinhq.kestrin", "application/x-kestrin", "kestrin"};
    return type;
}

const ContentType& logArchive() {
    static const ContentType type{"app.kestrinhq.kestrin.log", "application/x-kestrin-log", "KestrinLog"};
    return type;
}
} // namespace ContentTypes

} // namespace kestrin
