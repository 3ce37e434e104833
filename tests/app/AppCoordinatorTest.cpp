#include "app/AppCoordinator.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kestrin;
using Channel = AppCoordinator::BuildChannel;

namespace {

TEST(AppCoordinator, InstallsItsEventLogOnlyWhileItExists) {
    EXPECT_EQ(EventStore::installed(), nullptr);
    {
        AppCoordinator coordinator;
        ASSERT_NE(coordinator.eventStore(), nullptr);
        EXPECT_EQ(EventStore::installed(), coordinator.eventStore());
        EXPECT_TRUE(coordinator.eventStore()->events().empty());
        EXPECT_EQ(coordinator.eventStore()->selectedSeverity(), std::nullopt);
        EXPECT_EQ(coordinator.eventStore()->selectedCategory(), std::nullopt);
    }
    EXPECT_EQ(EventStore::installed(), nullptr);
    // With no log installed an event is dropped, not kept for a later one.
    postEvent(AppEventSeverity::info, AppEventCategory::system, LocalizedStringResource::plain("EVENT_MESSAGE_SYSTEM_LAUNCH"));
    AppCoordinator later;
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(later.eventStore()->events().empty());
}

TEST(AppCoordinator, PostEventReachesTheStoreFromAnyThread) {
    AppCoordinator coordinator;
    postEvent(AppEventSeverity::info, AppEventCategory::system, LocalizedStringResource::plain("EVENT_MESSAGE_SYSTEM_LAUNCH"));
    std::thread([] {
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnected("Eos"));
    }).join();
    EXPECT_TRUE(coordinator.eventStore()->events().empty()); // inserted later, on the main thread
    ASSERT_TRUE(test::spinUntil([&] { return coordinator.eventStore()->events().size() == 2; }));
    EXPECT_EQ(coordinator.eventStore()->events()[0].category, AppEventCategory::connection);
    EXPECT_EQ(coordinator.eventStore()->events()[1].message.key, "EVENT_MESSAGE_SYSTEM_LAUNCH");
}

TEST(AppCoordinator, PostEventWithoutACoordinatorDoesNothing) {
    postEvent(AppEventSeverity::error, AppEventCategory::recording, LocalizedStringResource::plain("K"));
    {
        // Posted while one exists, but it is gone before the main thread runs.
        auto coordinator = std::make_unique<AppCoordinator>();
        postEvent(AppEventSeverity::error, AppEventCategory::recording, LocalizedStringResource::plain("K"));
        coordinator.reset();
    }
    test::spinFor(std::chrono::milliseconds(20));
    AppCoordinator later;
    test::spinFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(later.eventStore()->events().empty());
}

TEST(AppCoordinator, BuildChannelAndDate) {
    EXPECT_EQ(Channel::from("release", 0), Channel::release());
    EXPECT_EQ(Channel::from("beta", 3), Channel::beta(3));
    EXPECT_NE(Channel::from("beta", 3), Channel::beta(4));
    EXPECT_EQ(Channel::from("nightly", 2), Channel::release());
    EXPECT_EQ(AppCoordinator::buildDateFrom(""), std::nullopt);
    EXPECT_EQ(AppCoordinator::buildDateFrom(nullptr), std::nullopt);
    EXPECT_EQ(AppCoordinator::buildDateFrom("2031-03-04"), QString("2031-03-04"));
}

} // namespace

namespace {

class FixedAccess : public MediaAccess {
public:
    FixedAccess(int video, int audio) : video_(video), audio_(audio) {}
    int authorizationStatus(Media media) override { return media == Media::video ? video_ : audio_; }
    void requestAccess(Media media, std::function<void(bool)> answer) override {
        answer(authorizationStatus(media) == authorized);
    }

private:
    int video_;
    int audio_;
};

class AppCoordinatorStart : public test::DesktopHomeTest {};

// A sound card without a capture device, a camera the user may not open, or
// neither: the network, the widgets and the recorder all start all the same.
TEST_F(AppCoordinatorStart, AMissingCameraOrMicrophoneKeepsNoModelFromStarting) {
    struct Case {
        const char* name;
        int video;
        int audio;
    };
    const Case cases[] = {
        {"no capture device on the sound card", MediaAccess::authorized, MediaAccess::notDetermined},
        {"camera refused", MediaAccess::denied, MediaAccess::authorized},
        {"both missing", MediaAccess::restricted, MediaAccess::denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppCoordinator coordinator;
        coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<FixedAccess>(c.video, c.audio)));
        coordinator.start(true);
        // What the main window reads to say what is missing.
        EXPECT_EQ(coordinator.permissionsModel()->videoPermission(), c.video);
        EXPECT_EQ(coordinator.permissionsModel()->audioPermission(), c.audio);
        EXPECT_TRUE(coordinator.permissionsModel()->needsOnboarding());
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.status() == AppCoordinator::allModelsRunning; },
                                    std::chrono::seconds(10)))
            << "status " << coordinator.status();
        EXPECT_TRUE(coordinator.networkModel()->isRunning());
        coordinator.stop(true);
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.status() == 0; }));
    }
}

} // namespace
