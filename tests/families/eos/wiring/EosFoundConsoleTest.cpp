// A console found by the discovery becomes a running connection of the show,
// and later edits of its cue lists and cue photo triggers reach the saved
// document and the running handler.
#include "app/AppCoordinator.h"
#include "models/network/FoundDevice.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosConnectionHandler.h"
#include "families/eos/model/EosDiscovery.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/EosConsolePeer.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinFor;
using test::spinUntil;

// The console as the discovery lists it after its reply.
EosDiscovery::Console foundConsole(const std::string& host, const char* version) {
    const OSCPacket reply{OSCMessage{"/etc/discovery/reply",
                                     {OSCArguments::int32(7), OSCArguments::string("Stage Left"),
                                      OSCArguments::int32(1), OSCArguments::string(version)}}};
    const auto parsed = EosDiscovery::parseReply(reply);
    EosDiscovery::ConsoleList list;
    if (parsed) list.record(QStringLiteral("en-kt0"), QString::fromStdString(host), *parsed, QDateTime::currentDateTimeUtc());
    return list.consoles().empty() ? EosDiscovery::Console{} : list.consoles().front();
}

// Generous for the sanitizer builds on a loaded machine.
constexpr auto linkTimeout = 15s;

bool received(const EosConsolePeer& peer, const std::string& path) {
    const auto paths = peer.receivedPaths(EosConsolePeer::Link::main);
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

class EosFoundConsoleTest : public test::DesktopHomeTest {};

TEST_F(EosFoundConsoleTest, AFoundConsoleConnectsAndItsEditsAreSavedAndUsed) {
    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    // Version 3.2.1 (with the build the console appends) calls for the
    // third-party method: port 3037 with SLIP.
    EosConsolePeer peer(address, 3037, EosConsolePeer::Framing::slip, EosConsolePeer::Framing::slip);
    ASSERT_TRUE(peer.listen());

    AppCoordinator coordinator;
    auto& document = *coordinator.portableSettings();
    auto* network = coordinator.networkModel();
    const auto console = foundConsole(address, "3.2.1.25");
    ASSERT_FALSE(console.host.isEmpty());

    std::vector<stored::Json> saves;
    document.setSaveHandler([&] { saves.push_back(document.encode()); });
    const auto before = document.connections().size();
    const auto id = document.makeConnection(console);
    ASSERT_TRUE(id);
    ASSERT_EQ(document.connections().size(), before + 1);
    const auto eos = std::dynamic_pointer_cast<EosConnection>(document.connections().back().connection);
    ASSERT_TRUE(eos);
    EXPECT_EQ(eos->id(), *id);
    EXPECT_EQ(eos->info().name(), QStringLiteral("Stage Left"));
    EXPECT_EQ(eos->hostname(), console.host);
    EXPECT_EQ(eos->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(eos->method(), EosConnection::Method::tcpThirdParty);
    EXPECT_TRUE(eos->enabled());
    EXPECT_EQ(eos->portableSettings(), &document);

    const auto handlers = network->handlers(ConnectionKind::eos);
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [&](const auto& h) { return h->connectionId() == *id; });
    ASSERT_NE(found, handlers.end());
    // Started through the document: both links come up without anyone starting the handler.
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }, linkTimeout));
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::controls); }, linkTimeout));
    ASSERT_TRUE(peer.sendShowName(EosConsolePeer::Link::main));
    ASSERT_TRUE(spinUntil([&] { return eos->info().status() == ConnectionStatus::connected(); }, linkTimeout));
    ASSERT_TRUE(spinUntil([&] { return received(peer, "/eos/cuelist/1001/config/1/0/0"); }, linkTimeout));
    ASSERT_TRUE(spinUntil([&] { return !saves.empty(); }));
    const auto& stored = saves.back().at("eosConnections");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().at("id"), id->toString(QUuid::WithoutBraces).toUpper().toStdString());

    // A cue list added in the editor is saved and subscribed by the running handler.
    saves.clear();
    eos->setCueListsString(QStringLiteral("1, 2"));
    ASSERT_TRUE(spinUntil([&] { return received(peer, "/eos/cuelist/1002/config/2/0/0"); }, linkTimeout));
    ASSERT_TRUE(spinUntil([&] { return !saves.empty(); }));
    EXPECT_EQ(saves.back().at("eosConnections").back().at("cueLists"), stored::Json::array({1, 2}));

    // Photos need frames to take them from.
    auto& recording = *coordinator.recordingModel();
    // Capture runs, as in the program.
    recording.setStartupDelay(std::chrono::milliseconds(0));
    recording.start();
    ASSERT_TRUE(spinUntil([&] { return recording.status() == RecordingModel::Status::initialized; }));
    test::PacedCaptureSource source(recording, 320, 180, false);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    eos->setCuePhotoEnabled(true);
    const auto trigger = eos->cuePhotoTrigger(1);
    ASSERT_TRUE(trigger);
    trigger->setOnComplete(false);
    trigger->setOnStomp(false);
    spinFor(1s);
    const QString desktop = home_ + QStringLiteral("/Desktop");
    const auto photos = [&] { return QDir(desktop).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(); };
    ASSERT_TRUE(peer.sendCue(1, "12 Go", "Opening", "", 5000, 0));
    spinFor(1500ms);
    EXPECT_EQ(photos(), 0) << "no event of list 1 takes a photo yet";

    // Turning execute on saves the trigger at once (no restart) and the next cue uses it.
    saves.clear();
    trigger->setOnExecute(true);
    ASSERT_TRUE(spinUntil([&] { return !saves.empty(); }));
    const auto& savedTrigger = saves.back().at("eosConnections").back().at("cuePhotoCueListTriggers").at(0);
    EXPECT_EQ(savedTrigger.at("cueList"), 1);
    EXPECT_EQ(savedTrigger.at("onExecute"), true);
    EXPECT_EQ(savedTrigger.at("onComplete"), false);
    EXPECT_EQ(savedTrigger.at("onStomp"), false);
    EXPECT_EQ(eos->info().status(), ConnectionStatus::connected()) << "a trigger edit does not restart the links";
    ASSERT_TRUE(peer.sendCue(1, "13 Go", "Second", "", 5000, 0));
    EXPECT_TRUE(spinUntil([&] { return photos() == 1; }, 10s)) << "the edited trigger was not used";
    (*found)->stop();
}

TEST_F(EosFoundConsoleTest, NoConnectionIsMadeWithoutTheApplication) {
    PortableSettings document;
    const auto console = foundConsole("192.0.2.9", "");
    EXPECT_FALSE(document.makeConnection(console));
    EXPECT_TRUE(document.connections().empty());
}

// A device of a family that registered no way to make a connection of it.
struct UnknownFamilyDevice : FoundDevice {
    ConnectionKind connectionKind() const override { return ConnectionKind::qLab; }
};

TEST_F(EosFoundConsoleTest, ADeviceOfAFamilyThatMakesNoConnectionAddsNone) {
    AppCoordinator coordinator;
    auto& document = *coordinator.portableSettings();
    const auto before = document.connections().size();
    EXPECT_FALSE(document.makeConnection(UnknownFamilyDevice{}));
    EXPECT_EQ(document.connections().size(), before);
}

} // namespace
} // namespace kestrin
