// The audio level meter bar, drawn into pictures whose pixels tell where the
// bar ends, what colour it has along the scale and where the peak line sits.
#include "views/main/AudioMeterBar.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <limits>

namespace kestrin {
namespace {

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
constexpr double now = 100;

struct Drawn {
    QImage image;
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

Drawn draw(QSize size, float current, float peak, double holdUntil, Qt::Orientation axis = Qt::Horizontal,
           std::optional<double> radius = 0.0, bool showsPeak = true, bool enabled = true) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    AudioMeterBar::draw(painter, QSizeF(size), {current, peak, holdUntil}, axis, radius, showsPeak, enabled, now);
    painter.end();
    return {image};
}

// Colours on white: the faint track, and the gradient's three stops.
bool isTrack(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool isGreen(QColor c) { return c.green() > 150 && c.red() < 110 && c.blue() < 140; }
bool isYellow(QColor c) { return c.red() > 200 && c.green() > 170 && c.blue() < 90; }
bool isRed(QColor c) { return c.red() > 200 && c.green() < 110 && c.blue() < 110; }
bool isDark(QColor c) { return c.red() < 120 && c.green() < 120 && c.blue() < 120; }

TEST(AudioMeterBarTest, LevelToFraction) {
    struct Case {
        float level;
        std::optional<double> fraction;
    };
    const Case cases[] = {{-60, 0.0}, {-50, 0.0}, {-25, 0.5}, {-7.5, 0.85}, {0, 1.0}, {6, 1.0},
                          {minusInfinity, std::nullopt}, {std::nanf(""), std::nullopt},
                          {std::numeric_limits<float>::infinity(), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto f = AudioMeterBar::fraction(c.level);
        ASSERT_EQ(f.has_value(), c.fraction.has_value());
        if (f) {
            EXPECT_NEAR(*f, *c.fraction, 1e-6);
        }
    }
}

TEST(AudioMeterBarTest, BarLengthFollowsTheLevel) {
    const QSize size(200, 10);
    // Half the scale: the bar ends at the middle.
    auto half = draw(size, -25, minusInfinity, 0);
    EXPECT_TRUE(isGreen(half.at(95, 5)));
    EXPECT_TRUE(isTrack(half.at(105, 5)));
    // At or below the floor, and not finite: only the track.
    for (float level : {-50.0f, -80.0f, minusInfinity, std::nanf("")}) {
        SCOPED_TRACE(level);
        auto none = draw(size, level, minusInfinity, 0);
        EXPECT_TRUE(isTrack(none.at(1, 5)));
        EXPECT_TRUE(isTrack(none.at(100, 5)));
    }
    // Full scale and beyond fill the track.
    for (float level : {0.0f, 3.0f}) {
        auto full = draw(size, level, minusInfinity, 0);
        EXPECT_TRUE(isRed(full.at(198, 5)));
    }
    // A sliver of a level still draws two radii: a whole rounded end.
    auto sliver = draw(size, -49.9f, minusInfinity, 0, Qt::Horizontal, std::nullopt);
    EXPECT_TRUE(isGreen(sliver.at(5, 5)));
    EXPECT_TRUE(isTrack(sliver.at(14, 5)));
}

TEST(AudioMeterBarTest, ColourDependsOnThePositionAlongTheScale) {
    const QSize size(200, 10);
    auto green = draw(size, -15, minusInfinity, 0);
    EXPECT_TRUE(isGreen(green.at(2, 5)));
    EXPECT_TRUE(isGreen(green.at(138, 5))) << "green throughout up to -15 dB";
    auto full = draw(size, 0, minusInfinity, 0);
    EXPECT_TRUE(isGreen(full.at(100, 5)));
    EXPECT_TRUE(isYellow(full.at(170, 5))) << full.at(170, 5).name().toStdString();
    EXPECT_TRUE(isRed(full.at(199, 5)));

    // A sheet of bars for a person to look at: levels, peaks, a disabled one.
    QImage sheet(260, 150, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int y = 10;
    for (float level : {-45.0f, -25.0f, -12.0f, -4.0f, 0.0f}) {
        p.save();
        p.translate(10, y);
        AudioMeterBar::draw(p, QSizeF(200, 8), {level, level + 3, now + 1}, Qt::Horizontal, std::nullopt, true, true,
                            now);
        p.restore();
        y += 16;
    }
    p.translate(10, y);
    AudioMeterBar::draw(p, QSizeF(200, 8), {-10, -6, now + 1}, Qt::Horizontal, std::nullopt, true, false, now);
    p.resetTransform();
    p.translate(225, 10);
    AudioMeterBar::draw(p, QSizeF(10, 130), {-20, -12, now + 1}, Qt::Vertical, std::nullopt, true, true, now);
    p.end();
    sheet.save(QStringLiteral("/tmp/kestrin-audio-meter-sheet.png"));
}

TEST(AudioMeterBarTest, AVerticalBarGrowsUpFromTheBottom) {
    auto bar = draw(QSize(10, 200), -25, minusInfinity, 0, Qt::Vertical);
    EXPECT_TRUE(isGreen(bar.at(5, 198)));
    EXPECT_TRUE(isGreen(bar.at(5, 105)));
    EXPECT_TRUE(isTrack(bar.at(5, 95)));
    auto full = draw(QSize(10, 200), 0, minusInfinity, 0, Qt::Vertical);
    EXPECT_TRUE(isGreen(full.at(5, 190)));
    EXPECT_TRUE(isRed(full.at(5, 1)));
}

TEST(AudioMeterBarTest, PeakLineSitsAtThePeakWhileHeld) {
    const QSize size(200, 10);
    // Held: a 2-point line at the peak's position over the track.
    auto held = draw(size, -50, -25, now + 0.5);
    EXPECT_TRUE(isDark(held.at(99, 5)));
    EXPECT_TRUE(isDark(held.at(100, 5)));
    EXPECT_TRUE(isTrack(held.at(97, 5)));
    EXPECT_TRUE(isTrack(held.at(102, 5)));
    // A full-scale peak stays inside the track: x = width - 2.
    auto top = draw(size, -50, 0, now + 0.5);
    EXPECT_TRUE(isDark(top.at(198, 5)));
    EXPECT_TRUE(isDark(top.at(199, 5)));
    // Vertical: measured from the top.
    auto vertical = draw(QSize(10, 200), -50, -25, now + 0.5, Qt::Vertical);
    EXPECT_TRUE(isDark(vertical.at(5, 99)));
    EXPECT_TRUE(isTrack(vertical.at(5, 96)));
    // No line once the hold ran out, when not asked for, or for no peak.
    struct Case {
        const char* name;
        float peak;
        double holdUntil;
        bool showsPeak;
    };
    const Case none[] = {{"hold over", -25, now, true},
                         {"not shown", -25, now + 0.5, false},
                         {"no peak", minusInfinity, now + 0.5, true},
                         {"peak below the floor", -60, now + 0.5, true}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        auto drawn = draw(size, -50, c.peak, c.holdUntil, Qt::Horizontal, 0.0, c.showsPeak);
        for (int x : {0, 1, 99, 100, 198}) EXPECT_TRUE(isTrack(drawn.at(x, 5))) << x;
    }
}

TEST(AudioMeterBarTest, ADisabledChannelDrawsFainterOverAFullTrack) {
    const QSize size(200, 10);
    auto enabled = draw(size, 0, -25, now + 0.5);
    auto disabled = draw(size, 0, -25, now + 0.5, Qt::Horizontal, 0.0, true, false);
    const QColor on = enabled.at(50, 5);
    const QColor off = disabled.at(50, 5);
    // 40 % of the bar over the track, which is drawn at full strength.
    const QColor track = draw(size, -60, minusInfinity, 0, Qt::Horizontal, 0.0, true, false).at(50, 5);
    EXPECT_NEAR(off.red(), track.red() + 0.4 * (on.red() - track.red()), 3);
    EXPECT_NEAR(off.blue(), track.blue() + 0.4 * (on.blue() - track.blue()), 3);
    EXPECT_LT(track.red(), 255) << "the track shows";
    // The peak line alone, over the track.
    const QColor lineOn = draw(size, -50, -25, now + 0.5).at(100, 5);
    const QColor lineOff = draw(size, -50, -25, now + 0.5, Qt::Horizontal, 0.0, true, false).at(100, 5);
    EXPECT_TRUE(isDark(lineOn));
    EXPECT_FALSE(isDark(lineOff)) << "the peak line is faint too";
    EXPECT_LT(lineOff.red(), 230);
    // An empty bar's track is the same either way.
    EXPECT_EQ(draw(size, -60, minusInfinity, 0).at(50, 5),
              draw(size, -60, minusInfinity, 0, Qt::Horizontal, 0.0, true, false).at(50, 5));
}

TEST(AudioMeterBarTest, TheTrackIsTheSecondaryColourAtFifteenPercent) {
    // The secondary colour is translucent already: the track takes 0.15 of
    // its opacity, not 0.15 outright.
    QColor secondary = QGuiApplication::palette().color(QPalette::PlaceholderText);
    const double alpha = secondary.alphaF() * 0.15;
    const QColor track = draw(QSize(200, 10), -60, minusInfinity, 0).at(100, 5);
    EXPECT_NEAR(track.red(), 255 + alpha * (secondary.red() - 255), 2);
    EXPECT_NEAR(track.green(), 255 + alpha * (secondary.green() - 255), 2);
    EXPECT_NEAR(track.blue(), 255 + alpha * (secondary.blue() - 255), 2);
}

TEST(AudioMeterBarTest, SnapshotCopiesTheChannelsEntryOrNothing) {
    AudioPreview preview;
    preview.levels().reset(2);
    preview.levels().update({-10, -20}, now);
    AudioPreviewChannel second(&preview, 1, QStringLiteral("2"), true, {}, 1);
    AudioPreviewChannel beyond(&preview, 2, QStringLiteral("3"), true, {}, 1);
    AudioPreviewChannel negative(&preview, -1, QStringLiteral("?"), true, {}, 1);
    AudioPreviewChannel orphan(nullptr, 0, QStringLiteral("1"), true, {}, 1);

    const auto entry = AudioMeterBar::snapshot(&second, now);
    EXPECT_FLOAT_EQ(entry.current, -20);
    EXPECT_FLOAT_EQ(entry.peak, -20);
    EXPECT_DOUBLE_EQ(entry.peakHoldUntil, now + AudioLevelsStore::peakHold);
    for (const AudioPreviewChannel* channel : {&beyond, &negative, &orphan}) {
        const auto empty = AudioMeterBar::snapshot(channel, now);
        EXPECT_EQ(empty.current, minusInfinity);
        EXPECT_EQ(empty.peak, minusInfinity);
        EXPECT_EQ(empty.peakHoldUntil, 0);
    }

    // The widget reads the store afresh on every paint.
    AudioMeterBar bar(&second, Qt::Horizontal, 0.0, true);
    bar.setClock([] { return now; });
    bar.resize(200, 10);
    QImage first = bar.grab().toImage();
    EXPECT_TRUE(isGreen(first.pixelColor(115, 5))); // -20 dB: 60 %
    EXPECT_TRUE(isTrack(first.pixelColor(125, 5)));
    preview.levels().update({-10, -5}, now + 0.1);
    QImage second_ = bar.grab().toImage();
    EXPECT_FALSE(isTrack(second_.pixelColor(160, 5))); // -5 dB: 90 %
    second_.save(QStringLiteral("/tmp/kestrin-audio-meter-bar.png"));
}

TEST(AudioMeterBarTest, AMeterFallsToSilenceWhenNoLevelsComeAndKeepsItsPeakForItsHold) {
    AudioPreview preview;
    preview.levels().reset(1);
    preview.levels().update({-10}, now);
    AudioPreviewChannel channel(&preview, 0, QStringLiteral("1"), true, {}, 1);
    double clock = now;
    AudioMeterBar bar(&channel, Qt::Horizontal, 0.0, true);
    bar.setClock([&] { return clock; });
    bar.resize(200, 10);

    struct Case {
        double after;
        float current;
        bool barDrawn;
        bool peakDrawn;
    };
    // -10 dB fills 80 % of the track; the held peak is a line at its end.
    for (const Case& c : {Case{0.2, -10, true, true}, Case{AudioLevelsStore::staleAfter + 0.1, minusInfinity, false, true},
                          Case{AudioLevelsStore::peakHold + 0.1, minusInfinity, false, false}}) {
        SCOPED_TRACE(c.after);
        clock = now + c.after;
        EXPECT_EQ(AudioMeterBar::snapshot(&channel, clock).current, c.current);
        const QImage picture = bar.grab().toImage();
        EXPECT_EQ(isGreen(picture.pixelColor(60, 5)), c.barDrawn);
        EXPECT_EQ(!isTrack(picture.pixelColor(159, 5)), c.peakDrawn);
    }
    // Sound that comes back shows at once.
    preview.levels().update({-10}, clock);
    EXPECT_FLOAT_EQ(AudioMeterBar::snapshot(&channel, clock).current, -10);
}

} // namespace
} // namespace kestrin
