#include "foundation/Formatters.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kestrin;

namespace {

// Sets the user's locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

const QLocale english(QLocale::English, QLocale::UnitedStates);

struct ElapsedCase {
    double seconds;
    const char* ssHH;
    const char* mmSS;
    const char* mmSSHH;
    const char* hhMMSS;
    const char* hhMMSSHH;
};

class ElapsedTexts : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTexts, GiveEveryForm) {
    const auto& c = GetParam();
    EXPECT_EQ(TimeInterval::secondsHundredthsText(c.seconds), QString::fromUtf8(c.ssHH));
    EXPECT_EQ(TimeInterval::minutesSecondsText(c.seconds), QString::fromUtf8(c.mmSS));
    EXPECT_EQ(TimeInterval::minutesSecondsHundredthsText(c.seconds), QString::fromUtf8(c.mmSSHH));
    EXPECT_EQ(TimeInterval::hoursMinutesSecondsText(c.seconds), QString::fromUtf8(c.hhMMSS));
    EXPECT_EQ(TimeInterval::hoursMinutesSecondsHundredthsText(c.seconds), QString::fromUtf8(c.hhMMSSHH));
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Durations, ElapsedTexts,
    ::testing::Values(
        ElapsedCase{0, "00.00", "00:00", "00:00.00", "00:00:00", "00:00:00.00"},
        // Truncated, never rounded up to the next second.
        ElapsedCase{59.999, "59.99", "00:59", "00:59.99", "00:00:59", "00:00:59.99"},
        ElapsedCase{1.239, "01.23", "00:01", "00:01.23", "00:00:01", "00:00:01.23"},
        // Hundredths of the double x * 100: 0.29 * 100 and 2.3 * 100 lie just below 29 and 230.
        ElapsedCase{0.29, "00.28", "00:00", "00:00.28", "00:00:00", "00:00:00.28"},
        ElapsedCase{2.3, "02.29", "00:02", "00:02.29", "00:00:02", "00:00:02.29"},
        ElapsedCase{3600, "3600.00", "60:00", "60:00.00", "01:00:00", "01:00:00.00"},
        ElapsedCase{3725.5, "3725.50", "62:05", "62:05.50", "01:02:05", "01:02:05.50"},
        ElapsedCase{100 * 3600.0, "360000.00", "6000:00", "6000:00.00", "100:00:00", "100:00:00.00"},
        // Each part keeps its own sign and is padded on its own.
        ElapsedCase{-65.5, "-65.-50", "-1:-5", "-1:-5.-50", "00:-1:-5", "00:-1:-5.-50"},
        ElapsedCase{-3725.5, "-3725.-50", "-62:-5", "-62:-5.-50", "-1:-2:-5", "-1:-2:-5.-50"},
        // A negative value that shows as zero gets no minus.
        ElapsedCase{-0.004, "00.00", "00:00", "00:00.00", "00:00:00", "00:00:00.00"},
        ElapsedCase{nan, "--.--", "--:--", "--:--.--", "--:--:--", "--:--:--.--"},
        ElapsedCase{inf, "--.--", "--:--", "--:--.--", "--:--:--", "--:--:--.--"},
        ElapsedCase{-inf, "--.--", "--:--", "--:--.--", "--:--:--", "--:--:--.--"}));

TEST(ElapsedTexts, HugeDurationsStayInShape) {
    // Far beyond the integer range after division: still a well-formed text.
    for (double seconds : {1e19, -1e19, 1e300, std::numeric_limits<double>::max()}) {
        const auto text = TimeInterval::hoursMinutesSecondsHundredthsText(seconds);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+:(\\d{2}|-\\d+):(\\d{2}|-\\d+)\\.(\\d{2}|-\\d+)$")).match(text).hasMatch())
            << text.toStdString();
        const auto minutes = TimeInterval::minutesSecondsText(seconds);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+:(\\d{2}|-\\d+)$")).match(minutes).hasMatch())
            << minutes.toStdString();
    }
}

TEST(UptimeText, DaysHoursMinutes) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00 day 00 hour 00 min"},
        {86400 + 3600 + 60 + 1, "01 day 01 hour 01 min"},
        {42 * 86400.0 + 23 * 3600 + 59 * 60 + 59, "42 day 23 hour 59 min"},
        {-(86400.0 + 3600 + 60), "-1 day -1 hour -1 min"},
        {nan, "-- day -- hour -- min"},
        {inf, "-- day -- hour -- min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeInterval::uptimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(ZeroPadded, MinusCountsTowardWidth) {
    const struct {
        int width;
        std::int64_t value;
        const char* text;
    } cases[] = {
        {2, 5, "05"}, {2, -5, "-5"}, {3, -5, "-05"}, {2, 125, "125"}, {2, 0, "00"},
        {4, std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeroPadded(c.width, c.value), QString::fromUtf8(c.text));
    }
}

struct ZoneCase {
    const char* zone;
    const char* offset;
};

class DateTexts : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DateTexts, WallClockOfTheGivenZone) {
    const QTimeZone zone(GetParam().zone);
    ASSERT_TRUE(zone.isValid());
    const QDateTime date(QDate(2024, 3, 9), QTime(7, 5, 3, 500), zone);
    // The same instant seen from elsewhere must give the same texts.
    const QDateTime instant = date.toUTC().toTimeZone(QTimeZone("Pacific/Auckland"));

    EXPECT_EQ(Date::fileNameTimestamp(instant, zone), QStringLiteral("2024-03-09 07-05-03.500"));
    EXPECT_EQ(Date::exifDateTimeText(instant, zone), QStringLiteral("2024:03:09 07:05:03"));
    EXPECT_EQ(Date::exifSubsecondText(instant, zone), QStringLiteral("500"));
    EXPECT_EQ(Date::exifTimeZoneOffsetText(instant, zone), QString::fromUtf8(GetParam().offset));
    EXPECT_EQ(DateFormatter::fileNameDateTime(instant, zone), QStringLiteral("2024-03-09 07-05-03"));
    EXPECT_EQ(DateFormatter::timeWithMilliseconds(instant, zone), QStringLiteral("07:05:03.500"));
}

INSTANTIATE_TEST_SUITE_P(Zones, DateTexts,
                         ::testing::Values(ZoneCase{"Asia/Kolkata", "+05:30"}, ZoneCase{"America/Sao_Paulo", "-03:00"},
                                           ZoneCase{"UTC", "+00:00"}));

TEST(DateTexts, FixedFormsIgnoreTheUserLocale) {
    LocaleScope locale(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QTimeZone utc("UTC");
    const QDateTime date(QDate(2024, 3, 9), QTime(7, 5, 3, 7), utc);
    EXPECT_EQ(Date::fileNameTimestamp(date, utc), QStringLiteral("2024-03-09 07-05-03.007"));
    EXPECT_EQ(Date::exifSubsecondText(date, utc), QStringLiteral("007"));
}

TEST(DateTexts, OffsetsUnderOneMinuteWestArePositive) {
    const struct {
        int offsetSeconds;
        const char* text;
    } cases[] = {
        {-59, "+00:00"}, {-60, "-00:01"}, {59, "+00:00"}, {-(9 * 3600 + 30 * 60), "-09:30"}, {14 * 3600, "+14:00"},
    };
    const QDateTime date(QDate(2024, 3, 9), QTime(12, 0), QTimeZone("UTC"));
    for (const auto& c : cases) {
        EXPECT_EQ(Date::exifTimeZoneOffsetText(date, QTimeZone(c.offsetSeconds)), QString::fromUtf8(c.text))
            << c.offsetSeconds;
    }
}

TEST(HoursMinutes, AbbreviatedInEnglish) {
    LocaleScope locale(english);
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3900, "1h 5m"}, {3600, "1h"}, {300, "5m"}, {0, "0m"}, {59, "0m"}, {-3900, "-1h 5m"}, {nan, "--"}, {inf, "--"},
        {1e300, "--"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateComponentsFormatter::hoursMinutes(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(RangeFormatters, RefuseValuesOutsideTheirRange) {
    LocaleScope locale(english);
    const struct {
        const RangeNumberFormatter& formatter;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {NumberFormatter::port(), "0", std::nullopt},
        {NumberFormatter::port(), "1", 1},
        {NumberFormatter::port(), "65535", 65535},
        {NumberFormatter::port(), "65536", std::nullopt},
        {NumberFormatter::port(), "port", std::nullopt},
        {NumberFormatter::port(), "", std::nullopt},
        {NumberFormatter::port(), "1,000", std::nullopt},
        // The range bounds what was typed, not what it shows as.
        {NumberFormatter::port(), "0.6", std::nullopt},
        {NumberFormatter::port(), "65535.4", std::nullopt},
        {NumberFormatter::audioDelayCorrection(), "-3", -3},
        {NumberFormatter::audioDelayCorrection(), "3", 3},
        {NumberFormatter::audioDelayCorrection(), "3.5", std::nullopt},
        {NumberFormatter::audioDelayCorrection(), "3.0004", std::nullopt},
        {NumberFormatter::audioDelayCorrection(), "-3.0004", std::nullopt},
        {NumberFormatter::audioDelayCorrection(), "0.125", 0.125},
        {NumberFormatter::audioDelayCorrection(), "inf", std::nullopt},
        {NumberFormatter::cueListNumber(), "999", 999},
        {NumberFormatter::cueListNumber(), "1000", std::nullopt},
        {NumberFormatter::fractionDigits(), "0", 0},
        {NumberFormatter::fractionDigits(), "10", std::nullopt},
        {NumberFormatter::showNumberLength(), "0", std::nullopt},
        {NumberFormatter::freewheelFrames(), "30", 30},
        {NumberFormatter::freewheelFrames(), "31", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.formatter.parse(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(NumberFormatter::fractionDigits().minimum, 0);
    EXPECT_EQ(NumberFormatter::fractionDigits().maximum, 9);
}

TEST(RangeFormatters, FormatPlainNumbers) {
    LocaleScope locale(english);
    EXPECT_EQ(NumberFormatter::port().format(65535), QStringLiteral("65535"));
    EXPECT_EQ(NumberFormatter::audioDelayCorrection().format(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(NumberFormatter::audioDelayCorrection().format(-1.25), QStringLiteral("-1.25"));
    EXPECT_EQ(NumberFormatter::audioDelayCorrection().format(-0.0001), QStringLiteral("0"));
}

TEST(DoubleTexts, FollowTheUserLocale) {
    {
        LocaleScope locale(english);
        EXPECT_EQ(Double::formattedUpToTwoDecimals(1234.5), QStringLiteral("1234.5"));
        EXPECT_EQ(Double::formattedUpToTwoDecimals(1234.567), QStringLiteral("1234.57"));
        EXPECT_EQ(Double::formattedUpToTwoDecimals(29.97), QStringLiteral("29.97"));
        EXPECT_EQ(Double::formattedUpToTwoDecimals(30), QStringLiteral("30"));
        EXPECT_EQ(Double::formattedUpToThreeDecimals(0.1234), QStringLiteral("0.123"));
        EXPECT_EQ(Double::formattedUpToThreeDecimals(10.5), QStringLiteral("10.5"));
        EXPECT_EQ(Double::formattedGroupedInteger(12345.6), QStringLiteral("12,346"));
        EXPECT_EQ(Double::formattedGroupedInteger(-12345.6), QStringLiteral("-12,346"));
        EXPECT_FALSE(Double::formattedUpToTwoDecimals(nan).isEmpty());
    }
    {
        LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(Double::formattedUpToTwoDecimals(1234.5), QStringLiteral("1234,5"));
        EXPECT_EQ(Double::formattedGroupedInteger(12345.6), QStringLiteral("12.346"));
    }
}

// Away from ties, what the locale writes without grouping.
TEST(DoubleTexts, FixedUngroupedWritesWhatTheLocaleWrites) {
    std::vector<double> values{0.0, -0.0, 1.0, 2.675, 0.0005, -0.0004, 100.990,
                               123456789.123456, 999999999999999.9, 1e15, -1e15, 1e300, 5e-324,
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    // Positions as a tracker sends them, in floats, millimetres to metres.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(double(float(std::int32_t(seed) / 1000.0f)) * 0.001);
    }
    for (const QLocale& l : {QLocale::c(), english, QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German, QLocale::Switzerland)}) {
        LocaleScope locale(l);
        QLocale reference;
        reference.setNumberOptions(QLocale::OmitGroupSeparator);
        for (const double v : values) {
            for (int digits = 0; digits <= 17; ++digits) {
                ASSERT_EQ(Double::fixedUngrouped(v, digits), reference.toString(v, 'f', digits))
                    << l.name().toStdString() << " " << v << " " << digits;
            }
        }
        EXPECT_EQ(Double::fixedUngrouped(1.5, -3), reference.toString(1.5, 'f', 0));
        EXPECT_EQ(Double::fixedUngrouped(1.5, 40), reference.toString(1.5, 'f', 17));
    }
}

// A value whose written digits end just before a 5 rounds to the even neighbour.
TEST(DoubleTexts, FixedUngroupedRoundsTiesHalfToEven) {
    const struct {
        double value;
        int digits;
        const char* english;
        const char* german;
    } cases[] = {
        {22.5, 0, "22", "22"},        {23.5, 0, "24", "24"},         {0.125, 2, "0.12", "0,12"},
        {0.375, 2, "0.38", "0,38"},   {1.25, 1, "1.2", "1,2"},        {2.5, 0, "2", "2"},
        {-2.5, 0, "-2", "-2"},        {-0.5, 0, "0", "0"},            {1e14 + 0.5, 0, "100000000000000", "100000000000000"},
        {1234.5, 0, "1234", "1234"},  {0.0625, 3, "0.062", "0,062"},
    };
    for (const auto& c : cases) {
        {
            LocaleScope locale(english);
            EXPECT_EQ(Double::fixedUngrouped(c.value, c.digits), QString::fromUtf8(c.english)) << c.value;
        }
        {
            LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
            EXPECT_EQ(Double::fixedUngrouped(c.value, c.digits), QString::fromUtf8(c.german)) << c.value;
        }
    }
}

TEST(ByteCounts, UseTheirUnitAndBase) {
    LocaleScope locale(QLocale::c());
    EXPECT_EQ(ByteCountFormatter::gigabytes().string(101'600'000'000), "101.6 GB");
    EXPECT_EQ(ByteCountFormatter::gigabytesOfMemory().string(17'179'869'184), "16.0 GB");
    EXPECT_EQ(ByteCountFormatter::megabytes().string(609'600'000), "609.6 MB");
    EXPECT_EQ(ByteCountFormatter::kilobytes().string(99'999), "100 KB");
}

// Disk sizes as the storage monitor shows them: whole gigabytes without a
// decimal, at most two decimals, grouped and pointed as the locale does.
TEST(ByteCounts, DiskGigabytesDropTrailingZerosInTheLocalesForm) {
    const struct {
        std::int64_t bytes;
        const char* english;
        const char* german;
    } cases[] = {
        {750'000'000'000, "750 GB", "750 GB"},
        {1'000'000'000'000, "1,000 GB", "1.000 GB"},
        {17'179'869'184, "17.18 GB", "17,18 GB"},
        {1'500'000'000, "1.5 GB", "1,5 GB"},
        {4'995'000'000, "5 GB", "5 GB"},
        {0, "0 GB", "0 GB"},
    };
    for (const auto& c : cases) {
        {
            LocaleScope locale(english);
            EXPECT_EQ(ByteCountFormatter::diskGigabytes().string(c.bytes), QString::fromUtf8(c.english)) << c.bytes;
        }
        {
            LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
            EXPECT_EQ(ByteCountFormatter::diskGigabytes().string(c.bytes), QString::fromUtf8(c.german)) << c.bytes;
        }
    }
}

// The locale places its own sign, with its own space: German keeps the sign
// apart by a no-break space, Turkish writes it first.
TEST(Percentages, FollowTheLocalesPattern) {
    struct Case {
        QLocale locale;
        double fraction;
        int digits;
        const char* text;
    } cases[] = {
        {english, 1.5, 0, "150%"},
        {QLocale(QLocale::German, QLocale::Germany), 1.5, 0, "150\u00a0%"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 1.5, 0, "%150"},
        {QLocale(QLocale::German, QLocale::Germany), 0.125, 2, "12,5\u00a0%"},
        {english, 0.001, 2, "0.1%"},
        {english, 51.2, 2, "5,120%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Percent::text(c.fraction, c.digits, c.locale), QString::fromUtf8(c.text)) << c.locale.name().toStdString();
        EXPECT_DOUBLE_EQ(Percent::parse(QString::fromUtf8(c.text), c.locale).value_or(-1), c.fraction) << c.text;
    }
    EXPECT_TRUE(Percent::text(std::nan(""), 0, english).isEmpty());
}

TEST(Percentages, ReadWhatIsTyped) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(Percent::parse(QStringLiteral("50"), german), 0.5);
    EXPECT_EQ(Percent::parse(QStringLiteral("50%"), german), 0.5);
    EXPECT_EQ(Percent::parse(QStringLiteral(" 12,5 % "), german), 0.125);
    EXPECT_EQ(Percent::parse(QStringLiteral("12.5"), german), 0.125) << "the C form as a fallback";
    EXPECT_EQ(Percent::parse(QStringLiteral("%150"), english), 1.5);
    for (const char* refused : {"", "%", "abc", "nan", "1e400"})
        EXPECT_FALSE(Percent::parse(QString::fromLatin1(refused), english)) << refused;
}

} // namespace
