// The grandMA3 cue, elapsed and master widgets: templates, stored forms and
// master choices, and their handlers' texts from the pushed sequence states,
// cue events and masters.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "families/ma3/widgets/MA3CueWidget.h"
#include "families/ma3/widgets/MA3CueWidgetHandler.h"
#include "families/ma3/widgets/MA3ElapsedWidget.h"
#include "families/ma3/widgets/MA3ElapsedWidgetHandler.h"
#include "families/ma3/widgets/MA3MasterWidget.h"
#include "families/ma3/widgets/MA3MasterWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"

#include <gtest/gtest.h>

namespace kestrin::ma3_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using Condition = WidgetHandlerConnectionCondition;
using Json = nlohmann::ordered_json;
using Time = std::chrono::steady_clock::time_point;
using CueC = MA3CueCustomComponent;

QString L(const char* key) { return localized(key); }

TEST(MA3CueWidget, TemplatesWriteTheSelectedMasterIn) {
    auto widget = MA3CueWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->makeFormatterText(), "%11");
    widget->setStyle(MA3CueStyle::sequenceCueInfo);
    EXPECT_EQ(widget->makeFormatterText(), L("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE") + " %10 %11");
    widget->setStyle(MA3CueStyle::cueNumberLabel);
    EXPECT_EQ(widget->makeFormatterText(), L("WIDGET_MA3_COMPONENT_FULL_CUE_TITLE") + " %26 %27");
    widget->setStyle(MA3CueStyle::qNumberLabel);
    EXPECT_EQ(widget->makeFormatterText(), L("WIDGET_MA3_COMPONENT_FULL_Q_TITLE") + "%26 %27");
    // The list's subtitle joins every label with a space, the Q title's too.
    const QString numberAndLabel = ma3CueCustomComponents().component(26)->label().resolved() + " " +
                                   ma3CueCustomComponents().component(27)->label().resolved();
    EXPECT_EQ(MA3CueWidget::subtitle(MA3CueStyle::qNumberLabel), L("WIDGET_MA3_COMPONENT_FULL_Q_TITLE") + " " + numberAndLabel);
    EXPECT_EQ(MA3CueWidget::subtitle(MA3CueStyle::cueNumberLabel),
              L("WIDGET_MA3_COMPONENT_FULL_CUE_TITLE") + " " + numberAndLabel);

    widget->setStyle(MA3CueStyle::custom);
    widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
        ma3CueCustomComponents(), {9, 103, 104, 18, 104, 19, 20}));
    const QString title = L("WIDGET_MA3_COMPONENT_FULL_SELECTED_MASTER_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), title + ": " + label(MA3SelectedMaster::master) + " %19" +
                                               unitLabel(MA3SelectedMaster::master));
    widget->setSelectedMaster(MA3SelectedMaster::speed);
    EXPECT_EQ(widget->makeFormatterText(), title + ": " + label(MA3SelectedMaster::speed) + " %19" +
                                               unitLabel(MA3SelectedMaster::speed));

    widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(ma3CueCustomComponents(), {27, 26, 27, 11}));
    EXPECT_EQ(widget->advisoryComponents(MA3Version::v221_X), (std::vector<CueC>{CueC::cueLabel, CueC::cueNumber}));
    EXPECT_TRUE(widget->advisoryComponents(MA3Version::v250_X).empty());
}

TEST(MA3CueWidget, TheStoredFormReadsBackWithItsFallbacksAndRefusals) {
    auto widget = MA3CueWidget::make(true, QPointF(5, 6), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    auto json = widget->encode();
    EXPECT_EQ(json.at("style"), 1);
    EXPECT_EQ(json.at("styleCustomStyleComponents"), Json::parse("[11]"));
    EXPECT_EQ(json.at("observeDataPools"), 2);
    EXPECT_EQ(json.at("dataPool"), 1);
    EXPECT_EQ(json.at("observeSequences"), 2);
    EXPECT_EQ(json.at("sequence"), 1);
    EXPECT_EQ(json.at("selectedMaster"), 1);
    EXPECT_EQ(json.at("fontSizeValue"), 27);
    EXPECT_EQ(MA3CueWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    auto older = json;
    older.erase("observeDataPools");
    older.erase("dataPool");
    older["selectedMaster"] = 12;
    older["style"] = 5;
    older["styleCustomStyleComponents"] = Json::parse("[11, 999, 21]");
    const auto read = MA3CueWidget::decode(older, {}, std::nullopt);
    EXPECT_EQ(read->observeDataPools(), WidgetMA3ObserveDataPools::pool);
    EXPECT_EQ(read->dataPool(), 1);
    EXPECT_EQ(read->selectedMaster(), MA3SelectedMaster::master);
    EXPECT_EQ(read->style(), MA3CueStyle::cueInfo);
    EXPECT_EQ(read->customStyle()->components().size(), 2u);

    for (const char* key : {"observeSequences", "sequence", "selectedMaster"}) {
        auto refused = json;
        refused.erase(key);
        EXPECT_THROW(MA3CueWidget::decode(refused, {}, std::nullopt), StoredValueError) << key;
    }
    for (const char* key : {"observeDataPools", "observeSequences"}) {
        for (const auto& bad : {Json(0), Json(3), Json("1")}) {
            auto refused = json;
            refused[key] = bad;
            EXPECT_THROW(MA3CueWidget::decode(refused, {}, std::nullopt), StoredValueError) << key << bad.dump();
        }
    }
}

TEST(MA3ElapsedWidget, PresetsFollowThePreviousModeAndTheStoredFormReadsBack) {
    using S = MA3ElapsedStyle;
    auto widget = MA3ElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    const QString sequence = L("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %04");
    EXPECT_EQ(widget->common().listSubtitle(), elapsed + ": " + L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), Json::parse("[2, 103, 104, 4]"));
    widget->setStyle(S::sequenceElapsedmmssff);
    EXPECT_EQ(widget->makeFormatterText(), sequence + " %03 " + elapsed + ": %06");
    // Previous swaps the title piece alone: 2 becomes 52 with a new id.
    const auto ids = [&] {
        std::vector<QUuid> out;
        for (const auto& c : widget->customStyle()->components()) out.push_back(c.id);
        return out;
    };
    const auto before = ids();
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), sequence + " %03 " + previous + ": %06");
    EXPECT_EQ(widget->common().listSubtitle(), sequence + " " + L("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_NUMBER") + " " +
                                                   previous + ": " + L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), Json::parse("[52, 103, 104, 4]"));
    const auto after = ids();
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(std::vector<QUuid>(after.begin() + 1, after.end()), std::vector<QUuid>(before.begin() + 1, before.end()));
    widget->setStyle(S::custom);
    widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(ma3ElapsedCustomComponents(), {1, 104, 3, 103, 104, 7}));
    EXPECT_EQ(widget->makeFormatterText(), sequence + " %03: %07");

    auto json = widget->encode();
    EXPECT_EQ(json.at("previous"), true);
    EXPECT_EQ(MA3ElapsedWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());
    for (const int style : {0, 7, 10000}) {
        auto older = json;
        older["style"] = style;
        EXPECT_EQ(MA3ElapsedWidget::decode(older, {}, std::nullopt)->style(), S::elapsedssff) << style;
    }
    auto older = json;
    older.erase("observeDataPools");
    older["dataPool"] = nullptr;
    older["styleCustomStyleComponents"] = Json::parse("[2, 12, 4]");
    const auto read = MA3ElapsedWidget::decode(older, {}, std::nullopt);
    EXPECT_EQ(read->observeDataPools(), WidgetMA3ObserveDataPools::pool);
    EXPECT_EQ(read->dataPool(), 1);
    EXPECT_EQ(read->encode().at("styleCustomStyleComponents"), Json::parse("[2, 4]"));
    for (const char* key : {"observeSequences", "sequence", "previous"}) {
        auto refused = json;
        refused.erase(key);
        EXPECT_THROW(MA3ElapsedWidget::decode(refused, {}, std::nullopt), StoredValueError) << key;
    }
    auto refused = json;
    refused["observeDataPools"] = 3;
    EXPECT_THROW(MA3ElapsedWidget::decode(refused, {}, std::nullopt), StoredValueError);
}

// These kinds never had the row-and-column form, so a composition of the
// older preset form still stores their plain placement.
TEST(MA3Widgets, AnOlderPresetFormReadsThePlainPlacement) {
    const QPointF location(40, 50);
    const QSizeF size(300, 60);
    struct Case {
        const char* kind;
        std::function<Json()> encoded;
        std::function<std::pair<QPointF, QSizeF>(const Json&)> read;
    };
    auto placementOf = [](const auto& widget) { return std::pair{widget->placement().location(), widget->placement().size()}; };
    const std::vector<Case> cases{
        {"ma3Cue", [&] { return MA3CueWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode(); },
         [&](const Json& j) { return placementOf(MA3CueWidget::decode(j, {}, ResolutionPreset::hd1080p)); }},
        {"ma3Elapsed",
         [&] { return MA3ElapsedWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode(); },
         [&](const Json& j) { return placementOf(MA3ElapsedWidget::decode(j, {}, ResolutionPreset::hd1080p)); }},
        {"ma3Master",
         [&] { return MA3MasterWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode(); },
         [&](const Json& j) { return placementOf(MA3MasterWidget::decode(j, {}, ResolutionPreset::hd1080p)); }},
    };
    for (const auto& c : cases) {
        const auto json = c.encoded();
        ASSERT_FALSE(json.contains("row")) << c.kind;
        std::pair<QPointF, QSizeF> read;
        ASSERT_NO_THROW(read = c.read(json)) << c.kind;
        EXPECT_EQ(read.first, location) << c.kind;
        EXPECT_EQ(read.second, size) << c.kind;
    }
}

TEST(MA3MasterWidget, TheMasterChoiceResetsAndStoresOnlyTheChosenType) {
    auto widget = MA3MasterWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const MA3MasterSubtype master = MA3GrandMaster::master;
    EXPECT_EQ(widget->makeFormatterText(),
              label(MA3MasterType::grand) + " " + label(master) + ": %04 " + unitLabel(master));
    auto json = widget->encode();
    EXPECT_EQ(json.at("style"), 1);
    EXPECT_EQ(json.at("masterType"), 1);
    EXPECT_EQ(json.at("masterSubtype"), 1);
    EXPECT_FALSE(json.contains("masterSubtypeInstance"));

    widget->setMasterSubtypeGrand(MA3GrandMaster::world);
    EXPECT_EQ(widget->masterSubtypeInstance(), 1);
    widget->setMasterSubtypeGrand(MA3GrandMaster::rate);
    EXPECT_FALSE(widget->masterSubtypeInstance());
    widget->setMasterSubtypeInstance(3);
    widget->setMasterSubtypeGrand(MA3GrandMaster::highlight);
    EXPECT_EQ(widget->masterSubtypeInstance(), 1);

    widget->setMasterSubtypeSpeed(MA3SpeedMaster(4));
    widget->setMasterType(MA3MasterType::speed);
    EXPECT_FALSE(widget->masterSubtypeInstance());
    EXPECT_EQ(widget->masterSubtypeGrand(), MA3GrandMaster::master);
    EXPECT_EQ(widget->masterSubtypeSpeed(), MA3SpeedMaster(4));
    json = widget->encode();
    EXPECT_EQ(json.at("masterSubtype"), 4);

    // Only the world master carries its data pool to the handler.
    widget->setDataPool(3);
    EXPECT_FALSE(widget->values().data().dataPool);

    struct Case {
        int type;
        int subtype;
        MA3MasterSubtype expected;
    };
    const Case cases[] = {
        {7, 11, MA3GrandMaster::master}, {1, 13, MA3GrandMaster::soundOut}, {2, 0, MA3SpeedMaster::speed1},
        {2, 17, MA3SpeedMaster::speed1}, {3, 51, MA3PlaybackMaster::playback1},
    };
    for (const auto& c : cases) {
        json["masterType"] = c.type;
        json["masterSubtype"] = c.subtype;
        EXPECT_EQ(MA3MasterWidget::decode(json, {}, std::nullopt)->masterSubtype(), c.expected) << c.type << c.subtype;
    }
    json["masterType"] = 1;
    json["masterSubtype"] = 2;
    json.erase("dataPool");
    const auto world = MA3MasterWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(world->dataPool(), 1);
    EXPECT_FALSE(world->masterSubtypeInstance()) << "a missing instance overrides the default";
}

using CueFixture = TextHandlerFixture<MA3CueWidget, MA3CueWidgetHandler>;
using ElapsedFixture = TextHandlerFixture<MA3ElapsedWidget, MA3ElapsedWidgetHandler>;
using MasterFixture = TextHandlerFixture<MA3MasterWidget, MA3MasterWidgetHandler>;

MA3Sequence sequence(const char* cueInfo) {
    MA3Sequence s;
    s.dataPoolNumber = 1;
    s.number = 3;
    s.cueInfo = QString::fromUtf8(cueInfo);
    s.keyFunction = QStringLiteral("Go+");
    s.keyStatus = MA3KeyStatus::keyDown;
    return s;
}

TEST(MA3CueWidgetHandler, FillsTheTemplateFromTheSequence) {
    struct Case {
        std::vector<std::int64_t> pieces;
        std::optional<MA3Sequence> state;
        QString shown;
    };
    auto fader = sequence("S;1 A");
    fader.values[MA3SelectedMaster::master] = 42.5;
    fader.faderPosition = 42.5;
    const std::vector<Case> cases{
        {{11}, sequence("Main;1.5 Opening"), "Main 1.5 Opening"},
        {{25, 104, 26, 104, 27}, sequence("Main;1.5 Opening"), "Main 1.5 Opening"},
        {{11}, sequence("A;B;C"), "A B C"},
        {{25, 26, 27, 11}, sequence("plain"), "plain"},
        {{23, 102, 10, 104, 11}, std::nullopt, "1.3 " + MA3CueWidgetHandler::noActiveWarning()},
        {{11}, sequence("<b>%10</b>"), "<b>%10</b>"},
        {{19, 104, 16}, fader, "42.5 42.5"},
        {{19}, sequence("x"), " "},
        {{12, 104, 13}, sequence("x"), "Go+ " + label(MA3KeyStatus::keyDown)},
    };
    for (const auto& c : cases) {
        CueFixture f;
        f.widget->setStyle(MA3CueStyle::custom);
        f.widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(ma3CueCustomComponents(), c.pieces));
        f.make();
        f.onQueue([&] { f.handler->update(1, 3, c.state); });
        EXPECT_EQ(f.text(), c.shown) << c.shown.toStdString();
    }
    // A console text too long to draw is cut.
    CueFixture f;
    f.make();
    f.onQueue([&] { f.handler->update(1, 3, sequence(std::string(100000, 'x').c_str())); });
    EXPECT_LE(f.text().size(), consoleTextLimit);
}

TEST(MA3CueWidgetHandler, RendersOnChangeOnlyAndShowsThePlaceholderWhileDisabled) {
    CueFixture f;
    f.make();
    const auto before = f.host->sink->count();
    f.onQueue([&] { f.handler->update(1, 3, sequence("S;1 A")); });
    f.onQueue([&] { f.handler->update(1, 3, sequence("S;1 A")); });
    drainWidgetQueue();
    EXPECT_EQ(f.host->sink->count(), before + 1);
    // A reconfiguration waits for the next push: the old state may be another sequence's.
    f.widget->setStyle(MA3CueStyle::cueNumberLabel);
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(1, 3, sequence("S;2 B")); });
    EXPECT_EQ(f.text(), L("WIDGET_MA3_COMPONENT_FULL_CUE_TITLE") + " 2 B");

    CueFixture disabled(Condition::available(ConnectionStatus::disabled()));
    disabled.make();
    disabled.onQueue([&] { disabled.handler->update(1, 3, sequence("S;1 A")); });
    EXPECT_EQ(disabled.text(), Condition::available(ConnectionStatus::disabled()).placeholderText());
}

TEST(MA3ElapsedWidgetHandler, CountsFromTheStartAndShowsThePreviousRun) {
    ElapsedFixture f;
    Time now{};
    f.make();
    f.onQueue([&] { f.handler->setClock([&] { return now; }); });
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const auto tick = [&] { f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); }); };
    tick();
    EXPECT_EQ(f.text(), MA3ElapsedWidgetHandler::noActiveWarning());
    f.onQueue([&] { f.handler->update(1, 3, MA3ElapsedCue{QStringLiteral("S;1 A"), now, true}); });
    now += 75456ms;
    tick();
    EXPECT_EQ(f.text(), elapsed + "75.45");
    f.onQueue([&] { f.handler->update(1, 3, MA3ElapsedCue{std::nullopt, now, false}); });
    tick();
    EXPECT_EQ(f.text(), MA3ElapsedWidgetHandler::noActiveWarning());
    EXPECT_EQ(f.handler->history().previousTime, 75.456);

    ElapsedFixture p;
    p.widget->setPrevious(true);
    p.widget->setStyle(MA3ElapsedStyle::sequenceElapsedmmssff);
    p.make();
    const Time zero{};
    p.onQueue([&] { p.handler->update(1, 3, MA3ElapsedCue{QStringLiteral("a"), zero + 10s, true}); });
    EXPECT_EQ(p.text(), MA3ElapsedWidgetHandler::noPreviousWarning());
    p.onQueue([&] { p.handler->update(2, 4, MA3ElapsedCue{QStringLiteral("b"), zero + 75450ms, true}); });
    EXPECT_EQ(p.text(), L("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE") + " 3 " +
                            L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 01:05.45");
    // Reconfigured or refreshed, the previous time waits for the next cue change.
    p.reconfigure();
    EXPECT_EQ(p.text(), widgetWaitingText());
    p.onQueue([&] { p.handler->setElapsedState(p.handler->history()); });
    EXPECT_EQ(p.text(), widgetWaitingText());
    p.onQueue([&] { p.handler->update(1, 5, MA3ElapsedCue{QStringLiteral("c"), zero + 80450ms, true}); });
    EXPECT_EQ(p.text(), L("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE") + " 4 " +
                            L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 00:05.00");
}

TEST(MA3MasterWidgetHandler, ShowsTheValueOnceThereIsOne) {
    MasterFixture f;
    f.widget->setMasterType(MA3MasterType::playback);
    f.widget->setStyle(MA3MasterStyle::custom);
    f.widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(ma3MasterCustomComponents(), {11, 104, 4, 104, 9}));
    f.widget->setCustomLabel(QStringLiteral("%04"));
    f.make();
    const MA3MasterAddress address{MA3MasterType::playback, MA3PlaybackMaster::playback1, std::nullopt};
    MA3Master master;
    master.typeSubtype = address;
    master.keyFunction = QStringLiteral("Go");
    f.onQueue([&] { f.handler->update(address, master); });
    EXPECT_EQ(f.text(), widgetWaitingText());
    master.value = 55.5;
    f.onQueue([&] { f.handler->update(address, master); });
    EXPECT_EQ(f.text(), " 55.5 %04");
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText()) << "the next push fills the new template";
}

} // namespace

} // namespace kestrin::ma3_widgets_test
