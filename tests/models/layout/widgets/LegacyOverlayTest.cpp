/*
 * Checks that overlays of the oldest stored form can be read and turned into today's compositions.
 * LegacyWidget::decode reads one stored widget, with fallbacks for some values and exceptions for
 * others, and makeWidget picks today's widget class from the old kind and the connection it is
 * bound to. LegacyOverlay::convert does this for whole overlays, once per resolution preset, with
 * places and sizes taken from the legacy grid. The conversion tests share a fixture that writes an
 * image file into the images folder and makes an LTC connection before each test.
 */
#include "models/layout/LayoutTestSupport.h"

#include "foundation/StoredJson.h"
#include "foundation/SupportRoot.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrin;
using namespace kestrin::test;
using Json = nlohmann::ordered_json;

namespace {

const Json color = {{"red", 1}, {"green", 1}, {"blue", 1}, {"opacity", 1}};

// Every required key of a legacy widget, with the values of a plain Eos widget.
Json legacy(Json overrides = Json::object()) {
    // Both identifiers are new on each call, so unless a test overrides connectionId the widget is
    // bound to no connection in the test's list. The numbers stand for an Eos widget of medium
    // size, style A and Arial.
    Json w = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
              {"name", "Widget"},
              {"enabled", true},
              {"row", 0},
              {"column", 0},
              {"location", {0, 0}},
              {"kind", 1},
              {"connectionId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
              {"size", 300},
              {"alignment", 1},
              {"style", 1},
              {"variablePattern", ""},
              {"cueList", 1},
              {"font", 2},
              {"bold", false},
              {"italic", false},
              {"underline", false},
              {"baseColor", color},
              {"outlineColor", color},
              {"staticText", ""}};
    for (const auto& [key, value] : overrides.items()) {
        // A null override takes the key out of the widget, which is how tests ask for a missing
        // key. Only name is stored as a real null.
        if (value.is_null() && key != "name") {
            w.erase(key);
        } else {
            w[key] = value;
        }
    }
    return w;
}

TEST(LegacyWidget, FallbacksForNamesAndNumbersThatNameNoCase) {
    // Unknown numbers do not fail here: kind 77 reads as Eos, size 42 as medium, style 15 as style
    // A, and fonts 0 and 7 as Menlo. The fallback name follows the kind after its own fallback, so
    // kind 77 without a name is called Eos.
    const struct {
        Json overrides;
        LegacyWidgetKind kind;
        const char* name;
        LegacyWidgetSize size;
        LegacyWidgetStyle style;
        WidgetFont font;
    } cases[] = {
        {{{"name", nullptr}, {"kind", 9}}, LegacyWidgetKind::autoPoint, "Automation Position", LegacyWidgetSize::medium,
         LegacyWidgetStyle::styleA, WidgetFont::arial},
        {{{"name", nullptr}, {"kind", 77}}, LegacyWidgetKind::eos, "Eos", LegacyWidgetSize::medium,
         LegacyWidgetStyle::styleA, WidgetFont::arial},
        {{{"size", 42}, {"style", 15}, {"font", 0}}, LegacyWidgetKind::eos, "Widget", LegacyWidgetSize::medium,
         LegacyWidgetStyle::styleA, WidgetFont::menlo},
        {{{"size", 50}, {"style", 9999}, {"font", 7}}, LegacyWidgetKind::eos, "Widget", LegacyWidgetSize::micro,
         LegacyWidgetStyle::custom, WidgetFont::menlo},
    };
    for (const auto& c : cases) {
        Json object = legacy(c.overrides);
        // legacy leaves a null name in the object, so the key is removed here to read a widget
        // with no name at all.
        if (c.overrides.contains("name")) object.erase("name");
        const auto w = LegacyWidget::decode(object);
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.name, QString::fromUtf8(c.name));
        EXPECT_EQ(w.size, c.size);
        EXPECT_EQ(w.style, c.style);
        EXPECT_EQ(w.font, c.font);
        EXPECT_TRUE(w.editable);
    }
}

TEST(LegacyWidget, BackgroundRule) {
    // A stored background number decides by itself, even against shouldOutline true. Without it
    // shouldOutline chooses between glow and none, and with neither key the result is glow.
    const struct {
        Json overrides;
        WidgetBackground style;
    } cases[] = {
        {{{"background", 1}, {"shouldOutline", true}}, WidgetBackground::none},
        {{{"background", 3}}, WidgetBackground::fill},
        {{{"background", 2}}, WidgetBackground::glow},
        {{{"shouldOutline", false}}, WidgetBackground::none},
        {{{"shouldOutline", true}}, WidgetBackground::glow},
        {Json::object(), WidgetBackground::glow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LegacyWidget::decode(legacy(c.overrides)).textBackgroundStyle, c.style) << c.overrides.dump();
    }
    // A value of the wrong type is an error and does not fall through to the next rule: the text
    // "2" is not the number 2, and 1 is not a boolean.
    EXPECT_THROW(LegacyWidget::decode(legacy({{"background", "2"}})), StoredValueError);
    EXPECT_THROW(LegacyWidget::decode(legacy({{"shouldOutline", 1}})), StoredValueError);
}

TEST(LegacyWidget, RequiredKeysAndCompletePayloads) {
    // Name is left out of this list because a missing name has a fallback.
    for (const char* key : {"id", "enabled", "row", "column", "location", "kind", "connectionId", "size", "alignment",
                            "style", "variablePattern", "cueList", "font", "bold", "italic", "underline", "baseColor",
                            "outlineColor", "staticText"}) {
        // The null makes legacy drop the key, so each round decodes a widget that lacks just this
        // one.
        EXPECT_ANY_THROW(LegacyWidget::decode(legacy({{key, nullptr}}))) << key;
    }
    // Unlike size, style and font, an alignment number that names no case is refused.
    EXPECT_ANY_THROW(LegacyWidget::decode(legacy({{"alignment", 10}})));
    EXPECT_ANY_THROW(LegacyWidget::decode(legacy({{"location", {0, "1"}}})));
    const Json ma2 = {{"customLabel", ""}, {"observeExecutors", 4}, {"executor", 1}, {"page", 1}};
    // A payload is held to its own cases: observeExecutors 4 fails the whole widget, while 3,
    // tried next, is executorPage.
    EXPECT_THROW(LegacyWidget::decode(legacy({{"kind", 13}, {"ma2", ma2}})), StoredValueError);
    Json ma2ok = ma2;
    ma2ok["observeExecutors"] = 3;
    EXPECT_EQ(LegacyWidget::decode(legacy({{"kind", 13}, {"ma2", ma2ok}})).ma2->observeExecutors,
              LegacyMA2Widget::ObserveExecutors::executorPage);
    // The kind is still 1 here, so a bad sACN payload fails the decode even in a widget of another
    // kind.
    EXPECT_THROW(LegacyWidget::decode(legacy({{"sACN", {{"address", 1}, {"customLabel", ""}, {"valueSize", 12},
                                                        {"valueFormat", 1}}}})),
                 StoredValueError);
    // Units that name no case fall back instead of failing: position 7 gives meters and rotation 0
    // gives degrees. The payload has no displayComponentLabels, which then reads as true.
    const auto point = LegacyWidget::decode(legacy(
        {{"kind", 9},
         {"autoPoint", {{"address", "1"}, {"customLabel", ""}, {"displayUnits", true}, {"positionUnits", 7},
                        {"positionSignificantDigits", 2}, {"rotationUnits", 0}, {"rotationSignificantDigits", 1}}}}));
    ASSERT_TRUE(point.autoPoint);
    EXPECT_TRUE(point.autoPoint->displayComponentLabels);
    EXPECT_EQ(point.autoPoint->positionUnits, LegacyAutoPointWidget::PositionUnits::meters);
    EXPECT_EQ(point.autoPoint->rotationUnits, LegacyAutoPointWidget::RotationUnits::degrees);
    const auto midi = LegacyWidget::decode(legacy({{"kind", 12}, {"midi", {{"customLabel", "x"}, {"dataFormat", 2}}}}));
    // contextLabels is not stored in this payload either and reads as true.
    EXPECT_TRUE(midi.midi->contextLabels);
    EXPECT_EQ(midi.midi->dataFormat, MIDIShowControlDataFormat::hex);
}

TEST(LegacyWidget, AutomationCuesWithoutPayloadGetTheOldestForm) {
    // A payload stored as null is absent, as for every optional payload.
    const struct {
        // The label is the pattern with %1 taken out and the white space at its end trimmed: "Go",
        // a line break, %1, a tab and a space leave "Go". Text on both sides of the reference is
        // joined, so A%1B gives AB.
        const char* pattern;
        const char* label;
        bool storedNull;
    } cases[] = {{"Cue %1  ", "Cue", false}, {"%1", "", false}, {"Go\n%1\t ", "Go", false},
                 {"A%1B", "AB", false},      {"Cue %1", "Cue", true}};
    for (const auto& c : cases) {
        Json stored = legacy({{"kind", 8}, {"variablePattern", c.pattern}, {"customStyleComponents", {1, 2}}, {"style", 3}});
        // This has to be set after legacy has run, because a null override would remove the key
        // instead of storing null.
        if (c.storedNull) stored["autoCue"] = nullptr;
        const auto w = LegacyWidget::decode(stored);
        ASSERT_TRUE(w.autoCue);
        EXPECT_EQ(w.autoCue->customLabel, QString::fromUtf8(c.label)) << c.pattern;
        EXPECT_EQ(w.autoCue->playback, QStringLiteral("1"));
        EXPECT_EQ(w.autoCue->observePlaybacks, LegacyAutoCueWidget::ObservePlaybacks::all);
        // Without a payload the stored components 1 and 2 and style 3 are not used; the widget
        // gets this fixed list and the custom style, whatever was stored.
        EXPECT_EQ(w.customStyleComponents, (std::vector<std::int64_t>{8, 104, 6}));
        EXPECT_EQ(w.style, LegacyWidgetStyle::custom);
    }
    const Json cue = {{"observePlaybacks", 2}, {"playback", "3"}, {"customLabel", "L"}};
    const auto withPayload = LegacyWidget::decode(legacy({{"kind", 8}, {"autoCue", cue},
                                                          {"customStyleComponents", {5, 99, 101}}}));
    EXPECT_EQ(withPayload.autoCue->playback, QStringLiteral("3"));
    // With a payload the stored list counts, and only 99, which is no component of this kind, is
    // dropped.
    EXPECT_EQ(withPayload.customStyleComponents, (std::vector<std::int64_t>{5, 101}));
    // Only automation-cue widgets read the payload.
    EXPECT_FALSE(LegacyWidget::decode(legacy({{"autoCue", cue}})).autoCue);
}

TEST(LegacyWidget, CustomStyleComponentsThatAreNotAListOfIntegersReadAsEmpty) {
    EXPECT_TRUE(LegacyWidget::decode(legacy({{"kind", 8}, {"autoCue", {{"observePlaybacks", 1}, {"playback", "1"},
                                                                         {"customLabel", ""}}},
                                             {"customStyleComponents", "1,2"}}))
                    .customStyleComponents.empty());
    // Kind 101 is static text, which has no components, so even a proper list of integers comes
    // out empty.
    EXPECT_TRUE(
        LegacyWidget::decode(legacy({{"kind", 101}, {"customStyleComponents", {1, 2}}})).customStyleComponents.empty());
    // A list of integers also when written as 9.0; 9.5 or a number beyond
    // 64 bits is not an integer, and the list reads as empty.
    const struct {
        // Parsed from text so that 9.0 stays a floating-point number. One entry that is no integer
        // empties the whole list, as [9, 9.5] shows; 18446744073709551615 is above the largest
        // signed 64-bit value and counts the same way.
        Json stored;
        std::vector<std::int64_t> kept;
    } cases[] = {
        {Json::parse("[9.0, 101.0, 5]"), {9, 101, 5}},
        {Json::parse("[9, 9.5]"), {}},
        {Json::parse("[9, 18446744073709551615]"), {}},
    };
    for (const auto& c : cases) {
        const auto w = LegacyWidget::decode(legacy({{"kind", 1}, {"customStyleComponents", c.stored}}));
        EXPECT_EQ(w.customStyleComponents, c.kept) << c.stored.dump();
    }
}

TEST(LegacyWidget, ComponentNumbersAreKeptOnlyWhereTheKindsComponentsHaveThem) {
    // Kinds whose family is built read through it, the others by their
    // components' stored numbers; kinds without components keep none.
    const struct {
        // The numbers kept stay in their stored order and the others drop out one by one. The same
        // number can be known to one kind and not to another: 105 stays for kind 1 but goes for
        // kinds 3 and 9.
        int kind;
        std::vector<std::int64_t> stored;
        std::vector<std::int64_t> kept;
    } cases[] = {
        {1, {9, 10, 101, 105, 106}, {9, 101, 105}},         // Eos cue
        {3, {11, 12, 104, 105}, {11, 104}},                 // date and time: no slash
        {9, {9, 10, 101, 104, 105}, {9, 101, 104}},         // tracked point: no slash
        {11, {1, 3, 4, 101, 105, 106}, {1, 3, 101, 105}},   // sACN
        {12, {1, 9, 10, 105, 106}, {1, 9, 105}},            // MIDI show control
        {13, {12, 13, 101, 105, 0}, {12, 101, 105}},        // grandMA2
        {101, {1, 2}, {}},                                  // static text
        {7, {1, 2}, {}},                                    // custom OSC
    };
    for (const auto& c : cases) {
        const auto w = LegacyWidget::decode(legacy({{"kind", c.kind}, {"customStyleComponents", c.stored}}));
        EXPECT_EQ(w.customStyleComponents, c.kept) << "kind " << c.kind;
    }
}

TEST(LegacyWidget, ImagesAreConfinedToTheDocumentsImagesFolder) {
    // Whatever folder the stored address names, the result has to be a file directly in this one.
    const auto images = supportRootDirectory() / "Portable" / "Images";
    const struct {
        const char* stored;
        // Only the last part of the address is used, after percent decoding, so My%20Logo.png
        // becomes "My Logo.png". No value means no image: the name is empty, is a dot or two dots,
        // or holds a slash, a backslash or a null character once decoded. Such a name is refused
        // as a whole, not cut at the separator.
        std::optional<const char*> file;
    } cases[] = {
        {"file:///Users/someone/Pictures/logo.png", "logo.png"},
        {"file:///Users/someone/My%20Logo.png", "My Logo.png"},
        {"logo.png", "logo.png"},
        {"file:///tmp/..", std::nullopt},
        {"file:///tmp/../", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"file:///a/b%2F..%2F..%2Fetc%2Fpasswd", std::nullopt},
        {"file:///a/evil%5C..%5Cx.png", std::nullopt},
        {"file:///a/nul%00.png", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto w = LegacyWidget::decode(legacy({{"kind", 102}, {"staticImage", c.stored}}));
        if (c.file) {
            ASSERT_TRUE(w.staticImageURL) << c.stored;
            EXPECT_EQ(*w.staticImageURL, images / *c.file);
        } else {
            EXPECT_FALSE(w.staticImageURL) << c.stored;
        }
    }
    // The image address can also sit in an object under "relative", and the same rule applies to
    // it. The original address is kept as written, since it only records where the image came from
    // and is not turned into a path in the images folder.
    const auto keyed = LegacyWidget::decode(legacy({{"staticImage", {{"relative", "file:///x/y.png"}}},
                                                    {"staticImageOriginal", "https://example.invalid/y.png"}}));
    EXPECT_EQ(*keyed.staticImageURL, images / "y.png");
    EXPECT_EQ(keyed.staticImageImportURL, std::string("https://example.invalid/y.png"));
    // legacy drops the null, so this widget has no staticImage key.
    EXPECT_FALSE(LegacyWidget::decode(legacy({{"staticImage", nullptr}})).staticImageURL);
}

// A stored widget of a composition of the older preset form, as each family
// reads it: the PRG, ShowMotion, STS, sACN and tracked-point kinds put every
// column code below 100 at the margin, the others only 0 to 99; the Emtech and
// DiGiCo text kinds have no grid form and keep their stored place, size and
// font size.
TEST(LegacyWidgetPlacement, EachKindReadsTheOlderFormByItsOwnRule) {
    using K = WidgetKind;
    const struct {
        K kind;
        // The two groups differ at -5: a kind that takes every code below 100 as the margin gives
        // x 10, and one that takes only 0 to 99 gives x 0.
        double x; // at column -5; a negative value: the stored place is kept
    } cases[] = {
        {K::prgCue, 10},        {K::prgElapsed, 10},       {K::showMotionCue, 10},  {K::showMotionElapsed, 10},
        {K::stsCue, 10},        {K::stsElapsed, 10},       {K::sACN, 10},           {K::otp, 10},
        {K::psn, 10},           {K::absoluteCue, 0},       {K::eosCue, 0},          {K::emtechCue, -1},
        {K::emtechElapsed, -1}, {K::emtechIO, -1},         {K::digicoInfo, -1},     {K::digicoSnapshot, -1},
        {K::digicoSnapshotElapsed, -1}, {K::digicoChannel, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto* entry = WidgetKindRegistry::shared().entry(c.kind);
        ASSERT_TRUE(entry);
        const auto widget = entry->makeNew(true, QPointF(30, 40), QSizeF(300, 60), WidgetAlignment::topLeading, true);
        ASSERT_TRUE(widget);
        // A size set by hand, so the check at the end can tell a stored size that was read back
        // from one the reader filled in.
        widget->textFormat()->setFontSize(WidgetFontSize{33});
        Json stored = widget->encode();
        // Row and column are what turn the current form into the older one. The kinds marked -1
        // are read back exactly as they were encoded.
        if (c.x >= 0) {
            stored["row"] = 0;
            stored["column"] = -5;
        }
        std::shared_ptr<Widget> read;
        // The preset sets the grid: at 720p the margin is 10 and the box 320 x 160.
        ASSERT_NO_THROW(read = WidgetKindRegistry::shared().decode(c.kind, stored, {}, ResolutionPreset::hd720p));
        ASSERT_TRUE(read);
        if (c.x >= 0) {
            EXPECT_EQ(read->placement().location(), QPointF(c.x, 10));
            // The grid box replaces the stored 300 x 60.
            EXPECT_EQ(read->placement().size(), QSizeF(320, 160));
        } else {
            EXPECT_EQ(read->placement().location(), QPointF(30, 40));
            EXPECT_EQ(read->placement().size(), QSizeF(300, 60));
            EXPECT_EQ(read->textFormat()->fontSize(), WidgetFontSize{33}) << "the current size keys";
        }
    }
}

TEST(LegacyWidgetPlacement, GridRuleAtEveryPreset) {
    using P = ResolutionPreset;
    const struct {
        P preset;
        std::int64_t row, column;
        // Used only where row or column is 9999. It is scaled and moved by the margin, so (100,
        // 50) at 1080p gives 100 x 1.5 + 15 = 165 and 50 x 1.5 + 15 = 90, and then kept inside the
        // frame: (1200, 700) at 720p would be (1210, 710) and ends at (960, 560).
        QPointF stored;
        // Column 150 centres the box, (1280 - 320) / 2 = 480, and 250 puts it at the right margin,
        // 1920 - 15 - 480 = 1425. Row 201 is the bottom margin. Rows are 36 apart and this step
        // does not grow with the preset: at 4K row 200 lies at 2160 - 30 - 480 - 36 = 1614. Column
        // codes from 300 up, other than 9999, give the origin, whatever the row. The custom preset
        // uses the 720p grid.
        QPointF location;
    } cases[] = {
        {P::hd720p, 0, 0, {}, {10, 10}},
        {P::hd1080p, 0, 0, {}, {15, 15}},
        {P::hd4k, 0, 0, {}, {30, 30}},
        {P::hd1080p, 201, 250, {}, {1425, 825}},
        {P::hd720p, 1, 150, {}, {480, 46}},
        {P::hd4k, 200, 0, {}, {30, 1614}},
        {P::hd4k, 200, 250, {}, {2850, 1614}},
        {P::hd1080p, 201, 150, {}, {720, 825}},
        {P::hd720p, 5, 350, {}, {0, 0}},
        {P::hd4k, 5, 350, {}, {0, 0}},
        {P::hd720p, 9999, 0, {1200, 700}, {960, 560}},
        {P::hd1080pPortrait, 0, 9999, {100, 50}, {165, 90}},
        {P::hd720p, 0, -5, {}, {0, 10}},
        {P::hd720p, 0, 99, {}, {10, 10}},
        {P::hd720p, 2, 300, {}, {0, 0}},
        {P::hd720p, 9999, 9999, {-50, -50}, {0, 0}},
        {P::custom, 201, 299, {}, {950, 550}},
    };
    for (const auto& c : cases) {
        const auto box = legacyLayout(c.preset).box;
        EXPECT_EQ(LegacyWidgetPlacement::location(c.preset, c.row, c.column, c.stored, box), c.location)
            << static_cast<int>(c.preset) << " row " << c.row << " column " << c.column;
    }
    // Portrait has the same box as landscape 4K, three times 320 x 160.
    EXPECT_EQ(legacyLayout(P::hd4kPortrait).box, QSizeF(960, 480));
}

// ---- Conversion ----

const char* fixture = R"({"widgets": [
  {"id": "11111111-1111-4111-8111-111111111111", "name": "Cue", "enabled": true, "row": 0, "column": 0,
   "location": [0, 0], "kind": 1, "connectionId": "AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA", "size": 50,
   "alignment": 5, "style": 2, "customStyleComponents": [1, 2], "variablePattern": "", "cueList": 3, "font": 5,
   "bold": true, "italic": false, "underline": false,
   "baseColor": {"red": 1, "green": 0.5, "blue": 0, "opacity": 1}, "background": 3,
   "outlineColor": {"red": 0, "green": 0, "blue": 0, "opacity": 0.5}, "staticText": ""},
  {"id": "22222222-2222-4222-8222-222222222222", "enabled": false, "row": 201, "column": 250,
   "location": [0, 0], "kind": 6, "connectionId": "BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB", "size": 300,
   "alignment": 9, "style": 1, "variablePattern": "", "cueList": 0, "font": 1, "bold": false, "italic": false,
   "underline": false, "baseColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1}, "shouldOutline": true,
   "outlineColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1}, "staticText": ""},
  {"id": "33333333-3333-4333-8333-333333333333", "name": "Show", "enabled": true, "row": 9999, "column": 9999,
   "location": [1200, 700], "kind": 8, "connectionId": "CCCCCCCC-CCCC-4CCC-8CCC-CCCCCCCCCCCC", "size": 500,
   "alignment": 1, "style": 1, "variablePattern": "Cue %1", "cueList": 0, "font": 3, "bold": false,
   "italic": true, "underline": true, "baseColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1},
   "outlineColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1}, "staticText": ""},
  {"id": "44444444-4444-4444-8444-444444444444", "name": "Logo", "enabled": true, "row": 9999, "column": 9999,
   "location": [100, 100], "kind": 102, "connectionId": "DDDDDDDD-DDDD-4DDD-8DDD-DDDDDDDDDDDD", "size": 400,
   "alignment": 9, "style": 1, "variablePattern": "", "cueList": 0, "font": 1, "bold": false, "italic": false,
   "underline": false, "baseColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1},
   "outlineColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1}, "staticText": "",
   "staticImage": "file:///Volumes/Show/logo-fixture.png"}
]})";

// Supplies what a conversion needs from outside the stored text: the image file on disk and a
// connection to bind to. Both are set up anew for each test, and if the image cannot be saved, the
// test body does not run.
class LegacyConversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The static image the fixture names, 200 x 50 pixels, in the images folder.
        const auto images = supportRootDirectory() / "Portable" / "Images";
        std::filesystem::create_directories(images);
        // The pixel size matters, because the converted image widget gets its size and place from
        // it.
        QImage image(200, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString((images / "logo-fixture.png").string())));
        ltc = makeConnection<FakeConnection>(ConnectionKind::linearTimecode);
    }
    std::shared_ptr<FakeConnection> ltc;
};

// Finds a widget by its identifier in the list stored under its kind and gives a null Json if it
// is not there. Callers check for null first, since the fields are then read by key.
Json widgetOf(const Json& composition, const char* kind, const char* id) {
    for (const auto& w : composition[kind]) {
        if (w["id"] == id) return w;
    }
    return nullptr;
}

TEST_F(LegacyConversion, EachOverlayBecomesThreeCompositionsOfTodaysWidgets) {
    // In this overlay no widget is bound to a connection in the list, while the patched copy below
    // differs only in the timecode widget.
    const auto overlay = LegacyOverlay::decode(Json::parse(fixture));
    ASSERT_EQ(overlay.widgets.size(), 4u);
    // The timecode widget is bound to an LTC connection.
    Json timecodeBinding = Json::parse(fixture)["widgets"][1];
    std::vector<std::shared_ptr<Connection>> connections{ltc};
    auto patched = Json::parse(fixture);
    patched["widgets"][1]["connectionId"] = ltc->id().toString(QUuid::WithoutBraces).toStdString();
    const auto bound = LegacyOverlay::decode(patched);

    // The bound overlay goes first, so results 0 to 2 come from it and 3 to 5 from the unbound
    // one, each in the order 720p, 1080p, 4K.
    const auto compositions = LegacyOverlay::convert({bound, overlay}, connections);
    ASSERT_EQ(compositions.size(), 6u);
    const struct {
        QSize size;
        const char* name;
        double scale;
    } presets[] = {{{1280, 720}, "720p Landscape", 1}, {{1920, 1080}, "1080p Landscape", 1.5},
                   {{3840, 2160}, "4K Landscape", 3}};
    for (std::size_t i = 0; i < compositions.size(); ++i) {
        const auto& c = *compositions[i];
        const auto& p = presets[i % 3];
        // The numbers run on over both overlays, 1 to 6, and do not start again with the second.
        EXPECT_EQ(c.oscId(), std::int64_t(i + 1));
        // This holds for both overlays, so two compositions of one resolution are each marked as
        // default.
        EXPECT_TRUE(c.defaultForResolution());
        EXPECT_EQ(c.resolution().dimensions(), p.size);
        EXPECT_EQ(c.name(), QString::fromUtf8(p.name));
        const Json stored = c.encode();
        const double s = p.scale;

        const Json eos = widgetOf(stored, "eosCue", "11111111-1111-4111-8111-111111111111");
        ASSERT_FALSE(eos.is_null());
        EXPECT_EQ(eos["location"], Json::array({10 * s, 10 * s}));
        EXPECT_EQ(eos["size"], Json::array({320 * s, 160 * s}));
        // Size 50 gives 13.5 at each of the three presets: place and box grow with the scale, the
        // font size value does not.
        EXPECT_EQ(eos["fontSizeValue"], 13.5);
        EXPECT_EQ(eos["textFont"], 5);
        EXPECT_EQ(eos["textBold"], true);
        EXPECT_EQ(eos["alignment"], 5);
        EXPECT_EQ(eos["wrapping"], 1);
        EXPECT_EQ(eos["textBackgroundStyle"], 3);
        EXPECT_EQ(eos["textColor"]["green"], 0.5);
        EXPECT_EQ(eos["connectionId"], "AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA");
        EXPECT_EQ(eos["cueList"], 3);
        EXPECT_EQ(eos["style"], 2);
        EXPECT_EQ(eos["styleCustomStyleComponents"], Json::array({1, 2}));

        // The same stored kind 6 becomes a different class only because of the connection: LTC in
        // the first three results, the ETC response in the others, where the identifier matches
        // nothing in the list.
        const char* timecodeKind = i < 3 ? "ltc" : "etcResponseTimecode";
        const Json timecode = widgetOf(stored, timecodeKind, "22222222-2222-4222-8222-222222222222");
        ASSERT_FALSE(timecode.is_null()) << timecodeKind;
        // The fixture stores no name for this widget, so it gets the one of its kind.
        EXPECT_EQ(timecode["name"], "Timecode");
        EXPECT_EQ(timecode["enabled"], false);
        EXPECT_EQ(timecode["textBackgroundStyle"], 2);
        const double W = p.size.width(), H = p.size.height();
        // Row 201 and column 250 mean the bottom right corner inside the margin; at 720p that is
        // 1280 - 10 - 320 = 950 and 720 - 10 - 160 = 550.
        EXPECT_EQ(timecode["location"], Json::array({W - 10 * s - 320 * s, H - 10 * s - 160 * s}));

        // No automation-cue connection: the Hudson cue widget, clamped into the frame.
        const Json cue = widgetOf(stored, "hudsonCue", "33333333-3333-4333-8333-333333333333");
        ASSERT_FALSE(cue.is_null());
        EXPECT_EQ(cue["fontSizeValue"], 36);
        EXPECT_EQ(cue["textUnderline"], true);
        // The stored (1200, 700) plus the margin runs out of the frame at each preset. At 720p
        // 1210 is cut to 960 and 710 to 560.
        EXPECT_EQ(cue["location"], Json::array({std::min(1210 * s, W - 320 * s), std::min(710 * s, H - 160 * s)}));

        // The image keeps its bottom-right alignment within the old box.
        const Json logo = widgetOf(stored, "staticImage", "44444444-4444-4444-8444-444444444444");
        ASSERT_FALSE(logo.is_null());
        EXPECT_EQ(logo["size"], Json::array({200 * 2 * s, 50 * 2 * s}));
        // The old box starts at (110, 110) at scale 1 and ends at (430, 270). The image is 400 x
        // 100, so it starts at (30, 170) to end at the same corner: it is wider than the box and
        // moves left, and lower than the box and moves down.
        EXPECT_EQ(logo["location"], Json::array({110 * s - (400 * s - 320 * s), 110 * s - (100 * s - 160 * s)}));
        // The old form stored a font and a connection for each widget, but an image has no use for
        // either and writes neither.
        EXPECT_FALSE(logo.contains("fontSizeValue"));
        EXPECT_FALSE(logo.contains("connectionId"));

        // The order follows the list in the old overlay, with its first widget first.
        EXPECT_EQ(stored["widgetsZOrder"].size(), 4u);
        EXPECT_EQ(stored["widgetsZOrder"][0], "11111111-1111-4111-8111-111111111111");
    }
    // A converted document reads back unchanged.
    const Json first = compositions[1]->encode();
    EXPECT_EQ(Composition::decode(first, std::nullopt, nullptr)->encode(), first);
}

// A connection's identifier as the oldest form stores it.
std::string storedIdOf(const std::shared_ptr<FakeConnection>& c) {
    return c->id().toString(QUuid::WithoutBraces).toStdString();
}
// An automation-cue payload that follows one playback.
const Json oneCuePayload = {{"observePlaybacks", 1}, {"playback", "1"}, {"customLabel", ""}};

TEST_F(LegacyConversion, ClassesChosenByTheBoundConnection) {
    const auto prg = makeConnection<FakeConnection>(ConnectionKind::prg);
    const auto psn = makeConnection<FakeConnection>(ConnectionKind::psn);
    const auto midi = makeConnection<FakeConnection>(ConnectionKind::midi);
    const auto ma2 = makeConnection<FakeConnection>(ConnectionKind::ma2);
    const std::vector<std::shared_ptr<Connection>> connections{prg, psn, midi, ma2, ltc};
    const struct {
        Json widget;
        // Timecode, automation cue and point widgets depend on the connection. One without a class
        // of its own leads to the general class: a cue bound to ma2 becomes the Hudson cue, and a
        // point bound to prg becomes otp. The other kinds map directly, and the unknown 77 was
        // already read as Eos.
        WidgetKind kind;
    } cases[] = {
        {legacy({{"kind", 6}, {"connectionId", storedIdOf(ltc)}}), WidgetKind::ltc},
        {legacy({{"kind", 6}, {"connectionId", storedIdOf(midi)}}), WidgetKind::midiTimecode},
        {legacy({{"kind", 6}}), WidgetKind::etcResponseTimecode},
        {legacy({{"kind", 8}, {"connectionId", storedIdOf(prg)}, {"autoCue", oneCuePayload}}), WidgetKind::prgCue},
        {legacy({{"kind", 8}, {"connectionId", storedIdOf(ma2)}, {"autoCue", oneCuePayload}}), WidgetKind::hudsonCue},
        {legacy({{"kind", 9}, {"connectionId", storedIdOf(psn)}}), WidgetKind::psn},
        {legacy({{"kind", 9}, {"connectionId", storedIdOf(prg)}}), WidgetKind::otp},
        {legacy({{"kind", 2}}), WidgetKind::eosElapsed},
        {legacy({{"kind", 101}}), WidgetKind::staticText},
        {legacy({{"kind", 77}}), WidgetKind::eosCue},
    };
    for (const auto& c : cases) {
        // The class is chosen in makeWidget and not in decode, because only here are the
        // connections known.
        const auto widget = LegacyWidget::decode(c.widget).makeWidget(ResolutionPreset::hd1080p, connections);
        EXPECT_EQ(widget->kind(), c.kind) << c.widget["kind"];
    }
}

// An automation-cue widget of the oldest form with no pieces keeps none,
// whichever cue class its connection chooses.
TEST_F(LegacyConversion, AnEmptyAutomationCuePieceListStaysEmpty) {
    const auto sts = makeConnection<FakeConnection>(ConnectionKind::sts);
    const auto prg = makeConnection<FakeConnection>(ConnectionKind::prg);
    const std::vector<std::shared_ptr<Connection>> connections{sts, prg};
    // The empty list is written as Json::array() because empty braces would make a null, and
    // legacy would then drop the key.
    const struct {
        Json widget;
        WidgetKind kind;
    } cases[] = {
        {legacy({{"kind", 8}, {"autoCue", oneCuePayload}, {"customStyleComponents", Json::array()}}),
         WidgetKind::hudsonCue},
        {legacy({{"kind", 8}, {"connectionId", storedIdOf(sts)}, {"autoCue", oneCuePayload},
                 {"customStyleComponents", Json::array()}}),
         WidgetKind::stsCue},
        {legacy({{"kind", 8}, {"connectionId", storedIdOf(prg)}, {"autoCue", oneCuePayload},
                 {"customStyleComponents", Json::array()}}),
         WidgetKind::prgCue},
    };
    for (const auto& c : cases) {
        const auto widget = LegacyWidget::decode(c.widget).makeWidget(ResolutionPreset::hd720p, connections);
        ASSERT_EQ(widget->kind(), c.kind);
        // The key has to be there with an empty list, as at() throws for a missing one; a default
        // set of pieces put in its place would fail the comparison.
        EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array())
            << static_cast<int>(c.kind);
    }
}

TEST_F(LegacyConversion, ARegisteredFamilyMakesItsOwnWidgets) {
    // The test family's kind stands for grandMA3 masters, which the old form
    // never had; the registry's own initialiser is used for families that do.
    // An old cue light converts through its family, which reads the payload.
    const auto w = LegacyWidget::decode(legacy({{"kind", 10}}));
    EXPECT_NE(WidgetKindRegistry::shared().entry(testKind), nullptr);
    ASSERT_NE(WidgetKindRegistry::shared().entry(WidgetKind::cueLight), nullptr);
    // No connections are passed, so the cue light's class depends on its kind alone.
    const auto made = w.makeWidget(ResolutionPreset::hd720p, {});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), WidgetKind::cueLight);
    // The cast has to fail: an OpaqueWidget is not accepted here, even if its kind is right.
    EXPECT_EQ(dynamic_cast<OpaqueWidget*>(made.get()), nullptr);
}

TEST_F(LegacyConversion, AnEmptyPresetListGivesNothingAndIdsContinueAcrossOverlays) {
    const auto overlay = LegacyOverlay::decode(Json::parse(R"({"widgets": []})"));
    // Numbers 1 and 2 count as taken, so the next free ones are 3 and 4.
    std::set<std::int64_t> used{1, 2};
    // With no presets nothing is made and no number is used up, or the next call could not start
    // at 3.
    EXPECT_TRUE(overlay.makeCompositions({}, {}, used).empty());
    const auto made = overlay.makeCompositions({ResolutionPreset::hd720p, ResolutionPreset::hd4k}, {}, used);
    EXPECT_EQ(made[0]->oscId(), 3);
    EXPECT_EQ(made[1]->oscId(), 4);
    // An empty widget list is a valid overlay, but a missing one is an error.
    EXPECT_THROW(LegacyOverlay::decode(Json::object()), StoredValueError);
}

} // namespace
