// The coordinator's updater and mailing-list sign-up: an update setting
// changed in the device settings reaches the update service, which reads the
// selected channel's feed; checks are refused while the coordinator records
// or onboards; the service's own download switch reaches the setting; a
// sign-up reaches the configured service with the address, nothing is sent
// without a service, and its outcome goes to the system journal only.
#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/device/UpdaterSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/UpdaterModel.h"
#include "platform/MailingList.h"
#include "platform/SystemLog.h"

#include "support/AppcastServer.h"
#include "support/Fixtures.h"
#include "support/JournalLines.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace updater_wiring_test {
namespace {

using Channel = UpdaterSettings::Channel;
using Method = UpdaterSettings::Method;

// Checks how one coordinator connects device settings, the update controller and the mailing list,
// using local servers instead of public ones. SetUp starts from a running feed server, installs an
// updater model that points at it, and then attaches the settings. The updater tests change a
// setting or call the controller and watch its signals; the sign-up tests read the request the
// server received and the journal lines that followed. DeniedAccess refuses all media access,
// which puts the coordinator into onboarding for the refusal test.
class DeniedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return denied; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(false); }
};

class UpdaterWiringTest : public test::TempFolder {
protected:
    void SetUp() override {
        test::TempFolder::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.started());
        // The three hosts stand for different feeds, and the one named newer offers 413 against
        // the 412 passed here, which makes it an update. The state file lies in the test's own
        // folder, so no test sees another's choices.
        coordinator.setUpdaterModel(std::make_unique<UpdaterModel>(
            UpdaterModel::FeedHosts{server.base("same"), server.base("newer"), server.base("malformed")},
            folder() / "Updater.json", QStringLiteral("412")));
        coordinator.setDeviceSettings(&settings);
    }

    // Dereferences without a check, so it may be used only after SetUp has installed the updater
    // model.
    UpdateController& controller() { return *coordinator.updaterModel()->controller(); }

    test::AppcastServer server;
    AppCoordinator coordinator;
    DeviceSettings settings;
};

TEST_F(UpdaterWiringTest, AChannelPickedInTheSettingsReadsThatChannelsFeedAndOffersItsRelease) {
    ASSERT_TRUE(controller().started());
    std::optional<AppcastItem> offered;
    // Connected before the channel changes, because that change itself starts the check that
    // reports the release.
    QObject::connect(&controller(), &UpdateController::updateFound, &coordinator,
                     [&offered](const AppcastItem& item, bool) { offered = item; });
    settings.updater().setChannel(Channel::patchBeta);
    ASSERT_TRUE(test::spinUntil([&] { return offered.has_value(); }));
    EXPECT_EQ(offered->version, "413");
    EXPECT_EQ(controller().feedURL(), QUrl(server.base("newer") + "/changelog.xml"));

    // The same channel again changes nothing and checks nothing.
    settings.updater().setChannel(Channel::patchBeta);
    // Read straight after the setter, while a check started by it would still be waiting for the
    // server.
    EXPECT_FALSE(controller().checking());
    // Another setting keeps the feed, so no check either.
    settings.updater().setMethod(Method::manual);
    EXPECT_FALSE(controller().checking());
    EXPECT_FALSE(controller().automaticallyChecksForUpdates());
    // The manual method switches automatic checks off and also brings the interval down to 0.
    EXPECT_EQ(controller().updateCheckInterval(), 0);
}

TEST_F(UpdaterWiringTest, ChecksAreRefusedWhileTheCoordinatorRecordsOrOnboards) {
    std::vector<UpdateController::Failure> failures;
    QObject::connect(&controller(), &UpdateController::checkFailed, &coordinator,
                     [&failures](const UpdateController::Failure& f, bool) { failures.push_back(f); });
    // The state is set directly, so the refusal can be tested without capturing anything.
    coordinator.recordingModel()->modifyState([](RecordingModelState& s) { s.recording = true; });
    coordinator.updaterModel()->checkForUpdates();
    // The refusal is reported within the call; nothing is spun before the count is read.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, UpdateController::Error::refused);
    EXPECT_EQ(failures[0].detail, "Recording in progress");
    // Cleared so that the second refusal can come only from the onboarding.
    coordinator.recordingModel()->modifyState([](RecordingModelState& s) { s.recording = false; });

    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<DeniedAccess>()));
    ASSERT_TRUE(coordinator.permissionsModel()->needsOnboarding());
    // The first check went through the model and this one goes straight to the controller, so both
    // ways in are shown to be refused.
    controller().checkForUpdatesInBackground();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1].detail, "Onboarding in progress");
    EXPECT_TRUE(test::lastLineEndingWith(
        test::appLines(), "[Updater] A request to check for updates in the background was refused while onboarding"));
    // Both refusals came before a feed was chosen, so the controller still has no address.
    EXPECT_FALSE(controller().feedURL());
}

TEST_F(UpdaterWiringTest, TheServicesDownloadSwitchReachesTheStoredMethod) {
    settings.updater().setMethod(Method::manual);
    controller().setAutomaticallyDownloadsUpdates(true);
    EXPECT_EQ(settings.updater().method(), Method::downloadInstall);
    // The method's own apply turned automatic checks back on.
    EXPECT_TRUE(controller().automaticallyChecksForUpdates());
    controller().setAutomaticallyDownloadsUpdates(false);
    // Switching downloads off leads to check and not back to the earlier manual: the user still
    // hears of updates.
    EXPECT_EQ(settings.updater().method(), Method::check);
}

// None of the sign-up's lines reaches the application's own log, which the
// support export copies.
void expectNothingOfTheSignUpInTheApplicationLog() {
    for (const auto& line : test::appLines()) {
        // The first letter is left out so that both "Mailing list" and "mailing list" are found.
        EXPECT_EQ(line.find("ailing list"), std::string::npos) << line;
        // The stem covers subscribed as well as subscription.
        EXPECT_EQ(line.find("subscri"), std::string::npos) << line;
        EXPECT_EQ(line.find("API key"), std::string::npos) << line;
    }
}

TEST_F(UpdaterWiringTest, SignUpReachesTheConfiguredServiceWithTheAddressUnchanged) {
    // The fixture's server speaks plain http, which the mailing list does not accept as a service,
    // so this test needs one with https.
    test::AppcastServer secure(test::AppcastServer::Transport::https);
    ASSERT_TRUE(secure.started());
    test::JournalLines journal;
    auto& list = *coordinator.mailingList();
    // Without a service nothing is sent.
    list.setSettings({});
    coordinator.subscribeToMailingList(QStringLiteral("operator@example.org"));
    EXPECT_TRUE(journal.lastIs(SystemLog::Level::error, "mail",
                               "Mailing list subscription failed: no mailing-list service is set"));
    list.setSettings({secure.base(""), "key-0123456789abcdef0123456789ab", QStringLiteral("list-0123456789abcdefghijk")});
    coordinator.subscribeToMailingList(QStringLiteral("operator@example.org"));

    // Waits for the request to arrive; an empty object means that none did.
    const QJsonObject post = secure.nextPost();
    ASSERT_FALSE(post.isEmpty());
    EXPECT_EQ(post["path"].toString(), "/api/v1/contacts/create");
    EXPECT_EQ(post["authorization"].toString(), "Bearer key-0123456789abcdef0123456789ab");
    EXPECT_EQ(post["contentType"].toString(), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(post["body"].toString().toUtf8()).object();
    // Pins the body to the three fields checked below, so a further field sent to the service
    // fails here.
    EXPECT_EQ(body.size(), 3);
    EXPECT_EQ(body["email"].toString(), "operator@example.org");
    EXPECT_EQ(body["source"].toString(), "Kestrin");
    // The list goes out as an object with its identifier as the key and true as the value, not as
    // an array.
    EXPECT_EQ(body["mailingLists"].toObject(), QJsonObject({{"list-0123456789abcdefghijk", true}}));
    ASSERT_TRUE(test::spinUntil([&] {
        return journal.lastIs(SystemLog::Level::info, "mail",
                              "Successfully subscribed o…@example.org to mailing list (source: Kestrin)");
    }));
    // The address never reaches a log in full, the key never at all.
    for (const auto& entry : journal.entries()) {
        EXPECT_EQ(entry.message.find("operator@example.org"), std::string::npos) << entry.message;
        // Searching for the start of the key also finds a shortened copy of it.
        EXPECT_EQ(entry.message.find("key-0123456789"), std::string::npos) << entry.message;
    }
    expectNothingOfTheSignUpInTheApplicationLog();
}

// The bearer key goes over https only: a plain http service gets nothing.
TEST_F(UpdaterWiringTest, SignUpNeverSendsTheKeyInTheClear) {
    test::JournalLines journal;
    MailingList list({server.base(""), "key", QStringLiteral("list")});
    EXPECT_FALSE(list.endpoint().has_value());
    // Starts as true so that the false below proves the callback ran, and ran before subscribe()
    // returned.
    bool sent = true;
    list.subscribe(QStringLiteral("operator@example.org"), [&sent](bool wasSent) { sent = wasSent; });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(journal.lastIs(SystemLog::Level::error, "mail",
                               "Mailing list subscription failed: no mailing-list service is set"));
    // Gives a stray request 300 ms to arrive before concluding that nothing was sent.
    EXPECT_TRUE(server.nextPost(std::chrono::milliseconds(300)).isEmpty());
}

TEST_F(UpdaterWiringTest, SignUpOutcomesAreOnlyLoggedToTheSystemJournal) {
    test::AppcastServer secure(test::AppcastServer::Transport::https);
    ASSERT_TRUE(secure.started());
    test::JournalLines journal;
    MailingList list({secure.base("reject"), "key", QStringLiteral("list")});
    bool done = false;
    // The flag tells whether the request went out, not whether the service accepted it: it becomes
    // true here although the reply is status 400.
    list.subscribe(QStringLiteral("operator@example.org"), [&done](bool sent) { done = sent; });
    ASSERT_FALSE(secure.nextPost().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_TRUE(journal.lastIs(SystemLog::Level::error, "mail", "Mailing list API returned status 400"));

    // Nobody listens on the port a closed server had.
    MailingList unreachable({QStringLiteral("https://127.0.0.1:9"), "key", QStringLiteral("list")});
    // Without this reset the wait below would end at once on the previous result.
    done = false;
    unreachable.subscribe(QStringLiteral("operator@example.org"), [&done](bool sent) { done = sent; });
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    ASSERT_FALSE(journal.entries().empty());
    EXPECT_EQ(journal.entries().back().level, SystemLog::Level::error);
    // Compares only the beginning, since the rest is the network error's own text. rfind with
    // position 0 matches at the start or not at all.
    EXPECT_EQ(journal.entries().back().message.rfind("Mailing list subscription failed: ", 0), 0u)
        << journal.entries().back().message;

    // The bytes 0xff and 0xfe never occur in valid UTF-8. A key made of them is refused before any
    // request, so the callback gets false within the call.
    MailingList keyless({secure.base(""), QByteArray("\xff\xfe", 2), QStringLiteral("list")});
    done = true;
    keyless.subscribe(QStringLiteral("operator@example.org"), [&done](bool sent) { done = sent; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(journal.lastIs(SystemLog::Level::error, "mail", "API key unavailable"));
    expectNothingOfTheSignUpInTheApplicationLog();
}

} // namespace
} // namespace updater_wiring_test
} // namespace kestrin
