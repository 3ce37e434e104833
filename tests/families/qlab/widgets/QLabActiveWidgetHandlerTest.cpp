// The active-cues handler: which cues take rows, which layer slots each row
// fills and which a change removes, what a clock tick redraws, the
// placeholder while the connection is down, and the drawn colours.
#include "models/layout/TextHandlerFixture.h"

#include "families/qlab/widgets/QLabActiveWidgetHandler.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin::qlab_active_widget_handler_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using Clock = QLabCueState::Clock;
using Slots = std::set<std::uint16_t>;

QLabActiveCue cueNamed(const char* name, QLabCueState state, double duration = 10) {
    QLabActiveCue c;
    c.id = QUuid::createUuid();
    c.type = QLabCueType::audio;
    c.name = QString::fromUtf8(name);
    c.number = QStringLiteral("1");
    c.duration = duration;
    c.preWait = 0;
    c.postWait = 0;
    c.isBroken = false;
    c.isRoot = true;
    c.continueMode = QLabCueContinueMode::noContinue;
    c.state = state;
    return c;
}
QLabActiveCue paused(const char* name) { return cueNamed(name, QLabCueState::paused(0, 0.5, 0)); }

struct ActiveFixture {
    std::shared_ptr<ConditionHost> host = std::make_shared<ConditionHost>();
    std::shared_ptr<QLabActiveWidgetHandler> handler;
    WidgetData data;
    WidgetTextFormatData format;
    QLabActiveWidgetData qLab;

    explicit ActiveFixture(QLabActiveWidgetData settings = {}) : qLab(settings) {
        host->condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::connected());
        data.id = QUuid::createUuid();
        data.location = QPointF(100, 50);
        data.size = QSizeF(400, 400);
        format.formatterText = QStringLiteral("%03 %04");
        handler = std::make_shared<QLabActiveWidgetHandler>(data, format, colors(), WidgetConnectionData{QUuid::createUuid()},
                                                            qLab, Resolution(1920, 1080), host);
        host->sink->setCompositionHandlerOffsets({{data.id, 0}}, false);
        refresh();
    }
    static WidgetPlatformColors colors() { return {Qt::white, QColor(Qt::black), std::nullopt}; }
    void refresh() {
        const int before = host->lookups;
        onQueue([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    void setCondition(ConnectionStatus status) {
        host->condition = WidgetHandlerConnectionCondition::available(std::move(status));
        refresh();
    }
    template <class F>
    void onQueue(F&& f) {
        widgetHandlerQueue()->sync(std::forward<F>(f));
    }
    // The layer calls made by f, in order.
    template <class F>
    std::vector<LayerSinkProbe::Slots> callsOf(F&& f) {
        const auto before = host->sink->slotCalls().size();
        onQueue(std::forward<F>(f));
        drainWidgetQueue();
        const auto all = host->sink->slotCalls();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    template <class F>
    Slots drawnBy(F&& f) {
        Slots out;
        for (const auto& call : callsOf(std::forward<F>(f)))
            for (const auto& [slot, layer] : call.layers) out.insert(slot);
        return out;
    }
    std::vector<QString> rowNames(const std::vector<QLabActiveCue>& cues) {
        std::vector<QString> names;
        onQueue([&] {
            for (const auto& id : handler->cueIds()) {
                const auto found = std::find_if(cues.begin(), cues.end(), [&](const auto& c) { return c.id == id; });
                if (found != cues.end()) names.push_back(found->name);
            }
        });
        return names;
    }
};

Slots range(int from, int to) {
    Slots s;
    for (int i = from; i <= to; ++i) s.insert(static_cast<std::uint16_t>(i));
    return s;
}
Slots operator+(Slots a, const Slots& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(QLabActiveWidgetHandler, NewestCuesTakeTheRowsInTheChosenOrder) {
    const std::vector<QLabActiveCue> cues{paused("A"), paused("B"), paused("C"), paused("D"), paused("E")};
    const struct {
        QLabActiveOrder order;
        bool rootOnly;
        std::vector<QString> rows;
    } cases[] = {
        {QLabActiveOrder::recentLast, false, {"C", "D", "E"}},
        {QLabActiveOrder::recentFirst, false, {"E", "D", "C"}},
        // Cues inside groups take no row and leave room for the others.
        {QLabActiveOrder::recentLast, true, {"A", "C", "E"}},
    };
    auto withGroups = cues;
    withGroups[1].isRoot = withGroups[3].isRoot = false;
    for (const auto& c : cases) {
        QLabActiveWidgetData settings;
        settings.maxCues = 3;
        settings.sortOrder = c.order;
        settings.showRootCuesOnly = c.rootOnly;
        ActiveFixture f(settings);
        const auto& list = c.rootOnly ? withGroups : cues;
        f.onQueue([&] { f.handler->update(list); });
        EXPECT_EQ(f.rowNames(list), c.rows);
    }
}

// Each entry of the list takes a row, a cue listed twice too.
TEST(QLabActiveWidgetHandler, ACueListedTwiceTakesTwoRows) {
    ActiveFixture f;
    const auto a = paused("A");
    const std::vector<QLabActiveCue> list{a, paused("B"), a};
    const auto calls = f.callsOf([&] { f.handler->update(list); });
    EXPECT_EQ(f.rowNames(list), (std::vector<QString>{"A", "B", "A"}));
    ASSERT_EQ(calls.size(), 1u);
    Slots texts;
    for (const auto& [slot, layer] : calls[0].layers)
        if (slot >= 30) texts.insert(slot);
    EXPECT_EQ(texts, range(30, 32));
}

TEST(QLabActiveWidgetHandler, RowsFillTheirSlotsAndLeavingRowsFreeThem) {
    ActiveFixture f;
    const std::vector<QLabActiveCue> four{paused("A"), paused("B"), paused("C"), paused("D")};
    const auto first = f.callsOf([&] { f.handler->update(four); });
    ASSERT_EQ(first.size(), 1u);
    Slots drawn;
    for (const auto& [slot, layer] : first[0].layers) drawn.insert(slot);
    EXPECT_EQ(drawn, range(0, 3) + range(10, 13) + range(20, 23) + range(30, 33));
    // The rows hang below the widget's corner, one row height apart.
    for (const auto& [slot, layer] : first[0].layers)
        if (slot == 1) {
            EXPECT_EQ(layer->frame, QRectF(100, 90, 400, 40));
        }

    // Two cues left: their rows' slots go; the two that moved up are drawn
    // again in the rows they now take.
    const std::vector<QLabActiveCue> two{four[2], four[3]};
    const auto second = f.callsOf([&] { f.handler->update(two); });
    ASSERT_EQ(second.size(), 1u);
    // Only slots that were drawn need removing.
    EXPECT_EQ(second[0].removing, range(2, 3) + range(12, 13) + range(22, 23) + range(32, 33));
    drawn.clear();
    for (const auto& [slot, layer] : second[0].layers) drawn.insert(slot);
    EXPECT_EQ(drawn, range(0, 1) + range(10, 11) + range(20, 21) + range(30, 31));

    // The same list again draws nothing.
    EXPECT_TRUE(f.callsOf([&] { f.handler->update(two); }).empty());
}

TEST(QLabActiveWidgetHandler, ATickRedrawsOnlyTheTimingsThatMoved) {
    ActiveFixture f;
    const auto start = Clock::now();
    const std::vector<QLabActiveCue> cues{cueNamed("Run", QLabCueState::running(0, 0.1, 0, start)), paused("Hold")};
    f.onQueue([&] { f.handler->update(cues); });
    drainWidgetQueue();
    // Half a second on: the running row's two timings and its bar, never a text.
    EXPECT_EQ(f.drawnBy([&] { f.handler->tickAt(start + 505ms); }), (Slots{0, 10, 20}));
    // A tick that changes no text or pixel of the bar hands nothing over.
    EXPECT_TRUE(f.callsOf([&] { f.handler->tickAt(start + 506ms); }).empty());
}

TEST(QLabActiveWidgetHandler, APlaceholderStandsForTheRowsWhileNotConnected) {
    ActiveFixture f;
    const std::vector<QLabActiveCue> cues{paused("A"), paused("B")};
    f.onQueue([&] { f.handler->update(cues); });
    drainWidgetQueue();

    const auto down = f.callsOf([&] {
        f.handler->applyConnectionCondition(
            WidgetHandlerConnectionCondition::available(ConnectionStatus::disconnected()));
    });
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].removing, range(0, 39));
    ASSERT_EQ(down[0].layers.size(), 1u);
    EXPECT_EQ(down[0].layers[0].first, 30);
    // Updates while down are not even kept.
    EXPECT_TRUE(f.callsOf([&] { f.handler->update({paused("C")}); }).empty());

    // Back: the placeholder goes and the rows from before come back.
    const auto up = f.callsOf([&] {
        f.handler->applyConnectionCondition(WidgetHandlerConnectionCondition::available(ConnectionStatus::connected()));
    });
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(up[0].removing && up[0].removing->count(30));
    EXPECT_EQ(f.rowNames(cues), (std::vector<QString>{"A", "B"}));
    Slots drawn;
    for (const auto& [slot, layer] : up[0].layers) drawn.insert(slot);
    EXPECT_TRUE(drawn.count(30) && drawn.count(31));
}

TEST(QLabActiveWidgetHandler, BrokenDurationsDrawNoCountdown) {
    ActiveFixture f;
    const auto start = Clock::now();
    auto nan = cueNamed("NaN", QLabCueState::running(0, 0.5, 0, start), std::nan(""));
    auto negative = cueNamed("Neg", QLabCueState::running(0, 0.5, 0, start), -4);
    const auto drawn = f.drawnBy([&] { f.handler->update({nan, negative}); });
    EXPECT_EQ(drawn, (Slots{0, 1, 30, 31}));
    EXPECT_TRUE(f.callsOf([&] { f.handler->tickAt(start + 3s); }).empty());
}

TEST(QLabActiveWidgetHandler, RowsAlternateColoursAndTheBarShowsProgress) {
    QLabActiveWidgetData settings;
    settings.oddRowColor = QColor(0, 0, 255);
    settings.evenRowColor = QColor(255, 0, 0);
    settings.showStateIcon = false;
    ActiveFixture f(settings);
    const auto start = Clock::now();
    const std::vector<QLabActiveCue> cues{cueNamed("Run", QLabCueState::running(0, 0.5, 0, start), 1000),
                                          paused("Hold")};
    std::map<std::uint16_t, QImage> images;
    for (const auto& call : f.callsOf([&] { f.handler->update(cues); }))
        for (const auto& [slot, layer] : call.layers) images[slot] = layer->image;
    ASSERT_TRUE(images.count(0) && images.count(1));
    // The running cue is half-way: the bar in the running colour up to the middle.
    EXPECT_EQ(images[0].pixelColor(10, 20).rgb(), QLabActiveWidgetHandler::runningProgressColor().rgb());
    EXPECT_EQ(images[0].pixelColor(198, 20).rgb(), QLabActiveWidgetHandler::runningProgressColor().rgb());
    EXPECT_EQ(images[0].pixelColor(205, 20).rgb(), QColor(0, 0, 255).rgb());
    // The second row: the other colour, the paused colour for its bar.
    EXPECT_EQ(images[1].pixelColor(390, 20).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(images[1].pixelColor(10, 20).rgb(), QLabActiveWidgetHandler::pausedProgressColor().rgb());
}

TEST(QLabActiveWidgetHandler, ServerTextsStayPlainAndInsideTheirRow) {
    ActiveFixture f;
    auto c = paused("<b>x</b>");
    c.name = QString(400, QChar(u'W')) + QStringLiteral("\n<i>y</i>");
    std::shared_ptr<const CompositionLayer> text;
    for (const auto& call : f.callsOf([&] { f.handler->update({c}); }))
        for (const auto& [slot, layer] : call.layers)
            if (slot == 30) text = layer;
    ASSERT_TRUE(text);
    double leading = 0, trailing = 0;
    f.onQueue([&] {
        leading = f.handler->leadingTextPadding();
        trailing = f.handler->trailingTextPadding();
    });
    EXPECT_LE(text->frame.right(), 100 + 400 - trailing + 1);
    EXPECT_GE(text->frame.left(), 100 + leading - 1);
    EXPECT_LE(text->frame.height(), 40);
}

// A text size the rows cannot hold: the cue text is drawn whole, centred on
// its row without timings, reaching over its neighbours as the size asks.
TEST(QLabActiveWidgetHandler, ATextTallerThanItsRowIsDrawnWhole) {
    QLabActiveWidgetData settings;
    settings.showTiming = false;
    ActiveFixture f(settings);
    auto large = f.format;
    large.fontSize.rawValue = 90;
    f.onQueue([&] {
        f.handler->configure(f.data, large, ActiveFixture::colors(), WidgetConnectionData{QUuid::createUuid()}, settings,
                             Resolution(1920, 1080));
    });
    f.refresh();
    std::shared_ptr<const CompositionLayer> text;
    for (const auto& call : f.callsOf([&] { f.handler->update({paused("A")}); }))
        for (const auto& [slot, layer] : call.layers)
            if (slot == 30) text = layer;
    ASSERT_TRUE(text);
    // Rows of 40 pixels; the text of a 90-point size is taller than that.
    EXPECT_GT(text->frame.height(), 60);
    EXPECT_NEAR(text->frame.center().y(), 50 + 20, 0.5);
}

// A timing text takes the room the text generator lays it out in: as wide
// as the generator's image of the same text, the trailing one ending at the
// row's padding, in a fixed-pitch font and in a proportional one.
TEST(QLabActiveWidgetHandler, TimingTextsAreAsWideAsTheLaidOutText) {
    for (const auto font : {WidgetFont::menlo, WidgetFont::arial}) {
        SCOPED_TRACE(static_cast<int>(font));
        ActiveFixture f;
        auto format = f.format;
        format.font = font;
        f.onQueue([&] {
            f.handler->configure(f.data, format, ActiveFixture::colors(), WidgetConnectionData{QUuid::createUuid()},
                                 f.qLab, Resolution(1920, 1080));
        });
        f.refresh();
        const auto start = Clock::now();
        const auto cue = cueNamed("Run", QLabCueState::running(0, 0.1, 0, start), 65.25);
        f.onQueue([&] { f.handler->update({cue}); });
        drainWidgetQueue();
        const auto at = start + 1234ms;
        std::map<std::uint16_t, std::shared_ptr<const CompositionLayer>> drawn;
        for (const auto& call : f.callsOf([&] { f.handler->tickAt(at); }))
            for (const auto& [slot, layer] : call.layers) drawn[slot] = layer;
        ASSERT_TRUE(drawn.count(10) && drawn.count(20));
        const auto timing = QLabActiveRows::makeCueTiming(cue, at);
        const auto attributes = WidgetHandlerTextFormat::makeTextAttributes(
            format, WidgetPlatformColors{f.qLab.textColor, std::nullopt, std::nullopt}, std::nullopt, 1.0, 1.0);
        const auto leading = WidgetTextImage::generate(*timing.leading, attributes, QSizeF(3840, 2160));
        const auto trailing = WidgetTextImage::generate(*timing.trailing, attributes, QSizeF(3840, 2160));
        ASSERT_TRUE(leading && trailing);
        EXPECT_EQ(drawn[20]->frame.size(), QSizeF(leading->size()));
        EXPECT_EQ(drawn[10]->frame.size(), QSizeF(trailing->size()));
        double padding = 0;
        f.onQueue([&] { padding = f.handler->trailingTextPadding(); });
        EXPECT_DOUBLE_EQ(drawn[10]->frame.right(), 100 + 400 - padding);
    }
}

// The rows as they were drawn with a painter on every redraw: the row's
// colour, its bar over the first w columns, its icons over both; a timing
// as the text generator draws it. The handler composes them from images
// made once, and must hand over the very same rows, and timings of the
// generator's size with its glyphs where it draws them.
QImage paintedRow(const QColor& fill, const QColor& bar, int barWidth, QSizeF row, const std::optional<QImage>& icons) {
    const QSize size(static_cast<int>(std::ceil(row.width())), static_cast<int>(std::ceil(row.height())));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QImage progress(size, QImage::Format_ARGB32_Premultiplied);
    progress.fill(bar);
    QPainter painter(&image);
    if (barWidth > 0) painter.drawImage(QPointF(0, 0), progress, QRectF(0, 0, barWidth, row.height()));
    if (icons) painter.drawImage(QPointF(0, 0), *icons);
    return image;
}
// How far a timing's picture is from the text generator's picture of the
// same text: none when their sizes differ, else the mean difference of
// their pixels' opacity (glyphs placed to the whole pixel, not a fraction).
std::optional<double> timingDistance(const QImage& image, const QString& text, const WidgetTextAttributes& attributes) {
    const auto generated = WidgetTextImage::generate(text, attributes, QSizeF(3840, 2160));
    if (!generated || generated->size() != image.size()) return std::nullopt;
    const QImage expected = generated->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += std::abs(qAlpha(image.pixel(x, y)) - qAlpha(expected.pixel(x, y)));
    return sum / (image.width() * image.height());
}

TEST(QLabActiveWidgetHandler, RowsAndTimingsKeepThePixelsOfThePaintedRows) {
    // Whole and fractional row sizes; every icon, so they lie over the bar.
    for (const QSizeF size : {QSizeF(400, 400), QSizeF(401.5, 1000)}) {
        QLabActiveWidgetData settings;
        settings.showTypeIcon = settings.showContinueModeIcon = true;
        settings.oddRowColor = QColor(0, 0, 255, 77);
        settings.evenRowColor = QColor(255, 0, 0, 128);
        settings.maxCues = 7;
        ActiveFixture f(settings);
        f.data.size = size;
        f.onQueue([&] {
            f.handler->configure(f.data, f.format, ActiveFixture::colors(), WidgetConnectionData{QUuid::createUuid()},
                                 settings, Resolution(1920, 1080));
        });
        f.refresh();
        const QSizeF row(size.width(), size.height() / settings.maxCues);
        const auto start = Clock::now();
        std::vector<QLabActiveCue> cues;
        for (int i = 0; i < 4; ++i) {
            cues.push_back(cueNamed("Run", QLabCueState::running(0, 0.1 * i, 0, start), 7 + 3 * i));
            cues.back().type = i % 2 ? QLabCueType::video : QLabCueType::audio;
        }
        cues.push_back(paused("Hold"));
        f.onQueue([&] { f.handler->update(cues); });
        drainWidgetQueue();
        const auto attributes = WidgetHandlerTextFormat::makeTextAttributes(
            f.format, WidgetPlatformColors{settings.textColor, std::nullopt, std::nullopt}, std::nullopt, 1.0, 1.0);
        int rows = 0, timings = 0;
        for (const auto at : {start + 1234ms, start + 2501ms, start + 6010ms, start + 40s}) {
            for (const auto& call : f.callsOf([&] { f.handler->tickAt(at); })) {
                for (const auto& [slot, layer] : call.layers) {
                    const std::size_t r = slot % 10;
                    ASSERT_LT(r, cues.size());
                    const auto& cue = cues[r];
                    const auto timing = QLabActiveRows::makeCueTiming(cue, at);
                    const QImage image = layer->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    if (slot < 10) {
                        const int w = timing.progress && *timing.progress > 0
                                          ? static_cast<int>(std::lround(*timing.progress * row.width()))
                                          : -1;
                        std::optional<QImage> icons;
                        f.onQueue([&] { icons = f.handler->makeRowIcons(cue); });
                        const QColor fill = r % 2 == 0 ? settings.oddRowColor : settings.evenRowColor;
                        const bool running = cue.state.kind == QLabCueState::Case::running;
                        const QColor bar = running ? QLabActiveWidgetHandler::runningProgressColor()
                                                   : QLabActiveWidgetHandler::pausedProgressColor();
                        EXPECT_EQ(image, paintedRow(fill, bar, w, row, icons)) << "row " << r << " bar " << w;
                        ++rows;
                    } else if (slot < 30) {
                        const auto& text = slot < 20 ? timing.trailing : timing.leading;
                        ASSERT_TRUE(text);
                        const auto distance = timingDistance(image, *text, attributes);
                        ASSERT_TRUE(distance) << text->toStdString() << " is not of the generator's size";
                        EXPECT_LT(*distance, 12.0) << text->toStdString();
                        ++timings;
                    }
                }
            }
        }
        // Bars of many widths, none once the cues are over, and their timings.
        EXPECT_GE(rows, 10);
        EXPECT_GE(timings, 20);
    }
}

} // namespace

} // namespace kestrin::qlab_active_widget_handler_test
