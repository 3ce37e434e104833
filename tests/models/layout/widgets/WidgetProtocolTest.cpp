/*
 * Checks the parts that layout widgets share (common fields, placement, alignment, connection,
 * custom style, colors and font) and the compositions that hold them, both in memory and in stored
 * JSON. An edit to a part travels through the widget and its composition to a counting document,
 * whose applied, added, removed and saves records the tests read back. Edits such as a rename
 * arrive in applied after a delay, so those tests wait with spinUntil or spinFor first, while
 * enabling is counted at once. The stored-form tests decode JSON, compare fields and encode again,
 * with a ResolutionPreset argument selecting the migration of older layouts.
 */
#include "models/layout/LayoutTestSupport.h"

#include "foundation/StoredJson.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin::widget_protocol_test {
using namespace test;
using Json = nlohmann::ordered_json;

namespace {

// A widget inside a composition that belongs to a (counting) settings document.
struct Attached {
    // Declared first so that it is destroyed last: the composition below keeps a raw pointer to
    // it.
    CountingWidgetDocument document;
    // Shared with the composition, so a test can edit the widget directly and watch the result
    // arrive in the document.
    std::shared_ptr<TestTextWidget> widget = TestTextWidget::make(false, QPointF(100, 50), QSizeF(200, 80));
    std::unique_ptr<Composition> composition;
    Attached() {
        composition = std::make_unique<Composition>(&document, QSizeF(1920, 1080),
                                                    std::vector<std::shared_ptr<Widget>>{widget},
                                                    std::set<std::int64_t>{}, std::set<Resolution>{});
    }
};

// The id goes through a list of old and new pairs in which the first match wins, so with stored
// mapped to both first and second the result is first. An id with no matching pair stays as
// stored.
TEST(WidgetCommon, DecodesWithMigrationPairsAndRefusesMissingKeys) {
    const QUuid stored = QUuid::createUuid();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    Json object = {{"id", stored.toString(QUuid::WithoutBraces).toStdString()}, {"name", "A"}, {"enabled", true}};
    EXPECT_EQ(WidgetCommon::decode(object, testKind, {{stored, first}, {stored, second}})->id(), first);
    EXPECT_EQ(WidgetCommon::decode(object, testKind, {{QUuid::createUuid(), first}})->id(), stored);
    const auto common = WidgetCommon::decode(object, testKind, {});
    EXPECT_EQ(common->name(), QStringLiteral("A"));
    EXPECT_TRUE(common->enabled());
    EXPECT_TRUE(common->editable());
    EXPECT_TRUE(common->listSubtitle().isEmpty());
    // The three keys have no defaults; leaving out any one of them makes the whole decode throw.
    for (const char* key : {"id", "name", "enabled"}) {
        Json broken = object;
        broken.erase(key);
        EXPECT_THROW(WidgetCommon::decode(broken, testKind, {}), StoredValueError) << key;
    }
    Json wrongType = object;
    // Types are strict here: the number 1 is not taken as true.
    wrongType["enabled"] = 1;
    EXPECT_THROW(WidgetCommon::decode(wrongType, testKind, {}), StoredValueError);
    wrongType = object;
    wrongType["id"] = "not a uuid";
    EXPECT_THROW(WidgetCommon::decode(wrongType, testKind, {}), StoredValueError);
}

// A name that still equals the old kind's title is replaced by the new kind's title, while a name
// the user typed is carried over. The converted widget starts disabled under another id, so
// whoever converts has to enable it.
TEST(WidgetCommon, ConvertingKeepsAUserNameAndFollowsAKindTitle) {
    auto fresh = TestTextWidget::make(true);
    auto converted = WidgetCommon::converting(*fresh, WidgetKind::eosCue, QUuid::createUuid());
    EXPECT_EQ(converted->name(), title(WidgetKind::eosCue).resolved());
    EXPECT_FALSE(converted->enabled());
    EXPECT_NE(converted->id(), fresh->id());
    fresh->common().setName(QStringLiteral("Stage left"));
    EXPECT_EQ(WidgetCommon::converting(*fresh, WidgetKind::eosCue, QUuid::createUuid())->name(),
              QStringLiteral("Stage left"));
}

// Ten renames in a row collapse into one report. Nothing is applied synchronously, and the single
// batch that arrives later lists the widget's id once, not ten times.
TEST(Widget, EditsReachTheDocumentOnceAfterTheQuietInterval) {
    Attached a;
    for (int i = 0; i < 10; ++i) a.widget->common().setName(QStringLiteral("name %1").arg(i));
    EXPECT_TRUE(a.document.applied.empty());
    ASSERT_TRUE(spinUntil([&] { return !a.document.applied.empty(); }));
    // Waits past the first delivery so that a second batch, if the edits were not merged, would
    // have time to arrive and fail the size check below.
    spinFor(std::chrono::milliseconds(300));
    ASSERT_EQ(a.document.applied.size(), 1u);
    EXPECT_EQ(a.document.applied[0], std::vector<QUuid>{a.widget->id()});
}

// Observers and the document follow different rules for a name: assigning the current value emits
// no nameChanged, yet the document still receives a batch. Alignment and wrapping differ, as an
// equal value there reports nothing at all.
TEST(Widget, AnEqualNameNotifiesNoObserverButIsStillReported) {
    Attached a;
    SignalCount spy(&a.widget->common(), &WidgetCommon::nameChanged);
    a.widget->common().setName(a.widget->name());
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spinUntil([&] { return a.document.applied.size() == 1; }));
}

// The setter does not compare with the current value. One disable and two enables give removed 1,
// added 2 and saves 1 + 2 = 3, and the counts are right immediately, without waiting for the quiet
// interval.
TEST(Widget, EnabledDrivesTheHandlerOnEveryAssignment) {
    Attached a;
    a.widget->common().setEnabled(false);
    EXPECT_EQ(a.document.removed, 1);
    EXPECT_EQ(a.document.saves, 1);
    a.widget->common().setEnabled(true);
    a.widget->common().setEnabled(true);
    EXPECT_EQ(a.document.added, 2);
    EXPECT_EQ(a.document.saves, 3);
}

// Runs the setters first with no composition at all and then with a composition whose document is
// null, so both links must be allowed to be missing.
TEST(Widget, DetachedWidgetsChangeNothingOutside) {
    CountingWidgetDocument document;
    auto widget = TestTextWidget::make();
    widget->common().setName(QStringLiteral("x"));
    widget->common().setEnabled(true);
    widget->placement().setLocation(QPointF(5, 5));
    // The wait matters because name and placement edits are reported late; a delayed report gets
    // time to run while the widget is still detached.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(document.applied.empty());
    // A composition outside any document reports nothing either.
    Composition loose(nullptr, QSizeF(1280, 720), {widget}, {}, {});
    widget->common().setName(QStringLiteral("y"));
    widget->common().setEnabled(false);
    spinFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(document.applied.empty());
}

// The signal follows real changes of the pointer. Null to null and first to first are silent; null
// to first, first to second and second to null make the three counted moves.
TEST(Widget, TakingItIntoAnotherCompositionNotifiesObservers) {
    auto widget = TestTextWidget::make();
    SignalCount moves(&widget->common(), &WidgetCommon::compositionChanged);
    Composition first(nullptr, QSizeF(1280, 720), {}, {}, {});
    Composition second(nullptr, QSizeF(1280, 720), {}, {}, {});
    widget->setComposition(nullptr);
    EXPECT_EQ(moves.count(), 0) << "detached again";
    widget->setComposition(&first);
    widget->setComposition(&first);
    EXPECT_EQ(moves.count(), 1) << "the same composition again";
    widget->setComposition(&second);
    // Detaches before the compositions, declared after the widget and so destroyed before it, go
    // out of scope.
    widget->setComposition(nullptr);
    EXPECT_EQ(moves.count(), 3);
    EXPECT_EQ(widget->composition(), nullptr);
}

// The counter moves when the id really changes: unassigning an unassigned widget leaves it at 0,
// binding makes it 1 and unassigning makes it 2.
TEST(Widget, ConnectionIdAndUnassigning) {
    auto widget = TestTextWidget::make();
    EXPECT_EQ(widget->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    widget->unassignConnection();
    EXPECT_EQ(widget->connectionChanges, 0);
    widget->connection()->setConnectionId(QUuid::createUuid());
    EXPECT_EQ(widget->connectionChanges, 1);
    widget->unassignConnection();
    EXPECT_EQ(widget->connectionChanges, 2);
    EXPECT_EQ(widget->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    // Unassigned is a fixed, non-null UUID, so testing an id with isNull would not detect it. The
    // literal pins the value against accidental change.
    EXPECT_EQ(WidgetConnectionCommon::unassignedConnectionId().toString(QUuid::WithoutBraces),
              QStringLiteral("b6844a0a-ed45-4fb6-bb3d-7beef54d85b8"));
}

// The scale applies per axis to both position and size: (100, 100) times (2, 0.5) is (200, 50),
// and 200 by 50 becomes 400 by 25. The copy comes back disabled, which leaves enabling to the
// caller.
TEST(Widget, DuplicatesCarryEverythingButTheIdentity) {
    auto source = TestTextWidget::make(true, QPointF(100, 100), QSizeF(200, 50), WidgetAlignment::bottom);
    source->common().setName(QStringLiteral("Front of house"));
    source->connection()->setConnectionId(QUuid::createUuid());
    const auto* entry = WidgetKindRegistry::shared().entry(testKind);
    // Both the registry entry and its duplicate function can be absent, so they are asserted
    // before the call below uses them.
    ASSERT_TRUE(entry && entry->duplicate);
    const auto scaled = entry->duplicate(*source, false, QSizeF(2, 0.5));
    EXPECT_EQ(scaled->placement().location(), QPointF(200, 50));
    EXPECT_EQ(scaled->placement().size(), QSizeF(400, 25));
    EXPECT_NE(scaled->id(), source->id());
    EXPECT_EQ(scaled->name(), source->name());
    EXPECT_FALSE(scaled->enabled());
    EXPECT_TRUE(scaled->common().editable());
    EXPECT_EQ(scaled->connectionId(), source->connectionId());
    EXPECT_EQ(scaled->alignable()->alignment(), WidgetAlignment::bottom);
    // The copy's custom style shares the source's entries.
    EXPECT_EQ(scaled->customStyle()->components(), source->customStyle()->components());
    // The placement points back at its widget. The copy needs its own back pointer, or moving the
    // copy would act on the source.
    EXPECT_EQ(scaled->placement().widget(), scaled.get());
    // With true and no scale, the copy lands at the origin instead of the source's (100, 100) and
    // keeps its size.
    const auto plain = entry->duplicate(*source, true, std::nullopt);
    EXPECT_EQ(plain->placement().location(), QPointF(0, 0));
    EXPECT_EQ(plain->placement().size(), QSizeF(200, 50));
}

// Decoding the same JSON twice without migration pairs gives two objects with one id, which is
// exactly the case where comparing ids and comparing objects disagree.
TEST(EquatableWidget, SameObjectOnlyNotSameId) {
    auto widget = TestTextWidget::make();
    const Json stored = widget->encode();
    auto first = TestTextWidget::decode(stored, {}, std::nullopt);
    auto second = TestTextWidget::decode(stored, {}, std::nullopt);
    EXPECT_EQ(first->id(), second->id());
    EXPECT_FALSE(EquatableWidget{first} == EquatableWidget{second});
    EXPECT_TRUE(EquatableWidget{first} == EquatableWidget{first});
}

TEST(WidgetSnapshots, CarryTheSettingsAsTheyWereWhenTaken) {
    auto widget = TestTextWidget::make();
    // Background none must switch off both glow and fill, which are separate flags in the color
    // snapshot.
    widget->textColor()->setTextBackgroundStyle(WidgetBackground::none);
    auto colors = *widget->platformColors();
    EXPECT_FALSE(colors.glow);
    EXPECT_FALSE(colors.fill);
    const auto format = *widget->textFormatData();
    // The text is joined from the default components 1, 104 and 2: "Glow", a space and the token
    // "%02".
    EXPECT_EQ(format.formatterText, QStringLiteral("Glow %02"));
    EXPECT_TRUE(format.customLabel.isEmpty());
    auto reconfiguration = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
    // Changes the size after the reconfiguration was made. The handler below is built later still,
    // so reading 27 rather than 60 shows that apply writes the values captured earlier.
    widget->textFormat()->setFontSize({60});
    TestTextWidgetHandler handler(widget->data(), Resolution(1920, 1080), {});
    reconfiguration.apply(handler);
    EXPECT_DOUBLE_EQ(handler.attributes().font.pointSizeF(), 27);
}

// Wrapping is lenient about absence and range but strict about type: missing, null, 0, 4 and -1
// all read as overflow, while a string, a boolean or 2.5 throws. 2.0 counts as the integer 2.
// Alignment has no fallback, so a missing, fractional or out-of-range value such as 0 or 10 is
// refused.
TEST(WidgetParts, AlignableDecodingAndChangeRule) {
    const struct {
        const char* json;
        std::optional<WidgetWrapping> wrapping; // none: refused
    } cases[] = {
        {R"({"alignment":5,"wrapping":0})", WidgetWrapping::overflow},
        {R"({"alignment":5,"wrapping":4})", WidgetWrapping::overflow},
        {R"({"alignment":5,"wrapping":-1})", WidgetWrapping::overflow},
        {R"({"alignment":5})", WidgetWrapping::overflow},
        {R"({"alignment":5,"wrapping":null})", WidgetWrapping::overflow},
        {R"({"alignment":5,"wrapping":2.0})", WidgetWrapping::truncate},
        {R"({"alignment":5,"wrapping":"3"})", std::nullopt},
        {R"({"alignment":5,"wrapping":2.5})", std::nullopt},
        {R"({"alignment":5,"wrapping":true})", std::nullopt},
        {R"({"alignment":5,"wrapping":2})", WidgetWrapping::truncate},
        {R"({"alignment":5,"wrapping":3})", WidgetWrapping::wrap},
        {R"({"wrapping":3})", std::nullopt},
        {R"({"alignment":0})", std::nullopt},
        {R"({"alignment":10})", std::nullopt},
        {R"({"alignment":5.5})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto object = Json::parse(c.json);
        if (c.wrapping) {
            // The failing JSON is streamed into the message, since the table rows share one
            // assertion.
            EXPECT_EQ(WidgetAlignableCommon::decode(object)->wrapping(), *c.wrapping) << c.json;
        } else {
            EXPECT_THROW(WidgetAlignableCommon::decode(object), StoredValueError) << c.json;
        }
    }
    Attached a;
    SignalCount spy(a.widget->alignable(), &WidgetAlignableCommon::alignmentChanged);
    // Writing back the current values must be silent for observers and document alike, so the wait
    // below has to end with nothing applied.
    a.widget->alignable()->setAlignment(a.widget->alignable()->alignment());
    a.widget->alignable()->setWrapping(a.widget->alignable()->wrapping());
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(a.document.applied.empty());
    a.widget->alignable()->setAlignment(WidgetAlignment::bottom);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(spinUntil([&] { return a.document.applied.size() == 1; }));
}

TEST(WidgetParts, ConnectionConversionFollowsTheConnectionKind) {
    // The test family reads the connections of its kind's family (QLab).
    auto source = TestTextWidget::make();
    // A binding survives conversion when the new kind reads the same kind of connection. For
    // qLabActive the id is kept; for ma2Cue and dateTime it falls back to the unassigned id
    // instead of pointing at a connection of the wrong kind.
    const QUuid bound = QUuid::createUuid();
    source->connection()->setConnectionId(bound);
    EXPECT_EQ(WidgetConnectionCommon::converting(*source, WidgetKind::qLabActive)->connectionId(), bound);
    EXPECT_EQ(WidgetConnectionCommon::converting(*source, WidgetKind::ma2Cue)->connectionId(),
              WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_EQ(WidgetConnectionCommon::converting(*source, WidgetKind::dateTime)->connectionId(),
              WidgetConnectionCommon::unassignedConnectionId());
    // A missing connectionId is an error, not a silent unassigned.
    EXPECT_THROW(WidgetConnectionCommon::decode(Json::object()), StoredValueError);
}

// Ids the family does not know are dropped, known ones keep their order and duplicates stay. For
// example [3, 0, -1, 106, 105] keeps 3 and 105, whose values "%03" and "/" join to "%03/".
TEST(WidgetCustomStyle, DecodingDropsUnknownComponentsAndKeepsOrder) {
    const struct {
        const char* stored;
        std::vector<std::int64_t> kept;
        const char* formatter;
    } cases[] = {
        {"[1, 999, 101]", {1, 101}, "Glow-"},
        {"[]", {}, ""},
        {"[104, 2]", {104, 2}, " %02"},
        {"[2, 2]", {2, 2}, "%02%02"},
        {"[3, 0, -1, 106, 105]", {3, 105}, "%03/"},
    };
    for (const auto& c : cases) {
        const auto style = WidgetCustomStyleCommon::decode(
            Json{{"styleCustomStyleComponents", Json::parse(c.stored)}}, testComponents());
        EXPECT_EQ(style->encodeIds(), c.kept) << c.stored;
        EXPECT_EQ(style->formatterText(), QString::fromUtf8(c.formatter)) << c.stored;
        // Encoding writes the kept ids, so a dropped id such as 999 does not come back when the
        // style is saved.
        Json written = Json::object();
        style->encode(written);
        EXPECT_EQ(written["styleCustomStyleComponents"].get<std::vector<std::int64_t>>(), c.kept);
    }
    const auto twice = WidgetCustomStyleCommon::decode(Json{{"styleCustomStyleComponents", {2, 2}}}, testComponents());
    // Every occurrence of a component gets an entry id of its own, which tells two equal
    // components in one style apart.
    EXPECT_NE(twice->components()[0].id, twice->components()[1].id);
    // An unknown integer is dropped, but a missing key, null, a string or a fractional element is
    // refused. An empty list is valid and differs from a missing one.
    for (const char* bad : {R"({})", R"({"styleCustomStyleComponents":null})", R"({"styleCustomStyleComponents":"1"})",
                            R"({"styleCustomStyleComponents":[1.5]})"}) {
        EXPECT_THROW(WidgetCustomStyleCommon::decode(Json::parse(bad), testComponents()), StoredValueError) << bad;
    }
    EXPECT_TRUE(WidgetCustomStyleCommon::decode(Json::parse(R"({"styleCustomStyleComponents":[]})"), testComponents())
                    ->subtitle()
                    .isEmpty());
}

TEST(WidgetCustomStyle, OnlyARealChangeIsReported) {
    Attached a;
    auto& style = *a.widget->customStyle();
    SignalCount spy(&style, &WidgetCustomStyleCommon::componentsChanged);
    style.move({1}, 1); // already there
    // The target is a position in the list before the move, so moving index 1 in front of index 2
    // leaves it where it is. Both moves so far change nothing: each still emits componentsChanged,
    // but neither reaches the document.
    style.move({1}, 2);
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(a.document.applied.empty());
    style.replaceComponents(style.components()); // equal: silent
    EXPECT_EQ(spy.count(), 2);

    // Starting from 1, 104, 2, the first entry goes in front of old index 2, which gives 104, 1,
    // 2.
    style.move({0}, 2); // swap the first two
    EXPECT_EQ(style.encodeIds(), (std::vector<std::int64_t>{104, 1, 2}));
    ASSERT_TRUE(spinUntil([&] { return a.document.applied.size() == 1; }));
    // The subtitle shown in lists is kept in step with the style after a change.
    EXPECT_EQ(a.widget->common().listSubtitle(), style.subtitle());

    // The same components wrapped again are new entries.
    style.replaceComponents(WidgetCustomComponentWrapper::wrapAll(testComponents(), style.encodeIds()));
    // Equality includes the entry ids, so a list with the same component ids but fresh entries
    // counts as a change and produces a second batch.
    ASSERT_TRUE(spinUntil([&] { return a.document.applied.size() == 2; }));

    // Several entries move as a block in their existing order: from 104, 1, 2, indices 0 and 2 go
    // to the end and give 1, 104, 2.
    style.move({0, 2}, 3);
    EXPECT_EQ(style.encodeIds(), (std::vector<std::int64_t>{1, 104, 2}));
    style.remove(7); // outside: nothing
    // All indices refer to the list before removal. Taking 0 and 2 out of 1, 104, 2 leaves 104;
    // removing them one after another from the front would shift the second index.
    style.remove(std::set<std::size_t>{0, 2});
    EXPECT_EQ(style.encodeIds(), (std::vector<std::int64_t>{104}));
    style.append(3);
    // Finds the entry by component id, not by index, and swaps it in place: 104, 3 becomes 2, 3.
    style.replaceComponent(104, 2);
    EXPECT_EQ(style.encodeIds(), (std::vector<std::int64_t>{2, 3}));
}

// A token is a percent sign and the id padded to at least two digits, so 1 gives "%01" while 101
// keeps its three digits. The function takes only the number and does not check a family: 11 has a
// token although the legacy set below has no component 11.
TEST(WidgetCustomComponent, Tokens) {
    const std::pair<std::int64_t, const char*> cases[] = {{1, "%01"}, {9, "%09"}, {10, "%10"}, {11, "%11"},
                                                          {54, "%54"}, {101, "%101"}, {105, "%105"}};
    for (const auto& [raw, token] : cases) EXPECT_EQ(formatterToken(raw), QString::fromUtf8(token));
    const auto& legacy = legacyAutoCueStyleComponents();
    EXPECT_EQ(legacy.allCases().size(), 15u);
    EXPECT_FALSE(legacy.component(11));
    const auto wrapped = WidgetCustomComponentWrapper::wrapAll(legacy, {9, 5});
    EXPECT_TRUE(wrapped[0].formatterValue.isEmpty());
    EXPECT_EQ(wrapped[0].label.key, "COMMON_COMPONENT_FULL_HYPHEN");
    EXPECT_EQ(WidgetComponentFamily::delimiters(false).size(), 4u);
}

// The fields are given distinctive values before encoding, so that a key lost on the way is less
// likely to be hidden by a default when it is read back.
TEST(WidgetStoredForm, EveryKeyRoundTripsAndAPresetRenewsTheFontSize) {
    auto widget = TestTextWidget::make(true, QPointF(12.5, 40), QSizeF(300, 100.25), WidgetAlignment::trailing);
    widget->alignable()->setWrapping(WidgetWrapping::wrap);
    widget->connection()->setConnectionId(QUuid::createUuid());
    widget->textFormat()->setFontSize({31.5});
    widget->textFormat()->setFont(WidgetFont::gillSans);
    widget->textFormat()->setBold(true);
    widget->textFormat()->setUnderline(true);
    widget->textColor()->setTextColor({0.25, 0.5, 0.75, 1});
    widget->textColor()->setTextBackgroundStyle(WidgetBackground::fill);
    widget->textColor()->setTextBackgroundColor({0.1, 0.2, 0.3, 0.4});
    const Json stored = widget->encode();
    std::vector<std::string> keys;
    // ordered_json keeps insertion order, so the comparison below pins the order in which keys are
    // written as well as their names.
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    const std::vector<std::string> expected{"id",        "name",         "enabled",
                                            "location",  "size",         "alignment",
                                            "wrapping",  "connectionId", "styleCustomStyleComponents",
                                            "fontSizeValue", "font",     "bold",
                                            "italic",    "underline",    "textColor",
                                            "textBackgroundStyle", "textBackgroundColor", "customLabel"};
    EXPECT_EQ(keys, expected);
    const auto read = TestTextWidget::decode(stored, {}, std::nullopt);
    EXPECT_EQ(read->encode(), stored);
    EXPECT_FALSE(stored.contains("fontSize"));

    Json older = stored;
    older.erase("fontSizeValue");
    older["fontSize"] = 300;
    // Without a preset, the older fontSize of 300 reads as 27, and encoding writes it under the
    // newer key fontSizeValue.
    EXPECT_EQ(TestTextWidget::decode(older, {}, std::nullopt)->encode()["fontSizeValue"], 27);
    // Replaces the width and height pair with a single size step. The newer location key is still
    // present at (12.5, 40), so the result below also shows that row and column decide the place
    // when a preset is given.
    older["size"] = 500;
    older["row"] = 201;
    older["column"] = 150;
    const auto migrated = TestTextWidget::decode(older, {}, ResolutionPreset::hd1080p);
    EXPECT_EQ(migrated->encode()["fontSizeValue"], 36);
    // Column 150 centres the 480 wide widget, as 720 + 480 + 720 = 1920. Vertically, 825 + 240
    // leaves 15 before the bottom edge at 1080.
    EXPECT_EQ(migrated->placement().location(), QPointF(720, 825));
    EXPECT_EQ(migrated->placement().size(), QSizeF(480, 240));
}

TEST(WidgetStoredForm, PlacementReadsAnyNumbersAndRefusesTheRest) {
    const char* refused[] = {
        R"({"location":[0,0]})",
        R"({"location":[0,0],"size":[10]})",
        R"({"location":[0,null],"size":[10,10]})",
        R"({"location":"0,0","size":[10,10]})",
    };
    for (const char* json : refused) {
        EXPECT_THROW(WidgetPlacement::decode(Json::parse(json)), StoredValueError) << json;
    }
    // Infinity and NaN cannot be spelled in JSON text, so these two objects are built in code to
    // reach the check for finite numbers.
    EXPECT_THROW(WidgetPlacement::decode(Json{{"location", {0, 0}}, {"size", {INFINITY, 10}}}), StoredValueError);
    EXPECT_THROW(WidgetPlacement::decode(Json{{"location", {NAN, 0}}, {"size", {10, 10}}}), StoredValueError);
    const auto [location, size] = WidgetPlacement::decode(Json::parse(R"({"location":[0,2.5],"size":[10,20]})"));
    EXPECT_EQ(location, QPointF(0, 2.5));
    EXPECT_EQ(size, QSizeF(10, 20));
    // Off the frame's edge and of no area: read as stored; the handlers see no area.
    const auto [off, none] = WidgetPlacement::decode(Json::parse(R"({"location":[-1,-3],"size":[0,-10]})"));
    EXPECT_EQ(off, QPointF(-1, -3));
    EXPECT_EQ(none, QSizeF(0, -10));
    // Negative sizes survive decoding and are cut off at zero for rendering, so (0, -10) renders
    // as (0, 0).
    EXPECT_EQ(WidgetPlacement(QUuid::createUuid(), off, none).renderSize(), QSizeF(0, 0));
}

TEST(CompositionStoredForm, UnknownKindsAndKeysAreWrittenBackUnchanged) {
    // A kind no family registers: its widget with an id follows placement
    // edits, and its widget without one is carried through as it was read.
    const WithdrawnWidgetKind withdrawn(WidgetKind::cueLight);
    const std::string carriedKey = Composition::storedKey(WidgetKind::cueLight);
    Json stored = Json::parse(R"({
        "id": "5C2E9F0E-7C36-4E1B-9A7D-2B4D3F2E1A10",
        "name": "Main",
        "futureSetting": {"nested": [1, 2, 3]},
        "oscId": 4,
        "resolutionPreset": 0,
        "resolution": {"width": 2000, "height": 1000},
        "defaultForResolution": true,
        "widgets": ["0A8C7C33-2B89-4C0D-9E64-5A1B7E1D0C11"],
        "widgetsZOrder": ["0A8C7C33-2B89-4C0D-9E64-5A1B7E1D0C11"]
    })");
    stored[carriedKey] = Json::parse(R"([{"id": "0A8C7C33-2B89-4C0D-9E64-5A1B7E1D0C11", "name": "Cue", "enabled": true,
                    "location": [10, 20], "size": [480, 240], "cueList": 7, "unknownToUs": "kept"},
                   {"something": "else entirely"}])");
    const auto composition = Composition::decode(stored, std::nullopt, nullptr);
    // The entry without an id counts as a widget too and is given an id in memory.
    ASSERT_EQ(composition->widgets().size(), 2u);
    EXPECT_EQ(composition->resolution(), Resolution(2000, 1000));
    EXPECT_EQ(composition->grid().spacing(), CompositionGrid::make(2000, 1000).spacing());
    const Json written = composition->encode();
    // The entries must come back exactly as read, so the id made up for the second one appears in
    // widgetsZOrder but is not added to its own object.
    EXPECT_EQ(written[carriedKey], stored[carriedKey]);
    EXPECT_EQ(written["futureSetting"], stored["futureSetting"]);
    EXPECT_EQ(written["resolution"], stored["resolution"]);
    // The stored drawing order comes first; the widget it leaves out is drawn on top.
    EXPECT_EQ(written["widgetsZOrder"],
              Json({stored["widgetsZOrder"][0], composition->widgets()[1]->id().toString(QUuid::WithoutBraces).toUpper().toStdString()}));
    EXPECT_EQ(written["oscId"], 4);

    // A carried widget still follows edits of what the framework understands.
    auto& opaque = *composition->widgets()[0];
    opaque.placement().setLocation(QPointF(30, 40));
    // The placement edit is merged into the carried JSON, replacing location and leaving keys such
    // as unknownToUs alone.
    EXPECT_EQ(composition->encode()[carriedKey][0]["location"], Json::parse("[30.0, 40.0]"));
    EXPECT_EQ(composition->encode()[carriedKey][0]["unknownToUs"], "kept");
}

TEST(CompositionStoredForm, AnOlderFormWithAPresetRenewsWidgetIds) {
    auto widget = TestTextWidget::make(true);
    Composition original(nullptr, QSizeF(1920, 1080), {widget}, {}, {});
    Json stored = original.encode();
    // The older form places by row and column and stores a size step.
    auto& older = stored[std::string(caseName(testKind))][0];
    older["row"] = 0;
    older["column"] = 0;
    older["size"] = 50;
    // Passing a preset treats the data as an older layout, which gives the widgets new ids.
    // Decoding with nullopt further down keeps the stored id.
    const auto renewed = Composition::decode(stored, ResolutionPreset::hd1080p, nullptr);
    ASSERT_EQ(renewed->widgets().size(), 1u);
    EXPECT_NE(renewed->widgets()[0]->id(), widget->id());
    // The stored drawing order still names the old id and has to be mapped to the new one, or it
    // would refer to a widget that is not in the composition.
    EXPECT_EQ(renewed->widgetsZOrder(), std::vector<QUuid>{renewed->widgets()[0]->id()});
    EXPECT_EQ(renewed->widgets()[0]->textFormat()->fontSize().rawValue, 13.5);
    EXPECT_EQ(renewed->widgets()[0]->placement().location(), QPointF(15, 15));
    const auto same = Composition::decode(original.encode(), std::nullopt, nullptr);
    EXPECT_EQ(same->widgets()[0]->id(), widget->id());
    // A widget that cannot be read fails the composition.
    stored[std::string(caseName(testKind))][0].erase("enabled");
    EXPECT_THROW(Composition::decode(stored, std::nullopt, nullptr), StoredValueError);
}

// The search starts at 1 and fills gaps, so 1, 2, 4 gives 3, and with 1 to 998 taken the answer is
// 999.
TEST(Composition, NewCompositionsTakeTheLowestFreeOscId) {
    EXPECT_EQ(Composition::nextFreeOscId({}), 1);
    EXPECT_EQ(Composition::nextFreeOscId({1, 2, 4}), 3);
    std::set<std::int64_t> all;
    for (int i = 1; i <= 998; ++i) all.insert(i);
    EXPECT_EQ(Composition::nextFreeOscId(all), 999);
    // The two sets describe what already exists: id 1 is taken, so this one gets 2, and 3840 by
    // 2160 already has a default, so this one does not become it. Preset and name are derived from
    // the size.
    Composition c(nullptr, QSizeF(3840, 2160), {}, {1}, {Resolution(3840, 2160)});
    EXPECT_EQ(c.oscId(), 2);
    EXPECT_FALSE(c.defaultForResolution());
    EXPECT_EQ(c.resolutionPreset(), ResolutionPreset::hd4k);
    EXPECT_EQ(c.name(), QStringLiteral("4K Landscape"));
}

} // namespace

namespace {

TEST(Composition, AddDuplicateAndConvertEnableThroughTheSetter) {
    CountingWidgetDocument document;
    Composition hd(&document, QSizeF(1920, 1080), {}, {}, {});
    Composition uhd(&document, QSizeF(3840, 2160), {}, {}, {});
    {
        // Lives in a block of its own so that the object is gone before the rest of the test adds
        // widgets.
        const WithdrawnWidgetKind withdrawn(WidgetKind::prgCue);
        EXPECT_EQ(hd.addWidget(WidgetKind::prgCue), nullptr); // no family for it
    }
    const auto added = hd.addWidget(testKind);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->enabled());
    EXPECT_EQ(added->placement().size(), QSizeF(480, 240));
    EXPECT_EQ(added->name(), title(testKind).resolved());
    // The added count shows that the new widget was enabled through the setter, which is what
    // brings in the handler; setting the flag alone would leave it at 0.
    EXPECT_EQ(document.added, 1);

    added->placement().setLocation(QPointF(100, 50));
    const auto copies = hd.duplicateWidgets({added}, uhd);
    ASSERT_EQ(copies.size(), 1u);
    // The scale comes from the two frames: 3840 / 1920 = 2 and 2160 / 1080 = 2, so (100, 50)
    // becomes (200, 100) and 480 by 240 becomes 960 by 480.
    EXPECT_EQ(copies[0]->placement().location(), QPointF(200, 100));
    EXPECT_EQ(copies[0]->placement().size(), QSizeF(960, 480));
    EXPECT_EQ(copies[0]->composition(), &uhd);
    // The registry's duplicate returns a disabled copy, so the second count comes from
    // duplicateWidgets enabling it once it has been made.
    EXPECT_EQ(document.added, 2);

    // Converting keeps the place in the z-order and the enabled flag.
    auto opaque = std::make_shared<OpaqueWidget>(
        WidgetKind::ma3Cue, Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                 {"name", title(WidgetKind::ma3Cue).resolved().toStdString()},
                                 {"enabled", true}, {"connectionId", "x"}},
        WidgetMigrationIds{});
    Composition holder(&document, QSizeF(1920, 1080), {added, opaque}, {}, {});
    // The old widget is swapped for a new object with a new id, and both the widget list and the
    // z-order must take the new one at the same index, here 1.
    const auto converted = holder.convertWidget(opaque, testKind);
    ASSERT_TRUE(converted);
    EXPECT_EQ(holder.widgets()[1], converted);
    EXPECT_EQ(holder.widgetsZOrder()[1], converted->id());
    EXPECT_NE(converted->id(), opaque->id());
    EXPECT_TRUE(converted->enabled());
    // The opaque widget was named after its own kind's title, so the name follows the new kind.
    // Its connectionId "x" is not carried over either.
    EXPECT_EQ(converted->name(), title(testKind).resolved());
    EXPECT_EQ(converted->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    // Converting a widget the composition does not hold returns null, so a repeated request with
    // the old pointer does nothing.
    EXPECT_EQ(holder.convertWidget(opaque, testKind), nullptr); // no longer there
}

} // namespace

} // namespace kestrin::widget_protocol_test
