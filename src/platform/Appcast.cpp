#include "platform/Appcast.h"

#include <QXmlStreamReader>

namespace kestrin::appcast {

namespace {

// Where a version may stand: as an enclosure attribute or an item element.
QString attribute(const QXmlStreamAttributes& attributes, QStringView localName) {
    for (const auto& a : attributes) {
        if (a.name() == localName) return a.value().toString().trimmed();
    }
    return {};
}

void readEnclosure(QXmlStreamReader& reader, AppcastItem& item) {
    const auto attributes = reader.attributes();
    item.downloadURL = QUrl(attribute(attributes, u"url"), QUrl::StrictMode);
    item.length = attribute(attributes, u"length").toLongLong();
    if (const QString version = attribute(attributes, u"version"); !version.isEmpty()) item.version = version;
    if (const QString display = attribute(attributes, u"shortVersionString"); !display.isEmpty()) {
        item.displayVersion = display;
    }
    reader.skipCurrentElement();
}

AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    QString elementVersion;
    QString elementDisplay;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == u"enclosure") {
            readEnclosure(reader, item);
        } else if (name == u"title") {
            item.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"description") {
            item.releaseNotes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"version") {
            elementVersion = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"shortVersionString") {
            elementDisplay = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"channel") {
            item.channel = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"pubDate") {
            item.date = QDateTime::fromString(reader.readElementText().trimmed(), Qt::RFC2822Date);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (item.version.isEmpty()) item.version = elementVersion;
    if (item.displayVersion.isEmpty()) item.displayVersion = elementDisplay.isEmpty() ? item.version : elementDisplay;
    return item;
}

// Reading an element's text with its children recurses once per level, so a
// feed nested thousands deep would overflow the stack: the nesting is
// measured first, in a loop. A document type ends the look, as the reading
// below refuses it anyway.
bool nestedDeeperThan(const QByteArray& xml, int limit) {
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > limit) return true;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::Invalid: return false;
        default: break;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<AppcastItem>> parse(const QByteArray& xml, QString* error) {
    const auto fail = [error](const QString& reason) -> std::optional<std::vector<AppcastItem>> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (nestedDeeperThan(xml, maximumDepth)) {
        return fail(QStringLiteral("the feed is nested deeper than %1 levels").arg(maximumDepth));
    }
    QXmlStreamReader reader(xml);
    std::vector<AppcastItem> items;
    bool sawRss = false;
    bool sawChannel = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // A feed needs no document type; one only brings entity expansion.
        if (token == QXmlStreamReader::DTD) return fail(QStringLiteral("the feed declares a document type"));
        if (token != QXmlStreamReader::StartElement) continue;
        if (!sawRss) {
            if (reader.name() != u"rss") return fail(QStringLiteral("the feed is not an RSS document"));
            sawRss = true;
            continue;
        }
        if (!sawChannel) {
            if (reader.name() != u"channel") {
                reader.skipCurrentElement();
                continue;
            }
            sawChannel = true;
            continue;
        }
        if (reader.name() == u"item") {
            AppcastItem item = readItem(reader);
            if (!item.version.isEmpty()) items.push_back(std::move(item));
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError()) {
        return fail(QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
    }
    if (!sawChannel) return fail(QStringLiteral("the feed has no channel"));
    return items;
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split('.');
    const QStringList right = b.split('.');
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString x = i < left.size() ? left[i] : QStringLiteral("0");
        const QString y = i < right.size() ? right[i] : QStringLiteral("0");
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue) return xValue < yValue ? -1 : 1;
        } else if (xNumber != yNumber) {
            return xNumber ? 1 : -1;
        } else if (const int order = x.compare(y); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items, const QString& runningVersion,
                                        const QStringList& allowedChannels) {
    const AppcastItem* best = nullptr;
    for (const auto& item : items) {
        if (!item.channel.isEmpty() && !allowedChannels.contains(item.channel)) continue;
        if (compareVersions(item.version, runningVersion) <= 0) continue;
        if (!best || compareVersions(item.version, best->version) > 0) best = &item;
    }
    if (!best) return std::nullopt;
    return *best;
}

} // namespace kestrin::appcast
