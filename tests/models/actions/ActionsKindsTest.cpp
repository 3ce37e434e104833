// The kinds of actions and of actions sources, and the defaults, copies and
// method changes of the two source classes.
#include "foundation/LocalizedStringResource.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/network/ActionsConnectionKind.h"
#include "models/network/ActionsKind.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace actions_kinds_test {
namespace {

TEST(ActionsKinds, RawValuesTitlesAndOrderByTitle) {
    EXPECT_EQ(ActionsKinds::fromRaw(1), ActionsKind::osc);
    EXPECT_EQ(ActionsKinds::fromRaw(2), ActionsKind::midi);
    EXPECT_EQ(ActionsKinds::fromRaw(3), ActionsKind::timecode);
    EXPECT_EQ(ActionsKinds::fromRaw(0), std::nullopt);
    EXPECT_EQ(ActionsKinds::fromRaw(4), std::nullopt);
    EXPECT_EQ(ActionsConnectionKinds::fromRaw(1), ActionsConnectionKind::osc);
    EXPECT_EQ(ActionsConnectionKinds::fromRaw(2), ActionsConnectionKind::midi);
    EXPECT_EQ(ActionsConnectionKinds::fromRaw(3), std::nullopt);
    for (const auto kind : ActionsKinds::allCases)
        EXPECT_NE(ActionsKinds::title(kind), QString::fromLatin1(ActionsKinds::titleKey(kind)));
    for (const auto kind : ActionsConnectionKinds::allCases)
        EXPECT_NE(ActionsConnectionKinds::title(kind), QString::fromLatin1(ActionsConnectionKinds::titleKey(kind)));

    using K = ActionsConnectionKind;
    struct Case {
        const char* osc;
        const char* midi;
        std::array<K, 2> order;
    };
    const Case cases[] = {
        {"OSC", "MIDI", {K::midi, K::osc}},
        {"osc", "MIDI", {K::midi, K::osc}},
        {"Alpha", "beta", {K::osc, K::midi}},
        // Equal but for case: the case order stays.
        {"Same", "same", {K::osc, K::midi}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.osc) + " / " + c.midi);
        EXPECT_EQ(ActionsConnectionKinds::sortedByTitles(QString::fromLatin1(c.osc), QString::fromLatin1(c.midi)),
                  c.order);
    }
}

TEST(OSCActionsConnectionDefaults, ANewSourceAndItsMethodChanges) {
    const auto source = makeOSCActionsConnection();
    EXPECT_EQ(source->info().name(), ActionsConnectionKinds::title(ActionsConnectionKind::osc));
    EXPECT_TRUE(source->enabled());
    EXPECT_EQ(source->hostname(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(source->interface(), QString());
    EXPECT_EQ(source->method(), OSCActionsConnection::Method::udp);
    EXPECT_EQ(source->port(), 3049);
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::slip);
    EXPECT_TRUE(source->ignoreBundleTimeTags());
    EXPECT_EQ(source->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(source->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));

    // Each change to a TCP method brings SLIP back; UDP keeps the framing.
    source->setMethod(OSCActionsConnection::Method::tcpClient);
    source->setStreamFraming(OSCStreamFraming::plh);
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::plh);
    source->setMethod(OSCActionsConnection::Method::tcpServer);
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::slip);
    source->setStreamFraming(OSCStreamFraming::plh);
    source->setMethod(OSCActionsConnection::Method::udp);
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::plh);
    source->setMethod(OSCActionsConnection::Method::udp);
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::plh);

    // A stored source without the bundle member acts on bundles at once.
    auto stored = source->encode();
    stored.erase("ignoreBundleTimeTags");
    EXPECT_TRUE(OSCActionsConnection::decode(stored)->ignoreBundleTimeTags());
}

TEST(ActionsConnectionDuplicates, CopyTheSettingsDisabledUnderANewIdentity) {
    const auto osc = makeOSCActionsConnection();
    osc->info().setName(QStringLiteral("Desk"));
    osc->setMethod(OSCActionsConnection::Method::tcpClient);
    osc->setHostname(QStringLiteral("192.0.2.7"));
    osc->setPort(8000);
    osc->setStreamFraming(OSCStreamFraming::plh);
    osc->setIgnoreBundleTimeTags(false);
    const auto oscCopy = std::dynamic_pointer_cast<OSCActionsConnection>(osc->duplicate());
    ASSERT_TRUE(oscCopy);
    EXPECT_NE(oscCopy->id(), osc->id());
    EXPECT_NE(oscCopy->info().runningId(), osc->info().runningId());
    EXPECT_EQ(oscCopy->info().connection().get(), oscCopy.get());
    EXPECT_EQ(oscCopy->info().name(), QStringLiteral("Desk"));
    EXPECT_FALSE(oscCopy->enabled());
    EXPECT_EQ(oscCopy->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(oscCopy->method(), OSCActionsConnection::Method::tcpClient);
    EXPECT_EQ(oscCopy->hostname(), QStringLiteral("192.0.2.7"));
    EXPECT_EQ(oscCopy->port(), 8000);
    EXPECT_EQ(oscCopy->streamFraming(), OSCStreamFraming::plh);
    EXPECT_FALSE(oscCopy->ignoreBundleTimeTags());

    const auto midi = makeMIDIActionsConnection();
    midi->setEnabled(true);
    midi->setMethod(MIDIActionsConnection::Method::midiInput);
    midi->setMidiInputIdentifier(77);
    midi->setMSC({12});
    midi->setTimecodeActionsObserved(true);
    const auto midiCopy = std::dynamic_pointer_cast<MIDIActionsConnection>(midi->duplicate());
    ASSERT_TRUE(midiCopy);
    EXPECT_NE(midiCopy->id(), midi->id());
    EXPECT_FALSE(midiCopy->enabled());
    EXPECT_EQ(midiCopy->method(), MIDIActionsConnection::Method::midiInput);
    EXPECT_EQ(midiCopy->msc().deviceId, 12);
    EXPECT_TRUE(midiCopy->timecodeActionsObserved());
    // The copy publishes a virtual input of its own.
    EXPECT_EQ(midiCopy->midiInputIdentifier(), std::nullopt);
    EXPECT_EQ(midiCopy->info().name(), ActionsConnectionKinds::title(ActionsConnectionKind::midi));
}

} // namespace
} // namespace actions_kinds_test
} // namespace kestrin
