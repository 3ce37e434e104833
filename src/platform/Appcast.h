#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace kestrin {

// One release of an update feed: an RSS item with its enclosure. Everything
// here comes from outside and is shown as plain text.
struct AppcastItem {
    QString title;
    // The build the release carries, compared with the running build ("412",
    // "2.4.1"); the item's display version is what people read ("2.4").
    QString version;
    QString displayVersion;
    // As the feed wrote them (often HTML); shown only as plain text.
    QString releaseNotes;
    QUrl downloadURL;
    qint64 length = 0;
    // Empty for the feed's default channel.
    QString channel;
    QDateTime date;

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

namespace appcast {

// Items of an RSS feed of releases ("rss" > "channel" > "item"), each with an
// "enclosure" whose "version" attribute (in any namespace, or a "version"
// element) names its build. Items without a version are left out. None, with
// the reason in error, when the text is not such a feed.
std::optional<std::vector<AppcastItem>> parse(const QByteArray& xml, QString* error = nullptr);
// Elements nested deeper than this refuse the whole feed.
inline constexpr int maximumDepth = 64;

// Dotted numeric versions, component by component ("2.10" > "2.9", "2" ==
// "2.0"); a component that is not a decimal number sorts before any number
// and compares by text with another such one. Negative, zero or positive.
int compareVersions(const QString& a, const QString& b);

// The newest item above the running build that the channels allow (an item
// without a channel is always allowed); none when there is none.
std::optional<AppcastItem> newestUpdate(const std::vector<AppcastItem>& items, const QString& runningVersion,
                                        const QStringList& allowedChannels);

} // namespace appcast

} // namespace kestrin
