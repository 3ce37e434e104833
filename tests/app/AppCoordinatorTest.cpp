#include "app/AppCoordinator.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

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
    FixedAccess(int video, int audio) : video(video), audio(audio) {}
    int authorizationStatus(Media media) override { return media == Media::video ? video : audio; }
    void requestAccess(Media media, std::function<void(bool)> answer) override {
        answer(authorizationStatus(media) == authorized);
    }

    int video;
    int audio;
};

class AppCoordinatorStart : public test::DesktopHomeTest {};

// A camera or a microphone that is refused keeps every model waiting; once
// the onboarding has both granted, the models start.
TEST_F(AppCoordinatorStart, MissingAccessKeepsTheModelsWaitingUntilTheOnboardingHasIt) {
    struct Case {
        const char* name;
        int video;
        int audio;
    };
    const Case cases[] = {
        {"camera refused", MediaAccess::denied, MediaAccess::authorized},
        {"microphone restricted", MediaAccess::authorized, MediaAccess::restricted},
        {"both not determined", MediaAccess::notDetermined, MediaAccess::notDetermined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppCoordinator coordinator;
        auto access = std::make_shared<FixedAccess>(c.video, c.audio);
        coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(access));
        const std::size_t before = test::appLines().size();
        coordinator.start(true);
        auto* permissions = coordinator.permissionsModel();
        EXPECT_TRUE(permissions->needsOnboarding());
        EXPECT_EQ(test::appLinesSince(before, "Waiting for camera and microphone permission before starting").size(),
                  1u);
        test::spinFor(std::chrono::milliseconds(300));
        EXPECT_EQ(coordinator.status(), 0u);
        EXPECT_FALSE(coordinator.networkModel()->isRunning());

        // Continue without both: nothing changes.
        OnboardingHome::OnboardingProgress progress = OnboardingHome::OnboardingProgress::permissions;
        permissions->completeOnboardingStep(progress);
        EXPECT_EQ(progress, OnboardingHome::OnboardingProgress::permissions);
        // Granted, then continue: the models start.
        access->video = access->audio = MediaAccess::authorized;
        permissions->refreshPermissions();
        permissions->completeOnboardingStep(progress);
        EXPECT_EQ(progress, OnboardingHome::OnboardingProgress::none);
        EXPECT_FALSE(permissions->needsOnboarding());
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.status() == AppCoordinator::allModelsRunning; },
                                    std::chrono::seconds(10)))
            << "status " << coordinator.status();
        coordinator.stop(true);
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.status() == 0; }));
    }
}

} // namespace
