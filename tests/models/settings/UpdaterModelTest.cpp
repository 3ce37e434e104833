/*
 * Runs an UpdaterModel against a local appcast server and checks which update checks it permits,
 * which feed it selects, what it logs and how settings reach its UpdateController. The model asks
 * the app through callbacks that read the fixture's fields, so a test changes recording,
 * onboarding or channel and the next call sees the new value. Feed checks finish on the event
 * loop, so a test spins until the controller is idle or has reported an update.
 */
#include "models/settings/UpdaterModel.h"

#include "support/AppcastServer.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Kind = UpdateControllerDelegate::CheckKind;
using Channel = UpdaterSettings::Channel;
using Method = UpdaterSettings::Method;
using Interval = UpdaterSettings::Interval;

class UpdaterModelTest : public test::TempFolder {
protected:
    void SetUp() override {
        test::TempFolder::SetUp();
        ASSERT_TRUE(server.started());
        // The hosts stand in channel order: release reads "same" and patchBeta reads "newer". The
        // running build is 412, and the "newer" feed offers 413, which the last test waits for.
        model = std::make_unique<UpdaterModel>(
            UpdaterModel::FeedHosts{server.base("same"), server.base("newer"), server.base("missing")},
            folder() / "Updater.json", QStringLiteral("412"));
        UpdaterModel::App app;
        // The callbacks capture the fixture and read its fields at call time, so tests need not
        // call setApp again after changing one.
        app.isRecording = [this] { return recording; };
        app.needsOnboarding = [this] { return onboarding; };
        app.channel = [this]() -> std::optional<Channel> { return channel; };
        app.displayVersion = [] { return QStringLiteral("4.1.2 Beta 3"); };
        model->setApp(app);
        model->start();
    }

    test::AppcastServer server;
    std::unique_ptr<UpdaterModel> model;
    bool recording = false;
    bool onboarding = false;
    std::optional<Channel> channel = Channel::release;
};

TEST_F(UpdaterModelTest, ChecksAreRefusedWhileOnboardingFirstThenWhileRecording) {
    struct Case {
        Kind kind;
        bool onboarding;
        bool recording;
        std::optional<int> code;
        const char* log;
    };
    // The second row has both states set and expects 3002, so onboarding is tested before
    // recording. An information check is allowed even with both set. A row without a code means
    // the check is allowed.
    const Case cases[] = {
        {Kind::background, false, true, 3001,
         "A request to check for updates in the background was refused while recording"},
        {Kind::userInitiated, true, true, 3002,
         "A request to check for updates in the foreground was refused while onboarding"},
        {Kind::userInitiated, true, false, 3002,
         "A request to check for updates in the foreground was refused while onboarding"},
        {Kind::information, true, true, std::nullopt, "A request to check for update info was allowed"},
        {Kind::background, false, false, std::nullopt, "A request to check for updates in the background was allowed"},
        {Kind::userInitiated, false, false, std::nullopt,
         "A request to check for updates in the foreground was allowed"},
    };
    for (const auto& c : cases) {
        onboarding = c.onboarding;
        recording = c.recording;
        const auto refusal = model->mayPerformUpdateCheck(c.kind);
        // Stops the test on a mismatch, because the code is dereferenced below whenever there is a
        // refusal.
        ASSERT_EQ(refusal.has_value(), c.code.has_value()) << c.log;
        if (refusal) {
            EXPECT_EQ(refusal->code, *c.code);
            EXPECT_EQ(refusal->description, *c.code == 3001 ? "Recording in progress" : "Onboarding in progress");
        }
        EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), std::string("[Updater] ") + c.log)) << c.log;
        // A found download opens in the browser unasked only outside a recording.
        EXPECT_EQ(model->mayOpenDownloadNow(), !c.recording) << c.log;
    }
}

TEST_F(UpdaterModelTest, FeedFollowsTheChannelAndNeedsAnAddressableHost) {
    EXPECT_EQ(model->feedURL(), QUrl(server.base("same") + "/changelog.xml"));
    channel = Channel::patchBeta;
    EXPECT_EQ(model->feedURL(), QUrl(server.base("newer") + "/changelog.xml"));
    // Two separate ways to have no feed: the app is there but names no channel, and then no app at
    // all.
    channel.reset();
    EXPECT_FALSE(model->feedURL());
    model->setApp(std::nullopt);
    EXPECT_FALSE(model->feedURL());
    // A missing coordinator allows every check.
    EXPECT_FALSE(model->mayPerformUpdateCheck(Kind::background));

    struct Host {
        const char* host;
        std::optional<const char*> feed;
    };
    const Host hosts[] = {
        {"https://updates.example.org", "https://updates.example.org/changelog.xml"},
        {"https://updates.example.org/beta/", "https://updates.example.org/beta/changelog.xml"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"updates.example.org", std::nullopt},
        {"ftp://updates.example.org", std::nullopt},
        {"https://", std::nullopt},
    };
    for (const auto& h : hosts) {
        // Neither setApp nor start is called: with the channel passed in, the address depends on
        // the hosts alone. The other two hosts stay empty, as release is the one asked for.
        const UpdaterModel m({h.host, {}, {}}, folder() / "Other.json", QStringLiteral("1"));
        const auto url = m.feedURL(Channel::release);
        ASSERT_EQ(url.has_value(), h.feed.has_value()) << h.host;
        if (url) {
            EXPECT_EQ(url->toString(), *h.feed);
        }
    }
}

TEST_F(UpdaterModelTest, ChoicesAreLoggedWithDisplayVersionAndBuild) {
    AppcastItem item;
    item.displayVersion = QStringLiteral("2.4");
    item.version = QStringLiteral("240");
    const std::pair<UpdateControllerDelegate::Choice, const char*> choices[] = {
        {UpdateControllerDelegate::Choice::skip, "[Updater] User opted to skip an update to 2.4 (240)"},
        {UpdateControllerDelegate::Choice::install, "[Updater] User opted to install an update to 2.4 (240)"},
        {UpdateControllerDelegate::Choice::dismiss, "[Updater] User opted to dismiss an update to 2.4 (240)"},
    };
    for (const auto& [choice, log] : choices) {
        // The log names the item's display version with its build in brackets, 2.4 (240), not the
        // version that is running.
        model->userMadeChoice(choice, item);
        EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), log)) << log;
    }
    EXPECT_EQ(model->runningDisplayVersion(), "4.1.2 Beta 3");
}

TEST_F(UpdaterModelTest, ApplyWritesTheServicesSwitchesAndChecksWhenTheFeedChanges) {
    auto& c = *model->controller();
    UpdaterSettings settings;
    // A monthly interval is set along with the manual method to show that manual wins: the
    // controller gets 0, while the settings keep the month for later.
    settings.setInterval(Interval::monthly);
    settings.setMethod(Method::manual);
    model->apply(settings);
    EXPECT_FALSE(c.automaticallyChecksForUpdates());
    EXPECT_EQ(c.updateCheckInterval(), 0);
    EXPECT_FALSE(c.automaticallyDownloadsUpdates());
    // No feed was read yet, so the selected one differs: a background check.
    EXPECT_TRUE(c.checking());
    // The first check has to end here, or the later expectation that apply starts no check could
    // fail because of this one.
    ASSERT_TRUE(test::spinUntil([&] { return !c.checking(); }));
    EXPECT_EQ(c.feedURL(), model->feedURL(Channel::release));

    // Back to checking: the stored interval, not a default; same feed, no check.
    settings.setMethod(Method::check);
    model->apply(settings);
    EXPECT_TRUE(c.automaticallyChecksForUpdates());
    // Monthly is 30 days in seconds: 30 * 24 * 3600 = 2592000.
    EXPECT_EQ(c.updateCheckInterval(), 2592000);
    EXPECT_FALSE(c.automaticallyDownloadsUpdates());
    EXPECT_FALSE(c.checking());

    settings.setMethod(Method::downloadInstall);
    settings.setChannel(Channel::patchBeta);
    // The channel exists twice, in the settings and behind the app callback. Both move to
    // patchBeta before apply, so that they agree when the feed is chosen.
    channel = Channel::patchBeta;
    bool found = false;
    // Connected before apply, so the result cannot be missed. The user flag has to be false
    // because a changed feed starts a background check, not one the user asked for.
    QObject::connect(&c, &UpdateController::updateFound, &c, [&found](const AppcastItem& item, bool user) {
        found = item.version == "413" && !user;
    });
    model->apply(settings);
    EXPECT_TRUE(c.automaticallyDownloadsUpdates());
    EXPECT_TRUE(c.checking());
    EXPECT_TRUE(test::spinUntil([&] { return found; }));
}

} // namespace
} // namespace kestrin
