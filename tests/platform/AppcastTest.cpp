/*
 * Checks how update versions are ordered, how a feed's XML becomes a list of items, and which item
 * is offered as the update. The feeds are strings built in the tests, so neither network nor files
 * are involved. A refused feed gives no list and a reason in the error string, while an item
 * without a version is dropped and the rest of the feed is kept. The choice of the update is
 * tested on items made by hand, apart from the parser.
 */
#include "platform/Appcast.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(AppcastVersions, CompareComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Components compare as numbers, so 2.10 is above 2.9, and missing ones count as zero, so 2
    // equals 2.0. A trailing letter ranks above none. The last case is the largest unsigned 64-bit
    // value, which must not wrap to something small.
    const Case cases[] = {
        {"413", "412", 1},       {"412", "412", 0},     {"2.10", "2.9", 1},    {"2", "2.0", 0},
        {"2.0.1", "2", 1},       {"1.9.9", "2", -1},    {"2.4b", "2.4", -1},   {"2.4b", "2.4a", 1},
        {"18446744073709551615", "1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appcast::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the sides must flip the sign, which also covers the "less than" results.
        EXPECT_EQ(appcast::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(AppcastParse, ReadsItemsWithTheirVersionNotesAndDownload) {
    // The first item has its version in the enclosure's attributes, the second in a child element,
    // and the third has none, hence two items below.
    const QByteArray xml = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:u="https://example.org/u"><channel><title>Feed</title>
<item><title>Kestrin 2.5</title><description><![CDATA[<p>New &amp; better</p>]]></description>
  <pubDate>Mon, 04 Mar 2030 10:00:00 +0000</pubDate>
  <enclosure url="https://example.org/k-250.deb" length="1024" u:version="250" u:shortVersionString="2.5"/></item>
<item><title>Element version</title><u:version>251</u:version><u:channel>beta</u:channel></item>
<item><title>No version at all</title><enclosure url="https://example.org/x.deb"/></item>
</channel></rss>)";
    QString error;
    const auto items = appcast::parse(xml, &error);
    ASSERT_TRUE(items) << error.toStdString();
    ASSERT_EQ(items->size(), 2u);
    const auto& first = (*items)[0];
    EXPECT_EQ(first.version, "250");
    EXPECT_EQ(first.displayVersion, "2.5");
    // CDATA is taken literally, so the &amp; stays as written.
    EXPECT_EQ(first.releaseNotes, "<p>New &amp; better</p>");
    EXPECT_EQ(first.downloadURL, QUrl("https://example.org/k-250.deb"));
    EXPECT_EQ(first.length, 1024);
    EXPECT_TRUE(first.date.isValid());
    EXPECT_EQ((*items)[1].version, "251");
    // Without a short version string, the version itself is displayed.
    EXPECT_EQ((*items)[1].displayVersion, "251");
    EXPECT_EQ((*items)[1].channel, "beta");
}

TEST(AppcastParse, RefusesWhatIsNotAFeed) {
    const char* cases[] = {
        "",
        "<html><body>hello</body></html>",
        "<rss><channel><item><title>open</channel></rss>",
        "<rss version=\"2.0\"></rss>",
        // Entity expansion is refused before it starts.
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaa\">]><rss><channel>&a;</channel></rss>",
    };
    for (const char* xml : cases) {
        QString error;
        EXPECT_FALSE(appcast::parse(xml, &error)) << xml;
        EXPECT_FALSE(error.isEmpty()) << xml;
    }
}

// Text read with its child elements recurses per level: a title nested
// 60,000 deep (180 KB, far below the feed's size limit) overflowed the stack.
// Up to 64 levels are read; one more refuses the feed with a clear reason.
TEST(AppcastParse, RefusesNestingBeyondSixtyFourLevels) {
    // The enclosure closes itself before the title opens, so it adds no depth, and its version
    // keeps the item from being dropped. With closed false the text simply ends inside the
    // nesting.
    const auto feed = [](int levelsInTitle, bool closed) {
        QByteArray xml = "<rss><channel><item><enclosure version=\"2\"/><title>";
        for (int i = 0; i < levelsInTitle; ++i) xml += "<a>";
        xml += "deep";
        if (closed) {
            for (int i = 0; i < levelsInTitle; ++i) xml += "</a>";
            xml += "</title></item></channel></rss>";
        }
        return xml;
    };
    // rss, channel, item and title are the first four levels.
    const auto deepest = appcast::parse(feed(appcast::maximumDepth - 4, true));
    // 60 elements inside the title plus the four around it make exactly 64; the first case below
    // has 61 and so reaches 65.
    ASSERT_TRUE(deepest);
    ASSERT_EQ(deepest->size(), 1u);
    EXPECT_EQ(deepest->front().title, "deep");

    struct Case {
        const char* name;
        QByteArray xml;
    };
    const std::vector<Case> cases{
        {"one level more", feed(appcast::maximumDepth - 3, true)},
        {"the probe's 60,000 open elements", feed(60'000, false)},
        {"60,000 levels, closed", feed(60'000, true)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(appcast::parse(c.xml, &error)) << c.name;
        // The unclosed feed must give this reason too, so the depth is refused before the missing
        // end tags are noticed. The 64 is spelled out here, while the feeds follow maximumDepth.
        EXPECT_EQ(error, "the feed is nested deeper than 64 levels") << c.name;
    }
}

TEST(AppcastParse, NewestUpdateSkipsOlderSameAndOtherChannels) {
    const auto item = [](const char* version, const char* channel = "") {
        AppcastItem i;
        i.version = version;
        i.channel = channel;
        return i;
    };
    // Out of order on purpose: 413 must win by its version, not its place. 420 counts only once
    // "beta" is among the accepted channels.
    const std::vector<AppcastItem> items{item("411"), item("413"), item("412"), item("420", "beta")};
    EXPECT_EQ(appcast::newestUpdate(items, "412", {})->version, "413");
    EXPECT_EQ(appcast::newestUpdate(items, "412", {"beta"})->version, "420");
    EXPECT_FALSE(appcast::newestUpdate(items, "413", {}));
    EXPECT_FALSE(appcast::newestUpdate({}, "1", {}));
}

} // namespace
} // namespace kestrin
