// The Eos cue and elapsed widgets as stored: keys, defaults, refusals, the
// older row-and-column form and the other ways a widget comes into being.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"

#include <gtest/gtest.h>

namespace kestrin::eos_widget_stored_form_test {
using namespace test;
using Json = nlohmann::ordered_json;

namespace {

// Iteration follows insertion order because Json is ordered_json here. With the default
// nlohmann::json the keys would come out sorted, and the result could no longer show the order in
// which a widget writes them.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Nearly every setting is moved away from its default, so a key that decoding ignored would show
// up as a difference. The connection id is random on each call, so two widgets from here never
// encode alike. A test has to encode once and compare against that saved object.
std::shared_ptr<EosCueWidget> editedCueWidget() {
    auto w = EosCueWidget::make(true, QPointF(12.5, 40), QSizeF(300, 100), WidgetAlignment::bottomTrailing, true);
    w->alignable()->setWrapping(WidgetWrapping::truncate);
    w->textFormat()->setFontSize({31.5});
    w->textFormat()->setFont(WidgetFont::courierNew);
    w->textFormat()->setItalic(true);
    w->textColor()->setTextColor({0.25, 0.5, 0.75, 1});
    w->textColor()->setTextBackgroundStyle(WidgetBackground::fill);
    w->connection()->setConnectionId(QUuid::createUuid());
    // These pieces are stored even though the style set next is not custom, so a widget keeps its
    // own piece list while another style is showing.
    w->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(eosCueCustomComponents(), {1, 4, 105, 5}));
    w->setStyle(EosCueWidget::Style::note);
    w->setCustomLabel(QStringLiteral("Front of house"));
    w->setCueList(7);
    return w;
}

// The custom pieces are deliberately left alone here. Their stored form then shows what
// setPrevious(true) does to the default list.
std::shared_ptr<EosElapsedWidget> editedElapsedWidget() {
    auto w = EosElapsedWidget::make(true, QPointF(0, 10), QSizeF(480, 240), WidgetAlignment::center, true);
    w->textFormat()->setBold(true);
    w->textFormat()->setUnderline(true);
    w->setStyle(EosElapsedWidget::Style::listElapsedhhmmssff);
    w->setPrevious(true);
    w->setCustomLabel(QStringLiteral("Act 2"));
    w->setCueList(12);
    return w;
}

// Pins the stored form from three sides: the key names and their order, the raw numbers behind the
// enums, and a decode and encode round trip, first per widget and then through a whole
// composition.
TEST(EosWidgetStoredForm, EveryKeyIsWrittenInOrderAndReadsBackTheSame) {
    // Both kinds write these keys first and in this order. Only what follows customLabel differs:
    // cueList for the cue widget, previous and then cueList for the elapsed widget.
    const std::vector<std::string> shared{"id",        "name",      "enabled",     "location",    "size",
                                          "alignment", "wrapping",  "fontSizeValue", "textFont",  "textBold",
                                          "textItalic", "textUnderline", "textColor", "textBackgroundStyle",
                                          "textBackgroundColor", "connectionId", "styleCustomStyleComponents",
                                          "style",     "customLabel"};
    auto cueKeys = shared;
    cueKeys.push_back("cueList");
    auto elapsedKeys = shared;
    elapsedKeys.push_back("previous");
    elapsedKeys.push_back("cueList");

    const Json cue = editedCueWidget()->encode();
    // Comparing the whole key list catches a missing, an extra and a moved key alike, so a new
    // stored key has to be added to the list above.
    EXPECT_EQ(keysOf(cue), cueKeys);
    // The numbers are written out instead of taken from the enums, so renumbering an enum fails
    // here rather than changing how stored documents read. Courier New is stored as 6, the fill
    // background as 3, truncating as 2 and the note style as 11.
    EXPECT_EQ(cue["textFont"], 6);
    EXPECT_EQ(cue["textItalic"], true);
    EXPECT_EQ(cue["textBackgroundStyle"], 3);
    EXPECT_EQ(cue["wrapping"], 2);
    EXPECT_EQ(cue["style"], 11);
    EXPECT_EQ(cue["styleCustomStyleComponents"], Json::array({1, 4, 105, 5}));
    EXPECT_EQ(cue["cueList"], 7);
    // The empty id list keeps the stored id, and std::nullopt for the preset selects the current
    // form, in which location and size are read as they stand.
    EXPECT_EQ(EosCueWidget::decode(cue, {}, std::nullopt)->encode(), cue);

    const Json elapsed = editedElapsedWidget()->encode();
    EXPECT_EQ(keysOf(elapsed), elapsedKeys);
    EXPECT_EQ(elapsed["previous"], true);
    EXPECT_EQ(elapsed["style"], 6);
    // The default pieces followed the previous mode.
    EXPECT_EQ(elapsed["styleCustomStyleComponents"], Json::array({52, 103, 104, 4}));
    EXPECT_EQ(EosElapsedWidget::decode(elapsed, {}, std::nullopt)->encode(), elapsed);

    // The composition reads each kind through its family.
    Composition composition(nullptr, QSizeF(1920, 1080), {editedCueWidget(), editedElapsedWidget()}, {}, {});
    const Json stored = composition.encode();
    const auto read = Composition::decode(stored, std::nullopt, nullptr);
    // An ASSERT, because the next lines index the vector and must not run on a shorter one.
    ASSERT_EQ(read->widgets().size(), 2u);
    // The casts show that each entry came back as its own class. Comparing the JSON alone would
    // not say which type was built.
    EXPECT_NE(dynamic_cast<EosCueWidget*>(read->widgets()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<EosElapsedWidget*>(read->widgets()[1].get()), nullptr);
    EXPECT_EQ(read->encode(), stored);
}

// Takes one valid object of each kind, breaks a single key at a time and checks which kind refuses
// it. A refusal is an exception, not a null result.
TEST(EosWidgetStoredForm, MissingOrMistypedKeysFailTheWidget) {
    const Json cue = editedCueWidget()->encode();
    const Json elapsed = editedElapsedWidget()->encode();
    // A wrong type is refused without conversion: 1 is no bool, true is no cue list and "1" is no
    // font. An alignment of 10 is refused too, although it is a whole number, while unknown style,
    // font and background numbers fall back to a default, as the next test shows.
    const struct {
        const char* key;
        // Since null stands for removal, the table cannot express a key that is present with a
        // null value.
        Json value; // null: the key is removed
        // The two kinds get separate flags because they differ on previous and customLabel. The
        // cue widget has no previous key, so "yes" there is just an unknown key that it ignores.
        bool cueFails;
        bool elapsedFails;
    } cases[] = {
        {"id", nullptr, true, true},
        {"enabled", nullptr, true, true},
        {"location", nullptr, true, true},
        {"size", nullptr, true, true},
        {"alignment", nullptr, true, true},
        {"alignment", 10, true, true},
        {"textFont", nullptr, true, true},
        {"textFont", "1", true, true},
        {"textBold", nullptr, true, true},
        {"textBold", 1, true, true},
        {"textItalic", nullptr, true, true},
        {"textUnderline", nullptr, true, true},
        {"textColor", nullptr, true, true},
        {"textBackgroundStyle", nullptr, true, true},
        {"textBackgroundStyle", 2.5, true, true},
        {"textBackgroundColor", nullptr, true, true},
        {"connectionId", nullptr, true, true},
        {"styleCustomStyleComponents", nullptr, true, true},
        {"style", nullptr, true, true},
        {"style", "1", true, true},
        {"cueList", nullptr, true, true},
        {"cueList", 1.5, true, true},
        {"cueList", true, true, true},
        // The cue widget's custom label may be absent; the elapsed widget's may not.
        {"customLabel", nullptr, false, true},
        {"customLabel", 3, true, true},
        {"previous", nullptr, false, true},
        {"previous", "yes", false, true},
        // The font size falls back, and "wrapping" is optional.
        {"fontSizeValue", nullptr, false, false},
        {"wrapping", nullptr, false, false},
    };
    // The object is taken by value, so every row starts from the intact encoding and breaks
    // exactly one thing.
    const auto check = [](Json object, const char* key, const Json& value) {
        if (value.is_null()) {
            // Erasing a key that is absent does nothing, which is what happens when the previous
            // row is applied to the cue widget.
            object.erase(key);
        } else {
            object[key] = value;
        }
        return object;
    };
    for (const auto& c : cases) {
        const Json brokenCue = check(cue, c.key, c.value);
        const Json brokenElapsed = check(elapsed, c.key, c.value);
        if (c.cueFails) {
            // At this level any exception type counts as a refusal. The streamed key and value
            // tell which row of the table failed.
            EXPECT_ANY_THROW(EosCueWidget::decode(brokenCue, {}, std::nullopt)) << c.key << " " << c.value;
        } else {
            EXPECT_NO_THROW(EosCueWidget::decode(brokenCue, {}, std::nullopt)) << c.key << " " << c.value;
        }
        if (c.elapsedFails) {
            EXPECT_ANY_THROW(EosElapsedWidget::decode(brokenElapsed, {}, std::nullopt)) << c.key << " " << c.value;
        } else {
            EXPECT_NO_THROW(EosElapsedWidget::decode(brokenElapsed, {}, std::nullopt)) << c.key << " " << c.value;
        }
    }
    // An array instead of an object must give StoredValueError as well, and not an exception of
    // the JSON library.
    EXPECT_THROW(EosCueWidget::decode(Json::array(), {}, std::nullopt), StoredValueError);
    // A widget that cannot be read fails its composition.
    Composition composition(nullptr, QSizeF(1920, 1080), {editedCueWidget()}, {}, {});
    Json stored = composition.encode();
    // A composition stores its widgets in one array per kind, here under "eosCue". Breaking the
    // only entry shows that the error passes through: the composition is refused as a whole rather
    // than read without that widget.
    stored["eosCue"][0].erase("cueList");
    EXPECT_THROW(Composition::decode(stored, std::nullopt, nullptr), StoredValueError);
}

// Covers values of the right type whose number means nothing to the widget. They still load: a
// style, font or background becomes a default, and an unknown custom piece is left out.
TEST(EosWidgetStoredForm, ValuesOutsideTheTablesFallBack) {
    Json cue = editedCueWidget()->encode();
    Json elapsed = editedElapsedWidget()->encode();
    using CS = EosCueWidget::Style;
    using ES = EosElapsedWidget::Style;
    // The same stored number is read by both kinds, each with its own table. 7 is a cue style but
    // lies beyond the elapsed styles, so the elapsed widget falls back to elapsedssff. 0, 12 and
    // -1 are unknown to both, and 9999 is custom for both.
    const struct {
        int stored;
        CS cue;
        ES elapsed;
    } styles[] = {{0, CS::cueNumber, ES::elapsedssff},   {12, CS::cueNumber, ES::elapsedssff},
                  {7, CS::cueNumberLabelProgress, ES::elapsedssff}, {3, CS::cueNumberLabel, ES::elapsedhhmmssff},
                  {9999, CS::custom, ES::custom},          {-1, CS::cueNumber, ES::elapsedssff}};
    for (const auto& s : styles) {
        // Both objects are reused and keep the change from the row before. That is harmless
        // because each loop overwrites one key and checks only the property read from it.
        cue["style"] = s.stored;
        elapsed["style"] = s.stored;
        EXPECT_EQ(EosCueWidget::decode(cue, {}, std::nullopt)->style(), s.cue) << s.stored;
        EXPECT_EQ(EosElapsedWidget::decode(elapsed, {}, std::nullopt)->style(), s.elapsed) << s.stored;
    }
    // 0 and 7 read as no background, the same as 1. Only 2 and 3 give a visible one.
    for (const auto& [stored, background] :
         std::vector<std::pair<int, WidgetBackground>>{{1, WidgetBackground::none}, {0, WidgetBackground::none},
                                                       {7, WidgetBackground::none}, {2, WidgetBackground::glow},
                                                       {3, WidgetBackground::fill}}) {
        cue["textBackgroundStyle"] = stored;
        EXPECT_EQ(EosCueWidget::decode(cue, {}, std::nullopt)->textColor()->textBackgroundStyle(), background)
            << stored;
    }
    // An unknown font number reads as Menlo. 4 is the counter-example that shows a known number is
    // still honoured.
    for (const auto& [stored, font] : std::vector<std::pair<int, WidgetFont>>{
             {0, WidgetFont::menlo}, {7, WidgetFont::menlo}, {4, WidgetFont::gillSans}}) {
        cue["textFont"] = stored;
        EXPECT_EQ(EosCueWidget::decode(cue, {}, std::nullopt)->textFormat()->font(), font) << stored;
    }
    cue.erase("customLabel");
    EXPECT_TRUE(EosCueWidget::decode(cue, {}, std::nullopt)->customLabel().isEmpty());

    // Pieces that name no case are dropped; 52 is the previous-cue title.
    elapsed["styleCustomStyleComponents"] = Json::array({2, 103, 104, 52, 7, 3, 10, 106});
    // 10 and 106 are dropped, and the rest keep their order. 2 and 52 both survive, so reading
    // does not reduce the list to a single title.
    EXPECT_EQ(EosElapsedWidget::decode(elapsed, {}, std::nullopt)->customStyle()->encodeIds(),
              (std::vector<std::int64_t>{2, 103, 104, 52, 7, 3}));
    // 52 belongs to the elapsed widget only, so the cue widget drops it together with 0 and keeps
    // 9 and 105. Each kind filters against its own set of pieces.
    cue["styleCustomStyleComponents"] = Json::array({52, 9, 0, 105});
    EXPECT_EQ(EosCueWidget::decode(cue, {}, std::nullopt)->customStyle()->encodeIds(),
              (std::vector<std::int64_t>{9, 105}));
}

// Passing a preset to decode selects the older form. The box size then comes from the preset and
// the position from column and row, while the key "size" holds a font-size step instead of a width
// and height.
TEST(EosWidgetStoredForm, TheOlderFormPlacesByRowAndColumnAtThePresetsBox) {
    using P = ResolutionPreset;
    // In the hd4k row the box ends 30 short of both edges: 2850 + 960 = 3810 of 3840, and 1650 +
    // 480 = 2130 of 2160. Column 150 at 720p centres it: (1280 - 320) / 2 = 480. The 1080p row is
    // the only one with a stored location other than zero, and its result equals 100 * 1.5 + 15 =
    // 165 and 50 * 1.5 + 15 = 90. The unknown pair -5 and 77 ends at the origin.
    const struct {
        P preset;
        int column;
        int row;
        QPointF location;
        QPointF expected;
        QSizeF box;
    } cases[] = {
        {P::hd4k, 250, 201, {0, 0}, {2850, 1650}, {960, 480}},
        {P::hd1080p, 9999, 0, {100, 50}, {165, 90}, {480, 240}},
        {P::hd720p, 150, 1, {0, 0}, {480, 46}, {320, 160}},
        {P::hd720p, -5, 77, {0, 0}, {0, 0}, {320, 160}},
        {P::custom, 20, 200, {0, 0}, {10, 514}, {320, 160}},
    };
    Json stored = editedCueWidget()->encode();
    stored.erase("size");
    // The edited widget already has a font size of 31.5. Unless this key goes, the font check in
    // the loop would pass without the older step being read at all.
    stored.erase("fontSizeValue");
    stored["size"] = 400; // the older font-size step: large
    for (const auto& c : cases) {
        stored["column"] = c.column;
        stored["row"] = c.row;
        stored["location"] = Json::array({c.location.x(), c.location.y()});
        const auto cue = EosCueWidget::decode(stored, {}, c.preset);
        EXPECT_EQ(cue->placement().location(), c.expected) << int(c.preset) << " " << c.column << " " << c.row;
        EXPECT_EQ(cue->placement().size(), c.box);
        // Step 400 gives 31.5 with every preset, so the font size does not grow with the box.
        EXPECT_EQ(cue->textFormat()->fontSize().rawValue, 31.5);
        // The cue widget's object serves the elapsed widget once previous is added, the one key it
        // lacks. Its style 11 is unknown there and falls back, which does not matter for a check
        // of the location.
        Json elapsed = stored;
        elapsed["previous"] = false;
        EXPECT_EQ(EosElapsedWidget::decode(elapsed, {}, c.preset)->placement().location(), c.expected);
    }
    stored.erase("row");
    // With a preset given, row is required and a missing one is refused, even though a location is
    // still stored.
    EXPECT_THROW(EosCueWidget::decode(stored, {}, P::hd720p), StoredValueError);
    // Renewed ids come through the pairs the composition hands over.
    Json plain = editedCueWidget()->encode();
    const QUuid old = QUuid::fromString(QString::fromStdString(plain["id"].get<std::string>()));
    const QUuid renewed = QUuid::createUuid();
    // The stored id is looked up in the pairs of old and new ids and replaced by its partner.
    EXPECT_EQ(EosCueWidget::decode(plain, {{old, renewed}}, std::nullopt)->id(), renewed);
}

// Goes through the ways to get a widget without reading the current stored form: making one anew,
// duplicating one of the same kind and converting one of another kind.
TEST(EosWidgetMaking, NewCopiedConvertedAndLegacyWidgets) {
    const auto fresh = EosCueWidget::make(false, std::nullopt, QSizeF(480, 240), WidgetAlignment::top, true);
    // No location given means the origin, not a missing placement.
    EXPECT_EQ(fresh->placement().location(), QPointF(0, 0));
    EXPECT_EQ(fresh->name(), localized("WIDGET_EOS_CUE_TITLE"));
    EXPECT_EQ(fresh->customStyle()->encodeIds(), (std::vector<std::int64_t>{3, 5, 6, 7}));
    EXPECT_EQ(fresh->style(), EosCueWidget::Style::cueNumberLabelProgress);
    EXPECT_EQ(fresh->cueList(), 1);
    // A new widget carries the special unassigned id, which can be compared and stored like any
    // other.
    EXPECT_EQ(fresh->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_EQ(fresh->textColor()->textBackgroundStyle(), WidgetBackground::glow);
    EXPECT_EQ(fresh->textFormat()->fontSize().rawValue, 27);
    const auto freshElapsed = EosElapsedWidget::make(true, QPointF(5, 5), QSizeF(480, 240), WidgetAlignment::top, true);
    EXPECT_EQ(freshElapsed->customStyle()->encodeIds(), (std::vector<std::int64_t>{2, 103, 104, 4}));
    EXPECT_FALSE(freshElapsed->previous());

    const auto source = editedCueWidget();
    // With false the copy goes to the origin and keeps its size. With true it keeps the source's
    // location, and a scale is applied to location and size alike.
    const auto atOrigin = EosCueWidget::duplicating(*source, false, std::nullopt);
    ASSERT_TRUE(atOrigin);
    EXPECT_NE(atOrigin->id(), source->id());
    EXPECT_EQ(atOrigin->placement().location(), QPointF(0, 0));
    EXPECT_EQ(atOrigin->placement().size(), source->placement().size());
    Json a = atOrigin->encode();
    Json b = source->encode();
    // These three keys are left out of the comparison because the copy gets its own id, sits at
    // the origin and need not match in enabled. Everything else has to be equal, the connection
    // and the custom pieces included.
    for (const char* key : {"id", "location", "enabled"}) {
        a.erase(key);
        b.erase(key);
    }
    EXPECT_EQ(a, b);
    const auto halved = EosCueWidget::duplicating(*source, true, QSizeF(0.5, 0.5));
    // Both are multiplied by the scale: 12.5 * 0.5 = 6.25 and 40 * 0.5 = 20, and below 300 by 100
    // becomes 150 by 50.
    EXPECT_EQ(halved->placement().location(), QPointF(6.25, 20));
    EXPECT_EQ(halved->placement().size(), QSizeF(150, 50));
    // Duplicating works within one kind. A source of another kind gives a null pointer, so callers
    // have to check the result.
    EXPECT_EQ(EosCueWidget::duplicating(*editedElapsedWidget(), true, std::nullopt), nullptr);
    const auto elapsedCopy = EosElapsedWidget::duplicating(*editedElapsedWidget(), true, std::nullopt);
    ASSERT_TRUE(elapsedCopy);
    EXPECT_TRUE(elapsedCopy->previous());
    EXPECT_EQ(elapsedCopy->cueList(), 12);

    // Converting keeps what both kinds have and the connection of the same kind.
    const auto converted = EosElapsedWidget::converting(*source);
    EXPECT_EQ(converted->placement().location(), source->placement().location());
    EXPECT_EQ(converted->textFormat()->font(), WidgetFont::courierNew);
    EXPECT_EQ(converted->alignable()->alignment(), WidgetAlignment::bottomTrailing);
    EXPECT_EQ(converted->connectionId(), source->connectionId());
    // Style and cue list are not carried over: the source has the note style and list 7, the
    // result the elapsed defaults. It is also disabled although the source is enabled.
    EXPECT_EQ(converted->style(), EosElapsedWidget::Style::elapsedssff);
    EXPECT_EQ(converted->cueList(), 1);
    EXPECT_FALSE(converted->enabled());
    const auto fromOther = EosCueWidget::converting(*TestTextWidget::make(true));
    EXPECT_EQ(fromOther->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_EQ(fromOther->customStyle()->encodeIds(), (std::vector<std::int64_t>{3, 5, 6, 7}));
}

// Reads the oldest widget form, in which a kind number chooses the class: 1 makes the cue widget
// and 2 the elapsed widget. The same style number is then looked up in the table of that class.
TEST(EosWidgetMaking, LegacyStylesMapByPosition) {
    // nlohmann turns a braced list into an object only if every element is a pair that starts with
    // a string. So location and customStyleComponents become arrays here, while the two colours
    // become objects.
    Json stored = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                   {"name", "Old"},
                   {"enabled", true},
                   {"row", 0},
                   {"column", 0},
                   {"location", {0, 0}},
                   {"kind", 1},
                   {"connectionId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                   {"size", 100},
                   {"alignment", 5},
                   {"style", 1},
                   {"customStyleComponents", {4, 104, 5, 77}},
                   {"variablePattern", ""},
                   {"cueList", 4},
                   {"font", 3},
                   {"bold", true},
                   {"italic", false},
                   {"underline", false},
                   {"baseColor", {{"red", 1}, {"green", 0}, {"blue", 0}, {"opacity", 1}}},
                   {"outlineColor", {{"red", 0}, {"green", 0}, {"blue", 0}, {"opacity", 1}}},
                   {"staticText", ""}};
    using CS = EosCueWidget::Style;
    using ES = EosElapsedWidget::Style;
    const struct {
        int legacy;
        CS cue;
        ES elapsed;
    } cases[] = {{1, CS::cueNumber, ES::elapsedssff},         {2, CS::qNumber, ES::elapsedmmssff},
                 {3, CS::cueNumberLabel, ES::elapsedhhmmssff}, {4, CS::qNumberLabel, ES::listElapsedssff},
                 {5, CS::cueNumberProgress, ES::listElapsedmmssff}, {6, CS::qNumberProgress, ES::listElapsedssff},
                 {7, CS::cueNumberLabelProgress, ES::elapsedssff}, {11, CS::note, ES::elapsedssff},
                 {12, CS::cueNumber, ES::elapsedssff},         {9999, CS::custom, ES::custom}};
    for (const auto& c : cases) {
        stored["style"] = c.legacy;
        stored["kind"] = 1;
        const auto cue = LegacyWidget::decode(stored).makeWidget(ResolutionPreset::hd1080p, {});
        // The raw pointer is only a view. The pointer returned by makeWidget keeps the widget
        // alive until the end of the iteration.
        auto* cueWidget = dynamic_cast<EosCueWidget*>(cue.get());
        ASSERT_NE(cueWidget, nullptr);
        EXPECT_EQ(cueWidget->style(), c.cue) << c.legacy;
        stored["kind"] = 2;
        const auto elapsed = LegacyWidget::decode(stored).makeWidget(ResolutionPreset::hd1080p, {});
        auto* elapsedWidget = dynamic_cast<EosElapsedWidget*>(elapsed.get());
        ASSERT_NE(elapsedWidget, nullptr);
        EXPECT_EQ(elapsedWidget->style(), c.elapsed) << c.legacy;
    }
    // The loop leaves kind at 2, so it has to be set again. The style is still 9999 from the last
    // row, so the widgets made from here on use the custom style.
    stored["kind"] = 1;
    const auto cue = std::dynamic_pointer_cast<EosCueWidget>(LegacyWidget::decode(stored).makeWidget(ResolutionPreset::hd4k, {}));
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->cueList(), 4);
    // The unknown piece 77 is dropped and the others keep their order.
    EXPECT_EQ(cue->customStyle()->encodeIds(), (std::vector<std::int64_t>{4, 104, 5}));
    EXPECT_EQ(cue->textFormat()->fontSize().rawValue, 18);
    EXPECT_EQ(cue->textFormat()->font(), WidgetFont::helvetica);
    EXPECT_EQ(cue->placement().size(), QSizeF(960, 480));
    // Row 0 and column 0 do not mean the origin: at 4K the box starts 30 in from the left and the
    // top.
    EXPECT_EQ(cue->placement().location(), QPointF(30, 30));
    EXPECT_EQ(cue->alignable()->alignment(), WidgetAlignment::center);
    EXPECT_TRUE(cue->customLabel().isEmpty());
    stored["kind"] = 2;
    const auto elapsed =
        std::dynamic_pointer_cast<EosElapsedWidget>(LegacyWidget::decode(stored).makeWidget(ResolutionPreset::hd720p, {}));
    ASSERT_TRUE(elapsed);
    // The older form's own pieces are not taken over by the elapsed widget.
    EXPECT_EQ(elapsed->customStyle()->encodeIds(), (std::vector<std::int64_t>{2, 103, 104, 4}));
    EXPECT_EQ(elapsed->cueList(), 4);
    EXPECT_FALSE(elapsed->previous());
}

// A starter composition and a later addWidget both have to pick the Eos connection by its kind.
// The other connection is listed first, so simply taking the first entry would fail.
TEST(EosWidgetMaking, NewDocumentsStartWithBothEosWidgetsBoundToTheFirstEosConnection) {
    const auto eos = makeConnection<FakeConnection>(ConnectionKind::eos);
    const auto other = makeConnection<FakeConnection>(ConnectionKind::ma3);
    const auto starter = Composition::makeStarter(nullptr, QSizeF(1920, 1080), {other, eos}, {}, {});
    std::vector<WidgetKind> kinds;
    for (const auto& w : starter->widgets()) {
        kinds.push_back(w->kind());
        // The date/time widget reads no connection.
        if (w->kind() == WidgetKind::dateTime) EXPECT_EQ(w->connectionId(), std::nullopt);
        else EXPECT_EQ(w->connectionId(), eos->id());
        EXPECT_TRUE(w->enabled());
    }
    // The order is part of the check: elapsed, cue, then date and time.
    EXPECT_EQ(kinds, (std::vector<WidgetKind>{WidgetKind::eosElapsed, WidgetKind::eosCue, WidgetKind::dateTime}));
    CountingWidgetDocument document;
    Composition hd(&document, QSizeF(1280, 720), {}, {}, {});
    const auto added = hd.addWidget(WidgetKind::eosCue, {other, eos});
    ASSERT_TRUE(added);
    // Nobody passes a size to addWidget. It follows from the composition, and 1280 by 720 gives
    // the same 320 by 160 box as the 720p preset.
    EXPECT_EQ(added->placement().size(), QSizeF(320, 160));
    EXPECT_EQ(added->connectionId(), eos->id());
}

} // namespace

} // namespace kestrin::eos_widget_stored_form_test
