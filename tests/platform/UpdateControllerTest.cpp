/*
 * Runs the update controller against a local feed server, with a scripted delegate in place of the
 * application and a recorder in place of the browser. The fixture's make() builds controllers that
 * share one settings file, so building a second one stands for the next run of the program.
 * runCheck() starts a check and waits until a result signal or the time limit ends it. A
 * controller must be started before it will check, and the delegate's answers have to be set
 * before the check that is to use them.
 */
#include "platform/UpdateController.h"

#include "support/AppcastServer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <fstream>

namespace kestrin {
namespace {

using Kind = UpdateControllerDelegate::CheckKind;
using Choice = UpdateControllerDelegate::Choice;

// Answers as told and remembers what it was told.
class ScriptedDelegate : public UpdateControllerDelegate {
public:
    // No value stands for an application without a feed, which a check reports as noFeed.
    std::optional<QUrl> feed;
    // While this holds a value, any check that asks permission is turned down with it.
    std::optional<Refusal> refusal;
    // Filled even when the answer is a refusal, so its size tells how many checks got as far as
    // asking permission.
    std::vector<Kind> asked;
    std::vector<std::pair<Choice, QString>> choices;
    bool mayOpen = true;

    std::optional<Refusal> mayPerformUpdateCheck(CheckKind kind) override {
        asked.push_back(kind);
        return refusal;
    }
    std::optional<QUrl> feedURL() override { return feed; }
    void userMadeChoice(Choice choice, const AppcastItem& item) override { choices.emplace_back(choice, item.version); }
    QString runningDisplayVersion() override { return QStringLiteral("4.1.2"); }
    // Tests clear this to stand for a moment when the browser must not come up. A background find
    // is then offered, even with automatic downloads on.
    bool mayOpenDownloadNow() override { return mayOpen; }
};

class UpdateControllerTest : public test::TempFolder {
protected:
    // The settings path is the same on each call, so skipped versions and switches stored by one
    // controller are read by the next. The fixture's delegate is shared too, and its lists go on
    // growing across controllers within a test.
    std::unique_ptr<UpdateController> make(const QString& running = QStringLiteral("412")) {
        auto controller = std::make_unique<UpdateController>(delegate, folder() / "Updater.json", running);
        // Keeps a real browser from starting. Returning true reports the address as opened, and
        // the recorded list shows how often that happened and with what.
        controller->setOpenURL([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        return controller;
    }
    QUrl feed(const char* folderName) const { return QUrl(server.base(folderName) + "/changelog.xml"); }

    test::AppcastServer server;
    ScriptedDelegate delegate;
    std::vector<QUrl> opened;
};

// Holds what one check reported. If found, notFound and failure are all unset, the time limit
// passed without a result signal.
struct Outcome {
    std::optional<AppcastItem> found;
    bool notFound = false;
    std::optional<UpdateController::Failure> failure;
    bool userInitiated = false;
};

// Connects first and starts the check afterwards, so a result given during the call itself, such
// as a refusal, is not missed. The wait ends on updateFound, updateNotFound or checkFailed.
// informationFound is not among them, so the probe test connects to that signal itself.
Outcome runCheck(UpdateController& controller, Kind kind, std::chrono::milliseconds limit) {
    Outcome outcome;
    bool done = false;
    // Receiver for the three connections. Its destruction on return cuts them, which matters
    // because the lambdas refer to locals of this function and the same controller is often
    // checked again. It is declared after those locals and so goes before them.
    QObject context;
    QObject::connect(&controller, &UpdateController::updateFound, &context, [&](const AppcastItem& item, bool user) {
        outcome.found = item;
        outcome.userInitiated = user;
        done = true;
    });
    QObject::connect(&controller, &UpdateController::updateNotFound, &context, [&](bool user) {
        outcome.notFound = true;
        outcome.userInitiated = user;
        done = true;
    });
    QObject::connect(&controller, &UpdateController::checkFailed, &context,
                     [&](const UpdateController::Failure& failure, bool user) {
                         outcome.failure = failure;
                         outcome.userInitiated = user;
                         done = true;
                     });
    if (kind == Kind::userInitiated) controller.checkForUpdates();
    if (kind == Kind::background) controller.checkForUpdatesInBackground();
    if (kind == Kind::information) controller.checkForUpdateInformation();
    test::spinUntil([&] { return done; }, limit);
    return outcome;
}

TEST_F(UpdateControllerTest, FeedsEndInAnOfferNothingOrAClearErrorWellWithinTenSeconds) {
    ASSERT_TRUE(server.started());
    // A case with neither an offered version nor an error expects updateNotFound, as the feed with
    // the same version does.
    struct Case {
        const char* folder;
        std::optional<const char*> offered;
        std::optional<UpdateController::Error> error;
    };
    using E = UpdateController::Error;
    const Case cases[] = {
        {"newer", "413", std::nullopt},   {"same", std::nullopt, std::nullopt},
        {"malformed", std::nullopt, E::malformed}, {"not-rss", std::nullopt, E::malformed},
        {"huge", std::nullopt, E::tooLarge},       {"announced", std::nullopt, E::tooLarge},
        {"loop", std::nullopt, E::redirects},      {"slow", std::nullopt, E::timeout},
        {"missing", std::nullopt, E::status},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The application's own limits: the slow feed proves the deadline.
        auto controller = make();
        ASSERT_TRUE(controller->start());
        delegate.feed = feed(c.folder);
        QElapsedTimer clock;
        clock.start();
        // The wait allows 15 seconds although the check must finish in 10. A check that is merely
        // too slow therefore still delivers its outcome and fails on the elapsed time, not on a
        // missing result.
        const Outcome outcome = runCheck(*controller, Kind::userInitiated, std::chrono::seconds(15));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(outcome.userInitiated);
        // Whatever the result, a failure included, the controller must be ready for another check.
        EXPECT_TRUE(controller->canCheckForUpdates());
        if (c.offered) {
            ASSERT_TRUE(outcome.found);
            EXPECT_EQ(outcome.found->version, *c.offered);
            EXPECT_EQ(outcome.found->displayVersion, "4.1.3");
            EXPECT_EQ(outcome.found->releaseNotes, "<ul><li>Faster start</li></ul>");
            // The offer stays available from the controller after the signal, equal to the item
            // that was sent.
            EXPECT_EQ(controller->offeredUpdate(), outcome.found);
        } else if (c.error) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->error, *c.error);
            EXPECT_FALSE(outcome.failure->description().resolvedEnglish().isEmpty());
            EXPECT_FALSE(outcome.found);
        } else {
            EXPECT_TRUE(outcome.notFound);
            EXPECT_FALSE(outcome.failure);
            EXPECT_FALSE(controller->offeredUpdate());
        }
    }
}

TEST_F(UpdateControllerTest, RefusedOrFeedlessChecksFetchNothing) {
    auto controller = make();
    ASSERT_TRUE(controller->start());
    delegate.refusal = UpdateControllerDelegate::Refusal{3001, QStringLiteral("Recording in progress")};
    // A usable feed is set on purpose: only the refusal can be what stops this check.
    delegate.feed = feed("newer");
    auto outcome = runCheck(*controller, Kind::background, std::chrono::seconds(5));
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->error, UpdateController::Error::refused);
    // The delegate's own wording has to reach the text shown to the user.
    EXPECT_TRUE(outcome.failure->description().resolvedEnglish().contains("Recording in progress"));
    EXPECT_FALSE(outcome.userInitiated);
    // Still empty although the delegate has a feed to give, so the refusal is settled before the
    // feed address is taken up.
    EXPECT_FALSE(controller->feedURL());

    delegate.refusal.reset();
    // No address and an address with a scheme other than a web one end alike, as noFeed.
    for (const std::optional<QUrl>& url : {std::optional<QUrl>(), std::optional<QUrl>(QUrl("ftp://127.0.0.1/x"))}) {
        delegate.feed = url;
        outcome = runCheck(*controller, Kind::userInitiated, std::chrono::seconds(5));
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->error, UpdateController::Error::noFeed);
    }
}

TEST_F(UpdateControllerTest, AProbeOnlyReadsTheFeedAndShowsNothing) {
    auto controller = make();
    ASSERT_TRUE(controller->start());
    delegate.feed = feed("newer");
    // Left without a value until the signal arrives, so that no answer yet can be told from the
    // answer false.
    std::optional<bool> available;
    int shown = 0;
    QObject::connect(controller.get(), &UpdateController::informationFound, controller.get(),
                     [&available](bool value) { available = value; });
    QObject::connect(controller.get(), &UpdateController::updateFound, controller.get(), [&shown] { ++shown; });
    controller->checkForUpdateInformation();
    ASSERT_TRUE(test::spinUntil([&] { return available.has_value(); }));
    EXPECT_TRUE(*available);
    EXPECT_EQ(shown, 0);
    // The probe shows nothing but still keeps what it found, so the offer can be read from the
    // controller afterwards.
    ASSERT_TRUE(controller->offeredUpdate());
    EXPECT_EQ(controller->offeredUpdate()->version, "413");
    // A probe asks permission like the other checks, once and under its own kind.
    EXPECT_EQ(delegate.asked, std::vector<Kind>{Kind::information});
}

TEST_F(UpdateControllerTest, NothingChecksBeforeStartOrWithoutARunningVersion) {
    // A null version leaves nothing to compare a feed item with, so start refuses and says why.
    auto unknown = make(QString());
    QString error;
    EXPECT_FALSE(unknown->start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(unknown->canCheckForUpdates());
    delegate.feed = feed("newer");
    unknown->checkForUpdates();
    // The check is dropped before the delegate hears of it, although a good feed is set.
    EXPECT_TRUE(delegate.asked.empty());
    EXPECT_FALSE(unknown->checking());
}

TEST_F(UpdateControllerTest, OneCheckAtATimeAndCanCheckFollowsIt) {
    auto controller = make();
    std::vector<bool> can;
    // Connected before start, because start itself gives the first change to true.
    QObject::connect(controller.get(), &UpdateController::canCheckForUpdatesChanged, controller.get(),
                     [&can](bool value) { can.push_back(value); });
    ASSERT_TRUE(controller->start());
    delegate.feed = feed("newer");
    controller->checkForUpdates();
    // The check is still open when the call returns, and no events are processed before the next
    // call. The second check below is therefore certain to meet a running one.
    EXPECT_TRUE(controller->checking());
    EXPECT_FALSE(controller->canCheckForUpdates());
    controller->checkForUpdatesInBackground();
    // The second request is dropped without asking the delegate, and it is not queued for later.
    EXPECT_EQ(delegate.asked.size(), 1u);
    ASSERT_TRUE(test::spinUntil([&] { return controller->canCheckForUpdates(); }));
    // At least three changes: true on start, false when the check begins and true again when it is
    // over.
    ASSERT_GE(can.size(), 3u);
    EXPECT_TRUE(can[0]);
    EXPECT_FALSE(can[1]);
    EXPECT_TRUE(can.back());
}

TEST_F(UpdateControllerTest, SkippedVersionComesBackOnlyWhenAskedForAndInstallOnlyOpensASecureAddress) {
    auto controller = make();
    ASSERT_TRUE(controller->start());
    delegate.feed = feed("newer");
    auto outcome = runCheck(*controller, Kind::userInitiated, std::chrono::seconds(5));
    ASSERT_TRUE(outcome.found);
    // One reply does two things: it stores the version as skipped and passes the choice on to the
    // delegate.
    controller->reply(Choice::skip, *outcome.found);
    EXPECT_EQ(controller->skippedVersion(), "413");
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_EQ(delegate.choices[0], std::make_pair(Choice::skip, QString("413")));

    // Remembered across runs.
    controller = make();
    ASSERT_TRUE(controller->start());
    // The new controller knows the skip from the settings file. In the background the skipped
    // version counts as nothing found, while a check the user asks for offers it again.
    EXPECT_TRUE(runCheck(*controller, Kind::background, std::chrono::seconds(5)).notFound);
    outcome = runCheck(*controller, Kind::userInitiated, std::chrono::seconds(5));
    ASSERT_TRUE(outcome.found);

    controller->reply(Choice::install, *outcome.found);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://downloads.example.org/kestrin-413.deb"));
    // The same item with only the scheme changed from https to http, so nothing else can explain
    // why it is not opened.
    AppcastItem plain = *outcome.found;
    plain.downloadURL = QUrl("http://downloads.example.org/kestrin-413.deb");
    controller->reply(Choice::install, plain);
    EXPECT_EQ(opened.size(), 1u);
    // Skip, install and the install that opened nothing: the delegate is told of the choice in
    // each case.
    EXPECT_EQ(delegate.choices.size(), 3u);
}

// Linux installs nothing by itself: with automatic downloads on, what a
// background check finds goes to the browser at once, once per version.
TEST_F(UpdateControllerTest, AutomaticDownloadsHandABackgroundFindToTheBrowserOncePerVersion) {
    auto controller = make();
    ASSERT_TRUE(controller->start());
    delegate.feed = feed("newer");
    const QUrl download("https://downloads.example.org/kestrin-413.deb");

    // Off: offered, nothing opened.
    EXPECT_TRUE(runCheck(*controller, Kind::background, std::chrono::seconds(5)).found);
    EXPECT_TRUE(opened.empty());

    // An offer the operator asked for stays an offer.
    controller->setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(runCheck(*controller, Kind::userInitiated, std::chrono::seconds(5)).found);
    EXPECT_TRUE(opened.empty());
    // So does one found while the browser may not open (a recording began).
    delegate.mayOpen = false;
    // An offer made in place of opening must not mark the version as handed over, because the next
    // check below still has to open it.
    EXPECT_TRUE(runCheck(*controller, Kind::background, std::chrono::seconds(5)).found);
    EXPECT_TRUE(opened.empty());
    delegate.mayOpen = true;

    bool offered = false;
    QObject::connect(controller.get(), &UpdateController::updateFound, controller.get(), [&] { offered = true; });
    // Not run through runCheck(), since a find that is handed over sends no updateFound to wait
    // for.
    controller->checkForUpdatesInBackground();
    ASSERT_TRUE(test::spinUntil([&] { return !opened.empty(); }, std::chrono::seconds(5)));
    // The address may be opened before the check is over. Only when checking has ended can the
    // test claim that no offer came.
    EXPECT_TRUE(test::spinUntil([&] { return !controller->checking(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(offered) << "handed over, not offered";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], download);

    // The next run's check offers it instead of opening it again.
    controller = make();
    ASSERT_TRUE(controller->start());
    // The version handed over is remembered in the settings file, so with the switch still on, 413
    // is offered and not opened a second time.
    EXPECT_TRUE(runCheck(*controller, Kind::background, std::chrono::seconds(5)).found);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(UpdateControllerTest, SwitchesAreStoredAndScheduleBackgroundChecks) {
    {
        auto controller = make();
        EXPECT_TRUE(controller->automaticallyChecksForUpdates());
        // The interval that applies when no settings file exists yet.
        EXPECT_EQ(controller->updateCheckInterval(), 604800);
        ASSERT_TRUE(controller->start());
        EXPECT_TRUE(controller->nextBackgroundCheckIn());
        int downloads = 0;
        QObject::connect(controller.get(), &UpdateController::automaticallyDownloadsUpdatesChanged,
                         controller.get(), [&downloads] { ++downloads; });
        controller->setAutomaticallyDownloadsUpdates(true);
        // Setting the value it already has must send no second signal, hence one change for two
        // calls.
        controller->setAutomaticallyDownloadsUpdates(true);
        EXPECT_EQ(downloads, 1);
        controller->setUpdateCheckInterval(86400);
        controller->setAutomaticallyChecksForUpdates(false);
        // Turning the checks off also clears the check that was already scheduled.
        EXPECT_FALSE(controller->nextBackgroundCheckIn());
    }
    // The first controller is gone by now, so these values can come only from the settings file.
    auto again = make();
    ASSERT_TRUE(again->start());
    EXPECT_FALSE(again->automaticallyChecksForUpdates());
    EXPECT_EQ(again->updateCheckInterval(), 86400);
    EXPECT_TRUE(again->automaticallyDownloadsUpdates());
    EXPECT_FALSE(again->nextBackgroundCheckIn());
}

TEST_F(UpdateControllerTest, UnreadableSwitchesAreMovedAsideAndStartAfresh) {
    {
        std::ofstream out(folder() / "Updater.json");
        // The first value has the wrong type, while automaticDownloads is well formed. It must
        // nevertheless come back as false below: one bad entry rejects the whole file, and no part
        // of it is kept.
        out << R"({"automaticChecks": "yes", "checkInterval": 1, "automaticDownloads": true})";
    }
    auto controller = make();
    ASSERT_TRUE(controller->start());
    EXPECT_TRUE(controller->automaticallyChecksForUpdates());
    EXPECT_EQ(controller->updateCheckInterval(), 604800);
    EXPECT_FALSE(controller->automaticallyDownloadsUpdates());
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        // What follows the prefix is left open.
        kept = kept || entry.path().filename().string().rfind("Updater.json.unreadable-", 0) == 0;
    }
    EXPECT_TRUE(kept);
}

} // namespace
} // namespace kestrin
