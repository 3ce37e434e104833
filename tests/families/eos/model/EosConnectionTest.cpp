#include "families/eos/model/EosConnection.h"

#include "families/eos/model/EosTestSupport.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using C = CuePhotoFileNameComponent;
using test::CountingDocument;

std::vector<std::int64_t> triggerLists(const EosConnection& connection) {
    std::vector<std::int64_t> lists;
    for (const auto& t : connection.cuePhotoCueListTriggers()) lists.push_back(t->cueList());
    return lists;
}

TEST(EosConnection, NewConnectionHasTheDefaultsAndIsRegistered) {
    const auto connection = makeEosConnection();
    EXPECT_FALSE(connection->enabled());
    // Both links read disabled, and the record says cue photos are off.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(connection->info().controlStatus(), ConnectionStatus::disabled());
    EXPECT_EQ(connection->info().cuePhotoEnabled(), std::optional<bool>(false));
    EXPECT_EQ(connection->info().controlStatusLabel().key, "CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL");
    EXPECT_EQ(connection->hostname(), QStringLiteral("10.101.90.1"));
    EXPECT_EQ(connection->method(), EosConnection::Method::tcpRfrEmulation);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::slip);
    EXPECT_EQ(connection->cueLists(), std::vector<std::int64_t>{1});
    EXPECT_EQ(connection->cueListsString(), QStringLiteral("1"));
    EXPECT_EQ(connection->cuePhotoFileNameComponents(), defaultCuePhotoFileNameComponents());
    ASSERT_EQ(triggerLists(*connection), std::vector<std::int64_t>{1});
    EXPECT_EQ(connection->cuePhotoCueListTriggers()[0]->connection().get(), connection.get());
    EXPECT_EQ(connection->info().connection().get(), connection.get());
    EXPECT_EQ(EosConnection::mainPort(EosConnection::Method::tcpRfrEmulation), 3036);
    EXPECT_EQ(EosConnection::mainPort(EosConnection::Method::tcpThirdParty), 3037);
    EXPECT_EQ(EosConnection::mainFraming(EosConnection::Method::tcpRfrEmulation), OSCStreamFraming::plh);
    EXPECT_EQ(EosConnection::mainFraming(EosConnection::Method::tcpThirdParty), OSCStreamFraming::slip);
    const auto made = ConnectionTypeRegistry::make(ConnectionKind::eos);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind(), ConnectionKind::eos);
}

TEST(EosConnection, CueListTextDecidesTheListsAndTheirTriggers) {
    const auto connection = makeEosConnection();
    connection->setCueListsString(QStringLiteral("3"));
    auto three = connection->cuePhotoTrigger(3);
    ASSERT_NE(three, nullptr);
    three->setOnExecute(true);

    connection->setCueListsString(QStringLiteral("3, 1, 3 2"));
    EXPECT_EQ(connection->cueLists(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(connection->cueListsString(), QStringLiteral("3, 1, 3 2"));
    EXPECT_EQ(triggerLists(*connection), (std::vector<std::int64_t>{1, 2, 3}));
    // The trigger of 3 kept its identity and flags.
    EXPECT_EQ(connection->cuePhotoTrigger(3), three);
    EXPECT_TRUE(three->onExecute());
    EXPECT_FALSE(connection->cuePhotoTrigger(1)->onExecute());
    EXPECT_EQ(connection->cuePhotoTrigger(2)->connection().get(), connection.get());

    connection->setCueListsString(QStringLiteral("5-8 99999999999999999999"));
    EXPECT_EQ(connection->cueLists(), (std::vector<std::int64_t>{5, 8}));
    EXPECT_EQ(triggerLists(*connection), (std::vector<std::int64_t>{5, 8}));
    connection->setCueListsString(QString());
    EXPECT_TRUE(connection->cueLists().empty());
    EXPECT_TRUE(connection->cuePhotoCueListTriggers().empty());
}

TEST(EosConnection, EditsReachTheDocumentOnceAfterTheQuietTime) {
    CountingDocument document;
    const auto connection = makeEosConnection();
    connection->setPortableSettings(&document);
    connection->setCuePhotoEnabled(true);
    EXPECT_EQ(connection->info().cuePhotoEnabled(), std::optional<bool>(true));
    connection->setHostname(QStringLiteral("192.0.2.2"));
    connection->setCueListsString(QStringLiteral("1 2"));
    EXPECT_EQ(document.applied, 0);
    ASSERT_TRUE(test::spinUntil([&] { return document.applied > 0; }, 2000ms));
    test::spinFor(400ms);
    EXPECT_EQ(document.applied, 1);

    // The same values again deliver nothing.
    connection->setCuePhotoEnabled(true);
    connection->setCueListsString(QStringLiteral("1 2"));
    connection->setHostname(QStringLiteral("192.0.2.2"));
    test::spinFor(500ms);
    EXPECT_EQ(document.applied, 1);
}

// Both links dial the host: a host that is empty (or only blanks) has a
// reason the handler shows; it is stored as typed.
TEST(EosConnection, AnEmptyHostHasItsReasonAndIsStoredAsTyped) {
    CountingDocument document;
    const auto connection = makeEosConnection();
    connection->setPortableSettings(&document);
    for (const QString& host : {QString(), QStringLiteral("  ")}) {
        const auto refusal = connection->hostnameRefusal(host);
        ASSERT_TRUE(refusal) << host.toStdString();
        EXPECT_EQ(refusal->key, "CONNECTION_EOS_HOST_EMPTY_ERROR");
        connection->setHostname(host);
        EXPECT_EQ(connection->hostname(), host);
    }
    EXPECT_FALSE(connection->hostnameRefusal(QStringLiteral("console.local")));
    connection->setHostname(QStringLiteral("console.local"));
    test::spinFor(ConnectionBase::interactionInterval + 200ms);
    EXPECT_EQ(document.applied, 1);

    // A show that holds one keeps it as it was; the handler will not dial it.
    auto json = makeEosConnection()->encode();
    json["hostname"] = "";
    EXPECT_EQ(EosConnection::decode(json)->hostname(), QString());
}

TEST(EosConnection, ATriggerEditAsksTheDocumentForASaveAloneAtOnce) {
    const auto connection = makeEosConnection();
    const auto trigger = connection->cuePhotoTrigger(1);
    ASSERT_TRUE(trigger);
    trigger->setOnExecute(true); // no document yet: nothing to save, nothing breaks

    CountingDocument document;
    connection->setPortableSettings(&document);
    trigger->setOnExecute(true);
    EXPECT_EQ(document.saves, 0) << "an unchanged flag saves nothing";
    trigger->setOnStomp(false);
    EXPECT_EQ(document.saves, 1);
    trigger->setCueList(3);
    EXPECT_EQ(document.saves, 2);

    // A trigger made for a new cue list is linked too.
    connection->setCueListsString(QStringLiteral("3 4"));
    const auto added = connection->cuePhotoTrigger(4);
    ASSERT_TRUE(added);
    const int saves = document.saves;
    added->setOnComplete(false);
    EXPECT_EQ(document.saves, saves + 1);
    test::spinFor(500ms);
    // The cue-list edit is the one debounced delivery; the flags restart nothing.
    EXPECT_EQ(document.applied, 1);
}

TEST(EosConnection, StoredFormRoundTripsWithItsKeysInOrder) {
    const auto connection = makeEosConnection();
    connection->info().setName(QStringLiteral("Main console"));
    connection->setEnabled(true);
    connection->setMethod(EosConnection::Method::tcpThirdParty);
    connection->setStreamFraming(OSCStreamFraming::plh);
    connection->setCueListsString(QStringLiteral("2 4"));
    connection->setCuePhotoEnabled(true);
    connection->appendCuePhotoFileNameComponent(C::qTitle);
    const auto json = connection->encode();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method", "streamFraming",
                                              "cueLists", "cuePhotoEnabled", "cuePhotoFileNameComponents",
                                              "cuePhotoCueListTriggers"}));
    EXPECT_EQ(json["method"], 2);

    const auto read = EosConnection::decode(json);
    EXPECT_EQ(read->id(), connection->id());
    EXPECT_EQ(read->info().name(), QStringLiteral("Main console"));
    EXPECT_TRUE(read->enabled());
    EXPECT_EQ(read->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(read->method(), EosConnection::Method::tcpThirdParty);
    EXPECT_EQ(read->streamFraming(), OSCStreamFraming::plh);
    EXPECT_EQ(read->cueLists(), (std::vector<std::int64_t>{2, 4}));
    EXPECT_EQ(read->cueListsString(), QStringLiteral("2,4"));
    EXPECT_TRUE(read->cuePhotoEnabled());
    EXPECT_EQ(read->info().cuePhotoEnabled(), std::optional<bool>(true));
    EXPECT_EQ(read->cuePhotoFileNameComponents().back(), C::qTitle);
    EXPECT_EQ(read->encode(), json);
    EXPECT_EQ(read->cuePhotoCueListTriggers()[0]->connection().get(), read.get());
}

// A connection as a saved show holds it, every member off its default: read
// and written again, the same bytes.
TEST(EosConnection, AStoredConnectionIsWrittenBackByteForByte) {
    const std::string stored =
        R"({"id":"0A1B2C3D-0000-4000-8000-0000000000E1","name":"Desk \u00e9 \"B\"","enabled":true,)"
        R"("interface":"en-kt0","hostname":"192.0.2.7","method":2,"streamFraming":0,"cueLists":[9,2,5],)"
        R"("cuePhotoEnabled":true,"cuePhotoFileNameComponents":[14,8,13,1],)"
        R"("cuePhotoCueListTriggers":[{"id":"0A1B2C3D-0000-4000-8000-0000000000C1","cueList":5,)"
        R"("onExecute":true,"onComplete":false,"onStomp":false},{"id":"0A1B2C3D-0000-4000-8000-0000000000C2",)"
        R"("cueList":5,"onExecute":false,"onComplete":false,"onStomp":true}]})";
    const auto read = EosConnection::decode(stored::Json::parse(stored));
    EXPECT_EQ(read->encode().dump(), stored::Json::parse(stored).dump());
    EXPECT_EQ(read->cueListsString(), QStringLiteral("9,2,5"));
}

TEST(EosConnection, StoredFormDefaultsAndRefusals) {
    auto json = makeEosConnection()->encode();
    json.erase("cuePhotoEnabled");
    json.erase("cuePhotoCueListTriggers");
    json["cueLists"] = {4, 2};
    json["cuePhotoFileNameComponents"] = {0, 1, 15, 10};
    const auto read = EosConnection::decode(json);
    EXPECT_FALSE(read->cuePhotoEnabled());
    EXPECT_EQ(read->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(triggerLists(*read), (std::vector<std::int64_t>{4, 2}));
    EXPECT_TRUE(read->cuePhotoTrigger(4)->onComplete());
    EXPECT_EQ(read->cueListsString(), QStringLiteral("4,2"));
    EXPECT_EQ(read->cuePhotoFileNameComponents(), (std::vector<C>{C::showName, C::delimiterSpace}));

    for (const std::int64_t method : {0, 1, 3}) {
        json["method"] = method;
        EXPECT_EQ(EosConnection::decode(json)->method(), EosConnection::Method::tcpRfrEmulation) << method;
    }
    auto empty = json;
    empty["cuePhotoFileNameComponents"] = stored::Json::array();
    empty["cuePhotoCueListTriggers"] = stored::Json::array();
    EXPECT_TRUE(EosConnection::decode(empty)->cuePhotoFileNameComponents().empty());
    EXPECT_TRUE(EosConnection::decode(empty)->cuePhotoCueListTriggers().empty());

    for (const char* key : {"id", "name", "enabled", "interface", "hostname", "method", "streamFraming", "cueLists"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(EosConnection::decode(missing), StoredValueError) << key;
    }
    auto repeated = json;
    repeated["cueLists"] = {1, 1};
    EXPECT_THROW(EosConnection::decode(repeated), StoredValueError);
    auto badTrigger = makeEosConnection()->encode();
    badTrigger["cuePhotoCueListTriggers"][0].erase("onStomp");
    EXPECT_THROW(EosConnection::decode(badTrigger), StoredValueError);
}

TEST(EosConnection, DuplicateIsDisabledWithFreshIdentities) {
    const auto source = makeEosConnection();
    source->info().setName(QStringLiteral("FOH"));
    source->setEnabled(true);
    source->setCueListsString(QStringLiteral("1 7"));
    const auto copy = ConnectionTypeRegistry::duplicate(*source);
    ASSERT_NE(copy, nullptr);
    const auto* eos = dynamic_cast<EosConnection*>(copy.get());
    ASSERT_NE(eos, nullptr);
    EXPECT_FALSE(eos->enabled());
    EXPECT_EQ(eos->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(eos->info().controlStatus(), ConnectionStatus::disabled());
    EXPECT_NE(eos->id(), source->id());
    EXPECT_EQ(eos->info().name(), QStringLiteral("FOH"));
    EXPECT_EQ(eos->cueListsString(), QStringLiteral("1 7"));
    ASSERT_EQ(triggerLists(*eos), (std::vector<std::int64_t>{1, 7}));
    EXPECT_NE(eos->cuePhotoCueListTriggers()[1]->id(), source->cuePhotoCueListTriggers()[1]->id());
    EXPECT_EQ(eos->cuePhotoCueListTriggers()[1]->connection().get(), eos);
}

TEST(EosConnection, CuePhotoNameNeedsADocumentAndCarriesTheConnectionName) {
    CountingDocument document;
    const auto connection = makeEosConnection();
    connection->info().setName(QStringLiteral("Eos A"));
    connection->setCuePhotoFileNameComponents({C::connectionName, C::delimiterSpace, C::cueNumber});
    const CuePhotoNameSource show{QStringLiteral("Gala"), std::nullopt, {}};
    const auto now = QDateTime::currentDateTime();
    EXPECT_EQ(connection->cuePhotoFileName(show, 1, QStringLiteral("12"), CuePhotoCueListTrigger::Action::execute, now),
              QString());
    connection->setPortableSettings(&document);
    EXPECT_EQ(connection->cuePhotoFileName(show, 1, QStringLiteral("12"), CuePhotoCueListTrigger::Action::execute, now),
              QStringLiteral("Eos A 12"));
}

TEST(EosConnection, CuePhotoRequestFollowsTheFirstTriggerOfTheList) {
    using Action = CuePhotoCueListTrigger::Action;
    CountingDocument document;
    const auto connection = makeEosConnection();
    connection->setPortableSettings(&document);
    connection->setCuePhotoFileNameComponents({C::listNumber, C::delimiterHyphen, C::cueNumber});
    // A second trigger for list 1 that would fire on execute is never consulted.
    auto triggers = connection->cuePhotoCueListTriggers();
    auto second = std::make_shared<CuePhotoCueListTrigger>(1);
    second->setOnExecute(true);
    triggers.push_back(second);
    connection->setCuePhotoCueListTriggers(triggers);
    const CuePhotoNameSource show{QStringLiteral("Gala"), std::nullopt, {}};
    const auto at = QDateTime::currentDateTime();

    EXPECT_EQ(connection->cuePhotoRequest(show, 1, QStringLiteral("12"), Action::complete, at), std::nullopt)
        << "cue photos are off";
    connection->setCuePhotoEnabled(true);
    EXPECT_EQ(connection->cuePhotoRequest(show, 1, QStringLiteral("12"), Action::execute, at), std::nullopt);
    EXPECT_EQ(connection->cuePhotoRequest(show, 2, QStringLiteral("12"), Action::complete, at), std::nullopt)
        << "list 2 has no trigger";
    const auto request = connection->cuePhotoRequest(show, 1, QStringLiteral("12"), Action::complete, at);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fileName, QStringLiteral("1-12"));
    EXPECT_EQ(request->description, QStringLiteral("1 / 12 Complete"));
    CuePhotoTags expected;
    expected.cueNumber = QStringLiteral("12");
    expected.cueScope = {QStringLiteral("1")};
    expected.cueTrigger = Action::complete;
    expected.captureTime = at;
    EXPECT_EQ(request->tags, expected);
}

} // namespace
} // namespace kestrin
