// The pieces of a QLab active-cues row: countdown texts, the timing of a cue
// at a moment (with the server's unreported and broken numbers), the
// template values, the shortening of a text to the row and the cue icons.
#include "families/qlab/widgets/QLabActiveCueRows.h"
#include "families/qlab/widgets/QLabCountdownText.h"
#include "families/qlab/widgets/QLabCueIcons.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrin::qlab_cue_rows_test {

namespace {

using namespace std::chrono_literals;
using Clock = QLabCueState::Clock;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(QLabCountdownText, WritesTheTimeLeftWithCutParts) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "-00:00.00"},         {3599.99, "-59:59.99"}, {3600, "-01:00:00.00"}, {5025.5, "-01:23:45.50"},
        {59.999, "-00:59.99"},    {75.5, "-01:15.50"},    {0.29, "-00:00.28"},
        // The hours are not held at a thousand.
        {4000000, "-1111:06:40.00"},
        // Nothing left, never a doubled minus or garbled parts.
        {-1, "-00:00.00"},        {-75.5, "-00:00.00"},
        // Not a time at all: dashes, not a figure.
        {nan, "---:--.--"},       {inf, "---:--.--"},
    };
    for (const auto& c : cases) EXPECT_EQ(countdownText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(parenthesizedCountdownText(5025.5), "(-01:23:45.50)");
    EXPECT_EQ(qLabPlaceholderCueListId(), QUuid(QStringLiteral("A1D38EAB-406D-4BD9-BF5E-6D6FBB63B07C")));
}

QLabActiveCue cue(QLabCueState state, double pre, double duration, double post,
                  std::optional<QLabCueType> type = QLabCueType::audio, bool broken = false) {
    QLabActiveCue c;
    c.id = QUuid::createUuid();
    c.type = type;
    c.preWait = pre;
    c.duration = duration;
    c.postWait = post;
    c.isBroken = broken;
    c.state = state;
    return c;
}

TEST(QLabActiveRows, TimingFollowsTheCuesPhase) {
    const auto t0 = Clock::now();
    const auto running = [&](double rp, double rd, double rw, std::chrono::duration<double> ago) {
        return QLabCueState::running(rp, rd, rw, t0 - std::chrono::duration_cast<Clock::duration>(ago));
    };
    const auto E = QLabActiveRows::elapsedText;
    const auto C = countdownText;
    const auto PC = parenthesizedCountdownText;
    const std::optional<double> none;
    const struct {
        const char* what;
        QLabActiveCue cue;
        QLabCueTiming timing;
    } cases[] = {
        {"pre-wait just over", cue(running(0.5, 0, 0, 1s), 2, 10, 0), {PC(0), C(10), none}},
        {"in the action after a pre-wait", cue(running(0.5, 0, 0, 4s), 2, 10, 0), {E(3), C(7), 0.3}},
        {"no pre-wait, action time equals duration", cue(running(0, 0.5, 0, 5s), 0, 10, 0), {E(10), C(0), none}},
        {"pre-wait, W > D, exactly at P + D", cue(running(0.5, 0, 0, 4s), 2, 3, 5), {E(3), C(0), 1.0}},
        {"pre-wait, W <= D, exactly at P + D", cue(running(0.5, 0, 0, 6s), 2, 5, 3), {E(5), C(0), none}},
        {"finished, W > D", cue(running(0, 0.5, 0, 20s), 0, 3, 5), {E(3), PC(0), none}},
        {"post-wait running", cue(running(0, 0.5, 0, 2.5s), 0, 3, 5), {E(3), PC(1), none}},
        {"paused group", cue(QLabCueState::paused(0.3, 0.7, 0), 1, 8, 0, QLabCueType::group), {E(0), C(8), none}},
        {"broken running group", cue(running(0, 0.5, 0, 1s), 0, 8, 0, QLabCueType::group, true),
         {E(0), C(8), none}},
        {"paused in the action", cue(QLabCueState::paused(1, 0.25, 0), 2, 8, 0), {E(2), C(6), 0.25}},
        {"paused in the pre-wait", cue(QLabCueState::paused(0.5, 0, 0), 4, 8, 0), {PC(2), C(8), none}},
        {"latest", cue(QLabCueState::latest(t0), 0, 8, 0), {}},
        {"stopped", cue(QLabCueState::stopped(), 0, 8, 0), {}},
        {"hours from exactly an hour", cue(QLabCueState::paused(0, 0.5, 0), 0, 7200, 0),
         {QStringLiteral("01:00:00.00"), C(3600), 0.5}},
        // What QLab did not report, or reported broken, never makes a countdown up.
        {"duration not reported", cue(running(0, 0.5, 0, 1s), 0, -1, 0), {}},
        {"duration NaN", cue(running(0, 0.5, 0, 1s), 0, nan, 0), {}},
        {"duration infinite", cue(QLabCueState::paused(0, 0.5, 0), 0, inf, 0), {}},
        {"zero duration draws no bar", cue(QLabCueState::paused(0, 0.5, 0), 0, 0, 0), {E(0), C(0), none}},
        {"NaN ratio counts as not started", cue(running(nan, nan, 0, 0s), 0, 10, 0), {E(10), PC(0), none}},
        {"ratio above 1 is the end", cue(QLabCueState::paused(0, 7, 0), 0, 10, 0), {E(10), C(0), 1.0}},
        {"pre-wait not reported", cue(QLabCueState::paused(0, 0.5, 0), -1, 10, -1), {E(5), C(5), 0.5}},
        {"received in the future", cue(running(0, 0.5, 0, -3s), 0, 10, 0), {E(5), C(5), 0.5}},
    };
    for (const auto& c : cases) {
        const auto timing = QLabActiveRows::makeCueTiming(c.cue, t0);
        EXPECT_EQ(timing.leading, c.timing.leading) << c.what;
        EXPECT_EQ(timing.trailing, c.timing.trailing) << c.what;
        ASSERT_EQ(timing.progress.has_value(), c.timing.progress.has_value()) << c.what;
        if (timing.progress) {
            EXPECT_NEAR(*timing.progress, *c.timing.progress, 1e-9) << c.what;
        }
    }
}

TEST(QLabActiveRows, RowTextIsOnePlainLine) {
    const WidgetTextTemplate numberName(QStringLiteral("%03 %04 [%05|%06] %07 %01"),
                                        WidgetTemplateTokens{3, 4, 5, 6, 7});
    auto c = cue(QLabCueState::stopped(), 0, 1, 0, std::nullopt);
    c.number = QStringLiteral("12");
    c.name = QStringLiteral("<b>Bell</b>\nring\ttwice");
    EXPECT_EQ(QLabActiveRows::rowText(numberName, c, QStringLiteral("L")),
              QStringLiteral("12 <b>Bell</b> ring twice [|] L %01"));
    c.type = QLabCueType::midiFile;
    c.groupMode = QLabCueMode::startFirstAndEnter;
    EXPECT_EQ(QLabActiveRows::rowText(numberName, c, {}),
              QStringLiteral("12 <b>Bell</b> ring twice [MIDI File|Start first and enter]  %01"));
    const WidgetTextTemplate empty(QStringLiteral("%04"), WidgetTemplateTokens{4});
    c.name.clear();
    EXPECT_EQ(QLabActiveRows::rowText(empty, c, {}), QStringLiteral(" "));
}

TEST(QLabActiveRows, ShorteningKeepsTheWidthAndWholeCharacters) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    // Measured as the row text is drawn: at 72 dots per inch.
    const QImage device = WidgetTextImage::makeImage(1, 1);
    const QFontMetricsF metrics(font, &device);
    const QString fits = QStringLiteral("Bell");
    EXPECT_EQ(QLabActiveRows::truncateWithEllipsis(fits, font, metrics.horizontalAdvance(fits)), fits);

    const QString texts[] = {
        QStringLiteral("A long cue name that never fits the row"),
        // Hebrew, combining accents, and characters beyond the first plane.
        QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d2\u05d3\u05d5\u05dc \u05de\u05d0\u05d5\u05d3"),
        QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"),
        QString::fromUtf8("\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5"),
    };
    for (const auto& text : texts) {
        for (const double width : {1.0, 40.0, 75.0}) {
            const QString shortened = QLabActiveRows::truncateWithEllipsis(text, font, width);
            ASSERT_TRUE(shortened.endsWith(QChar(0x2026))) << text.toStdString() << " " << width;
            const QString kept = shortened.chopped(1);
            EXPECT_TRUE(text.startsWith(kept));
            if (!kept.isEmpty()) {
                EXPECT_LE(metrics.horizontalAdvance(shortened), width);
            }
            // The cut falls on a character boundary: no lone surrogate, no bare accent.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            finder.setPosition(kept.size());
            EXPECT_TRUE(finder.isAtBoundary()) << text.toStdString() << " " << width;
        }
    }
}

TEST(QLabCueIcons, EverySymbolIsDrawnOncePerSizeAndTintedInItsColour) {
    WidgetTextFormatData format;
    format.fontSize.rawValue = 40;
    const QColor red(255, 0, 0);
    const auto types = QLabCueIcons::makeCueTypeImages(format, 1.0, red, std::nullopt);
    EXPECT_EQ(types.size(), QLabCueTypes::count + 1);
    ASSERT_TRUE(types.count(std::nullopt));
    const auto states = QLabCueIcons::makeCueStateImages(format, 1.0, red, std::nullopt);
    ASSERT_EQ(states.size(), 2u);
    // The pause and start cue types draw what the state icons draw.
    EXPECT_EQ(states.at(false), types.at(QLabCueType::pause));
    EXPECT_EQ(states.at(true), types.at(QLabCueType::start));
    // Every symbol pixel is the palette colour.
    const QImage audio = types.at(QLabCueType::audio).convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < audio.height(); ++y)
        for (int x = 0; x < audio.width(); ++x) {
            const QColor p = audio.pixelColor(x, y);
            if (p.alpha() < 250) continue;
            ++opaque;
            EXPECT_EQ(p.rgb(), red.rgb());
        }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(audio.height(), 36);

    // A second handler at the same size draws nothing again; a new size does.
    const auto before = QLabCueIcons::renderCount();
    QLabCueIcons::makeCueTypeImages(format, 1.0, red, std::nullopt);
    EXPECT_EQ(QLabCueIcons::renderCount(), before);
    const auto big = QLabCueIcons::makeCueTypeImages(format, 2.0, red, std::nullopt);
    EXPECT_GT(QLabCueIcons::renderCount(), before);
    EXPECT_EQ(QLabCueIcons::widestImage(big)->second.height(), 72);

    // A glow stays inside the symbol's own extent.
    const auto glowing = QLabCueIcons::makeCueTypeImages(format, 1.0, red, QColor(Qt::black));
    EXPECT_EQ(glowing.at(QLabCueType::audio).size(), types.at(QLabCueType::audio).size());
    EXPECT_NE(glowing.at(QLabCueType::audio), types.at(QLabCueType::audio));

    // "No continue" keeps its own size and colours, whatever the text.
    const auto small = QLabCueIcons::makeCueContinueModeImages(format, 0.5, red, std::nullopt);
    const auto large = QLabCueIcons::makeCueContinueModeImages(format, 2.0, QColor(Qt::green), std::nullopt);
    EXPECT_EQ(small.size(), 4u);
    EXPECT_TRUE(small.count(std::nullopt));
    EXPECT_EQ(small.at(QLabCueContinueMode::noContinue), large.at(QLabCueContinueMode::noContinue));
    EXPECT_NE(small.at(QLabCueContinueMode::autoFollow).size(), large.at(QLabCueContinueMode::autoFollow).size());

    EXPECT_FALSE(QLabCueIcons::widestImage(QLabCueStateImages{}));
    EXPECT_FALSE(QLabCueIcons::tallestImage(QLabCueTypeImages{}));
    EXPECT_FALSE(QLabCueIcons::symbol(QStringLiteral("QLab/Nothing"), 20, false, red, std::nullopt));
}

// The icons stand beside text drawn at its stored size, also below the
// editor's range: 0.9 pixels a point of scale x the stored size.
TEST(QLabCueIcons, IconsFollowAStoredSizeBelowTheEditorRange) {
    const struct {
        double points, scale;
        int height;
    } cases[] = {{3, 1.0, 3}, {6, 2.0 / 3.0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        WidgetTextFormatData format;
        format.fontSize.rawValue = c.points;
        const auto types = QLabCueIcons::makeCueTypeImages(format, c.scale, Qt::white, std::nullopt);
        EXPECT_EQ(QLabCueIcons::tallestImage(types)->second.height(), c.height);
        const auto states = QLabCueIcons::makeCueStateImages(format, c.scale, Qt::white, std::nullopt);
        EXPECT_EQ(QLabCueIcons::tallestImage(states)->second.height(), c.height);
        const auto modes = QLabCueIcons::makeCueContinueModeImages(format, c.scale, Qt::white, std::nullopt);
        EXPECT_EQ(modes.at(QLabCueContinueMode::autoFollow).height(), c.height);
    }
}

} // namespace

} // namespace kestrin::qlab_cue_rows_test
