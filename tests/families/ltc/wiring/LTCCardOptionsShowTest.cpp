// A show whose timecode connection names a capture card without its options:
// once the running handler registers with the card, the stored connection
// takes the options the card reports, which is a change of the show: it is
// marked changed and its file in the support folder is written with them.
// Saved and read again, the stored options are the card's, and reading and
// running the show change nothing.
#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingScreenMirror.h"
#include "models/recording/RecordingTimecodeTap.h"
#include "models/settings/PortableSettings.h"

#include "foundation/SupportRoot.h"
#include "support/FakeDeckLinkCard.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeDeckLinkCard;

using test::GrantedAccess;

const AudioCaptureDevice cardWithoutOptions{CaptureFramework::blackmagic, QStringLiteral("42"), false, {}};
const AudioCaptureDevice cardAsRecorded{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                        {QStringLiteral("SDI (Embedded)"), 2}};

std::shared_ptr<LTCConnection> storedTimecodeConnection(const PortableSettings& document) {
    for (const auto& entry : document.connections())
        if (auto ltc = std::dynamic_pointer_cast<LTCConnection>(entry.connection)) return ltc;
    return nullptr;
}

class LTCCardOptionsShowTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        card->videoModes = {FakeDeckLinkCard::mode(1280, 720, "2vuy", 1, 25, QStringLiteral("720p25"))};
        card->audioFormats = {FakeDeckLinkCard::audio(48000, 32, 2), FakeDeckLinkCard::audio(48000, 32, 8)};
        card->channelCounts = {2, 8};
        api->browser->plug(card);
        AppCoordinator::useDeckLinkApi(api);
        settings.setVideoCaptureDevice(
            VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("SDI")}});
        settings.setAudioCaptureDevice(cardAsRecorded);
    }
    void TearDown() override {
        AppCoordinator::useDeckLinkApi(nullptr);
        // The show on the card is not the next test's.
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }
    std::unique_ptr<AppCoordinator> launch() {
        auto coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setDeviceSettings(&settings);
        coordinator->start(false);
        EXPECT_TRUE(test::spinUntil([&] {
            return coordinator->recordingModel()->screenMirror().audioCaptureDevice() == cardAsRecorded &&
                   coordinator->networkModel()->isRunning();
        }, 10s));
        return coordinator;
    }
    static void quit(std::unique_ptr<AppCoordinator>& coordinator) {
        coordinator->stop(true);
        coordinator->portableSettings()->saveNow();
        test::spinFor(50ms);
        coordinator.reset();
        test::spinFor(50ms);
    }

    std::shared_ptr<test::FakeDeckLinkApi> api = std::make_shared<test::FakeDeckLinkApi>();
    std::shared_ptr<FakeDeckLinkCard> card = std::make_shared<FakeDeckLinkCard>(42, QStringLiteral("Card 42"));
    DeviceSettings settings;
};

TEST_F(LTCCardOptionsShowTest, TheCardsOptionsAreAChangeOfTheShowAndOnceSavedReadingItChangesNothing) {
    // The show in the support folder, as a saved show leaves it: the
    // connection reads channel 2 of the card, without its options.
    {
        const auto written = PortableSettings::loadShared(supportRootDirectory());
        auto connection = makeLTCConnection();
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(cardWithoutOptions);
        connection->setAudioChannel(2);
        connection->interactionDebouncer().cancel();
        // After the new show's own, which its starter widgets read.
        auto connections = written->connections();
        connections.push_back(EquatableConnection{connection});
        written->setConnections(std::move(connections));
        ASSERT_TRUE(written->saveNow());
    }
    settings.setNeedsSave(false);

    auto first = launch();
    const auto stored = storedTimecodeConnection(*first->portableSettings());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(test::spinUntil([&] { return stored->audioCaptureDevice() == cardAsRecorded; }, 10s))
        << "the connection did not take the card's options";
    EXPECT_TRUE(settings.needsSave()) << "the card's options changed the show";
    // Past the document's quiet interval its file holds them.
    test::spinFor(PortableSettings::persistInterval + 500ms);
    {
        const auto onDisk = PortableSettings::loadShared(supportRootDirectory());
        const auto written = storedTimecodeConnection(*onDisk);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->audioCaptureDevice(), cardAsRecorded) << "the show's file was not written";
    }
    // The operator saves: the show is saved.
    ASSERT_TRUE(first->portableSettings()->exportSettingsFile(folder() / "Card.kestrin", true));
    ASSERT_TRUE(test::spinUntil([&] { return !settings.needsSave(); }, 5s));
    test::spinFor(1s);
    EXPECT_FALSE(settings.needsSave()) << "the running card changed the saved show";
    quit(first);

    auto second = launch();
    const auto read = storedTimecodeConnection(*second->portableSettings());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->audioCaptureDevice(), cardAsRecorded);
    ASSERT_TRUE(test::spinUntil([&] { return read->info().status() == ConnectionStatus::listening(); }, 10s))
        << plainText(read->info().status());
    ASSERT_EQ(second->recordingModel()->timecodeTap().audioTimecodeObservers().size(), 1u);
    EXPECT_EQ(second->recordingModel()->timecodeTap().audioTimecodeObservers().front().device, cardAsRecorded);
    test::spinFor(1s);
    EXPECT_FALSE(settings.needsSave()) << "reading the show on the same card changed it";
    EXPECT_EQ(read->audioCaptureDevice(), cardAsRecorded);
    quit(second);
}

} // namespace
} // namespace kestrin
