// The date/time widget: its patterns read in the local time zone, the text
// its handler draws on each tick (a layer only for a changed text), its
// stored form with the fallbacks, and the ways a widget is made.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/datetime/widgets/DateTimeFormatter.h"
#include "families/datetime/widgets/DateTimeWidget.h"
#include "families/datetime/widgets/DateTimeWidgetHandler.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "models/layout/widgets/WidgetTextRenderer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace kestrin::date_time_widget_test {
using namespace test;

namespace {

using Json = nlohmann::ordered_json;
using Style = DateTimeWidget::Style;
using SystemClock = std::chrono::system_clock;
// The invisible character put between the pieces of a custom style. Without it two neighbouring
// month pieces "MM" would join into "MMMM", which a date pattern reads as a month name.
constexpr QChar zwsp(DateTimeWidget::pieceSeparator);

// The process's time zone for one test; the old one comes back after it.
class TimeZone {
public:
    // The old value is copied before setenv runs, since the pointer from getenv may not survive
    // the change. tzset then makes the C library take up the new zone.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // A variable that was not set before is removed again rather than set to an empty text,
    // because the C library treats the two differently. The second tzset is needed for the
    // restored zone to take effect.
    ~TimeZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which is kept apart from TZ set to an empty text.
    std::optional<std::string> old_;
};

// A UTC instant.
SystemClock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros = 0) {
    using namespace std::chrono;
    // sys_days counts from the epoch in UTC, so the instant does not depend on the zone a test has
    // set.
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

// Builds a new formatter for each call, after the caller has set its time zone, so nothing is
// carried over from the zone of an earlier case.
QString shown(Style style, SystemClock::time_point at) { return DateTimeFormatter(DateTimeWidget::pattern(style)).format(at); }

TEST(DateTimeFormatter, PresetStylesReadTheLocalTimeAndCutTheHundredths) {
    // Hundredths are cut and not rounded: 456999 microseconds give .45, and 999999 give .99
    // without carrying into the next second. The last Berlin row also moves the date, since 23:30
    // UTC on 31 December is 00:30 on 1 January there.
    const struct {
        const char* zone;
        Style style;
        SystemClock::time_point at;
        const char* text;
    } cases[] = {
        {"UTC", Style::ddmmyyyy_hhmmssff24, utc(2024, 3, 5, 9, 7, 3, 456999), "05-03-2024 09:07:03.45"},
        {"UTC", Style::mmddyy_hhmmssff24, utc(2024, 3, 5, 9, 7, 3, 456999), "03-05-24 09:07:03.45"},
        {"UTC", Style::mmddyyyy_hhmmssff24, utc(2024, 3, 5, 9, 7, 3, 456999), "03-05-2024 09:07:03.45"},
        {"UTC", Style::ddmmyy_hhmmssff24, utc(2024, 3, 5, 9, 7, 3, 456999), "05-03-24 09:07:03.45"},
        // A 12-hour clock without a marker, and no leading zero.
        {"UTC", Style::ddmmyy_hhmmssff12, utc(2024, 3, 5, 0, 30, 5, 120000), "05-03-24 12:30:05.12"},
        {"UTC", Style::ddmmyy_hhmmssff12, utc(2024, 3, 5, 13, 5, 9, 270000), "05-03-24 1:05:09.27"},
        {"UTC", Style::mmddyyyy_hhmmssff12, utc(2024, 3, 5, 12, 0, 0), "03-05-2024 12:00:00.00"},
        {"UTC", Style::ddmmyyyy_hhmmssff12, utc(1999, 12, 31, 23, 59, 59, 999999), "31-12-1999 11:59:59.99"},
        // Summer time in Berlin: two hours ahead of UTC, one in winter.
        {"Europe/Berlin", Style::ddmmyy_hhmmssff24, utc(2024, 7, 1, 12, 0, 0), "01-07-24 14:00:00.00"},
        {"Europe/Berlin", Style::ddmmyy_hhmmssff24, utc(2024, 1, 1, 12, 0, 0), "01-01-24 13:00:00.00"},
        {"Europe/Berlin", Style::ddmmyy_hhmmssff24, utc(2023, 12, 31, 23, 30, 0), "01-01-24 00:30:00.00"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the old zone is back before the next case sets its
        // own.
        TimeZone zone(c.zone);
        EXPECT_EQ(shown(c.style, c.at), QString::fromLatin1(c.text)) << c.zone << " " << c.text;
    }
}

TEST(DateTimeFormatter, CustomPiecesStayApartAndInvisibleSeparatorsStay) {
    TimeZone zone("UTC");
    const auto at = utc(2024, 3, 5, 9, 7, 3, 456000);
    auto widget = DateTimeWidget::make(true, QPointF(), QSizeF(480, 240), WidgetAlignment::bottomTrailing, true);
    widget->setStyle(Style::custom);
    const QString pattern = *widget->makeFormatterText();
    // The default custom style has seven pieces: day, dash, month, dash, year, space and time. One
    // separator stands between each two neighbours, which makes the six counted below.
    EXPECT_EQ(pattern, QStringLiteral("dd%1-%1MM%1-%1yy%1 %1h:mm:ss").arg(zwsp));
    QString text = DateTimeFormatter(pattern).format(at);
    // The separators have to be counted first, because remove() in the next check changes the text
    // in place.
    EXPECT_EQ(text.count(zwsp), 6);
    EXPECT_EQ(text.remove(zwsp), QStringLiteral("05-03-24 9:07:03"));
    // Two month pieces are two numbers, not a month name.
    EXPECT_EQ(DateTimeFormatter(QStringLiteral("MM%1MM").arg(zwsp)).format(at), QStringLiteral("03") + zwsp + QStringLiteral("03"));
    EXPECT_EQ(DateTimeFormatter(QStringLiteral("'at' HH:mm")).format(at), QStringLiteral("at 09:07"));
    // An empty pattern gives an empty text here. The single space seen for an empty custom style
    // is put in by the handler, not by the formatter.
    EXPECT_TRUE(DateTimeFormatter(QString()).format(at).isEmpty());
}

// The composition model as a handler sees it: a probe sink with a slot for the handler.
class FakeHost : public WidgetHandlerHost {
public:
    // Shared with the tests, which count its layers and read the pictures the handler has put
    // there.
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    // Every handler counts as installed, also one that has since been replaced in Live.
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    // A date/time widget has no connection, so the condition is unassigned whatever id is asked
    // for. Ticks must draw all the same.
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        return WidgetHandlerConnectionCondition::unassigned();
    }
};

// A widget with its handler and host, outside a real composition. A test may change or replace the
// widget, but the handler learns of it only through make() or an applied reconfiguration.
struct Live {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<DateTimeWidget> widget =
        DateTimeWidget::make(true, QPointF(100, 50), QSizeF(480, 240), WidgetAlignment::bottomTrailing, true);
    std::shared_ptr<DateTimeWidgetHandler> handler;

    Live() { make(); }
    // Builds a new handler from the widget's present data. Call it again after replacing the
    // widget, or the handler goes on drawing the old one.
    void make() {
        handler = std::static_pointer_cast<DateTimeWidgetHandler>(
            widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        // The sink finds a handler's place by the widget's id, so this is repeated for each new
        // handler and done before anything is drawn.
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
    }
    // The handler is used on the widget queue only. sync waits for the tick to end, so the
    // captured reference stays valid and the new text can be read straight after.
    void tick(SystemClock::time_point at) { widgetHandlerQueue()->sync([&] { handler->tick(at); }); }
    QString text() {
        QString t;
        widgetHandlerQueue()->sync([&] { t = handler->text(); });
        return t;
    }
    // Drains the queue before counting, since a layer may still be on its way to the sink when
    // tick() returns.
    std::size_t layers() {
        drainWidgetQueue();
        return host->sink->count();
    }
};

// The layer count is the measure throughout: it has to rise by one for a changed text and stay put
// for an equal one.
TEST(DateTimeWidgetHandler, ATickDrawsOnlyAChangedText) {
    TimeZone zone("UTC");
    Live live;
    EXPECT_EQ(live.text(), widgetWaitingText());
    // Installed: the waiting text is over the picture before the first tick.
    widgetHandlerQueue()->sync([&] { live.handler->refreshConnectionCondition(); });
    EXPECT_EQ(live.layers(), 1u);
    // 13:05 on the default 12-hour style reads 1:05, without a leading zero and without a marker.
    live.tick(utc(2024, 3, 5, 13, 5, 9, 270000));
    EXPECT_EQ(live.text(), QStringLiteral("05-03-24 1:05:09.27"));
    EXPECT_EQ(live.layers(), 2u);
    // Within the same hundredth nothing is drawn again.
    live.tick(utc(2024, 3, 5, 13, 5, 9, 279999));
    // 279999 microseconds are still cut to .27, so the text is equal and no layer is added. The
    // next tick, one microsecond later, reads .28 and draws.
    EXPECT_EQ(live.layers(), 2u);
    live.tick(utc(2024, 3, 5, 13, 5, 9, 280000));
    EXPECT_EQ(live.layers(), 3u);

    // Hours and minutes alone change once a minute, however often ticked.
    live.widget->setStyle(Style::custom);
    // Leaves a single piece, id 7, which reads as hours and minutes on a 24-hour clock and so
    // changes once a minute.
    live.widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(dateTimeCustomComponents(), {7}));
    // The reconfiguration is made from the widget's data here and applied on the widget queue,
    // where the handler lives. Changing the widget alone would leave the handler with its old
    // pattern.
    auto reconfiguration = live.widget->makeReconfiguration(live.widget->data(), Resolution(1920, 1080));
    widgetHandlerQueue()->sync([&] { reconfiguration.apply(*live.handler); });
    // A reconfiguration shows the waiting text again, at once.
    EXPECT_EQ(live.text(), widgetWaitingText());
    const std::size_t before = live.layers();
    // Three layers from before, and a fourth for the waiting text that the reconfiguration has
    // just drawn.
    EXPECT_EQ(before, 4u);
    // 500 ticks of 10 milliseconds run from 13:05:00.00 to 13:05:04.99. The first replaces the
    // waiting text with "13:05", and the other 499 find the same text.
    for (int i = 0; i < 500; ++i) live.tick(utc(2024, 3, 5, 13, 5, 0) + std::chrono::milliseconds(10 * i));
    EXPECT_EQ(live.text(), QStringLiteral("13:05"));
    EXPECT_EQ(live.layers(), before + 1);
    live.tick(utc(2024, 3, 5, 13, 6, 0));
    EXPECT_EQ(live.layers(), before + 2);

    // An empty custom style draws one space, once.
    live.widget->customStyle()->replaceComponents({});
    // A reconfiguration holds the data it was made from, so a new one is needed after the pieces
    // have changed again.
    reconfiguration = live.widget->makeReconfiguration(live.widget->data(), Resolution(1920, 1080));
    widgetHandlerQueue()->sync([&] { reconfiguration.apply(*live.handler); });
    // Counted after the reconfiguration, so its waiting text is already in. The two ticks lie in
    // different minutes, yet only the first adds a layer, because both give the same single space.
    const std::size_t empty = live.layers();
    live.tick(utc(2024, 3, 5, 13, 7, 0));
    live.tick(utc(2024, 3, 5, 13, 8, 0));
    EXPECT_EQ(live.text(), QStringLiteral(" "));
    EXPECT_EQ(live.layers(), empty + 1);
}

// What a whole drawing of the handler's text makes, as every text handler draws it.
QImage wholeDrawing(const DateTimeWidgetHandler& handler) {
    // Makes the picture to compare with. It reads the handler's text and attributes, so it has to
    // be called on the widget queue.
    std::optional<QImage> image;
    if (handler.textRenderer()) {
        // A new renderer of the same size has no earlier drawing to build on, so it must draw each
        // glyph. Using the handler's own renderer would compare the partial drawing with itself.
        WidgetTextRenderer fresh(handler.attributes(), handler.textRenderer()->size());
        image = fresh.draw(handler.text());
    } else {
        // Without a renderer the text is generated directly, with twice the frame's width and
        // height as the size passed in.
        const QSizeF frame = handler.resolution().size();
        image = WidgetTextImage::generate(handler.text(), handler.attributes(), 2 * frame);
    }
    // A drawing that yields nothing becomes a null image, so the caller can compare it without
    // looking into an empty optional.
    return image.value_or(QImage());
}

// Drawn by its changed glyphs alone, the clock's picture is still the whole
// drawing's, byte for byte, in every style and text format (a new widget's
// glow among them), across the
// roll-overs of the second, minute, hour (12-hour widths change at 10 and
// at 1), day, month and year, and at the frame rate's steps.
TEST(DateTimeWidgetHandler, ChangedGlyphsDrawTheWholeDrawingsPicture) {
    TimeZone zone("UTC");
    Live live;
    std::vector<SystemClock::time_point> instants;
    // Adds count instants, the first being from itself. A negative step walks back in time.
    const auto run = [&](SystemClock::time_point from, std::chrono::milliseconds step, int count) {
        for (int i = 0; i < count; ++i) instants.push_back(from + step * i);
    };
    // Starts 100 milliseconds before the new year, so the eleventh instant is 00:00:00.00 on 1
    // January 2025 and second, minute, hour, day, month and year all change at once.
    run(utc(2024, 12, 31, 23, 59, 59, 900000), std::chrono::milliseconds(10), 25);
    // The sixth instant is 10:00:00.00, where an hour without a leading zero grows from one digit
    // to two and moves the glyphs beside it.
    run(utc(2024, 3, 5, 9, 59, 59, 950000), std::chrono::milliseconds(10), 10);
    // 70 steps of 33 milliseconds reach 13:00:00.27, so the 12-hour clock passes from 12 to 1 and
    // the text gets narrower.
    run(utc(2024, 3, 5, 12, 59, 58, 0), std::chrono::milliseconds(33), 70);
    // Runs backwards from midnight on a leap day, so the date falls back to 28 February.
    run(utc(2024, 2, 29, 0, 0, 0), std::chrono::milliseconds(-10), 5);
    // Steps of 1.01 seconds change the seconds and the hundredths together, from 10:00:00.00 to
    // 10:00:11.11.
    run(utc(2024, 7, 1, 10, 0, 0), std::chrono::milliseconds(1010), 12);

    struct Format {
        const char* name;
        std::function<void(DateTimeWidget&)> set;
    };
    // Each entry is applied to a newly made widget, so what it leaves alone keeps the default. The
    // one with an empty body therefore tests the glow that new widgets have.
    const std::vector<Format> formats{
        {"overflow", [](DateTimeWidget& w) { w.textColor()->setTextBackgroundStyle(WidgetBackground::none); }},
        {"new widget's", [](DateTimeWidget&) {}},
        {"fill", [](DateTimeWidget& w) {
             w.textColor()->setTextBackgroundStyle(WidgetBackground::fill);
             w.textColor()->setTextBackgroundColor(StoredColor{0.2, 0.4, 0.9, 0.7});
         }},
        {"glow", [](DateTimeWidget& w) {
             w.textColor()->setTextBackgroundStyle(WidgetBackground::glow);
             w.textColor()->setTextBackgroundColor(StoredColor{1, 0.5, 0, 1});
         }},
        {"truncate bold", [](DateTimeWidget& w) {
             w.alignable()->setWrapping(WidgetWrapping::truncate);
             w.textColor()->setTextBackgroundStyle(WidgetBackground::none);
             w.textFormat()->setBold(true);
             w.textFormat()->setFont(WidgetFont::helvetica);
         }},
        {"wrap italic underlined centred", [](DateTimeWidget& w) {
             w.alignable()->setWrapping(WidgetWrapping::wrap);
             w.alignable()->setAlignment(WidgetAlignment::center);
             w.textFormat()->setItalic(true);
             w.textFormat()->setUnderline(true);
             w.textFormat()->setFontSize(WidgetFontSize{72});
         }},
        {"large top-leading", [](DateTimeWidget& w) {
             w.alignable()->setAlignment(WidgetAlignment::topLeading);
             w.textFormat()->setFontSize(WidgetFontSize{60});
             w.textFormat()->setFont(WidgetFont::courierNew);
         }},
    };
    std::vector<std::pair<Style, std::vector<std::int64_t>>> styles;
    for (auto style : DateTimeWidget::allStyles()) {
        // The custom style is left out here, because its text depends on the pieces; it is added
        // below with two lists of its own.
        if (style != Style::custom) styles.push_back({style, {}});
    }
    styles.push_back({Style::custom, {1, 102, 3, 103, 4, 104, 5, 101, 11}});
    styles.push_back({Style::custom, {6, 2, 8, 9, 10, 7, 11}});

    for (const auto& format : formats) {
        // A new widget for each format keeps the settings of one from reaching the next. The
        // handler is then built again, as it still belongs to the old widget.
        live.widget = DateTimeWidget::make(true, QPointF(100, 50), QSizeF(480, 240), WidgetAlignment::bottomTrailing, true);
        format.set(*live.widget);
        live.make();
        for (const auto& [style, pieces] : styles) {
            // The handler is kept from style to style and only reconfigured, so the pictures also
            // show that no glyph of the previous style is left behind.
            live.widget->setStyle(style);
            if (style == Style::custom)
                live.widget->customStyle()->replaceComponents(
                    WidgetCustomComponentWrapper::wrapAll(dateTimeCustomComponents(), pieces));
            auto reconfiguration = live.widget->makeReconfiguration(live.widget->data(), Resolution(1920, 1080));
            widgetHandlerQueue()->sync([&] { reconfiguration.apply(*live.handler); });
            int partial = 0;
            int drawn = 0;
            for (const auto& at : instants) {
                const std::size_t before = live.layers();
                live.tick(at);
                // An instant whose text equals the last one adds no layer, so there is no new
                // picture to compare.
                if (live.layers() == before) continue;
                ++drawn;
                QImage expected;
                // The expected picture and the partial flag are read in one go on the queue,
                // directly after the tick, so both belong to the drawing just made.
                widgetHandlerQueue()->sync([&] {
                    expected = wholeDrawing(*live.handler);
                    if (live.handler->lastDrawWasPartial()) ++partial;
                });
                // The newest entry is the layer this tick has added, as the count has just been
                // seen to change.
                const auto layer = live.host->sink->entries().back().layer;
                ASSERT_TRUE(layer->image == expected) << format.name << ", style " << int(style) << ", "
                                                      << live.text().toStdString();
            }
            // These two checks keep the comparison from passing for want of work. Of the 122
            // instants more than 50 must have drawn something, and more than half of those
            // drawings must have been partial; otherwise whole drawings would mostly be compared
            // with whole drawings.
            EXPECT_GT(drawn, 50) << format.name;
            EXPECT_GT(partial, drawn / 2) << format.name << ", style " << int(style);
        }
    }
}

// A valid stored form for the tests below. Each call encodes a new widget, so a caller may change
// or remove keys without affecting the next.
Json storedWidget() {
    auto widget = DateTimeWidget::make(true, QPointF(10, 20), QSizeF(400, 100), WidgetAlignment::bottomTrailing, true);
    return widget->encode();
}

TEST(DateTimeWidgetStoredForm, KeysInOrderAndReadBack) {
    const Json stored = storedWidget();
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    // The order is part of the check: the keys shared with other text widgets come first, and the
    // two for the style come last.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "location", "size", "alignment", "wrapping",
                                              "fontSizeValue", "textFont", "textBold", "textItalic", "textUnderline",
                                              "textColor", "textBackgroundStyle", "textBackgroundColor",
                                              "styleCustomStyleComponents", "style"}));
    EXPECT_EQ(stored["style"], 5);
    // The seven pieces of the default custom style by id: 4 is the day, 101 the dash, 3 the month,
    // 2 the year, 104 the space and 6 the time, which together read as dd-MM-yy h:mm:ss.
    EXPECT_EQ(stored["styleCustomStyleComponents"], Json::parse("[4, 101, 3, 101, 2, 104, 6]"));
    const auto read = DateTimeWidget::decode(stored, {}, std::nullopt);
    EXPECT_EQ(read->encode(), stored);
}

// Separates two kinds of bad input: a number that the tables do not know is replaced or dropped,
// while a missing key or a wrong type makes decode throw.
TEST(DateTimeWidgetStoredForm, ValuesOutsideTheTablesFallBackAndMissingKeysFail) {
    // Style numbers 0 and 42 both read as the default style, whereas 9999 is the number of the
    // custom one. In the list of pieces only the unknown 999 is dropped, and 4 and 3 keep their
    // order.
    const struct {
        const char* key;
        Json value;
        std::function<bool(DateTimeWidget&)> check;
    } fallbacks[] = {
        {"style", 0, [](DateTimeWidget& w) { return w.style() == Style::ddmmyy_hhmmssff12; }},
        {"style", 42, [](DateTimeWidget& w) { return w.style() == Style::ddmmyy_hhmmssff12; }},
        {"style", 9999, [](DateTimeWidget& w) { return w.style() == Style::custom; }},
        {"textBackgroundStyle", 1, [](DateTimeWidget& w) { return w.textColor()->textBackgroundStyle() == WidgetBackground::none; }},
        {"textBackgroundStyle", 7, [](DateTimeWidget& w) { return w.textColor()->textBackgroundStyle() == WidgetBackground::none; }},
        {"textBackgroundStyle", 3, [](DateTimeWidget& w) { return w.textColor()->textBackgroundStyle() == WidgetBackground::fill; }},
        {"textFont", 9, [](DateTimeWidget& w) { return w.textFormat()->font() == WidgetFont::menlo; }},
        {"styleCustomStyleComponents", Json::parse("[4, 999, 3]"),
         [](DateTimeWidget& w) { return w.customStyle()->encodeIds() == std::vector<std::int64_t>{4, 3}; }},
    };
    for (const auto& c : fallbacks) {
        // Starts from an unchanged form for each case, so a value set by one cannot hide what
        // another does.
        Json stored = storedWidget();
        stored[c.key] = c.value;
        const auto read = DateTimeWidget::decode(stored, {}, std::nullopt);
        EXPECT_TRUE(c.check(*read)) << c.key << " " << c.value.dump();
    }
    // These keys have no default to fall back on. Each is removed alone, so a failure names the
    // key that was wrongly allowed to be missing.
    for (const char* key : {"style", "textBold", "textColor", "styleCustomStyleComponents", "location", "size"}) {
        Json stored = storedWidget();
        stored.erase(key);
        EXPECT_ANY_THROW(DateTimeWidget::decode(stored, {}, std::nullopt)) << key;
    }
    Json wrongType = storedWidget();
    // A text where a boolean belongs is not covered by the fallbacks above and must throw.
    wrongType["textItalic"] = "no";
    EXPECT_ANY_THROW(DateTimeWidget::decode(wrongType, {}, std::nullopt));

    // Without a preset "row" and "column" are ignored; with one "row" is required.
    Json legacyPlaced = storedWidget();
    legacyPlaced["row"] = 201;
    legacyPlaced["column"] = 200;
    // With no preset given the stored location (10, 20) counts, although the row and the column
    // are there.
    EXPECT_EQ(DateTimeWidget::decode(legacyPlaced, {}, std::nullopt)->placement().location(), QPointF(10, 20));
    // With a preset the size comes from that preset's legacy box instead of the stored 400 by 100.
    const auto placed = DateTimeWidget::decode(legacyPlaced, {}, ResolutionPreset::hd720p);
    EXPECT_EQ(placed->placement().size(), legacyLayout(ResolutionPreset::hd720p).box);
    // Only the row is removed and the column stays, so the throw can be put down to the row. This
    // comes last because it changes the form used above.
    legacyPlaced.erase("row");
    EXPECT_ANY_THROW(DateTimeWidget::decode(legacyPlaced, {}, ResolutionPreset::hd720p));
}

TEST(DateTimeWidgetMaking, NewCopiedConvertedAndLegacyWidgets) {
    auto widget = DateTimeWidget::make(true, QPointF(100, 200), QSizeF(400, 100), WidgetAlignment::bottomTrailing, true);
    EXPECT_EQ(widget->name(), localized("WIDGET_DATE_TIME_TITLE"));
    EXPECT_EQ(widget->style(), Style::ddmmyy_hhmmssff12);
    EXPECT_EQ(widget->common().listSubtitle(), localized("WIDGET_DATE_TIME_STYLE_DDMMYY_HHMMSSFF12"));
    EXPECT_EQ(widget->alignable()->wrapping(), WidgetWrapping::overflow);
    EXPECT_EQ(widget->textFormat()->fontSize().rawValue, 27);
    EXPECT_EQ(widget->textColor()->textBackgroundStyle(), WidgetBackground::glow);
    // There is no connection id at all, unlike a widget that could have a connection but is still
    // unassigned.
    EXPECT_EQ(widget->connectionId(), std::nullopt);
    // Set to something other than the default, so that the copy below can show that the text
    // format is carried over.
    widget->textFormat()->setBold(true);

    // Without keeping the placement the copy goes to the origin, but its size stays 400 by 100.
    const auto unscaled = DateTimeWidget::duplicating(*widget, false, std::nullopt);
    EXPECT_EQ(unscaled->placement().location(), QPointF(0, 0));
    EXPECT_EQ(unscaled->placement().size(), QSizeF(400, 100));
    // The scale applies to location and size alike: (100, 200) becomes (50, 100), and 400 by 100
    // becomes 200 by 50. The copy gets an id of its own.
    const auto half = DateTimeWidget::duplicating(*widget, true, QSizeF(0.5, 0.5));
    EXPECT_NE(half->id(), widget->id());
    EXPECT_EQ(half->placement().location(), QPointF(50, 100));
    EXPECT_EQ(half->placement().size(), QSizeF(200, 50));
    EXPECT_TRUE(half->textFormat()->bold());
    auto cue = EosCueWidget::make(true, QPointF(5, 5), QSizeF(300, 80), WidgetAlignment::center, true);
    // Duplicating works within one kind only and returns null for a widget of another kind.
    // Converting, below, is the way across.
    EXPECT_EQ(DateTimeWidget::duplicating(*cue, true, std::nullopt), nullptr);

    cue->textFormat()->setItalic(true);
    // The alignment and the text format come from the cue widget. The style and its pieces have no
    // counterpart there and get the defaults of a new widget.
    const auto converted = DateTimeWidget::converting(*cue);
    EXPECT_EQ(converted->alignable()->alignment(), WidgetAlignment::center);
    EXPECT_TRUE(converted->textFormat()->italic());
    EXPECT_EQ(converted->style(), Style::ddmmyy_hhmmssff12);
    EXPECT_EQ(converted->customStyle()->encodeIds(), (std::vector<std::int64_t>{4, 101, 3, 101, 2, 104, 6}));

    // Legacy style numbers and the styles they must become; 9999 stands for the custom style here
    // as it does in the stored form.
    const struct {
        int legacyStyle;
        Style style;
    } legacyStyles[] = {{5, Style::ddmmyy_hhmmssff12}, {11, Style::ddmmyy_hhmmssff24}, {4, Style::mmddyyyy_hhmmssff24},
                        {9999, Style::custom}};
    for (const auto& c : legacyStyles) {
        const Json stored = Json::parse(R"({"id":"11111111-2222-4333-8444-555555555555","kind":3,"enabled":true,
            "row":201,"column":200,"location":[0,0],"connectionId":"11111111-2222-4333-8444-666666666666",
            "size":400,"alignment":9,"customStyleComponents":[10,999,103,11],"variablePattern":"","cueList":1,
            "font":1,"bold":false,"italic":false,"underline":false,
            "baseColor":{"red":1,"green":1,"blue":1,"opacity":1},
            "outlineColor":{"red":0,"green":0,"blue":0,"opacity":1},"staticText":""})");
        // The shared text has no style key, so each case adds its own number to a copy before
        // decoding.
        Json styled = stored;
        styled["style"] = c.legacyStyle;
        const auto made = std::dynamic_pointer_cast<DateTimeWidget>(
            LegacyWidget::decode(styled).makeWidget(ResolutionPreset::hd720p, {}));
        // The cast gives null if the legacy kind led to another widget type, and the checks below
        // dereference the result.
        ASSERT_TRUE(made) << c.legacyStyle;
        EXPECT_EQ(made->style(), c.style) << c.legacyStyle;
        // The unknown 999 is dropped from [10, 999, 103, 11] and the rest keep their order, also
        // when the style is a preset that does not use the pieces.
        EXPECT_EQ(made->customStyle()->encodeIds(), (std::vector<std::int64_t>{10, 103, 11}));
        // The font size is worked out from the legacy layout under the 720p preset, so it is not
        // the 27 of a new widget and need not be a whole number.
        EXPECT_EQ(made->textFormat()->fontSize().rawValue, 31.5);
    }
}

} // namespace

} // namespace kestrin::date_time_widget_test
