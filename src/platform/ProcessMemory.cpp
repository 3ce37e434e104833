#include "platform/ProcessMemory.h"

#include <QFile>
#include <QList>

#include <limits>

namespace kestrin {

std::optional<std::int64_t> ProcessMemory::residentBytes(const QString& smapsRollup) {
    QFile file(smapsRollup);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    // Files under /proc report no size: read until the end.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("Rss:")) {
            continue;
        }
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qlonglong kilobytes = fields.value(0).toLongLong(&ok);
        if (!ok || kilobytes < 0 || kilobytes > std::numeric_limits<std::int64_t>::max() / 1024 ||
            fields.value(1) != "kB") {
            return std::nullopt;
        }
        return std::int64_t(kilobytes) * 1024;
    }
    return std::nullopt;
}

} // namespace kestrin
