#include "models/actions/OSCActionsConnection.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/LogLines.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// A new show (720p, 1080p and 4K, each the default of its size) with a
// composition model, so activations are logged and posted.
class PortableSettingsLists : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        document = PortableSettings::makeDefault();
        // Connections are added only to a document an application runs.
        document->setNetworkModel(&network);
        model = CompositionModel::make(nullptr, document.get());
        document->setCompositionModel(model);
        document->setSaveHandler([this] { ++saves; });
    }
    void TearDown() override {
        // Events this test posted land in its own store, not in the next test's.
        bool drained = false;
        postToMain([&drained] { drained = true; });
        test::spinUntil([&drained] { return drained; });
        EventStore::install(nullptr);
    }

    std::shared_ptr<Composition> at(std::size_t i) const { return document->compositions().at(i); }
    std::vector<QString> compositionNames() const {
        std::vector<QString> names;
        for (const auto& c : document->compositions()) names.push_back(c->name());
        return names;
    }
    std::vector<AppEvent> posted() {
        test::spinFor(std::chrono::milliseconds(50));
        return events.events();
    }

    EventStore events;
    NetworkModel network;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    int saves = 0;
};

TEST_F(PortableSettingsLists, NewCompositionIsTheDefaultOnlyOfAnUnusedSize) {
    const auto landscape = document->composition(document->addComposition(Resolution(1920, 1080)));
    EXPECT_FALSE(landscape->defaultForResolution());
    EXPECT_EQ(landscape->oscId(), 4);
    const auto portrait = document->composition(document->addComposition(Resolution(1080, 1920)));
    EXPECT_TRUE(portrait->defaultForResolution());
    EXPECT_EQ(portrait->oscId(), 5);
    EXPECT_EQ(document->compositions().back(), portrait);
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
}

TEST_F(PortableSettingsLists, ANewShowsStarterWidgetsShowItsDisabledEosConnection) {
    ASSERT_EQ(document->connections().size(), 1u);
    const auto eos = document->connections().front().connection;
    EXPECT_EQ(eos->kind(), ConnectionKind::eos);
    EXPECT_FALSE(eos->enabled());
    ASSERT_EQ(document->compositions().size(), 3u);
    for (const auto& composition : document->compositions()) {
        std::vector<WidgetKind> kinds;
        for (const auto& widget : composition->widgets()) {
            kinds.push_back(widget->kind());
            if (widget->connection()) {
                EXPECT_EQ(widget->connectionId(), eos->id());
            }
        }
        EXPECT_EQ(kinds, (std::vector<WidgetKind>{WidgetKind::eosElapsed, WidgetKind::eosCue, WidgetKind::dateTime}));
    }
    // Stored and read back, the binding holds.
    const auto read = PortableSettings::decode(document->encode());
    EXPECT_EQ(read->compositions().front()->widgets().front()->connectionId(), eos->id());
}

TEST_F(PortableSettingsLists, AnAddedCompositionHasTheStarterWidgetsOfItsSizeBoundToNoConnection) {
    const struct {
        Resolution size;
        QSizeF box;
        std::vector<QPointF> places;
    } cases[] = {
        {Resolution(1920, 1080), {480, 240}, {{15, 15}, {15, 825}, {1425, 825}}},
        {Resolution(1280, 720), {320, 160}, {{10, 10}, {10, 550}, {950, 550}}},
        {Resolution(3840, 2160), {960, 480}, {{30, 30}, {30, 1650}, {2850, 1650}}},
    };
    for (const auto& c : cases) {
        const auto composition = document->composition(document->addComposition(c.size));
        ASSERT_TRUE(composition);
        ASSERT_EQ(composition->widgets().size(), 3u);
        EXPECT_EQ(composition->widgetsZOrder().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& widget = composition->widgets()[i];
            EXPECT_EQ(widget->placement().size(), c.box) << c.size.width();
            EXPECT_EQ(widget->placement().location(), c.places[i]) << c.size.width() << " " << i;
            EXPECT_TRUE(widget->enabled());
            EXPECT_EQ(widget->composition(), composition.get());
            if (widget->connection()) {
                EXPECT_EQ(widget->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
            }
        }
        EXPECT_EQ(composition->widgets()[2]->kind(), WidgetKind::dateTime);
        EXPECT_EQ(composition->widgets()[2]->alignable()->alignment(), WidgetAlignment::bottomTrailing);
    }
    // Look-ups by a set of ids keep the list order.
    const auto found = document->compositions({at(4)->id(), at(0)->id(), QUuid::createUuid()});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], at(0));
    EXPECT_EQ(found[1], at(4));
}

TEST_F(PortableSettingsLists, CopiesMadeTogetherNeverShareANameOrNumber) {
    const auto copies = document->duplicateCompositions({at(0)->id(), at(1)->id()});
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(document->compositions().size(), 5u);
    std::set<QString> names;
    std::set<std::int64_t> oscIds;
    for (const auto& c : document->compositions()) {
        names.insert(c->name());
        oscIds.insert(c->oscId());
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(oscIds, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(at(3)->name(), at(0)->name() + QStringLiteral(" Copy"));
    EXPECT_FALSE(at(3)->defaultForResolution());
    EXPECT_EQ(at(3)->resolution(), at(0)->resolution());
    EXPECT_TRUE(copies.count(at(3)->id()) && copies.count(at(4)->id()));
}

TEST_F(PortableSettingsLists, OneDefaultPerPixelSize) {
    const auto second = document->composition(document->addComposition(Resolution(1920, 1080)));
    const auto portrait = document->composition(document->addComposition(Resolution(1080, 1920)));
    document->setDefaultComposition(Resolution(1920, 1080), *second);
    EXPECT_TRUE(second->defaultForResolution());
    EXPECT_FALSE(at(1)->defaultForResolution());
    // Other sizes keep their marks.
    EXPECT_TRUE(at(0)->defaultForResolution());
    EXPECT_TRUE(portrait->defaultForResolution());
    document->activateDefaultComposition(Resolution(1920, 1080), CompositionChangeReason::resolutionChange);
    EXPECT_EQ(document->activeComposition(), second.get());
    // The activation is reported through the main queue; awaited here, so
    // the report lands in no later test.
    EXPECT_TRUE(test::spinUntil([&] { return !events.events().empty(); }));
}

TEST_F(PortableSettingsLists, RemovingTheActiveCompositionActivatesTheDefaultOfItsSizeOrNone) {
    // A second 1080p composition, made the default by reading one so marked.
    auto stored = at(1)->encode();
    stored["id"] = "11111111-2222-4333-8444-000000000042";
    stored["name"] = "Second 1080p";
    stored["oscId"] = 9;
    auto list = document->compositions();
    list.push_back(Composition::decode(stored, std::nullopt, document.get()));
    document->setCompositions(list);

    document->activateComposition(at(1)->id(), CompositionChangeReason::userSelection);
    document->removeCompositions({at(1)->id()});
    ASSERT_NE(document->activeComposition(), nullptr);
    EXPECT_EQ(document->activeComposition()->name(), QStringLiteral("Second 1080p"));
    auto events = posted();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.front().message.key, "EVENT_MESSAGE_COMPOSITION_ACTIVATED");

    // Removing one that is not active changes nothing else.
    const QUuid active = document->activeCompositionId();
    document->removeCompositions({at(0)->id()});
    EXPECT_EQ(document->activeCompositionId(), active);

    // No other default of that size: none is active.
    document->removeCompositions({active});
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "Deactivated composition (deleted)"));
    EXPECT_EQ(posted().front().message.key, "EVENT_MESSAGE_COMPOSITION_DEACTIVATED");
}

TEST_F(PortableSettingsLists, ActivationChoosesAKnownIdAndPostsOnlyWithAReason) {
    document->activateComposition(QUuid::createUuid(), CompositionChangeReason::oscAction);
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
    ASSERT_EQ(posted().size(), 1u);

    document->activateComposition(at(2)->id(), std::nullopt);
    EXPECT_EQ(document->activeComposition(), at(2).get());
    EXPECT_EQ(posted().size(), 1u);
    const std::string line = "Activated composition " + at(2)->name().toStdString() + " " +
                             at(2)->id().toString(QUuid::WithoutBraces).toStdString();
    const auto lines = test::appLines();
    EXPECT_TRUE(test::lastLineEndingWith(lines, line) ||
                test::lastLineEndingWith(lines, "Activated composition " + at(2)->name().toStdString() + " " +
                                                    at(2)->id().toString(QUuid::WithoutBraces).toUpper().toStdString()));

    document->activateDefaultComposition(Resolution(1280, 720), CompositionChangeReason::resolutionChange);
    EXPECT_EQ(document->activeComposition(), at(0).get());
    document->activateDefaultComposition(Resolution(800, 600), CompositionChangeReason::resolutionChange);
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
}

TEST_F(PortableSettingsLists, ListAssignmentsAlwaysSaveButNotifyOnlyOnNewOrder) {
    int changed = 0;
    QObject::connect(document.get(), &PortableSettings::compositionsChanged, [&] { ++changed; });
    document->setCompositions(document->compositions());
    EXPECT_EQ(changed, 0);
    document->moveCompositions({0}, 2);
    EXPECT_EQ(changed, 1);
    test::spinFor(PortableSettings::persistInterval + std::chrono::milliseconds(200));
    EXPECT_EQ(saves, 1);

    int active = 0;
    QObject::connect(document.get(), &PortableSettings::activeCompositionIdChanged, [&] { ++active; });
    document->setActiveCompositionId(PortableSettings::placeholderCompositionId());
    EXPECT_EQ(active, 0);
}

TEST_F(PortableSettingsLists, MovesAndSortsFollowTheStandardRules) {
    struct Case {
        std::vector<std::size_t> offsets;
        std::size_t to;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {{0}, 3, {1, 2, 0}}, {{2}, 0, {2, 0, 1}}, {{0, 2}, 1, {0, 2, 1}}, {{1}, 1, {0, 1, 2}}, {{0, 1}, 3, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        auto fresh = PortableSettings::makeDefault();
        std::vector<QUuid> before;
        for (const auto& comp : fresh->compositions()) before.push_back(comp->id());
        fresh->moveCompositions(c.offsets, c.to);
        std::vector<QUuid> expected;
        for (int i : c.expected) expected.push_back(before[std::size_t(i)]);
        std::vector<QUuid> after;
        for (const auto& comp : fresh->compositions()) after.push_back(comp->id());
        EXPECT_EQ(after, expected) << c.to;
    }
}

TEST_F(PortableSettingsLists, ConnectionsAreAddedEnabledCopiedAndSortedByNumberAwareNames) {
    auto first = document->addConnection(ConnectionKind::customOSC);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->enabled());
    EXPECT_EQ(first->portableSettings(), document.get());
    first->info().setName(QStringLiteral("Console 10"));
    auto second = document->addConnection(ConnectionKind::customOSC);
    second->info().setName(QStringLiteral("console 2"));
    auto third = document->addConnection(ConnectionKind::disguise);
    third->info().setName(QStringLiteral("Console 2"));

    const auto copies = document->duplicateConnections({first->id()});
    ASSERT_EQ(copies.size(), 1u);
    const auto copy = document->connections().back().connection;
    EXPECT_EQ(copy->info().name(), QStringLiteral("Console 10"));
    EXPECT_NE(copy->id(), first->id());

    document->sortConnectionsByName(true);
    std::vector<QString> names;
    for (const auto& e : document->connections()) names.push_back(e.connection->info().name());
    // The new show's own Eos connection sorts by its name too.
    EXPECT_EQ(names, (std::vector<QString>{"Console 2", "console 2", "Console 10", "Console 10", "Eos"}));
    EXPECT_EQ(document->connections()[2].connection, first); // stable among equal names

    // The stored order follows the list.
    const auto ids = document->encode().at("connections");
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.at(0), third->id().toString(QUuid::WithoutBraces).toUpper().toStdString());
}

// Full-width letters and digits sort as their ordinary forms.
TEST_F(PortableSettingsLists, TheNameSortIgnoresCharacterWidth) {
    document->removeConnections({document->connections().front().connection->id()});
    const QString wide = QString::fromUtf8("\xEF\xBC\xA4\xEF\xBD\x85\xEF\xBD\x93\xEF\xBD\x8B \xEF\xBC\x93"); // "Desk 3", full width
    for (const auto& name : {QStringLiteral("desk 10"), wide, QStringLiteral("Desk 2"), QStringLiteral("Desk 4")})
        document->addConnection(ConnectionKind::customOSC)->info().setName(name);
    document->sortConnectionsByName(true);
    std::vector<QString> names;
    for (const auto& e : document->connections()) names.push_back(e.connection->info().name());
    EXPECT_EQ(names, (std::vector<QString>{"Desk 2", wide, "Desk 4", "desk 10"}));
}

TEST_F(PortableSettingsLists, RemovedConnectionsLeaveTheListAndTheDocument) {
    // The new show's Eos connection goes first; its widgets show no connection then.
    const auto eos = document->connections().front().connection;
    document->removeConnections({eos->id()});
    for (const auto& composition : document->compositions())
        for (const auto& widget : composition->widgets())
            if (widget->connection()) {
                EXPECT_EQ(widget->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
            }
    auto kept = document->addConnection(ConnectionKind::customOSC);
    auto removed = document->addConnection(ConnectionKind::disguise);
    document->removeConnections({removed->id(), QUuid::createUuid()});
    ASSERT_EQ(document->connections().size(), 1u);
    EXPECT_EQ(document->connections().front().connection, kept);
    EXPECT_EQ(removed->portableSettings(), nullptr);
    EXPECT_EQ(kept->portableSettings(), document.get());
    EXPECT_TRUE(document->encode().at("disguiseConnections").empty());
    // Nothing of the list is removed for ids it does not hold.
    document->removeConnections({QUuid::createUuid()});
    EXPECT_EQ(document->connections().size(), 1u);
}

TEST_F(PortableSettingsLists, StatusColourSummarisesEnabledConnections) {
    using S = ConnectionStatus;
    struct Case {
        const char* name;
        std::vector<std::pair<bool, S>> connections;
        std::optional<QColor> expected;
    };
    const std::vector<Case> cases{
        {"none", {}, std::nullopt},
        {"all disabled", {{false, S::disconnected()}, {false, S::connected()}}, std::nullopt},
        {"listening and connected", {{true, S::listening()}, {true, S::connected()}}, QColor(Qt::green)},
        {"one initialized", {{true, S::connected()}, {true, S::initialized()}}, QColor(Qt::red)},
        {"connected with errors", {{true, S::connectedErrors()}}, QColor(Qt::red)},
        {"disabled status while enabled", {{true, S::disabled()}}, QColor(Qt::red)},
        {"disconnected one is off", {{false, S::disconnected()}, {true, S::listening()}}, QColor(Qt::green)},
    };
    for (const auto& c : cases) {
        auto fresh = PortableSettings::makeDefault();
        fresh->setNetworkModel(&network);
        for (const auto& [enabled, status] : c.connections) {
            auto connection = fresh->addConnection(ConnectionKind::customOSC);
            connection->setEnabled(enabled);
            connection->info().setStatus(status);
        }
        EXPECT_EQ(fresh->connectionsStatusColor(), c.expected) << c.name;
    }
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

TEST(PortableSettingsApply, TakesOverTheOtherShowsObjectsAndKeepsItsOwnId) {
    auto document = PortableSettings::makeDefault();
    auto other = PortableSettings::makeDefault();
    NetworkModel network;
    other->setNetworkModel(&network);
    auto connection = other->addConnection(ConnectionKind::customOSC);
    const auto composition = other->compositions().front();
    const QUuid ownId = document->id();
    document->setLoadingShow(true);
    document->apply(*other);
    document->setLoadingShow(false);
    EXPECT_EQ(document->id(), ownId);
    ASSERT_EQ(document->connections().size(), 2u);
    EXPECT_EQ(document->connections().back().connection, connection);
    EXPECT_EQ(connection->portableSettings(), document.get());
    EXPECT_EQ(document->compositions().front(), composition);
    EXPECT_EQ(composition->portableSettings(), static_cast<WidgetDocument*>(document.get()));
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
}

} // namespace
} // namespace kestrin

#include "models/settings/ActionsSettingsTarget.h"

namespace kestrin {
namespace {

// Records what reaches the processors.
struct RecordingActionsTarget : ActionsSettingsTarget {
    std::vector<std::optional<std::int64_t>> ids;
    std::vector<std::vector<MIDIActionsMap>> maps;
    std::vector<bool> capturing;
    std::vector<TimecodeActionsSettings> timecode;
    void applyOSCActionsId(std::optional<std::int64_t> actionsId) override { ids.push_back(actionsId); }
    void applyMIDIMaps(const std::vector<MIDIActionsMap>& m) override { maps.push_back(m); }
    void applyMIDICapturing(bool on) override { capturing.push_back(on); }
    void applyTimecodeActions(const TimecodeActionsSettings& settings) override { timecode.push_back(settings); }
};

TEST(PortableSettingsActionsChanges, EachKindOfEditReachesItsProcessorOnceQuietThenSaves) {
    using namespace std::chrono_literals;
    auto document = PortableSettings::makeDefault();
    RecordingActionsTarget target;
    document->setActionsSettingsTarget(&target);
    int saves = 0;
    document->setSaveHandler([&] { ++saves; });

    // Five quick edits of one kind: one hand-over, with the last value.
    for (int delay = 1; delay <= 5; ++delay) {
        ActionsSettings edited = document->actions();
        edited.timecodeStartDelay = delay * 1000;
        document->setActions(std::move(edited));
    }
    ActionsSettings edited = document->actions();
    edited.useOSCActionsId = true;
    edited.oscActionsId = 42;
    edited.timecodeRanges.emplace_back(); // a range's label alone would not count; a new range does
    document->setActions(edited);
    test::spinFor(100ms);
    EXPECT_TRUE(target.ids.empty() && target.timecode.empty()) << "not before the edits are quiet";
    ASSERT_TRUE(test::spinUntil([&] { return !target.ids.empty() && !target.timecode.empty(); }, 2s));
    test::spinFor(PortableSettings::actionsChangeInterval);
    EXPECT_EQ(target.ids, (std::vector<std::optional<std::int64_t>>{42}));
    ASSERT_EQ(target.timecode.size(), 1u);
    EXPECT_EQ(target.timecode[0].startDelay, 5000);
    EXPECT_EQ(target.timecode[0].ranges.size(), 1u);
    EXPECT_TRUE(target.maps.empty());
    ASSERT_TRUE(test::spinUntil([&] { return saves == 1; }, 2s));

    // Only the label of a range: nothing to hand over and nothing saved by
    // itself; the next save of the show carries it.
    edited = document->actions();
    edited.timecodeRanges[0].label = QStringLiteral("Act 2");
    document->setActions(edited);
    test::spinFor(PortableSettings::actionsChangeInterval + PortableSettings::persistInterval + 200ms);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(target.timecode.size(), 1u);
    EXPECT_EQ(document->actions().encode()["timecodeRanges"][0]["label"], "Act 2");

    // While a show loads nothing is handed over or saved.
    document->setLoadingShow(true);
    edited = document->actions();
    edited.oscActionsId = 43;
    document->setActions(edited);
    test::spinFor(PortableSettings::actionsChangeInterval + PortableSettings::persistInterval + 200ms);
    EXPECT_EQ(target.ids.size(), 1u);
    document->setLoadingShow(false);
}

// The start behaviour is never stored, yet an edit of it alone still
// changes what the running timecode actions do.
TEST(PortableSettingsActionsChanges, AnEditOfTheTimecodeStartBehaviourAloneReachesTheProcessor) {
    using namespace std::chrono_literals;
    auto document = PortableSettings::makeDefault();
    RecordingActionsTarget target;
    document->setActionsSettingsTarget(&target);
    document->editActions([](ActionsSettings& a) { a.timecodeStart = TimecodeStart::stop; });
    EXPECT_EQ(document->actions().timecodeStart, TimecodeStart::stop);
    ASSERT_TRUE(test::spinUntil([&] { return !target.timecode.empty(); }, 2s));
    EXPECT_EQ(target.timecode.back().start, TimecodeStart::stop);
    EXPECT_FALSE(document->encode().at("actions").contains("timecodeStart"));
}

TEST(PortableSettingsActionsChanges, ALearningMapTakesTheNextMessageOfItsCommand) {
    using namespace std::chrono_literals;
    auto document = PortableSettings::makeDefault();
    RecordingActionsTarget target;
    document->setActionsSettingsTarget(&target);
    ActionsSettings edited = document->actions();
    auto& toggle = edited.midiMaps.at(2);
    ASSERT_EQ(toggle.target, ActionsTarget::toggleRecord);
    toggle.command = MSCCommand::go;
    toggle.capturing = true;
    document->setActions(edited);
    EXPECT_EQ(target.capturing, std::vector<bool>{true}) << "learning starts at once";

    // Another command, or no data: still learning.
    document->applyCapturedMSC({1, 1, MSCCommand::stop, std::vector<std::uint8_t>{0x01}});
    document->applyCapturedMSC({1, 1, MSCCommand::go, std::nullopt});
    EXPECT_TRUE(document->actions().midiMaps.at(2).capturing);

    document->applyCapturedMSC({1, 1, MSCCommand::go, std::vector<std::uint8_t>{0x0A, 0x1B}});
    EXPECT_FALSE(document->actions().midiMaps.at(2).capturing);
    EXPECT_EQ(document->actions().midiMaps.at(2).dataString, QStringLiteral("0a1b"));
    EXPECT_EQ(target.capturing, (std::vector<bool>{true, false}));
    ASSERT_TRUE(test::spinUntil([&] { return !target.maps.empty(); }, 2s));
    EXPECT_EQ(target.maps.back().at(2).dataString, QStringLiteral("0a1b"));
}

TEST(PortableSettingsActionsChanges, ActionsSourceEditReachesTheNetworkModelOnlyWhenNoShowLoads) {
    auto document = PortableSettings::makeDefault();
    const std::shared_ptr<ActionsConnection> source = makeOSCActionsConnection();
    document->setLoadingShow(true);
    document->setActionsConnections({source});
    document->setLoadingShow(false);
    int saves = 0;
    document->setSaveHandler([&] { ++saves; });
    document->setLoadingShow(true);
    document->scheduleActionsConnectionChange(source);
    document->setLoadingShow(false);
    test::spinFor(PortableSettings::persistInterval + std::chrono::milliseconds(200));
    EXPECT_EQ(saves, 0);
    // No network model wired: the save is still scheduled.
    document->scheduleActionsConnectionChange(source);
    test::spinFor(PortableSettings::persistInterval + std::chrono::milliseconds(200));
    EXPECT_EQ(saves, 1);
}

} // namespace
} // namespace kestrin
