#include "families/eos/model/EosDiscovery.h"

#include "families/eos/model/EosTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace eos_discovery_test {
namespace {

using namespace EosDiscovery;
using Method = EosConnection::Method;

OSCArgument s(std::string text) { return OSCArgument(std::move(text)); }
OSCArgument i(std::int32_t value) { return OSCArgument(value); }
OSCPacket packet(std::string address, std::vector<OSCArgument> arguments) {
    return OSCPacket{OSCMessage{std::move(address), std::move(arguments)}};
}

TEST(EosDiscovery, RequestAndCheckedReplies) {
    const auto sent = request();
    EXPECT_EQ(sent.address, "/etc/discovery/request");
    EXPECT_EQ(sent.arguments, (std::vector{i(4035), s("Kestrin OSC Discovery")}));

    const auto full = parseReply(packet(replyAddress, {i(1), s("Console A"), i(2), s("3.2.1")}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, QStringLiteral("Console A"));
    EXPECT_EQ(full->version, QStringLiteral("3.2.1"));
    const auto two = parseReply(packet(replyAddress, {i(1), s("B")}));
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->version.isEmpty());
    EXPECT_TRUE(parseReply(packet(replyAddress, {i(1), s("B"), i(2), i(3)}))->version.isEmpty());

    EXPECT_FALSE(parseReply(packet(replyAddress, {s("A")})));
    EXPECT_FALSE(parseReply(packet(replyAddress, {i(1), i(2)})));
    EXPECT_FALSE(parseReply(packet("/etc/discovery/replyx", {i(1), s("A")})));
    EXPECT_FALSE(parseReply(OSCPacket{OSCBundle{OSCTimeTag{}, {packet(replyAddress, {i(1), s("A")})}}}));

    // Any host may answer: a huge name is kept bounded.
    const auto huge = parseReply(packet(replyAddress, {i(1), s(std::string(100000, 'x'))}));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->name.size(), maxTextLength);
}

TEST(EosDiscovery, MethodFollowsTheConsoleVersion) {
    // A fourth number, as consoles report their builds, is read past.
    for (const char* v : {"3.1", "3.1.0", "4.0", "3.2.1", "10", "3.2.1.25", "3.1.0.4"}) {
        EXPECT_EQ(methodForVersion(QString::fromLatin1(v)), Method::tcpThirdParty) << v;
    }
    for (const char* v : {"3.0.9", "2.9", "", "3", "three", "3.0.9.99"}) {
        EXPECT_EQ(methodForVersion(QString::fromLatin1(v)), Method::tcpRfrEmulation) << v;
    }
}

TEST(EosDiscovery, RequestsPauseWhileRecordingAndSlowDownWithoutADisplay) {
    int sequence = 0;
    int sent = 0;
    for (int beat = 0; beat < 24; ++beat) {
        EXPECT_FALSE(shouldDiscover(true, true, sequence));
        if (shouldDiscover(false, false, sequence)) ++sent;
        EXPECT_TRUE(shouldDiscover(false, true, sequence));
        sequence = nextSequence(sequence);
        EXPECT_GE(sequence, 0);
        EXPECT_LE(sequence, 11);
    }
    EXPECT_EQ(sent, 2); // once a minute at one heartbeat every 5 s
}

TEST(EosDiscovery, ConsolesAreKeptPerInterfaceAndHostUntilSilent) {
    ConsoleList list;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    EXPECT_TRUE(list.record(QStringLiteral("en-kt0"), QStringLiteral("192.0.2.2"), {QStringLiteral("A"), {}}, t));
    const QUuid id = list.consoles()[0].id;
    EXPECT_FALSE(list.record(QStringLiteral("en-kt0"), QStringLiteral("192.0.2.2"), {QStringLiteral("A2"), QStringLiteral("3.1")},
                             t.addSecs(5)));
    EXPECT_TRUE(list.record(QStringLiteral("en-kt1"), QStringLiteral("192.0.2.2"), {QStringLiteral("A"), {}}, t.addSecs(6)));
    ASSERT_EQ(list.consoles().size(), 2u);
    EXPECT_EQ(list.consoles()[0].id, id);
    EXPECT_EQ(list.consoles()[0].name, QStringLiteral("A2"));
    EXPECT_EQ(list.consoles()[0].version, QStringLiteral("3.1"));

    EXPECT_FALSE(list.dropStale(t.addMSecs(15'999)));
    EXPECT_TRUE(list.dropStale(t.addSecs(16)));
    ASSERT_EQ(list.consoles().size(), 1u);
    EXPECT_EQ(list.consoles()[0].interface, QStringLiteral("en-kt1"));
}

TEST(EosDiscovery, ConnectionFromAFoundConsole) {
    Console console{QUuid::createUuid(), QStringLiteral("en-kt0"), QStringLiteral("Eos Ti"), QStringLiteral("192.0.2.2"),
                    QStringLiteral("3.2"), QDateTime::currentDateTime()};
    const auto connection = makeEosConnection(console);
    EXPECT_TRUE(connection->enabled());
    EXPECT_EQ(connection->info().name(), QStringLiteral("Eos Ti"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->info().controlStatus(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->info().cuePhotoEnabled(), std::optional<bool>(false));
    EXPECT_EQ(connection->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("192.0.2.2"));
    EXPECT_EQ(connection->method(), Method::tcpThirdParty);
    EXPECT_EQ(connection->cueLists(), std::vector<std::int64_t>{1});

    const auto existing = makeEosConnection();
    existing->setEnabled(true);
    // A screen showing the connection hears of every edit discovery makes.
    int changes = 0;
    QObject::connect(existing.get(), &ConnectionBase::settingsChanged, [&changes] { ++changes; });
    console.version = QStringLiteral("2.9");
    existing->apply(console);
    EXPECT_EQ(changes, 3) << "name, interface and host; the method was already the emulation";
    EXPECT_EQ(existing->info().name(), QStringLiteral("Eos Ti"));
    EXPECT_EQ(existing->hostname(), QStringLiteral("192.0.2.2"));
    EXPECT_EQ(existing->method(), Method::tcpRfrEmulation);
    EXPECT_TRUE(existing->enabled());

    // The same console again: nothing changes, nothing is delivered.
    test::spinFor(std::chrono::milliseconds(500)); // the edits above deliver to no document
    test::CountingDocument document;
    existing->setPortableSettings(&document);
    existing->apply(console);
    test::spinFor(std::chrono::milliseconds(500));
    EXPECT_EQ(document.applied, 0);
    EXPECT_EQ(changes, 3);
    console.name = QStringLiteral("Eos Ti 2");
    existing->apply(console);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(test::spinUntil([&] { return document.applied == 1; }, std::chrono::milliseconds(2000)));
}

} // namespace
} // namespace eos_discovery_test
} // namespace kestrin
