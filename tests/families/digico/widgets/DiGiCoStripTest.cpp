// The DiGiCo fader strip: slot geometry in both orientations and at the
// sizes where parts stop fitting, the layout's division and metrics, the
// drawing on pixels at a few channel states and after partial redraws, and
// the handler redrawing only what changed.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "families/digico/widgets/DiGiCoStripData.h"
#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>

using namespace kestrin;
using namespace kestrin::test;
using B = DiGiCoBusType;
using K = DiGiCoStateKey;
using Slot = DiGiCoStripDataSlot;
using D = DiGiCoStripData;

namespace {

Slot::Metrics sampleMetrics() {
    Slot::Metrics m;
    m.margin = 8, m.gap = 10, m.trackEnd = 16, m.tickGap = 4, m.track = 38, m.trackRadius = 4, m.tickLength = 7,
    m.tickThickness = 1, m.tickLabel = QSizeF(19, 13), m.cornerRadius = 8, m.band = 20, m.drawer = 24;
    m.valueLine = 30, m.valueAscender = 24, m.valueWidth = 100, m.unitLine = 22, m.unitAscender = 17, m.unitWidth = 30;
    return m;
}

struct Shows {
    bool label = true, value = true, drawer = true, units = true;
};

Slot laid(bool vertical, double offset, double width, double height, Shows shows = {}, bool blank = false) {
    return Slot::make({blank, 12}, sampleMetrics(), vertical, shows.label, shows.value, shows.drawer, offset, width,
                      height, shows.units);
}

const Slot::Tick& tick(const Slot& s, const char* text) {
    for (const auto& t : s.ticks)
        if (t.text == QLatin1String(text)) return t;
    static const Slot::Tick none;
    ADD_FAILURE() << "no tick " << text;
    return none;
}

} // namespace

TEST(DiGiCoStripGeometry, HorizontalSlotWithEverythingShown) {
    const Slot s = laid(false, 212, 202, 500);
    EXPECT_EQ(s.channelNumber, 12);
    EXPECT_EQ(s.rect, QRectF(212, 0, 202, 500));
    EXPECT_EQ(s.bandRect, QRectF(212, 0, 202, 20));
    EXPECT_EQ(s.drawerRect, QRectF(212, 476, 202, 24));
    EXPECT_EQ(s.plateRect, QRectF(212, 20, 202, 456));
    // Column of 34 fits the room of 40 left beside value and track.
    EXPECT_EQ(s.trackRect, QRectF(368, 36, 38, 424));
    EXPECT_EQ(s.valueRect, QRectF(220, 222, 106, 30));
    EXPECT_EQ(s.unitRect, QRectF(220, 252, 106, 22));
    EXPECT_EQ(s.levelRect, QRectF(220, 222, 106, 52));
    EXPECT_EQ(s.stop, 456);
    EXPECT_EQ(s.top, 40);
    ASSERT_EQ(s.ticks.size(), 7u);
    EXPECT_EQ(tick(s, "0").label, QRectF(334, 138, 19, 13));
    EXPECT_EQ(tick(s, "0").mark, QRectF(357, 144, 7, 1));
    EXPECT_EQ(tick(s, "-inf").mark.y(), 456);
    EXPECT_EQ(tick(s, "+10").mark.y(), 40);
    int unity = 0;
    for (const auto& t : s.ticks) unity += t.isUnity;
    EXPECT_EQ(unity, 1);
    EXPECT_TRUE(tick(s, "0").isUnity);
    EXPECT_EQ(s.muteRect, QRectF(212, 476, 101, 24));
    EXPECT_EQ(s.soloRect, QRectF(313, 476, 101, 24));
    EXPECT_EQ(s.valueAlignment, DiGiCoStripAlignment::center);
    EXPECT_EQ(s.tickAlignment, DiGiCoStripAlignment::trailing);
    EXPECT_FALSE(s.isHorizontalFader);
}

TEST(DiGiCoStripGeometry, VerticalSlotWithEverythingShown) {
    const Slot s = laid(true, 105, 600, 200);
    EXPECT_EQ(s.rect, QRectF(0, 105, 600, 200));
    EXPECT_EQ(s.plateRect, QRectF(0, 125, 600, 156));
    EXPECT_EQ(s.trackRect, QRectF(16, 209, 568, 38));
    EXPECT_EQ(s.valueRect, QRectF(16, 152, 568, 30));
    // Value and unit share a baseline.
    EXPECT_EQ(s.unitRect, QRectF(16, 159, 568, 22));
    EXPECT_EQ(s.stop, 20);
    EXPECT_EQ(s.top, 580);
    ASSERT_EQ(s.ticks.size(), 7u);
    EXPECT_EQ(tick(s, "0").mark, QRectF(440, 251, 1, 7));
    EXPECT_EQ(tick(s, "0").label, QRectF(431, 258, 19, 13));
    EXPECT_EQ(tick(s, "-inf").mark.x(), 20);
    EXPECT_EQ(s.valueAlignment, DiGiCoStripAlignment::leading);
    EXPECT_EQ(s.unitAlignment, DiGiCoStripAlignment::trailing);
    EXPECT_TRUE(s.isHorizontalFader);
}

TEST(DiGiCoStripGeometry, PartsThatNoLongerFit) {
    struct Case {
        const char* name;
        bool vertical;
        double width, height;
        Shows shows;
        std::size_t ticks;
        QRectF track;
        bool level;
    };
    const std::vector<Case> cases{
        // Too narrow for the tick column: the track moves against the right margin.
        {"narrow", false, 150, 500, {}, 0, QRectF(104, 36, 38, 424), true},
        // Without the value the ticks stay and the track widens to the margin.
        {"narrow, no value", false, 150, 500, {true, false, true, true}, 7, QRectF(42, 36, 100, 424), false},
        // Too low for value, track and ticks: the track sits a gap above the plate bottom.
        {"low", true, 600, 120, {}, 0, QRectF(16, 48, 568, 38), true},
        {"low, no value", true, 600, 120, {true, false, true, true}, 7, QRectF(16, 30, 568, 32), false},
        // Band and drawer overlap: nothing goes negative.
        {"tiny", true, 600, 30, {}, 0, QRectF(16, -28, 568, 38), true},
    };
    for (const auto& c : cases) {
        const Slot s = laid(c.vertical, 0, c.width, c.height, c.shows);
        EXPECT_EQ(s.ticks.size(), c.ticks) << c.name;
        EXPECT_GE(s.plateRect.height(), 0) << c.name;
        EXPECT_EQ(s.trackRect, c.track) << c.name;
        EXPECT_GE(s.trackRect.width(), 0) << c.name;
        EXPECT_GE(s.trackRect.height(), 0) << c.name;
        EXPECT_EQ(s.levelRect.has_value(), c.level) << c.name;
        if (s.valueRect) {
            EXPECT_GE(s.valueRect->width(), 0) << c.name;
        }
    }
    EXPECT_EQ(laid(true, 0, 600, 30).plateRect.height(), 0);
}

TEST(DiGiCoStripGeometry, SwitchesAndBlankSlots) {
    const Slot blank = laid(false, 0, 202, 500, {}, true);
    const Slot channel = laid(false, 0, 202, 500);
    EXPECT_FALSE(blank.channelNumber);
    EXPECT_EQ(blank.trackRect, channel.trackRect);
    EXPECT_EQ(blank.ticks.size(), channel.ticks.size());

    const Slot bare = laid(false, 0, 202, 500, {false, true, false, true});
    EXPECT_FALSE(bare.bandRect);
    EXPECT_FALSE(bare.drawerRect);
    EXPECT_FALSE(bare.muteRect);
    EXPECT_FALSE(bare.soloRect);
    EXPECT_EQ(bare.plateRect, bare.rect);

    const Slot unitsNoValue = laid(false, 0, 202, 500, {true, false, true, true});
    EXPECT_FALSE(unitsNoValue.unitRect);
    EXPECT_FALSE(unitsNoValue.levelRect);
    const Slot valueNoUnits = laid(false, 0, 202, 500, {true, true, true, false});
    EXPECT_FALSE(valueNoUnits.unitRect);
    EXPECT_EQ(valueNoUnits.levelRect, valueNoUnits.valueRect);

    // An odd drawer splits at the nearest pixel of its middle.
    const Slot odd = laid(false, 0, 201, 500);
    EXPECT_EQ(odd.muteRect->width(), 101);
    EXPECT_EQ(odd.soloRect->width(), 100);
}

namespace {

DiGiCoStripSettings settingsOf(DiGiCoStripOrientation orientation, QSizeF size, std::size_t slots) {
    DiGiCoStripSettings s;
    s.orientation = orientation;
    s.size = size;
    s.slots.clear();
    for (std::size_t i = 0; i < slots; ++i) s.slots.push_back({false, std::int64_t(i + 1)});
    return s;
}

} // namespace

TEST(DiGiCoStripLayout, DivisionAndMetrics) {
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF placement;
        std::size_t slots;
        double scale;
        QSize image;
        QRectF secondSlot;
        double margin, gap, trackEnd, track, trackRadius, cornerRadius, tickGap, tickLength;
        QSizeF tickLabel;
    };
    using O = DiGiCoStripOrientation;
    const std::vector<Case> cases{
        {O::horizontal, {840, 500}, 4, 1, {838, 500}, {212, 0, 202, 500}, 8, 10, 16, 38, 3.848, 7.695, 4, 7, {19, 13}},
        {O::vertical, {600, 300}, 3, 1, {600, 301}, {0, 102, 600, 97}, 19, 2, 19, 18, 1.848, 3.695, 4, 7, {19, 13}},
        {O::horizontal, {840, 500}, 4, 2.0 / 3, {838, 500}, {212, 0, 202, 500}, 8, 10, 16, 38, 3.848, 7.695, 3, 5,
         {13, 9}},
    };
    for (const auto& c : cases) {
        const auto d = D::make(settingsOf(c.orientation, c.placement, c.slots), c.scale);
        const auto& m = d.metrics;
        EXPECT_EQ(QSize(d.width, d.height), c.image);
        ASSERT_EQ(d.slots.size(), c.slots);
        EXPECT_EQ(d.slots[1].rect, c.secondSlot);
        EXPECT_EQ(m.margin, c.margin);
        EXPECT_EQ(m.gap, c.gap);
        EXPECT_EQ(m.trackEnd, c.trackEnd);
        EXPECT_EQ(m.track, c.track);
        EXPECT_NEAR(m.trackRadius, c.trackRadius, 1e-3);
        EXPECT_NEAR(m.cornerRadius, c.cornerRadius, 1e-3);
        EXPECT_EQ(m.tickGap, c.tickGap);
        EXPECT_EQ(m.tickLength, c.tickLength);
        EXPECT_EQ(m.tickThickness, 1);
        EXPECT_EQ(m.tickLabel, c.tickLabel);
    }
    EXPECT_EQ(D::make(settingsOf(O::horizontal, {840, 500}, 4), 2.0 / 3).tickAttributes.font.pointSizeF(), 7);
}

TEST(DiGiCoStripLayout, KeysUnitsAndColours) {
    using O = DiGiCoStripOrientation;
    auto s = settingsOf(O::horizontal, {840, 500}, 0);
    auto empty = D::make(s, 1);
    EXPECT_TRUE(empty.slots.empty());
    EXPECT_TRUE(empty.stateKeys.empty());
    EXPECT_EQ(empty.width, 0);
    EXPECT_FALSE(empty.makeContext());

    s.busType = WidgetDiGiCoBusType::group;
    s.slots = {{true, 3}, {false, 4}, {false, 4}, {false, 9}};
    const auto d = D::make(s, 1);
    EXPECT_EQ(d.stateKeys, (DiGiCoStateKeys{K::channel(B::group, 4), K::channel(B::group, 9)}));
    EXPECT_EQ(d.slots.size(), 4u);
    EXPECT_EQ(d.bandColor, QColor(222, 45, 45));
    EXPECT_EQ(d.unitText, QStringLiteral("dB"));
    EXPECT_GT(d.metrics.unitWidth, 0);

    s.displayUnits = false;
    const auto noUnits = D::make(s, 1);
    EXPECT_TRUE(noUnits.unitText.isEmpty());
    EXPECT_EQ(noUnits.metrics.unitWidth, 0);
    EXPECT_GT(noUnits.metrics.unitLine, 0);

    QLocale::setDefault(QLocale::c());
    s.faderFractionDigits = 0;
    EXPECT_LT(D::make(s, 1).metrics.valueWidth, d.metrics.valueWidth);

    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
               std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
    };
    EXPECT_TRUE(near(stripTrackColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0)), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.25f)));
    EXPECT_TRUE(near(stripTrackColor(Qt::white), QColor::fromRgbF(0.65f, 0.65f, 0.65f, 1)));
    EXPECT_TRUE(near(stripTrackColor(Qt::black), QColor::fromRgbF(0.35f, 0.35f, 0.35f, 1)));
    EXPECT_TRUE(near(stripTrackColor(QColor::fromRgbF(0, 0, 0, 0.5f)), QColor::fromRgbF(0, 0, 0, 0.5f)));
}

namespace {

// Source over destination, premultiplied, as 8-bit ARGB.
QColor over(const QColor& src, const QColor& dst) {
    const double sa = src.alphaF(), da = dst.alphaF();
    const double a = sa + da * (1 - sa);
    auto c = [&](double s, double d) { return a > 0 ? (s * sa + d * da * (1 - sa)) / a : 0.0; };
    return QColor::fromRgbF(float(c(src.redF(), dst.redF())), float(c(src.greenF(), dst.greenF())),
                            float(c(src.blueF(), dst.blueF())), float(a));
}

::testing::AssertionResult pixelIs(const QImage& image, QPointF at, const QColor& expected) {
    const QColor got = image.pixelColor(at.toPoint());
    const auto e = expected.toRgb();
    const int tolerance = 3;
    if (std::abs(got.alpha() - e.alpha()) <= tolerance &&
        (e.alpha() == 0 || (std::abs(got.red() - e.red()) <= tolerance && std::abs(got.green() - e.green()) <= tolerance &&
                            std::abs(got.blue() - e.blue()) <= tolerance)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " got " << got.name(QColor::HexArgb).toStdString()
                                         << " expected " << e.name(QColor::HexArgb).toStdString();
}

DiGiCoChannel channel(std::int64_t number, std::optional<std::string> name, std::optional<double> db, bool muted,
                      bool soloed, B bus = B::controlGroup) {
    return DiGiCoChannel{bus, number, std::move(name), db, muted, soloed};
}

struct DrawnStrip {
    DiGiCoStripData data;
    QImage image;
    DrawnStrip() {
        auto s = settingsOf(DiGiCoStripOrientation::horizontal, {640, 500}, 3);
        s.slots[2].isBlank = true;
        data = D::make(s, 1);
        image = *data.makeContext();
    }
    const Slot& slot(std::size_t i) const { return data.slots[i]; }
    // A pixel well inside a rectangle's left end, away from texts.
    static QPointF leftEdge(const QRectF& r) { return QPointF(r.left() + 2, r.center().y()); }
};

} // namespace

TEST(DiGiCoStripDrawing, SlotStatesOnPixels) {
    QLocale::setDefault(QLocale::c());
    DrawnStrip strip;
    const QColor background = QColor::fromRgbF(0, 0, 0, 0.7f);
    const QColor offDrawer = over(QColor::fromRgbF(1, 1, 1, 0.2f), background);
    strip.data.draw({channel(1, "Vox", 0.0, true, true), std::nullopt}, std::nullopt, strip.image);
    const auto& reported = strip.slot(0);
    const auto& unreported = strip.slot(1);
    const auto& blank = strip.slot(2);

    // Blank: its colour inside, transparent beyond the rounded corner, no band.
    EXPECT_TRUE(pixelIs(strip.image, blank.rect.center(), QColor::fromRgbF(0, 0, 0, 0.9f)));
    EXPECT_TRUE(pixelIs(strip.image, blank.rect.topLeft(), Qt::transparent));
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*blank.bandRect) + QPointF(4, 0), QColor::fromRgbF(0, 0, 0, 0.9f)));

    // Reported: band and fill in the bus colour, muted and soloed.
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*reported.bandRect) + QPointF(4, 0), QColor(43, 159, 255)));
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*reported.muteRect) + QPointF(4, 0),
                        over(QColor(240, 40, 40, 204), background)));
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*reported.soloRect) + QPointF(4, 0),
                        over(QColor(45, 230, 85, 204), background)));
    // 0 dB fills up to the unity tick at three quarters of the travel.
    const double unity = reported.position(0.75);
    const double x = reported.trackRect.center().x();
    EXPECT_TRUE(pixelIs(strip.image, {x, unity + 4}, QColor(43, 159, 255)));
    const QColor track = over(strip.data.trackColor, background);
    EXPECT_TRUE(pixelIs(strip.image, {x, unity - 4}, track));

    // Unreported: pale band, empty track, drawer off.
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*unreported.bandRect) + QPointF(4, 0), offDrawer));
    EXPECT_TRUE(pixelIs(strip.image, {unreported.trackRect.center().x(), unreported.stop - 2}, track));
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*unreported.muteRect) + QPointF(4, 0), offDrawer));
    EXPECT_TRUE(pixelIs(strip.image, DrawnStrip::leftEdge(*unreported.soloRect) + QPointF(4, 0), offDrawer));
    // No value text for an unreported channel: its area is plain background.
    bool plain = true;
    const QRect value = unreported.levelRect->toRect();
    for (int y = value.top(); y <= value.bottom(); ++y)
        for (int xx = value.left(); xx <= value.right(); ++xx)
            plain = plain && strip.image.pixelColor(xx, y) == strip.image.pixelColor(value.topLeft());
    EXPECT_TRUE(plain);
    // The reported level has its text.
    bool text = false;
    const QRect value0 = reported.levelRect->toRect();
    for (int y = value0.top(); y <= value0.bottom(); ++y)
        for (int xx = value0.left(); xx <= value0.right(); ++xx)
            text = text || strip.image.pixelColor(xx, y) != strip.image.pixelColor(value0.topLeft());
    EXPECT_TRUE(text);
}

TEST(DiGiCoStripDrawing, FullTravelAndPartialRedraws) {
    DrawnStrip strip;
    const QColor background = QColor::fromRgbF(0, 0, 0, 0.7f);
    const QColor track = over(strip.data.trackColor, background);
    const QColor bus(43, 159, 255);
    const auto& s = strip.slot(0);
    const double x = s.trackRect.center().x();
    strip.data.draw({channel(1, "Vox", 12.0, false, false)}, std::nullopt, strip.image);
    // +10 dB and over: filled from the lower curved end to the top stop, not beyond.
    EXPECT_TRUE(pixelIs(strip.image, {x, s.trackRect.bottom() - 1}, bus));
    EXPECT_TRUE(pixelIs(strip.image, {x, s.top + 1}, bus));
    EXPECT_TRUE(pixelIs(strip.image, {x, s.trackRect.top() + 1}, track));

    // Marks that only a repaint of their zone would erase.
    const QPoint inBand = DrawnStrip::leftEdge(*s.bandRect).toPoint() + QPoint(4, 0);
    const QPoint inDrawer = DrawnStrip::leftEdge(*s.muteRect).toPoint() + QPoint(4, 0);
    strip.image.setPixelColor(inBand, Qt::magenta);
    strip.image.setPixelColor(inDrawer, Qt::magenta);

    strip.data.draw({channel(1, "Vox", -95.0, false, false)}, D::ZoneMap{{0, D::level}}, strip.image);
    EXPECT_EQ(strip.image.pixelColor(inBand), QColor(Qt::magenta));
    EXPECT_EQ(strip.image.pixelColor(inDrawer), QColor(Qt::magenta));
    // -inf: no fill left.
    EXPECT_TRUE(pixelIs(strip.image, {x, s.trackRect.bottom() - 1}, track));

    strip.data.draw({channel(1, "Vox", -95.0, true, false)}, D::ZoneMap{{0, D::drawer}}, strip.image);
    EXPECT_EQ(strip.image.pixelColor(inBand), QColor(Qt::magenta));
    EXPECT_TRUE(pixelIs(strip.image, inDrawer, over(QColor(240, 40, 40, 204), background)));

    // A slot outside the map stays as it was.
    const QPoint other = DrawnStrip::leftEdge(*strip.slot(1).bandRect).toPoint() + QPoint(4, 0);
    strip.image.setPixelColor(other, Qt::magenta);
    strip.data.draw({std::nullopt, channel(2, "Gtr", 0.0, false, false)}, D::ZoneMap{{0, D::label}}, strip.image);
    EXPECT_EQ(strip.image.pixelColor(other), QColor(Qt::magenta));
    EXPECT_TRUE(pixelIs(strip.image, inBand, over(QColor::fromRgbF(1, 1, 1, 0.2f), background)));
}

// The tracks drawn without a clip per redraw must give the pixels the
// painter's own drawing of the zone gives, at levels anywhere on the travel
// (a fill edge across a pixel, at a rounded end, none at all), after the
// whole strip was drawn over them, in the layouts of wide and narrow slots
// of both orientations.
TEST(DiGiCoStripDrawing, TracksGiveThePaintersPixels) {
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF size;
        std::size_t slots;
    };
    for (const auto& c : {Case{DiGiCoStripOrientation::horizontal, {1900, 140}, 20},
                          Case{DiGiCoStripOrientation::horizontal, {840, 500}, 6},
                          Case{DiGiCoStripOrientation::horizontal, {546, 140}, 6},
                          Case{DiGiCoStripOrientation::vertical, {400, 600}, 5}}) {
        SCOPED_TRACE(c.size.width());
        const D data = D::make(settingsOf(c.orientation, c.size, c.slots), 1);
        DiGiCoStripTracks tracks(data);
        for (std::size_t i = 0; i < c.slots; ++i) ASSERT_TRUE(tracks.takes(i)) << i;
        std::vector<std::optional<DiGiCoChannel>> channels;
        for (std::size_t i = 0; i < c.slots; ++i) channels.push_back(channel(std::int64_t(i) + 1, "Ch", -10.0, false, false));
        QImage painted = *data.makeContext();
        data.draw(channels, std::nullopt, painted);
        QImage quick = painted.copy();
        std::mt19937 random(7);
        for (int step = 0; step < 300; ++step) {
            D::ZoneMap zones;
            for (std::size_t i = 0; i < c.slots; ++i) {
                if (random() % 3 == 0) continue;
                auto& ch = channels[i];
                switch (random() % 10) {
                case 0: ch.reset(); break;
                case 1: ch = channel(std::int64_t(i) + 1, "Ch", std::nullopt, false, false); break;
                case 2: ch = channel(std::int64_t(i) + 1, "Ch", -150.0, false, false); break;
                case 3: ch = channel(std::int64_t(i) + 1, "Ch", 10.0, false, false); break;
                default:
                    ch = channel(std::int64_t(i) + 1, "Ch", -95.0 + double(random() % 1'000'000) / 9'000.0, false, false);
                }
                zones[i] = random() % 2 ? D::levelFill : D::level;
            }
            // Now and then the whole strip, over every track the tracks drew.
            const std::optional<D::ZoneMap> which = step % 50 == 49 ? std::nullopt : std::optional(zones);
            data.draw(channels, which, painted);
            data.draw(channels, which, quick, &tracks);
            ASSERT_EQ(quick, painted) << "step " << step;
        }
    }
}

// A repainted level zone takes none of the pixels it was drawn over: over
// marks in every pixel of the zone, or over the strip drawn whole with the
// same channels, it gives that strip's pixels, in slots laid out on whole
// pixels and on fractions of one, its value cut to a narrow room or not.
TEST(DiGiCoStripDrawing, ARepaintedLevelTakesNothingOfWhatWasThere) {
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF size;
        std::size_t slots;
        double scale;
    };
    for (const auto& c : {Case{DiGiCoStripOrientation::horizontal, {1900, 140}, 20, 1},
                          Case{DiGiCoStripOrientation::horizontal, {546, 140}, 6, 1},
                          Case{DiGiCoStripOrientation::horizontal, {840, 500}, 6, 2.0 / 3},
                          Case{DiGiCoStripOrientation::vertical, {400, 600}, 5, 1}}) {
        SCOPED_TRACE(c.size.width());
        const D data = D::make(settingsOf(c.orientation, c.size, c.slots), c.scale);
        std::mt19937 random(11);
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE(step);
            std::vector<std::optional<DiGiCoChannel>> channels;
            D::ZoneMap zones;
            for (std::size_t i = 0; i < c.slots; ++i) {
                const auto db = step == 0 ? std::optional<double>() : -95.0 + double(random() % 100'000) / 900.0;
                channels.push_back(channel(std::int64_t(i) + 1, "Ch", db, false, false));
                zones[i] = D::levelValue;
            }
            QImage whole = *data.makeContext();
            data.draw(channels, std::nullopt, whole);
            QImage over = whole.copy();
            data.draw(channels, zones, over);
            EXPECT_EQ(over, whole);
            QImage marked = whole.copy();
            for (std::size_t i = 0; i < c.slots; ++i) {
                const QRect zone = data.slots[i].levelRect->toAlignedRect();
                for (int y = zone.top(); y <= zone.bottom(); ++y)
                    for (int x = zone.left(); x <= zone.right(); ++x)
                        marked.setPixelColor(x, y, y % 2 ? QColor(Qt::magenta) : QColor(0, 255, 0, 90));
            }
            data.draw(channels, zones, marked);
            EXPECT_EQ(marked, whole);
        }
    }
}

// A value text is measured once per room it is drawn in: the same text in
// a narrower room is cut anew, and a value drawn from what was measured
// before gives the pixels of one measured afresh.
TEST(DiGiCoStripDrawing, ValueTextsAreMeasuredOncePerRoom) {
    QLocale::setDefault(QLocale::c());
    DrawnStrip strip;
    const QString text = QStringLiteral("-12.34");
    // Each answer holds until the next call: copied.
    const auto measured = [&](double room) {
        const auto* level = strip.data.measuredLevel(-12.34, room);
        EXPECT_NE(level, nullptr);
        if (!level) return D::MeasuredText{};
        EXPECT_EQ(level->text, text);
        return level->measured;
    };
    const auto wide = measured(1000);
    EXPECT_FALSE(wide.isCut);
    EXPECT_EQ(wide.shown, text);
    ASSERT_GT(wide.advance, 0);
    const auto narrow = measured(wide.advance / 2);
    EXPECT_TRUE(narrow.isCut);
    EXPECT_NE(narrow.shown, text);
    EXPECT_FALSE(measured(1000).isCut);

    for (const double level : {-12.34, 3.5, -12.34}) {
        SCOPED_TRACE(level);
        strip.data.draw({channel(1, "Vox", level, false, false)}, D::ZoneMap{{0, D::level}}, strip.image);
        DrawnStrip fresh;
        fresh.data.draw({channel(1, "Vox", level, false, false)}, D::ZoneMap{{0, D::level}}, fresh.image);
        const QRect value = strip.slot(0).levelRect->toAlignedRect();
        EXPECT_EQ(strip.image.copy(value), fresh.image.copy(value));
    }
}

// A value repainted without its unit (which shows as before), with its
// track, gives the pixels of the strip drawn whole at the new levels, and
// the pixels it touches hold every one that changed: in layouts at several
// scales where the value's zone is apart from the unit's, and where it
// shares the unit's line (vertical) and the whole level is repainted
// instead; with the unit shown and not.
TEST(DiGiCoStripDrawing, AValueRepaintedAloneGivesTheWholeStripsPixels) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF size;
        std::size_t slots;
        double scale;
    };
    using O = DiGiCoStripOrientation;
    for (const auto& c : {Case{O::horizontal, {1900, 140}, 20, 1}, Case{O::horizontal, {546, 140}, 6, 1},
                          Case{O::horizontal, {840, 500}, 6, 2.0 / 3}, Case{O::horizontal, {833.3, 517.7}, 5, 0.77},
                          Case{O::vertical, {400, 600}, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " at " << c.scale);
        const D data = D::make(settingsOf(c.orientation, c.size, c.slots), c.scale);
        std::mt19937 random(3);
        const auto levels = [&](bool low) {
            std::vector<std::optional<DiGiCoChannel>> channels;
            for (std::size_t i = 0; i < c.slots; ++i)
                channels.push_back(channel(std::int64_t(i) + 1, "Ch",
                                           low ? -95.0 - double(random() % 50) : -89.0 + double(random() % 9900) / 100.0,
                                           false, false));
            return channels;
        };
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE(step);
            const bool low = step == 3;
            const auto from = levels(low), to = levels(low);
            D::ZoneMap zones;
            for (std::size_t i = 0; i < c.slots; ++i) zones[i] = D::valueText | D::levelFill;
            QImage before = *data.makeContext(), after = *data.makeContext();
            data.draw(from, std::nullopt, before);
            data.draw(to, std::nullopt, after);
            QImage over = before.copy();
            data.draw(to, zones, over);
            ASSERT_EQ(over, after);
            const auto touched = data.touchedPixels(zones);
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y)) continue;
                    ASSERT_TRUE(std::any_of(touched.begin(), touched.end(),
                                            [&](const QRect& r) { return r.contains(x, y); }))
                        << x << "," << y;
                }
        }
    }
}

// A level's text is kept by the level as it rounds and by the locale, and
// must be the one faderValueText gives: at every number of fraction
// digits, on both sides of rounding boundaries and on them (halves exact in
// binary among them), at the -90 dB floor, about zero of either sign, far
// off the travel, and in locales of another decimal point, grouping or
// digits, one after the other on the same strips, so that a text kept for
// another rounding or locale would show.
TEST(DiGiCoStripDrawing, LevelTextsAreTheFaderValueTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> levels{-90.0, std::nextafter(-90.0, 0.0), -89.999, -89.995, -89.9949, -95.0, -150.0,
                               std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -0.0, 0.001, -0.001,
                               -0.004, -0.005, -0.0049999, -0.00005, 0.00005, 5e-324, -5e-324, 10.0, 1234.5678,
                               -1234.5, 214748.36475, 1e12, 1e300,
                               // Halves exact in binary at 0 to 4 digits.
                               0.5, 2.5, -0.5, -1.5, 0.25, 0.75, -0.25, 3.75, 0.125, 0.375, -0.125, 10.625, 0.0625,
                               -0.0625, 1.4375, 0.03125, -0.03125, 2.15625};
    for (int digits = 0; digits <= 4; ++digits) {
        const double unit = std::pow(10.0, -digits);
        for (const double base : {0.0, 1.0, 2.0, 7.0, 12.0, 49.0, 89.0}) {
            for (const double sign : {1.0, -1.0}) {
                const double half = sign * (base + 0.5 * unit);
                for (const double v : {half, std::nextafter(half, inf), std::nextafter(half, -inf),
                                       half * (1 + 1e-7), half * (1 - 1e-7), half * (1 + 1e-15), half * (1 - 1e-15),
                                       sign * (base + 0.3 * unit), sign * (base + 0.7 * unit)})
                    levels.push_back(v);
            }
        }
    }
    std::vector<D> strips;
    for (int digits = -1; digits <= 5; ++digits) {
        auto settings = settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, 2);
        settings.faderFractionDigits = digits;
        strips.push_back(D::make(settings, 1));
    }
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c()}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (int pass = 0; pass < 2; ++pass) {
            for (const D& strip : strips) {
                EXPECT_EQ(strip.measuredLevel(std::nullopt, 1e6), nullptr);
                for (const double v : levels) {
                    const auto* level = strip.measuredLevel(v, 1e6);
                    ASSERT_NE(level, nullptr);
                    const auto expected = faderValueText(v, strip.faderFractionDigits);
                    ASSERT_TRUE(expected);
                    EXPECT_EQ(level->text, *expected) << v << " at " << strip.faderFractionDigits << " digits";
                    EXPECT_EQ(level->measured.shown, *expected);
                    EXPECT_FALSE(level->measured.isCut);
                }
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

// A stored count of fraction digits of any size draws at most four, never a
// number cut to another width.
TEST(DiGiCoStripLayout, AnyStoredFractionCountDrawsAtMostFourDigits) {
    QLocale::setDefault(QLocale::c());
    for (const auto& [stored, shown] : std::vector<std::pair<std::int64_t, const char*>>{
             {(std::int64_t(1) << 32) + 2, "-3.1250"}, {std::int64_t(1) << 40, "-3.1250"}, {-7, "-3"}, {3, "-3.125"}}) {
        auto settings = settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, 1);
        settings.faderFractionDigits = stored;
        const auto strip = D::make(settings, 1);
        const auto* level = strip.measuredLevel(-3.125, 1e6);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->text, QString::fromLatin1(shown)) << stored;
    }
}

// Value and unit texts drawn from the glyphs the strip keeps give the
// pixels of the painter shaping them at every drawing: in slots laid out on
// whole pixels and on fractions of one, aligned to either side or the
// centre, cut to a narrow room, in a bold italic font and an underlined one
// (which the painter draws itself), with values that come back in other
// slots and steps, so that kept glyphs are drawn again at other places.
TEST(DiGiCoStripDrawing, TextsFromKeptGlyphsGiveThePaintersPixels) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF size;
        std::size_t slots;
        double scale;
        bool bold = false, italic = false, underline = false;
        std::int64_t fractionDigits = 2;
    };
    using O = DiGiCoStripOrientation;
    for (const auto& c : {Case{O::horizontal, {1900, 140}, 20, 1}, Case{O::horizontal, {546, 140}, 6, 1},
                          Case{O::horizontal, {840, 500}, 6, 2.0 / 3, true, true},
                          Case{O::vertical, {400, 600}, 5, 1}, Case{O::vertical, {455, 610}, 4, 0.7, false, false, false, 1},
                          Case{O::horizontal, {840, 500}, 4, 1, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " at " << c.scale);
        auto settings = settingsOf(c.orientation, c.size, c.slots);
        settings.bold = c.bold, settings.italic = c.italic, settings.underline = c.underline;
        settings.faderFractionDigits = c.fractionDigits;
        const D shaped = D::make(settings, c.scale);
        D painted = D::make(settings, c.scale);
        painted.setShapesTexts(false);
        const double levels[] = {-12.34, 3.5, -95.0, 10.0, -0.004, -48.25, -7.0};
        std::mt19937 random(5);
        QImage fromGlyphs = *shaped.makeContext();
        QImage fromPainter = *painted.makeContext();
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            std::vector<std::optional<DiGiCoChannel>> channels;
            D::ZoneMap zones;
            for (std::size_t i = 0; i < c.slots; ++i) {
                channels.push_back(channel(std::int64_t(i) + 1, "Ch", levels[random() % std::size(levels)], false, false));
                zones[i] = D::levelValue;
            }
            const std::optional<D::ZoneMap> which = step % 4 == 0 ? std::nullopt : std::optional(zones);
            shaped.draw(channels, which, fromGlyphs);
            painted.draw(channels, which, fromPainter);
            ASSERT_EQ(fromGlyphs, fromPainter);
        }
    }
}

TEST(DiGiCoStripDrawing, ChangedZones) {
    const auto a = channel(1, "Vox", 0.0, false, false);
    struct Case {
        std::optional<DiGiCoChannel> from, to;
        D::Zones zones;
    };
    auto renamed = a, moved = a, muted = a, soloed = a, unleveled = a;
    renamed.name = "Lead";
    moved.decibels = -3.0;
    muted.isMuted = true;
    soloed.isSoloed = true;
    unleveled.decibels.reset();
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, 0}, {std::nullopt, a, D::label | D::level | D::drawer},
        {a, std::nullopt, D::label | D::level | D::drawer}, {a, a, 0}, {a, renamed, D::label},
        {a, moved, D::level}, {a, unleveled, D::level}, {a, muted, D::drawer}, {a, soloed, D::drawer},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(changedZones(cases[i].from, cases[i].to), cases[i].zones) << i;
}

namespace {

struct StripHandlerFixture {
    std::shared_ptr<ConditionHost> host = std::make_shared<ConditionHost>();
    DiGiCoStripHandlerSettings settings;
    std::shared_ptr<DiGiCoStripWidgetHandler> handler;

    explicit StripHandlerFixture(std::size_t slots = 4)
        : StripHandlerFixture(settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, slots)) {}
    explicit StripHandlerFixture(const DiGiCoStripSettings& strip) {
        settings.data = {QUuid::createUuid(), QPointF(100, 50), strip.size};
        settings.connection.connectionId = QUuid::createUuid();
        settings.strip = D::make(strip, 1);
        handler = std::make_shared<DiGiCoStripWidgetHandler>(settings, Resolution(1920, 1080), host);
        host->sink->setCompositionHandlerOffsets({{settings.data.id, 0}}, false);
        refresh();
    }
    void refresh() {
        const int before = host->lookups;
        widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    void deliver(const DiGiCoConsole& console) {
        widgetHandlerQueue()->sync([&] { handler->update(console); });
    }
    static DiGiCoConsole console(int channels) {
        DiGiCoConsole c;
        for (int i = 1; i <= channels; ++i)
            c.channels[K::channel(B::controlGroup, i)] = channel(i, "Ch", -10.0 + i, false, false);
        return c;
    }
};

} // namespace

TEST(DiGiCoStripHandler, RedrawsOnlyWhatChanged) {
    StripHandlerFixture f;
    const auto start = f.host->sink->count();
    auto console = StripHandlerFixture::console(4);
    f.deliver(console);
    ASSERT_EQ(f.host->sink->count(), start + 1);
    const auto layer = f.host->sink->entries().back().layer;
    EXPECT_EQ(layer->frame, QRectF(100, 50, 838, 500));
    EXPECT_EQ(layer->image.size(), QSize(838, 500));
    widgetHandlerQueue()->sync([&] { EXPECT_FALSE(f.handler->lastZones()); });

    f.deliver(console);
    EXPECT_EQ(f.host->sink->count(), start + 1);

    console.channels[K::channel(B::controlGroup, 3)].isMuted = true;
    f.deliver(console);
    EXPECT_EQ(f.host->sink->count(), start + 2);
    widgetHandlerQueue()->sync([&] {
        EXPECT_EQ(f.handler->lastZones(), (D::ZoneMap{{2, D::drawer}}));
    });
    // The handed image is kept as it was drawn; the next drawing works on its own copy.
    const QImage before = f.host->sink->entries().back().layer->image;
    console.channels.erase(K::channel(B::controlGroup, 4));
    f.deliver(console);
    EXPECT_EQ(f.host->sink->entries().back().layer->image.size(), QSize(838, 500));
    EXPECT_NE(f.host->sink->entries().back().layer->image, before);
    EXPECT_EQ(before, f.host->sink->entries()[f.host->sink->count() - 2].layer->image);
    widgetHandlerQueue()->sync([&] {
        EXPECT_EQ(f.handler->lastZones(), (D::ZoneMap{{3, D::label | D::level | D::drawer}}));
    });

    // Keys of other channels do not reach the strip.
    widgetHandlerQueue()->sync([&] {
        EXPECT_FALSE(f.handler->isAffected({K::channel(B::controlGroup, 5), K::channel(B::input, 1), K::console()}));
        EXPECT_TRUE(f.handler->isAffected({K::channel(B::controlGroup, 2)}));
    });
}

namespace {

// One bitmap repainted the painter's way: all of it first, then the zones
// that changed since the channels drawn.
void repaintInPlace(const D& data, std::vector<std::optional<DiGiCoChannel>>& drawn,
                    const std::vector<std::optional<DiGiCoChannel>>& channels, QImage& reference) {
    if (drawn.empty()) {
        data.draw(channels, std::nullopt, reference);
    } else {
        D::ZoneMap zones;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (const auto z = changedZones(drawn[i], channels[i])) zones[i] = z;
        data.draw(channels, zones, reference);
    }
    drawn = channels;
}

} // namespace

TEST(DiGiCoStripHandler, ItsPicturesAreThoseOfOneBitmapRepaintedInPlace) {
    // The handler draws on two bitmaps in turn, and repaints only the value
    // or only the fill of a level where the other shows the same; each
    // picture must be the one that repainting the changed zones of a single
    // bitmap gives. Narrow slots cut the value text to a few characters.
    struct Case {
        DiGiCoStripOrientation orientation;
        QSizeF size;
        bool narrowsLevels;
    };
    for (const auto& c : {Case{DiGiCoStripOrientation::horizontal, {840, 500}, false},
                          Case{DiGiCoStripOrientation::horizontal, {546, 140}, true},
                          Case{DiGiCoStripOrientation::vertical, {400, 600}, false}}) {
        SCOPED_TRACE(c.size.width());
        StripHandlerFixture f(settingsOf(c.orientation, c.size, 6));
        const D& data = f.settings.strip;
        int narrowed = 0;
        QImage reference = *data.makeContext();
        std::vector<std::optional<DiGiCoChannel>> drawn;
        auto console = StripHandlerFixture::console(6);
        std::mt19937 random(51);
        std::vector<std::pair<std::size_t, QImage>> handed;
        for (int step = 0; step < 60; ++step) {
            for (int n = 1; n <= 6; ++n) {
                const auto key = K::channel(B::controlGroup, n);
                switch (random() % 8) {
                case 0: console.channels.erase(key); break;
                case 1: console.channels[key] = channel(n, "Ch " + std::to_string(step), -20.0, false, false); break;
                case 2:
                    if (auto found = console.channels.find(key); found != console.channels.end())
                        found->second.isMuted = !found->second.isMuted.value_or(false);
                    break;
                case 3: break;
                default:
                    if (auto found = console.channels.find(key); found != console.channels.end())
                        found->second.decibels = -95.0 + double(random() % 11000) / 100.0;
                }
            }
            std::vector<std::optional<DiGiCoChannel>> channels;
            for (int n = 1; n <= 6; ++n) {
                const auto found = console.channels.find(K::channel(B::controlGroup, n));
                channels.push_back(found == console.channels.end() ? std::nullopt : std::optional(found->second));
            }
            repaintInPlace(data, drawn, channels, reference);
            const auto before = f.host->sink->count();
            f.deliver(console);
            widgetHandlerQueue()->sync([&] {
                ASSERT_TRUE(f.handler->image());
                EXPECT_EQ(*f.handler->image(), reference) << "step " << step;
            });
            if (f.host->sink->count() > before) handed.emplace_back(f.host->sink->count() - 1, reference.copy());
            widgetHandlerQueue()->sync([&] {
                if (const auto& last = f.handler->lastZones())
                    for (const auto& [slot, z] : *last) narrowed += (z & (D::levelValue | D::levelFill | D::valueText)) != 0;
            });
        }
        // Every picture handed over stays as it was drawn.
        ASSERT_GT(handed.size(), 50u);
        const auto entries = f.host->sink->entries();
        for (const auto& [index, picture] : handed)
            EXPECT_EQ(entries[index].layer->image, picture) << "layer " << index;
        // A layer's damage names the picture handed before it and holds every
        // pixel where the two differ: the compositor converts nothing else.
        int damaged = 0;
        for (std::size_t k = 1; k < handed.size(); ++k) {
            const auto& layer = entries[handed[k].first].layer;
            if (!layer->damage) continue;
            ++damaged;
            EXPECT_EQ(layer->damage->since, entries[handed[k - 1].first].layer->image.cacheKey()) << k;
            const QImage& before = handed[k - 1].second;
            const QImage& after = handed[k].second;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y)) continue;
                    const bool inside = std::any_of(layer->damage->rects.begin(), layer->damage->rects.end(),
                                                    [&](const QRect& r) { return r.contains(x, y); });
                    ASSERT_TRUE(inside) << "layer " << k << " pixel " << x << "," << y;
                }
        }
        EXPECT_GT(damaged, 40);
        if (c.narrowsLevels) {
            EXPECT_GT(narrowed, 5);
        }
    }
}

namespace {

// Holds only the last layer, as the compositor does once it converted it.
class LastLayerSink : public CompositionLayerSink {
public:
    void updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid&,
                                std::function<void()> completion) override {
        std::lock_guard lock(mutex_);
        last_ = std::move(layer);
        if (completion) widgetHandlerQueue()->async(std::move(completion));
    }
    void setCompositionHandlerOffsets(const CompositionHandlerOffsets&, bool) override {}
    void updateCompositionLayers(std::optional<std::set<std::uint16_t>>,
                                 std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>,
                                 const QUuid&, std::function<void()>) override {}
    void removeCompositionLayers(const std::vector<QUuid>&) override {}
    void removeAllCompositionLayers() override {}
    std::shared_ptr<const CompositionLayer> last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const CompositionLayer> last_;
};

class LastLayerHost : public ConditionHost {
public:
    std::shared_ptr<LastLayerSink> kept = std::make_shared<LastLayerSink>();
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return kept; }
};

} // namespace

TEST(DiGiCoStripHandler, BitmapsNoOneHoldsAreCaughtUpAndDrawnOnAgain) {
    // Once the pictures before the last are let go, the handler draws on
    // them again, a drawing or two behind: each picture must still be the
    // one a single bitmap repainted in place gives, and the last one handed
    // over, still held, must stay as it was.
    auto host = std::make_shared<LastLayerHost>();
    DiGiCoStripHandlerSettings settings;
    const auto strip = settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, 6);
    settings.data = {QUuid::createUuid(), QPointF(100, 50), strip.size};
    settings.connection.connectionId = QUuid::createUuid();
    settings.strip = D::make(strip, 1);
    auto handler = std::make_shared<DiGiCoStripWidgetHandler>(settings, Resolution(1920, 1080), host);
    widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
    ASSERT_TRUE(spinUntil([&] { return host->lookups > 0; }));
    drainWidgetQueue();
    const D& data = settings.strip;
    QImage reference = *data.makeContext();
    std::vector<std::optional<DiGiCoChannel>> drawn;
    auto console = StripHandlerFixture::console(6);
    std::mt19937 random(15);
    for (int step = 0; step < 80; ++step) {
        for (int n = 1; n <= 6; ++n) {
            auto& c = console.channels[K::channel(B::controlGroup, n)];
            if (random() % 5 == 0) c.isMuted = !c.isMuted.value_or(false);
            if (random() % 3 != 0) c.decibels = -95.0 + double(random() % 11000) / 100.0;
        }
        std::vector<std::optional<DiGiCoChannel>> channels;
        for (int n = 1; n <= 6; ++n) channels.push_back(console.channels[K::channel(B::controlGroup, n)]);
        repaintInPlace(data, drawn, channels, reference);
        const auto held = host->kept->last();
        const QImage heldPicture = held ? held->image.copy() : QImage();
        widgetHandlerQueue()->sync([&] {
            handler->update(console);
            ASSERT_TRUE(handler->image());
            EXPECT_EQ(*handler->image(), reference) << "step " << step;
        });
        if (held) {
            EXPECT_EQ(held->image, heldPicture) << "step " << step;
        }
    }
}

// A reconfiguration that leaves nothing to draw (every slot removed): the
// next delivery puts the waiting text back in the picture, where the old
// strips stood until then.
TEST(DiGiCoStripHandler, ALayoutWithNothingToDrawTakesTheOldStripsOutOfThePicture) {
    StripHandlerFixture f;
    ASSERT_GE(f.host->sink->count(), 1u);
    const QImage waiting = f.host->sink->entries().back().layer->image;
    const auto console = StripHandlerFixture::console(4);
    f.deliver(console);
    ASSERT_EQ(f.host->sink->entries().back().layer->image.size(), QSize(838, 500));

    f.settings.strip = D::make(settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, 0), 1);
    widgetHandlerQueue()->sync([&] { f.handler->configure(f.settings, Resolution(1920, 1080)); });
    f.refresh();
    const auto before = f.host->sink->count();
    f.deliver(console);
    ASSERT_EQ(f.host->sink->count(), before + 1);
    EXPECT_EQ(f.host->sink->entries().back().layer->image, waiting);
    widgetHandlerQueue()->sync([&] {
        EXPECT_FALSE(f.handler->image());
        EXPECT_EQ(f.handler->text(), widgetWaitingText());
    });
    // Further deliveries have nothing new to show.
    f.deliver(console);
    EXPECT_EQ(f.host->sink->count(), before + 1);
}

TEST(DiGiCoStripHandler, LayoutChangesAndConnectionConditions) {
    StripHandlerFixture f;
    auto console = StripHandlerFixture::console(6);
    f.deliver(console);
    const auto drawn = f.host->sink->count();

    // A new layout keeps the old image until the next delivery draws it all.
    f.settings.strip = D::make(settingsOf(DiGiCoStripOrientation::horizontal, {840, 500}, 5), 1);
    widgetHandlerQueue()->sync([&] { f.handler->configure(f.settings, Resolution(1920, 1080)); });
    drainWidgetQueue();
    EXPECT_TRUE(spinUntil([&] { return f.host->sink->count() > drawn; }));
    EXPECT_EQ(f.host->sink->entries().back().layer->image.width(), 838);
    f.deliver(console);
    widgetHandlerQueue()->sync([&] {
        EXPECT_FALSE(f.handler->lastZones());
        EXPECT_EQ(f.handler->drawnChannels().size(), 5u);
    });

    // Disabled: the placeholder replaces the strip, and repeats render nothing.
    f.host->condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::disabled());
    f.refresh();
    widgetHandlerQueue()->sync([&] {
        EXPECT_FALSE(f.handler->image());
        EXPECT_EQ(f.handler->text(), f.host->condition.placeholderText());
    });
    const auto placeholder = f.host->sink->count();
    f.deliver(console);
    EXPECT_EQ(f.host->sink->count(), placeholder);

    // Enabled again: the first delivery draws everything.
    f.host->condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::listening());
    f.refresh();
    f.deliver(console);
    widgetHandlerQueue()->sync([&] {
        EXPECT_TRUE(f.handler->image());
        EXPECT_FALSE(f.handler->lastZones());
    });

    // A strip without slots keeps its waiting text.
    StripHandlerFixture none(0);
    none.deliver(console);
    widgetHandlerQueue()->sync([&] {
        EXPECT_FALSE(none.handler->image());
        EXPECT_EQ(none.handler->text(), widgetWaitingText());
    });
}
