// The DiGiCo widgets: the level text and the fader law, the stored channel
// widget (clamps, refusals, fallbacks), the channel text in its styles with
// missing values, the keys each kind answers to, the info and snapshot
// texts, and the snapshot elapsed clock and previous duration.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "families/digico/widgets/DiGiCoSnapshotElapsedWidget.h"
#include "families/digico/widgets/DiGiCoTextWidgetHandlers.h"
#include "families/digico/widgets/DiGiCoTextWidgets.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace kestrin;
using namespace kestrin::test;
using namespace std::chrono_literals;
using B = DiGiCoBusType;
using K = DiGiCoStateKey;
using Json = nlohmann::ordered_json;

namespace {

QString L(const char* key) { return localized(key); }

DiGiCoConsole withChannel(std::optional<std::string> name, std::optional<double> db, std::optional<bool> muted,
                          B bus = B::input, std::int64_t number = 1) {
    DiGiCoConsole c;
    c.channelCounts[bus] = 8;
    c.channels[K::channel(bus, number)] = DiGiCoChannel{bus, number, std::move(name), db, muted, false};
    return c;
}

} // namespace

TEST(DiGiCoWidgetData, LevelTextAndFaderLaw) {
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(faderValueText(-90.0, 2), QStringLiteral("-inf"));
    EXPECT_EQ(faderValueText(std::numeric_limits<double>::quiet_NaN(), 2), QStringLiteral("-inf"));
    EXPECT_EQ(faderValueText(-89.999, 1), QStringLiteral("-90.0"));
    EXPECT_EQ(faderValueText(0.0, 0), QStringLiteral("0"));
    EXPECT_EQ(faderValueText(3.14159, 2), QStringLiteral("3.14"));
    EXPECT_EQ(faderValueText(std::nullopt, 2), std::nullopt);
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(faderValueText(3.14159, 2), QStringLiteral("3,14"));
    QLocale::setDefault(QLocale::c());

    const std::vector<std::pair<double, double>> law{{-120, 0.0}, {-70, 0.0625}, {-40, 0.1875}, {-20, 0.375},
                                                     {0, 0.75},   {10, 1.0},     {12, 1.0},     {-50, 0.125}};
    for (const auto& [db, fraction] : law) EXPECT_NEAR(*faderFraction(db), fraction, 1e-12) << db;
    EXPECT_EQ(faderFraction(std::nullopt), std::nullopt);
    EXPECT_EQ(faderFraction(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(DiGiCoChannelWidget, StoredFormClampsRefusesAndFallsBack) {
    auto widget = DiGiCoChannelWidget::make(true, QPointF(1, 2), QSizeF(300, 40), WidgetAlignment::center, true);
    const Json stored = widget->encode();
    EXPECT_EQ(stored.at("busType"), 1);
    EXPECT_EQ(stored.at("channelNumber"), 1);
    EXPECT_EQ(stored.at("style"), 4);
    auto read = [&](const char* key, const Json& value) {
        Json j = stored;
        j[key] = value;
        return DiGiCoChannelWidget::decode(j, {}, std::nullopt);
    };
    EXPECT_EQ(read("channelNumber", 0)->channelNumber(), 1);
    EXPECT_EQ(read("channelNumber", 5000)->channelNumber(), 1024);
    EXPECT_EQ(read("faderFractionDigits", -1)->faderFractionDigits(), 0);
    EXPECT_EQ(read("faderFractionDigits", 9)->faderFractionDigits(), 4);
    EXPECT_EQ(read("style", 0)->style(), DiGiCoChannelStyle::nameFaderUnit);
    EXPECT_EQ(read("style", 12)->style(), DiGiCoChannelStyle::nameFaderUnit);
    EXPECT_EQ(read("busType", 5)->busType(), WidgetDiGiCoBusType::controlGroup);
    EXPECT_THROW(read("busType", 7), StoredValueError);
    EXPECT_THROW(read("busType", 0), StoredValueError);
    Json missing = stored;
    missing.erase("displayUnits");
    EXPECT_THROW(DiGiCoChannelWidget::decode(missing, {}, std::nullopt), StoredValueError);

    // The bus and the number are fixed into the template.
    widget->setBusType(WidgetDiGiCoBusType::aux);
    widget->setChannelNumber(12);
    widget->setStyle(DiGiCoChannelStyle::numberNameFaderUnit);
    EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("12 %04 %07%08"));
}

// A widget converted to a DiGiCo text kind starts bound to no connection,
// also from a widget of another DiGiCo kind bound to a console; it keeps
// the source's frame.
TEST(DiGiCoTextWidgets, AConvertedWidgetStartsWithoutAConnection) {
    const QUuid console = QUuid::createUuid();
    const auto channel = DiGiCoChannelWidget::make(true, QPointF(40, 30), QSizeF(300, 40), WidgetAlignment::center, true);
    channel->connection()->setConnectionId(console);
    const auto info = DiGiCoInfoWidget::make(true, QPointF(40, 30), QSizeF(300, 40), WidgetAlignment::center, true);
    info->connection()->setConnectionId(console);
    const std::pair<WidgetKind, Widget*> cases[] = {
        {WidgetKind::digicoInfo, channel.get()},
        {WidgetKind::digicoSnapshot, channel.get()},
        {WidgetKind::digicoSnapshotElapsed, channel.get()},
        {WidgetKind::digicoChannel, info.get()},
    };
    for (const auto& [kind, source] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto* entry = WidgetKindRegistry::shared().entry(kind);
        ASSERT_TRUE(entry);
        const auto converted = entry->convert(*source);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->kind(), kind);
        ASSERT_TRUE(converted->connection());
        EXPECT_EQ(converted->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
        EXPECT_EQ(converted->placement().location(), QPointF(40, 30));
        EXPECT_EQ(converted->placement().size(), QSizeF(300, 40));
    }
}

using ChannelFixture = TextHandlerFixture<DiGiCoChannelWidget, DiGiCoChannelWidgetHandler>;

TEST(DiGiCoChannelWidgetHandler, FillsItsStyleOrShowsTheNoChannelWarning) {
    QLocale::setDefault(QLocale::c());
    using S = DiGiCoChannelStyle;
    const QString none = L("WIDGET_DIGICO_NO_CHANNEL_WARNING");
    struct Case {
        S style;
        bool units;
        DiGiCoConsole console;
        QString shown;
    };
    const std::vector<Case> cases{
        {S::nameFaderUnit, true, withChannel("Vox", -3.456, false), "Vox -3.46 dB"},
        {S::nameFaderUnit, false, withChannel("Vox", -3.456, false), "Vox -3.46"},
        {S::nameFaderUnit, true, withChannel("Vox", -95.0, false), "Vox -inf"},
        {S::nameFaderUnit, true, withChannel("Vox", std::nullopt, false), none},
        {S::nameMute, true, withChannel("Vox", std::nullopt, true), "Vox " + L("WIDGET_DIGICO_STATUS_ENABLED")},
        {S::fader, true, DiGiCoConsole{}, none},
        {S::nameFader, true, withChannel("%07 100%", 1.0, false), "%07 100% 1.00"},
        {S::numberNameFaderUnit, true, withChannel("Kick", 0.0, false), "1 Kick 0.00 dB"},
        // The same number on another bus is another channel.
        {S::nameFaderUnit, true, withChannel("Aux", 0.0, false, B::aux), none},
    };
    for (const auto& c : cases) {
        ChannelFixture f;
        f.widget->setStyle(c.style);
        f.widget->setDisplayUnits(c.units);
        f.make();
        f.onQueue([&] { f.handler->update(c.console); });
        EXPECT_EQ(f.text(), c.shown) << c.shown.toStdString();
    }
    // A custom layout without the missing values still shows.
    ChannelFixture f;
    f.widget->setStyle(S::custom);
    f.widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(digicoChannelCustomComponents(), {1, 104, 5}));
    f.make();
    f.onQueue([&] { f.handler->update(DiGiCoConsole{}); });
    EXPECT_EQ(f.text(), L("WIDGET_DIGICO_COMPONENT_FULL_CHANNEL_TITLE") + " 1");
}

TEST(DiGiCoChannelWidgetHandler, AnswersToItsOwnChannelOnlyAndDrawsOnChange) {
    ChannelFixture f;
    f.widget->setChannelNumber(3);
    f.make();
    bool own = false, other = false, console = false, empty = true;
    f.onQueue([&] {
        own = f.handler->isAffected({K::channel(B::input, 3)});
        other = f.handler->isAffected({K::channel(B::input, 4), K::channel(B::aux, 3)});
        console = f.handler->isAffected({K::console(), K::snapshot(), K::inventory()});
        empty = f.handler->isAffected({});
    });
    EXPECT_TRUE(own);
    EXPECT_FALSE(other || console || empty);
    const auto before = f.host->sink->count();
    const auto state = withChannel("Bass", -6.0, false, B::input, 3);
    f.onQueue([&] { f.handler->update(state); });
    f.onQueue([&] { f.handler->update(state); });
    drainWidgetQueue();
    EXPECT_EQ(f.host->sink->count(), before + 1);
}

using InfoFixture = TextHandlerFixture<DiGiCoInfoWidget, DiGiCoInfoWidgetHandler>;
using SnapshotFixture = TextHandlerFixture<DiGiCoSnapshotWidget, DiGiCoSnapshotWidgetHandler>;

TEST(DiGiCoInfoAndSnapshotHandlers, FillFromTheConsoleOrFallBack) {
    DiGiCoConsole c;
    c.name = "SD12";
    InfoFixture info;
    info.make();
    info.onQueue([&] { info.handler->update(c); });
    EXPECT_EQ(info.text(), L("WIDGET_DIGICO_NO_CONSOLE_WARNING")) << "no session yet";
    c.sessionFilename = "Show.session";
    info.onQueue([&] { info.handler->update(c); });
    EXPECT_EQ(info.text(), QStringLiteral("SD12 Show.session"));
    bool channelOnly = true;
    info.onQueue([&] { channelOnly = info.handler->isAffected({K::channel(B::input, 1), K::snapshot()}); });
    EXPECT_FALSE(channelOnly);

    SnapshotFixture snapshot;
    snapshot.make();
    snapshot.onQueue([&] { snapshot.handler->update(c); });
    EXPECT_EQ(snapshot.text(), L("WIDGET_DIGICO_NO_SNAPSHOT_WARNING"));
    c.snapshot = DiGiCoSnapshot{4, 12, "Act two", std::nullopt};
    snapshot.onQueue([&] { snapshot.handler->update(c); });
    EXPECT_EQ(snapshot.text(), QStringLiteral("0.12 Act two")) << "the console counts hundredths";
}

// Stored styles outside the table read as the kind's own fallback, which is
// what the handler then draws.
TEST(DiGiCoInfoAndSnapshotHandlers, UnknownStoredStylesDrawTheirFallbackStyle) {
    DiGiCoConsole c;
    c.name = "SD12";
    c.sessionFilename = "Show.session";
    c.snapshot = DiGiCoSnapshot{4, 250, "Act 2", std::nullopt};
    struct Case {
        std::int64_t stored;
        const char* info;
        const char* snapshot;
    };
    const Case cases[] = {
        {1, "SD12", "2.50 Act 2"},
        {2, "Show.session", "2.50"},
        {3, "SD12 Show.session", "Act 2"},
        {7, "SD12 Show.session", "2.50 Act 2"},
        {0, "SD12 Show.session", "2.50 Act 2"},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        InfoFixture info;
        Json stored = info.widget->encode();
        stored["style"] = k.stored;
        info.widget = std::dynamic_pointer_cast<DiGiCoInfoWidget>(DiGiCoInfoWidget::decode(stored, {}, std::nullopt));
        ASSERT_TRUE(info.widget);
        info.make();
        info.onQueue([&] { info.handler->update(c); });
        EXPECT_EQ(info.text(), QString::fromUtf8(k.info));

        SnapshotFixture snapshot;
        stored = snapshot.widget->encode();
        stored["style"] = k.stored;
        snapshot.widget =
            std::dynamic_pointer_cast<DiGiCoSnapshotWidget>(DiGiCoSnapshotWidget::decode(stored, {}, std::nullopt));
        ASSERT_TRUE(snapshot.widget);
        snapshot.make();
        snapshot.onQueue([&] { snapshot.handler->update(c); });
        EXPECT_EQ(snapshot.text(), QString::fromUtf8(k.snapshot));
    }
    QLocale::setDefault(before);
}

// The snapshot number is the console's hundredths with two decimals, in the
// locale of the moment with its grouping.
TEST(DiGiCoSnapshotWidgetHandler, WritesTheNumberInHundredthsInTheCurrentLocale) {
    struct Case {
        QLocale locale;
        std::int64_t number;
        const char* shown;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 250, "2.50"},
        {QLocale(QLocale::German, QLocale::Germany), 250, "2,50"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 123456, "1,234.56"},
        {QLocale(QLocale::German, QLocale::Germany), 123456, "1.234,56"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 7, "0.07"},
    };
    const QLocale before;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shown);
        QLocale::setDefault(k.locale);
        SnapshotFixture f;
        f.widget->setStyle(DiGiCoSnapshotStyle::number);
        f.make();
        DiGiCoConsole c;
        c.snapshot = DiGiCoSnapshot{1, k.number, "Act", std::nullopt};
        f.onQueue([&] { f.handler->update(c); });
        EXPECT_EQ(f.text(), QString::fromUtf8(k.shown));
    }
    QLocale::setDefault(before);
}

using ElapsedFixture = TextHandlerFixture<DiGiCoSnapshotElapsedWidget, DiGiCoSnapshotElapsedWidgetHandler>;

TEST(DiGiCoSnapshotElapsedHandler, RunsFromTheSnapshotChangeAndShowsThePreviousDuration) {
    using Time = std::chrono::steady_clock::time_point;
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    ElapsedFixture f;
    Time now = std::chrono::steady_clock::now();
    f.make();
    f.onQueue([&] { f.handler->setClock([&] { return now; }); });
    const auto tick = [&] { f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); }); };
    DiGiCoConsole c;
    c.snapshot = DiGiCoSnapshot{1, 1, "A", std::nullopt}; // already current when first seen
    f.onQueue([&] { f.handler->update(c); });
    tick();
    EXPECT_EQ(f.text(), L("WIDGET_DIGICO_NO_SNAPSHOT_WARNING"));
    const auto wall = std::chrono::system_clock::now();
    c.previousSnapshot = DiGiCoSnapshot{1, 1, "A", wall - 95s};
    c.snapshot = DiGiCoSnapshot{2, 2, "B", wall};
    f.onQueue([&] { f.handler->update(c); });
    now += 65s;
    tick();
    EXPECT_TRUE(f.text().startsWith(title + "01:05.")) << f.text().toStdString();

    ElapsedFixture p;
    p.widget->setPrevious(true);
    p.make();
    p.onQueue([&] { p.handler->update(c); });
    EXPECT_EQ(p.text(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 01:35.00");
}

// The previous snapshot's time is the later change time minus the earlier
// one, also when the wall clock was set back between the two: each part of
// the time keeps its own sign within its two places.
TEST(DiGiCoSnapshotElapsedHandler, APreviousTimeAfterTheClockWasSetBackKeepsItsSign) {
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    const auto wall = std::chrono::system_clock::now();
    const struct {
        DiGiCoSnapshotElapsedStyle style;
        std::chrono::milliseconds current;
        const char* shown;
    } cases[] = {
        {DiGiCoSnapshotElapsedStyle::elapsedmmssff, -65250ms, "-1:-5.-25"},
        {DiGiCoSnapshotElapsedStyle::elapsedssff, -5250ms, "-5.-25"},
        {DiGiCoSnapshotElapsedStyle::elapsedmmssff, 0ms, "00:00.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ElapsedFixture p;
        p.widget->setPrevious(true);
        p.widget->setStyle(c.style);
        p.make();
        DiGiCoConsole console;
        console.previousSnapshot = DiGiCoSnapshot{1, 1, "A", wall};
        console.snapshot = DiGiCoSnapshot{2, 2, "B", wall + c.current};
        p.onQueue([&] { p.handler->update(console); });
        EXPECT_EQ(p.text(), title + QString::fromLatin1(c.shown));
    }
}

// A new widget's custom pieces time in seconds and hundredths; its handler
// shows the no-snapshot text from its first tick, and after a reconfiguration
// with previous it waits for the console's next delivery.
TEST(DiGiCoSnapshotElapsedHandler, StartsFromItsDefaultsAndWaitsForTheConsoleAfterAnEdit) {
    ElapsedFixture f;
    f.widget->setStyle(DiGiCoSnapshotElapsedStyle::custom);
    EXPECT_EQ(f.widget->makeFormatterText(), L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": %02");
    f.make();
    f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(f.text(), L("WIDGET_DIGICO_NO_SNAPSHOT_WARNING")) << "no console delivered yet";

    ElapsedFixture p;
    p.widget->setPrevious(true);
    p.make();
    const auto wall = std::chrono::system_clock::now();
    DiGiCoConsole c;
    c.previousSnapshot = DiGiCoSnapshot{1, 1, "A", wall - 5s};
    c.snapshot = DiGiCoSnapshot{2, 2, "B", wall};
    p.onQueue([&] { p.handler->update(c); });
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 00:05.00";
    EXPECT_EQ(p.text(), previous);
    p.reconfigure();
    EXPECT_EQ(p.text(), widgetWaitingText());
    p.onQueue([&] { p.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(p.text(), widgetWaitingText());
    p.onQueue([&] { p.handler->update(c); });
    EXPECT_EQ(p.text(), previous);
}

// Stored styles 1 and 3 and custom keep their number; any other reads as minutes.
TEST(DiGiCoSnapshotElapsedWidget, UnknownStoredStylesReadAsMinutes) {
    using S = DiGiCoSnapshotElapsedStyle;
    const std::pair<std::int64_t, S> cases[] = {
        {1, S::elapsedssff}, {2, S::elapsedmmssff}, {3, S::elapsedhhmmssff},
        {5, S::elapsedmmssff}, {0, S::elapsedmmssff}, {9999, S::custom},
    };
    const auto widget = DiGiCoSnapshotElapsedWidget::make(true, QPointF(0, 0), QSizeF(300, 40), WidgetAlignment::center, true);
    for (const auto& [stored, style] : cases) {
        SCOPED_TRACE(stored);
        Json j = widget->encode();
        j["style"] = stored;
        const auto read = DiGiCoSnapshotElapsedWidget::decode(j, {}, std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_EQ(dynamic_cast<DiGiCoSnapshotElapsedWidget&>(*read).style(), style);
    }
}

// Without a change time the warning stands only for a time piece of the
// template; a custom style without one shows its label, an empty one a space.
TEST(DiGiCoSnapshotElapsedHandler, WarnsOnlyWhenTheTemplateHasATimeToShow) {
    using C = DiGiCoSnapshotElapsedCustomComponent;
    struct Case {
        const char* what;
        std::vector<std::int64_t> pieces;
        const char* shown; // null: the warning
    };
    const Case cases[] = {
        {"label and delimiters", {std::int64_t(C::customLabel), std::int64_t(C::delimiterHyphen)}, "Band-"},
        {"empty", {}, " "},
        {"a time", {std::int64_t(C::customLabel), std::int64_t(C::ssff)}, nullptr},
    };
    for (const bool previous : {false, true}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << (previous ? ", previous" : ""));
            ElapsedFixture f;
            f.widget->setStyle(DiGiCoSnapshotElapsedStyle::custom);
            setCustomPiecesOf(*f.widget, k.pieces);
            f.widget->setCustomLabel(QStringLiteral("Band"));
            f.widget->setPrevious(previous);
            f.make();
            DiGiCoConsole c;
            c.snapshot = DiGiCoSnapshot{1, 1, "A", std::nullopt};
            f.onQueue([&] {
                f.handler->update(c);
                f.handler->tick(std::chrono::system_clock::now());
            });
            EXPECT_EQ(f.text(), k.shown ? QString::fromUtf8(k.shown) : L("WIDGET_DIGICO_NO_SNAPSHOT_WARNING"));
        }
    }
}
