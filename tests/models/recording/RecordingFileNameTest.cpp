#include "models/recording/Recording.h"

#include <gtest/gtest.h>

#include <limits>

#include <QTimeZone>

namespace kestrin {
namespace {

using C = FileNameComponent;

QDateTime gala() { return QDateTime(QDate(2024, 3, 5), QTime(20, 15, 7, 250), QTimeZone::systemTimeZone()); }

TEST(RecordingFileNameTest, NamesFromComponents) {
    struct Case {
        const char* name;
        QString showName;
        std::int64_t showNumber;
        int showNumberLength;
        std::vector<C> components;
        bool withMilliseconds;
        QString expected;
    };
    const Case cases[] = {
        {"default components", "Gala", 1, 3, Recording::defaultFileNameComponents(), false, "Gala.2024-03-05 20-15-07"},
        {"with milliseconds", "Gala", 1, 3, Recording::defaultFileNameComponents(), true, "Gala.2024-03-05 20-15-07.250"},
        {"slash and colon dropped", "A/B: Act 1", 1, 3, {C::showName}, false, "AB Act 1"},
        {"periods trimmed", "X", 1, 3, {C::delimiterPeriod, C::showName, C::delimiterPeriod}, false, "X"},
        {"show number padded", "Gala", 7, 3, {C::showName, C::delimiterHyphen, C::showNumber}, false, "Gala-007"},
        {"all delimiters", "", 12, 1, {C::showNumber, C::delimiterComma, C::delimiterSpace, C::showNumber}, false, "12, 12"},
        {"control characters and NUL dropped", QStringLiteral("Ga\nla\x01") + QChar(0) + "!", 1, 3, {C::showName}, false,
         "Gala!"},
        // An empty name would be a hidden ".mov" that every recording collides with.
        {"empty name falls back to the defaults", "", 1, 3, {C::delimiterPeriod, C::showName}, false, "2024-03-05 20-15-07"},
        {"empty list falls back to the defaults", "Gala", 1, 3, {}, false, "Gala.2024-03-05 20-15-07"},
        {"oversized padding is held to ten digits", "", 7, 1000, {C::showNumber}, false, "0000000007"},
        {"a negative number keeps its sign before the zeros", "", -7, 3, {C::showNumber}, false, "-007"},
        {"the smallest number", "", std::numeric_limits<std::int64_t>::min(), 3, {C::showNumber}, false,
         "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.showName = c.showName;
        recording.showNumber = c.showNumber;
        recording.showNumberLength = c.showNumberLength;
        recording.fileNameComponents = c.components;
        EXPECT_EQ(recording.fileName(gala(), c.withMilliseconds), c.expected);
    }
}

TEST(RecordingFileNameTest, LongShowNamesStayWithinAFileNameWithoutSplittingACharacter) {
    Recording recording;
    recording.fileNameComponents = {C::showName};
    recording.showName = QString(150, QChar(0x00e9)); // two bytes each in UTF-8
    const QString name = recording.fileName(gala(), false);
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_EQ(name, QString(100, QChar(0x00e9)));
}

// A long show name (from a console) never pushes the time out of the name,
// so stills taken a millisecond apart never share one.
TEST(RecordingFileNameTest, TheTimeAlwaysFitsBesideALongShowName) {
    const QString names[] = {QString(250, QLatin1Char('x')), QString(150, QChar(0x00e9)),
                             QString(200000, QLatin1Char('y'))};
    for (const auto& show : names) {
        for (const auto& components : {Recording::defaultFileNameComponents(),
                                       std::vector<C>{C::showName, C::delimiterSpace, C::showName, C::dateTime}}) {
            Recording recording;
            recording.showName = show;
            recording.fileNameComponents = components;
            const QString name = recording.fileName(gala(), true);
            SCOPED_TRACE(name.left(20).toStdString());
            EXPECT_LE(name.toUtf8().size(), 200);
            EXPECT_TRUE(name.endsWith(QStringLiteral("2024-03-05 20-15-07.250")));
            EXPECT_TRUE(name.startsWith(show.left(10)));
            EXPECT_NE(recording.fileName(gala().addMSecs(1), true), name);
        }
    }
}

TEST(RecordingFileNameTest, ForbiddenCharactersMatterOnlyWhileTheShowNameIsUsed) {
    Recording recording;
    recording.showName = QStringLiteral("A/B: Act 1");
    EXPECT_TRUE(recording.showNameHasForbiddenCharacters());
    recording.fileNameComponents = {C::dateTime};
    EXPECT_FALSE(recording.showNameHasForbiddenCharacters());
    recording.appendFileNameComponent(C::showName);
    EXPECT_TRUE(recording.showNameHasForbiddenCharacters());
    recording.showName = QStringLiteral("Gala");
    EXPECT_FALSE(recording.showNameHasForbiddenCharacters());
}

TEST(RecordingFileNameTest, StoredComponentsSkipTwoAndUnknownIntegers) {
    EXPECT_EQ(fileNameComponentFromRaw(6), C::delimiterPeriod);
    EXPECT_EQ(fileNameComponentFromRaw(1), C::showName);
    for (const std::int64_t raw : {0, 2, 9, -1}) EXPECT_EQ(fileNameComponentFromRaw(raw), std::nullopt) << raw;
}

} // namespace
} // namespace kestrin
