// The ETC Response timecode and show-control widgets: templates, stored
// forms with their fallbacks, the oldest overlay form, and the texts their
// handlers draw from what the connection hands them.
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/etcresponse/widgets/ETCResponseShowControlWidget.h"
#include "families/etcresponse/widgets/ETCResponseTimecodeWidget.h"

#include <gtest/gtest.h>

namespace kestrin::etc_response_widgets_test {
using namespace test;

namespace {

using Style = TimecodeWidgetStyle;
using Condition = WidgetHandlerConnectionCondition;
using Json = nlohmann::ordered_json;

QString L(const char* key) { return localized(key); }
QString tcTitle() { return L("COMMON_TIMECODE_COMPONENT_FULL_TIMECODE_TITLE"); }

std::shared_ptr<ETCResponseTimecodeWidget> timecodeWidget() {
    return ETCResponseTimecodeWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
}

TEST(ETCResponseTimecodeWidget, PresetTemplatesAndSubtitlesRunTheirPiecesTogether) {
    auto widget = timecodeWidget();
    EXPECT_EQ(widget->style(), Style::tc_hhmmssFF);
    EXPECT_EQ(widget->common().name(), L("WIDGET_ETC_RESPONSE_TIMECODE_TITLE"));
    // A preset's name: the pieces' brief labels run together.
    const QString brief = L("COMMON_TIMECODE_COMPONENT_BRIEF_HH") + ":" + L("COMMON_TIMECODE_COMPONENT_BRIEF_MM") + ":" +
                          L("COMMON_TIMECODE_COMPONENT_BRIEF_SS") + "." + L("COMMON_TIMECODE_COMPONENT_BRIEF_FF");
    // Each separator by its brief label: a space reads "␣".
    const QString space = L("COMMON_COMPONENT_BRIEF_SPACE");
    ASSERT_EQ(space, QString::fromUtf8("\u2423"));
    const QString lead = L("COMMON_COMPONENT_BRIEF_COLON") + space;
    const QString fr = space + L("COMMON_TIMECODE_COMPONENT_BRIEF_FRACTIONS");
    struct Case {
        Style style;
        QString formatter;
        QString subtitle;
    };
    const Case cases[] = {
        {Style::tc_hhmmssFF, tcTitle() + ": %01:%02:%03.%04",
         L("COMMON_TIMECODE_COMPONENT_BRIEF_TIMECODE_TITLE") + lead + brief},
        {Style::mtc_hhmmssFF, L("COMMON_TIMECODE_COMPONENT_FULL_MTC_TITLE") + ": %01:%02:%03.%04",
         L("COMMON_TIMECODE_COMPONENT_BRIEF_MTC_TITLE") + lead + brief},
        {Style::smpte_hhmmssFFfr, L("COMMON_TIMECODE_COMPONENT_FULL_SMPTE_TITLE") + ": %01:%02:%03.%04 %05",
         L("COMMON_TIMECODE_COMPONENT_BRIEF_SMPTE_TITLE") + lead + brief + fr},
        {Style::ltc_hhmmssFFfr, L("COMMON_TIMECODE_COMPONENT_FULL_LTC_TITLE") + ": %01:%02:%03.%04 %05",
         L("COMMON_TIMECODE_COMPONENT_BRIEF_LTC_TITLE") + lead + brief + fr},
    };
    for (const auto& c : cases) {
        widget->setStyle(c.style);
        EXPECT_EQ(widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(widget->common().listSubtitle(), c.subtitle) << int(c.style);
        EXPECT_EQ(ETCResponseTimecodeWidget::subtitle(c.style), c.subtitle) << int(c.style);
    }
    // Custom: the operator's pieces, which start as the first preset's.
    widget->setStyle(Style::custom);
    EXPECT_EQ(widget->makeFormatterText(), tcTitle() + ": %01:%02:%03.%04");
    EXPECT_EQ(ETCResponseTimecodeWidget::subtitle(Style::custom), L("WIDGET_COMMON_STYLE_CUSTOM"));
    EXPECT_EQ(ETCResponseTimecodeWidget::allStyles().size(), 9u);
}

TEST(ETCResponseTimecodeWidget, TheStoredFormReadsBackAndFallsBackWhereTheFormAllows) {
    auto widget = timecodeWidget();
    widget->setStyle(Style::mtc_hhmmssFFfr);
    widget->setCustomLabel(QStringLiteral("Desk"));
    const Json json = widget->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    const std::vector<std::string> tail(keys.end() - 4, keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"connectionId", "styleCustomStyleComponents", "style", "customLabel"}));
    EXPECT_EQ(ETCResponseTimecodeWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        Style style;
        QString formatter; // of the custom pieces
        QString label;
    };
    const QString defaults = tcTitle() + ": %01:%02:%03.%04";
    const Case cases[] = {
        {"unknown style 0", [](Json& j) { j["style"] = 0; }, Style::tc_hhmmssFF, defaults, "Desk"},
        {"unknown style 42", [](Json& j) { j["style"] = 42; }, Style::tc_hhmmssFF, defaults, "Desk"},
        {"custom without pieces",
         [](Json& j) {
             j["style"] = 9999;
             j.erase("styleCustomStyleComponents");
         },
         Style::custom, defaults, "Desk"},
        // 6 is the freewheel mark, which only the linear-timecode kind has.
        {"unknown pieces", [](Json& j) { j["styleCustomStyleComponents"] = Json::array({1, 6, 103, 2}); },
         Style::mtc_hhmmssFFfr, "%01:%02", "Desk"},
        {"no custom label", [](Json& j) { j.erase("customLabel"); }, Style::mtc_hhmmssFFfr, defaults, ""},
    };
    for (const auto& c : cases) {
        Json edited = json;
        c.edit(edited);
        const auto back = ETCResponseTimecodeWidget::decode(edited, {}, std::nullopt);
        EXPECT_EQ(back->style(), c.style) << c.what;
        EXPECT_EQ(back->customStyle()->formatterText(), c.formatter) << c.what;
        EXPECT_EQ(back->customLabel(), c.label) << c.what;
    }
    Json font = json;
    font["textFont"] = 9;
    font["textBackgroundStyle"] = 7;
    const auto fallen = ETCResponseTimecodeWidget::decode(font, {}, std::nullopt)->encode();
    EXPECT_EQ(fallen.at("textFont"), 1);
    EXPECT_EQ(fallen.at("textBackgroundStyle"), 1);
    for (const char* required : {"textBold", "style", "location"}) {
        Json missing = json;
        missing.erase(required);
        EXPECT_THROW(ETCResponseTimecodeWidget::decode(missing, {}, std::nullopt), StoredValueError) << required;
    }
}

TEST(ETCResponseTimecodeWidget, AnEqualStyleChangesNothingAndOtherWidgetsAreNotDuplicated) {
    auto widget = timecodeWidget();
    int changes = 0;
    QObject::connect(widget.get(), &CueListTextWidget::styleChanged, [&] { ++changes; });
    widget->setStyle(Style::tc_hhmmssFF);
    EXPECT_EQ(changes, 0);
    widget->setStyle(Style::tc_hhmmssFFfr);
    EXPECT_EQ(changes, 1);
    const auto copy = ETCResponseTimecodeWidget::duplicating(*widget, false, std::nullopt);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), widget->id());
    EXPECT_EQ(copy->style(), Style::tc_hhmmssFFfr);
    auto other = ETCResponseShowControlWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_FALSE(ETCResponseTimecodeWidget::duplicating(*other, true, std::nullopt));
}

TEST(ETCResponseTimecodeWidget, AnOldestFormTimecodeWidgetTakesItsGridPlaceAndStyle) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::timecode;
    legacy.id = QUuid::createUuid();
    legacy.column = 250;
    legacy.row = 200;
    legacy.size = LegacyWidgetSize::micro;
    struct Case {
        LegacyWidgetStyle legacyStyle;
        Style style;
    };
    const Case cases[] = {{LegacyWidgetStyle::styleA, Style::tc_hhmmssFF},
                          {LegacyWidgetStyle::styleD, Style::tc_hhmmssFFfr},
                          {LegacyWidgetStyle::styleG, Style::ltc_hhmmssFF},
                          {LegacyWidgetStyle::styleH, Style::ltc_hhmmssFFfr},
                          {LegacyWidgetStyle::styleK, Style::tc_hhmmssFF}};
    for (const auto& c : cases) {
        legacy.style = c.legacyStyle;
        const auto widget = ETCResponseTimecodeWidget::legacy(legacy, ResolutionPreset::hd1080p);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->style(), c.style) << int(c.legacyStyle);
        EXPECT_EQ(widget->id(), legacy.id);
        EXPECT_EQ(widget->placement().location(), QPointF(1425, 789));
        EXPECT_EQ(widget->placement().size(), QSizeF(480, 240));
        EXPECT_EQ(widget->textFormat()->fontSize().rawValue, 13.5);
        EXPECT_EQ(widget->customLabel(), QString());
    }
}

using TimecodeFixture = TextHandlerFixture<ETCResponseTimecodeWidget, ETCResponseTimecodeWidgetHandler>;

TimecodeMessage position(std::uint8_t h, std::uint8_t m, std::uint8_t s, std::uint8_t f, double fractions) {
    TimecodeMessage t;
    t.h = h;
    t.m = m;
    t.s = s;
    t.f = f;
    t.fractions = fractions;
    return t;
}

TEST(ETCResponseTimecodeWidgetHandler, FillsTheFieldsOrDashesAndDrawsOnlyChanges) {
    TimecodeFixture f;
    f.widget->setStyle(Style::tc_hhmmssFFfr);
    f.make();
    EXPECT_EQ(f.text(), widgetWaitingText());
    struct Case {
        std::optional<TimecodeMessage> timecode;
        QString shown;
    };
    const Case cases[] = {
        {position(1, 2, 3, 4, 0.16), tcTitle() + ": 01:02:03.04 (.16s)"},
        {std::nullopt, tcTitle() + ": --:--:--.-- (.--s)"},
        {position(100, 59, 7, 0, 0.0), tcTitle() + ": 100:59:07.00 (.00s)"},
        {position(23, 0, 0, 29, 1.5), tcTitle() + ": 23:00:00.29 (1.50s)"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.shown(c.timecode), c.shown);

    const auto before = f.host->sink->count();
    f.shown(std::optional(position(1, 2, 3, 4, 0.16)));
    f.shown(std::optional(position(1, 2, 3, 4, 0.16)));
    drainWidgetQueue();
    EXPECT_EQ(f.host->sink->count(), before + 1);

    // The custom label is inserted as typed, never read as a token; an
    // empty text draws one blank.
    f.widget->setStyle(Style::custom);
    setCustomPiecesOf(*f.widget, {std::int64_t(TimecodeCustomComponent::customLabel)});
    f.widget->setCustomLabel(QStringLiteral("%01"));
    f.reconfigure();
    EXPECT_EQ(f.shown(std::optional(position(1, 2, 3, 4, 0.16))), QStringLiteral("%01"));
    f.widget->setCustomLabel(QString());
    f.reconfigure();
    EXPECT_EQ(f.shown(std::optional(position(1, 2, 3, 4, 0.16))), QStringLiteral(" "));
}

TEST(ETCResponseTimecodeWidgetHandler, ThePlaceholderStandsWhileNoConnectionOrADisabledOneIsBound) {
    const Condition held[] = {Condition::unassigned(), Condition::available(ConnectionStatus::disabled())};
    for (const auto& condition : held) {
        TimecodeFixture f(condition);
        f.make();
        EXPECT_EQ(f.text(), condition.placeholderText());
        EXPECT_EQ(f.shown(std::optional(position(1, 2, 3, 4, 0.2))), condition.placeholderText());
    }
    TimecodeFixture disconnected(Condition::available(ConnectionStatus::disconnected()));
    disconnected.make();
    EXPECT_EQ(disconnected.shown(std::optional(position(1, 2, 3, 4, 0.2))), tcTitle() + ": 01:02:03.04");
}

using ShowControlFixture = TextHandlerFixture<ETCResponseShowControlWidget, ETCResponseShowControlWidgetHandler>;

MIDIShowControl message(std::uint8_t device, MSCCommand command, std::vector<std::uint8_t> data) {
    MIDIShowControl m;
    m.deviceId = device;
    m.commandFormat = 0x01;
    m.command = command;
    if (!data.empty()) m.data = std::move(data);
    return m;
}

std::vector<std::uint8_t> ascii(const char* text) { return std::vector<std::uint8_t>(text, text + std::strlen(text)); }

std::vector<std::uint8_t> cueData() {
    auto data = ascii("1.5");
    data.push_back(0);
    data.push_back('2');
    return data;
}

TEST(ETCResponseShowControlWidget, ANewWidgetShowsDeviceCommandAndDataAndStoresItsSwitches) {
    auto widget = ETCResponseShowControlWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("%05:%07 %08"));
    EXPECT_EQ(widget->common().listSubtitle(),
              L("COMMON_MSC_COMPONENT_BRIEF_DEVICE_ID") + L("COMMON_COMPONENT_BRIEF_COLON") +
                  L("COMMON_MSC_COMPONENT_BRIEF_COMMAND") + L("COMMON_COMPONENT_BRIEF_SPACE") +
                  L("COMMON_MSC_COMPONENT_BRIEF_DATA"));
    EXPECT_TRUE(widget->contextLabels());
    widget->setDataFormat(MIDIShowControlDataFormat::hex);
    widget->setContextLabels(false);
    const Json json = widget->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    const std::vector<std::string> tail(keys.end() - 4, keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"styleCustomStyleComponents", "customLabel", "dataFormat", "contextLabels"}));
    EXPECT_EQ(ETCResponseShowControlWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    struct Case {
        Json dataFormat;
        bool withContextLabels;
        MIDIShowControlDataFormat format;
        bool contextLabels;
    };
    const Case cases[] = {{0, false, MIDIShowControlDataFormat::text, true},
                          {1, true, MIDIShowControlDataFormat::text, false},
                          {2, true, MIDIShowControlDataFormat::hex, false},
                          {7, false, MIDIShowControlDataFormat::text, true}};
    for (const auto& c : cases) {
        Json edited = json;
        edited["dataFormat"] = c.dataFormat;
        if (!c.withContextLabels) edited.erase("contextLabels");
        const auto back = ETCResponseShowControlWidget::decode(edited, {}, std::nullopt);
        EXPECT_EQ(back->dataFormat(), c.format) << c.dataFormat;
        EXPECT_EQ(back->contextLabels(), c.contextLabels) << c.dataFormat;
    }
    Json pieces = json;
    pieces["styleCustomStyleComponents"] = Json::array({5, 50, 103, 7});
    EXPECT_EQ(ETCResponseShowControlWidget::decode(pieces, {}, std::nullopt)->makeFormatterText(),
              QStringLiteral("%05:%07"));
    for (const char* required : {"customLabel", "dataFormat", "styleCustomStyleComponents"}) {
        Json missing = json;
        missing.erase(required);
        EXPECT_THROW(ETCResponseShowControlWidget::decode(missing, {}, std::nullopt), StoredValueError) << required;
    }
}

TEST(ETCResponseShowControlWidgetHandler, ALineForEachMessageInTextOrHexWithOrWithoutLabels) {
    struct Case {
        MIDIShowControlDataFormat format;
        bool labels;
        MIDIShowControl message;
        QString shown;
    };
    auto set = std::vector<std::uint8_t>{0x05, 0x01, 0x40, 0x00};
    const Case cases[] = {
        {MIDIShowControlDataFormat::text, true, message(1, MSCCommand::go, cueData()), "1:GO Q #: 1.5 Q List: 2"},
        {MIDIShowControlDataFormat::text, false, message(1, MSCCommand::go, cueData()), "1:GO 1.5 2"},
        {MIDIShowControlDataFormat::hex, true, message(1, MSCCommand::go, cueData()), "0x01:0x01 312E350032"},
        {MIDIShowControlDataFormat::text, true, message(1, MSCCommand::set, set), "1:SET Ctrl #: 133 Ctrl Value: 64"},
        {MIDIShowControlDataFormat::text, true, message(1, MSCCommand::allOff, {0x1A, 0x2B}), "1:ALL_OFF 1A2B"},
        {MIDIShowControlDataFormat::text, true, message(1, MSCCommand::fire, {0x0C}), "1:FIRE Macro: 12"},
        {MIDIShowControlDataFormat::text, true, message(1, MSCCommand::go, {'1', 0, 0, '3'}), "1:GO Q #: 1 Q List: 3"},
        {MIDIShowControlDataFormat::hex, false, message(0x7F, MSCCommand::go, {}), "0x7F:0x01 "},
        {MIDIShowControlDataFormat::text, false, message(0x7F, MSCCommand::go, {}),
         L("COMMON_MSC_DEVICE_ID_TEXT_ALL") + ":GO "},
    };
    for (const auto& c : cases) {
        ShowControlFixture f;
        f.widget->setDataFormat(c.format);
        f.widget->setContextLabels(c.labels);
        f.make();
        EXPECT_EQ(f.text(), widgetWaitingText());
        EXPECT_EQ(f.shown(c.message), c.shown);
    }
}

TEST(ETCResponseShowControlWidgetHandler, TitlesAloneRenderOnceAndThePlaceholderHoldsMessagesBack) {
    using C = ShowControlCustomComponent;
    ShowControlFixture f;
    setCustomPiecesOf(*f.widget, {std::int64_t(C::commandTitle), std::int64_t(C::delimiterColon)});
    f.make();
    const auto before = f.host->sink->count();
    EXPECT_EQ(f.shown(message(1, MSCCommand::go, cueData())), L("COMMON_MSC_COMPONENT_FULL_COMMAND_TITLE") + ":");
    f.shown(message(2, MSCCommand::stop, {}));
    drainWidgetQueue();
    EXPECT_EQ(f.host->sink->count(), before + 1);

    ShowControlFixture empty;
    setCustomPiecesOf(*empty.widget, {std::int64_t(C::customLabel)});
    empty.make();
    EXPECT_EQ(empty.shown(message(1, MSCCommand::go, cueData())), QStringLiteral(" "));

    ShowControlFixture unassigned(Condition::unassigned());
    unassigned.make();
    EXPECT_EQ(unassigned.shown(message(1, MSCCommand::go, cueData())), Condition::unassigned().placeholderText());
}

} // namespace

} // namespace kestrin::etc_response_widgets_test
