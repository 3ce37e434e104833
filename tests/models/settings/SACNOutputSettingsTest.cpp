// The sACN status output's settings as the show document keeps them: their
// defaults, their stored object, and the one debounced hand-on per burst.
#include "models/network/ConnectionDocument.h"
#include "models/network/services/SACNOutputConnection.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Json = stored::Json;

// Shared by the new show and the decoded document, so both are held to the same values. The status
// is initialized although enabled is false: a default output differs here from one whose stored
// object says enabled false, which decodes to disabled.
void expectDefaults(const SACNOutputConnection& output) {
    EXPECT_FALSE(output.enabled());
    EXPECT_EQ(output.interface(), QString());
    EXPECT_EQ(output.universeNumber(), 901);
    EXPECT_EQ(output.priority(), 90);
    EXPECT_TRUE(output.perSlotPriority());
    EXPECT_EQ(output.status(), ConnectionStatus::initialized());
}

TEST(SACNOutputSettings, ANewShowAndADocumentWithoutTheOutputHaveTheDefaults) {
    PortableSettings fresh;
    expectDefaults(fresh.sACNOutputConnection());
    // The back pointer has to name the document that holds the output, after construction as well
    // as after decode. A pointer set on a temporary and then carried along would fail the second
    // check below.
    EXPECT_EQ(fresh.sACNOutputConnection().portableSettings(), &fresh);

    Json stored = fresh.encode();
    // The dumped text is compared, not the parsed members, because that pins the key order too.
    // Sorted keys would put perSlotPriority ahead of priority and universeNumber and fail.
    EXPECT_EQ(stored.at("sACNConnection").dump(),
              R"({"enabled":false,"interface":"","universeNumber":901,"priority":90,"perSlotPriority":true})");
    // Leaving out the whole object is accepted and gives the defaults. Leaving out a single member
    // of it is an error, as the mistyped-member test shows.
    stored.erase("sACNConnection");
    const auto read = PortableSettings::decode(stored);
    expectDefaults(read->sACNOutputConnection());
    EXPECT_EQ(read->sACNOutputConnection().portableSettings(), read.get());
}

TEST(SACNOutputSettings, TheStoredObjectComesBackAndWritesTheSameKeysInOrder) {
    PortableSettings document;
    auto& output = document.sACNOutputConnection();
    // Each value differs from its default, so a member that encode or decode drops would come back
    // as the default and be noticed.
    output.setEnabled(true);
    output.setInterface("eth1");
    output.setUniverseNumber(4001);
    output.setPriority(120);
    output.setPerSlotPriority(false);
    const Json written = document.encode();
    const std::string object = written.at("sACNConnection").dump();
    EXPECT_EQ(object,
              R"({"enabled":true,"interface":"eth1","universeNumber":4001,"priority":120,"perSlotPriority":false})");

    const auto read = PortableSettings::decode(written);
    const auto& back = read->sACNOutputConnection();
    EXPECT_TRUE(back.enabled());
    EXPECT_EQ(back.interface(), "eth1");
    EXPECT_EQ(back.universeNumber(), 4001);
    EXPECT_EQ(back.priority(), 120);
    EXPECT_FALSE(back.perSlotPriority());
    EXPECT_EQ(back.status(), ConnectionStatus::initialized()) << "an enabled output waits for its start";
    // Encoding the decoded document again must give the same text, so a load followed by a save
    // leaves this object unchanged.
    EXPECT_EQ(read->encode().at("sACNConnection").dump(), object);

    // On decode the status follows the stored flag: enabled true gave initialized above, and the
    // same object with false gives disabled.
    Json disabled = written;
    disabled["sACNConnection"]["enabled"] = false;
    EXPECT_EQ(PortableSettings::decode(disabled)->sACNOutputConnection().status(), ConnectionStatus::disabled());
}

TEST(SACNOutputSettings, AMissingOrMistypedMemberFailsTheWholeDocument) {
    PortableSettings document;
    const Json good = document.encode();
    // Near misses that a lenient reader would convert: 1 for a bool, null for an empty name, "901"
    // or 9.5 for an integer, true for a number. Each one has to be refused, not coerced.
    const std::vector<std::pair<const char*, Json>> mistyped{
        {"enabled", 1},         {"interface", Json()},    {"universeNumber", "901"},
        {"universeNumber", 9.5}, {"priority", true},       {"perSlotPriority", "yes"},
    };
    for (const char* member : {"enabled", "interface", "universeNumber", "priority", "perSlotPriority"}) {
        // A fresh copy of the good document each time, so the one removed member is the sole cause
        // of the throw.
        Json stored = good;
        stored["sACNConnection"].erase(member);
        EXPECT_THROW(PortableSettings::decode(stored), StoredValueError) << "without " << member;
    }
    for (const auto& [member, value] : mistyped) {
        Json stored = good;
        stored["sACNConnection"][member] = value;
        EXPECT_THROW(PortableSettings::decode(stored), StoredValueError) << member << " = " << value.dump();
    }
    // A present key of the wrong type is not treated like an absent one: the defaults stand in for
    // a missing object, not for an array.
    Json notAnObject = good;
    notAnObject["sACNConnection"] = Json::array();
    EXPECT_THROW(PortableSettings::decode(notAnObject), StoredValueError);
}

// Records each hand-on of the output: when, and the universe it carried.
class RecordingDocument : public ConnectionDocument {
public:
    // Keeps a reference, so the output has to outlive this document's use of it.
    explicit RecordingDocument(SACNOutputConnection& output) : output_(output) {}
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> applied;

    const std::vector<EquatableConnection>& connections() const override { return list_; }
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override { return actions_; }
    SACNOutputConnection& sACNOutputConnection() override { return output_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return std::nullopt; }
    QString deviceName() const override { return {}; }
    bool loadingShow() const override { return false; }
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>&) override {}
    void reconfigureWidgets(const QUuid&) override {}
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>&,
                             void (NetworkModel::*)(const std::shared_ptr<ConnectionBase>&)) override {}
    void scheduleSave(bool, bool) override {}
    // Reads the universe when the hand-on arrives, not when the edit was made. That is how the
    // burst test can tell which value was current at that moment.
    void applySACNOutputConnectionChange() override {
        applied.emplace_back(std::chrono::steady_clock::now(), output_.universeNumber());
    }

private:
    SACNOutputConnection& output_;
    std::vector<EquatableConnection> list_;
    std::vector<std::shared_ptr<ActionsConnection>> actions_;
};

// Ties a free-standing output to the recording document through setPortableSettings, so hand-ons
// can be observed without a real show document. The document binds to the output in its
// initializer, hence the order of the two members. The counter tracks universeNumberChanged alone,
// not the other change signals.
class SACNOutputChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        output.setPortableSettings(&document);
        QObject::connect(&output, &SACNOutputConnection::universeNumberChanged, [this] { ++notified; });
    }

    SACNOutputConnection output;
    RecordingDocument document{output};
    int notified = 0;
};

TEST_F(SACNOutputChangeTest, ABurstOfEditsIsHandedOnOnceWithTheLastValue) {
    std::chrono::steady_clock::time_point lastEdit;
    // The edits are 50 ms apart, shorter than the quiet time, so each one has to restart the wait.
    // The time is taken after the setter returns, which makes the measured gap slightly shorter
    // than the real one.
    for (const std::int64_t universe : {902, 903, 904}) {
        output.setUniverseNumber(universe);
        lastEdit = std::chrono::steady_clock::now();
        test::spinFor(50ms);
    }
    // The change signal is not debounced: three edits give three signals at once, while the
    // document has heard nothing yet.
    EXPECT_EQ(notified, 3);
    EXPECT_TRUE(document.applied.empty()) << "nothing is handed on before the burst is quiet";
    ASSERT_TRUE(test::spinUntil([&] { return !document.applied.empty(); }));
    // Keeps the event loop running well past the first hand-on, so that a second one from the same
    // burst would still be recorded before the count is checked.
    test::spinFor(600ms);
    ASSERT_EQ(document.applied.size(), 1u);
    EXPECT_EQ(document.applied[0].second, 904);
    // The gap is measured from the last edit, 904. A wait counted from the first edit, 902, would
    // have begun about 100 ms earlier and end too soon.
    EXPECT_GE(document.applied[0].first - lastEdit, 290ms);
}

TEST_F(SACNOutputChangeTest, EqualValuesAndStatusChangesNeverReachTheDocument) {
    // Each setter gets the value the output already has, so none of these calls counts as an edit.
    output.setEnabled(false);
    output.setInterface(QString());
    output.setUniverseNumber(901);
    output.setPriority(90);
    output.setPerSlotPriority(true);
    int statuses = 0;
    QObject::connect(&output, &SACNOutputConnection::statusChanged, [&] { ++statuses; });
    // Four calls, two signals: a repeated status is dropped, and the two disconnected values are
    // equal because their reasons have the same text.
    output.setStatus(ConnectionStatus::listening());
    output.setStatus(ConnectionStatus::listening());
    output.setStatus(ConnectionStatus::disconnected(QStringLiteral("No route")));
    output.setStatus(ConnectionStatus::disconnected(QStringLiteral("No route")));
    EXPECT_EQ(statuses, 2);
    // Longer than the quiet time, so a hand-on started by any call above would have arrived before
    // the checks.
    test::spinFor(600ms);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(document.applied.empty());
}

TEST(SACNOutputSettings, AnEditReachesTheSaveUnlessAShowIsLoading) {
    PortableSettings document;
    int saves = 0;
    document.setSaveHandler([&] { ++saves; });
    document.setLoadingShow(true);
    document.sACNOutputConnection().setPriority(100);
    // The loading flag has to stay set until the debounced hand-on has come and gone. Clearing it
    // right after the edit would let the delayed change arrive outside the load and cause a save.
    test::spinFor(1000ms);
    document.setLoadingShow(false);
    EXPECT_EQ(saves, 0);

    // Uses 101 because the priority is already 100 from the edit during loading, and setting an
    // equal value would start nothing.
    document.sACNOutputConnection().setPriority(101);
    EXPECT_TRUE(test::spinUntil([&] { return saves == 1; }));
}

TEST(SACNOutputSettings, ADocumentTakenOverKeepsTheOneOutputObjectWithItsSettings) {
    PortableSettings document;
    // Holds the address and a signal connection from before the takeover. Both stay good only if
    // apply copies the values into the existing object instead of replacing it.
    SACNOutputConnection* held = &document.sACNOutputConnection();
    int shown = 0;
    QObject::connect(held, &SACNOutputConnection::enabledChanged, [&] { ++shown; });
    PortableSettings other;
    other.sACNOutputConnection().setEnabled(true);
    other.sACNOutputConnection().setUniverseNumber(77);
    document.apply(other);
    EXPECT_EQ(&document.sACNOutputConnection(), held);
    EXPECT_TRUE(held->enabled());
    EXPECT_EQ(held->universeNumber(), 77);
    // The copy goes through change notification: enabled moves from false to true, so the listener
    // hears it once.
    EXPECT_EQ(shown, 1);
    // The settings come from the other document, but the back pointer must not be copied with
    // them.
    EXPECT_EQ(held->portableSettings(), &document);
}

TEST(SACNOutputSettings, TheInterfaceLabelIsTheNameOrTheDefaultLabel) {
    SACNOutputConnection output;
    EXPECT_EQ(output.interfaceLabel(),
              LocalizedStringResource::plain("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL").resolved());
    // If the label's text were missing and resolved to nothing, the comparison above could pass
    // with two empty strings. This check rules that out.
    EXPECT_FALSE(output.interfaceLabel().isEmpty());
    output.setInterface("en0");
    EXPECT_EQ(output.interfaceLabel(), "en0");
}

} // namespace
} // namespace kestrin
