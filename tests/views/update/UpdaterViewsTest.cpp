// The update screens on the real coordinator and a local feed: the settings
// page edits the stored choices and shows edits made elsewhere without
// writing them back; the support menu's check offers a newer release with its
// notes, says when there is none or why a check failed, and is disabled
// during a recording; onboarding's continue sends a typed address to the
// mailing list, and nothing else.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/device/UpdaterSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/UpdaterModel.h"
#include "platform/MailingList.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"
#include "views/onboarding/OnboardingButton.h"
#include "views/onboarding/OnboardingHome.h"
#include "views/onboarding/OnboardingItems.h"
#include "views/update/UpdateAvailableWindow.h"
#include "views/update/UpdaterEditor.h"

#include "support/AppcastServer.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/LogLines.h"
#include "support/PacedCaptureSource.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Method = UpdaterSettings::Method;
using Interval = UpdaterSettings::Interval;
using Channel = UpdaterSettings::Channel;

// Expected wordings are looked up by key, so a test breaks when the wrong key is shown and not
// when a translation is reworded.
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// The assertion leaves only this helper: after a null button the failure is recorded but the
// calling test goes on. The event is a real mouse click, which a disabled button ignores, so tests
// whose button is enabled late wait for isEnabled() before they call this.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Shared ground for the tests: a coordinator whose updater reads three feeds of a local server,
// with stored settings, and a recorder in place of the browser. Each test builds its window or
// page as a local, so that is gone before TearDown takes apart the objects it refers to.
class UpdaterViewsTest : public test::DesktopHomeTest {
protected:
    // The server has to be running before its addresses are read for the feeds, and the updater
    // model is in place before the settings are attached to the coordinator.
    void SetUp() override {
        DesktopHomeTest::SetUp();
        ASSERT_TRUE(server.started());
        coordinator = std::make_unique<AppCoordinator>();
        // The three feeds stand in channel order: release reads "newer", patch beta "same" and
        // feature beta "malformed". The tests lean on this, since picking a channel picks the
        // outcome: an offer, no update, or a failed check. The last argument is the build compared
        // against, so the feed's 413 counts as newer than 412.
        coordinator->setUpdaterModel(std::make_unique<UpdaterModel>(
            UpdaterModel::FeedHosts{server.base("newer"), server.base("same"), server.base("malformed")},
            folder() / "Updater.json", QStringLiteral("412")));
        // Addresses are collected instead of opened, and true tells the controller that the
        // opening worked. No browser starts during a run.
        coordinator->updaterModel()->controller()->setOpenURL([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        coordinator->setDeviceSettings(&settings);
        settings.setOnboarding(DeviceSettings::Onboarding{0});
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands = std::make_unique<SettingsDocumentCommands>(*coordinator, picker);
    }
    // The order matters. The capture source refers to the coordinator's recording model and the
    // commands refer to the coordinator, so both go first. After the stop, a short spin lets
    // queued events run while everything they may touch still exists. The settings are detached
    // before the coordinator goes, and the base class comes last because the updater's file lies
    // in its folder.
    void TearDown() override {
        source.reset();
        commands.reset();
        scene.reset();
        coordinator->stop(true);
        test::spinFor(20ms);
        coordinator->setDeviceSettings(nullptr);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }
    // Looked up on each call and dereferenced unchecked, so it must not be used in a test that has
    // set the updater model to null.
    UpdateController& controller() { return *coordinator->updaterModel()->controller(); }

    test::AppcastServer server;
    DeviceSettings settings;
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    ScriptedFilePicker picker;
    std::unique_ptr<SettingsDocumentCommands> commands;
    // Filled only by the recording test; elsewhere it stays null and the reset in TearDown does
    // nothing.
    std::unique_ptr<test::PacedCaptureSource> source;
    // The addresses handed to the browser, in order.
    std::vector<QUrl> opened;
};

// Runs one page through three sources of change: setters called outside it, key presses in its
// pickers, and a whole new settings object.
TEST_F(UpdaterViewsTest, ThePageEditsTheStoredChoicesAndShowsOutsideEditsWithoutWritingThemBack) {
    UpdaterEditor editor(settings, coordinator.get());
    editor.show();
    int applied = 0;
    // Connected once the page is up, so the count holds only later changes: 2 after the two
    // setters, 3 after the first key press. A picker that wrote a shown value back would appear as
    // an extra one.
    QObject::connect(&settings, &DeviceSettings::updaterSettingsApplied, &editor, [&applied] { ++applied; });
    // With nothing stored yet, these are the defaults: check only, weekly, release channel.
    EXPECT_EQ(editor.methodPicker()->currentText(), text("UPDATER_AUTOMATIC_UPDATES_CHECK_ONLY"));
    EXPECT_EQ(editor.intervalPicker()->currentText(), text("UPDATER_FREQUENCY_WEEKLY_LABEL"));
    EXPECT_EQ(editor.channelFooter()->text(), text("UPDATER_CHANNEL_FOOTER_RELEASE_LABEL"));

    // Edits made elsewhere are shown, and each is applied once: by its setter.
    settings.updater().setChannel(Channel::featureBeta);
    settings.updater().setInterval(Interval::daily);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(editor.channelPicker()->currentText(), text("UPDATER_CHANNEL_FEATURE_LABEL"));
    EXPECT_EQ(editor.channelFooter()->text(), text("UPDATER_CHANNEL_FOOTER_FEATURE_LABEL"));
    EXPECT_EQ(editor.intervalPicker()->currentText(), text("UPDATER_FREQUENCY_DAILY_LABEL"));

    // The operator's picks: off keeps the interval but disables its row.
    editor.methodPicker()->setFocus();
    // Up moves one entry, from check only to manual, so the test also fixes the order of the list.
    // The same holds for the channel (feature to patch) and the interval (monthly to weekly)
    // below.
    QTest::keyClick(editor.methodPicker(), Qt::Key_Up);
    EXPECT_EQ(settings.updater().method(), Method::manual);
    EXPECT_EQ(applied, 3);
    EXPECT_FALSE(editor.intervalPicker()->isEnabled());
    EXPECT_EQ(settings.updater().interval(), Interval::daily);
    // The controller was never told directly: the pick travels from the page through the settings
    // and the coordinator to it.
    EXPECT_FALSE(controller().automaticallyChecksForUpdates());
    QTest::keyClick(editor.channelPicker(), Qt::Key_Up);
    EXPECT_EQ(settings.updater().channel(), Channel::patchBeta);
    EXPECT_EQ(editor.channelFooter()->text(), text("UPDATER_CHANNEL_FOOTER_PATCH_LABEL"));

    // A replaced settings object is followed.
    auto replacement = std::make_unique<UpdaterSettings>();
    replacement->setInterval(Interval::monthly);
    // Ownership moves into the settings. From here settings.updater() names the new object, so a
    // reference kept from before must not be used.
    settings.setUpdater(std::move(replacement));
    EXPECT_EQ(editor.intervalPicker()->currentText(), text("UPDATER_FREQUENCY_MONTHLY_LABEL"));
    // The row was disabled by the manual method of the old object. The new one has the default
    // method, so the row has to come back without a pick.
    EXPECT_TRUE(editor.intervalPicker()->isEnabled());
    QTest::keyClick(editor.intervalPicker(), Qt::Key_Up);
    // The key press must land in the replacement: a page still bound to the old object would leave
    // monthly here.
    EXPECT_EQ(settings.updater().interval(), Interval::weekly);
}

// The page's three rows show their pickers and the channel's footer only:
// download and install adds no text of its own, and turns on the
// controller's handing of a found download to the browser.
TEST_F(UpdaterViewsTest, DownloadAndInstallTurnsOnDownloadsAndAddsNoText) {
    UpdaterEditor editor(settings, coordinator.get());
    editor.show();
    // Collects the non-empty labels that would show with the page, leaving out hidden ones.
    // Sorting makes the comparison independent of the order in which the children are found.
    const auto shownTexts = [&] {
        std::vector<QString> texts;
        for (auto* label : editor.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&editor) && !label->text().isEmpty()) texts.push_back(label->text());
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    // Three row labels and one footer. A hint added for download and install would make a fifth
    // entry in the second comparison.
    std::vector<QString> expected{text("UPDATER_AUTOMATIC_UPDATES_LABEL"), text("UPDATER_CHANNEL_LABEL"),
                                  text("UPDATER_CHANNEL_FOOTER_RELEASE_LABEL"), text("UPDATER_FREQUENCY_LABEL")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shownTexts(), expected);
    editor.methodPicker()->setFocus();
    QTest::keyClick(editor.methodPicker(), Qt::Key_Down);
    ASSERT_EQ(settings.updater().method(), Method::downloadInstall);
    EXPECT_TRUE(controller().automaticallyDownloadsUpdates());
    EXPECT_EQ(shownTexts(), expected);
}

TEST_F(UpdaterViewsTest, CheckNowOnThePageAsksTheCoordinatorsUpdater) {
    UpdaterEditor editor(settings, coordinator.get());
    editor.show();
    ASSERT_TRUE(editor.checkButton()->isEnabled());
    click(editor.checkButton());
    // The check starts within the click itself, while its answer needs the event loop. That is why
    // checking() can be tested at once and the offer only after spinning.
    EXPECT_TRUE(controller().checking());
    // The page's button stays: a second press while one check runs is the
    // updater's to turn down.
    EXPECT_TRUE(editor.checkButton()->isEnabled());
    click(editor.checkButton());
    // The refused second press must not disturb the first check, which still ends in an offer from
    // the release feed.
    ASSERT_TRUE(test::spinUntil([&] { return controller().offeredUpdate().has_value(); }));
}

TEST_F(UpdaterViewsTest, TheMenusCheckOffersTheNewerReleaseWithItsNotesAndDownloadsThroughTheBrowser) {
    MainWindow window(*coordinator, *scene, *commands);
    window.show();
    // Found by object name, so the lookup does not depend on the language or on which menu holds
    // the item.
    auto* check = window.menuBar()->findChild<QAction*>("checkForUpdatesAction");
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    // The trigger returns before the feed has answered; the offer appears later as a child of the
    // main window.
    ASSERT_TRUE(test::spinUntil([&] { return window.findChild<UpdateAvailableWindow*>() != nullptr; }));
    auto* offer = window.findChild<UpdateAvailableWindow*>();
    EXPECT_TRUE(offer->isVisible());
    EXPECT_TRUE(offer->messageLabel()->text().contains("4.1.3"));
    EXPECT_TRUE(offer->notes()->toPlainText().contains("Faster start"));
    // The notes arrive as markup and must be rendered: a visible tag would mean they were inserted
    // as plain text.
    EXPECT_FALSE(offer->notes()->toPlainText().contains("<li>"));
    click(offer->downloadButton());
    // Exactly one address, the one from the feed, reaches the recorder set in SetUp.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://downloads.example.org/kestrin-413.deb"));
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "[Updater] User opted to install an update to 4.1.3 (413)"));
}

TEST_F(UpdaterViewsTest, TheMenusCheckSaysWhenThereIsNoUpdateOrWhyTheCheckFailed) {
    MainWindow window(*coordinator, *scene, *commands);
    window.show();
    auto* check = window.menuBar()->findChild<QAction*>("checkForUpdatesAction");
    ASSERT_NE(check, nullptr);
    // Release is left out because its feed would open an offer, which the last line rules out for
    // these two.
    const std::pair<Channel, QString> cases[] = {
        {Channel::patchBeta, text("UPDATER_UP_TO_DATE_TITLE")},
        {Channel::featureBeta, text("UPDATER_CHECK_FAILED_TITLE")},
    };
    for (const auto& [channel, title] : cases) {
        settings.updater().setChannel(channel);
        // The channel's change checked in the background; the operator's
        // check comes once it is done.
        ASSERT_TRUE(test::spinUntil([&] { return check->isEnabled(); }));
        check->trigger();
        QMessageBox* box = nullptr;
        // Both cases use the same object name, so a box alone proves little. Visibility and title
        // tell this case's message from one left by the case before.
        ASSERT_TRUE(test::spinUntil([&] {
            box = window.findChild<QMessageBox*>("updaterMessage");
            return box && box->isVisible() && box->windowTitle() == title;
        }));
        EXPECT_FALSE(box->text().isEmpty());
        box->close();
        // Lets the closing finish before the next pass searches by the same name.
        test::spinFor(20ms);
    }
    EXPECT_EQ(window.findChild<UpdateAvailableWindow*>(), nullptr);
}

TEST_F(UpdaterViewsTest, WithoutAnUpdaterTheMenuHasNoCheckAndThePageCannotCheck) {
    // Done before the window is built, so the menu is made without an updater.
    coordinator->setUpdaterModel(nullptr);
    MainWindow window(*coordinator, *scene, *commands);
    EXPECT_EQ(window.menuBar()->findChild<QAction*>("checkForUpdatesAction"), nullptr);
    // The other item shows that the menu bar was really filled; otherwise the missing check could
    // just mean an empty bar.
    EXPECT_NE(window.menuBar()->findChild<QAction*>("aboutAction"), nullptr);
    UpdaterEditor editor(settings, coordinator.get());
    // Pressed without an updater, it does nothing.
    ASSERT_TRUE(editor.checkButton()->isEnabled());
    click(editor.checkButton());
    // The choices still edit and save without an updater to apply them to.
    QTest::keyClick(editor.methodPicker(), Qt::Key_Down);
    EXPECT_EQ(settings.updater().method(), Method::downloadInstall);
}

TEST_F(UpdaterViewsTest, TheMenusCheckIsDisabledDuringARecording) {
    MainWindow window(*coordinator, *scene, *commands);
    window.show();
    auto* check = window.menuBar()->findChild<QAction*>("checkForUpdatesAction");
    ASSERT_NE(check, nullptr);
    auto& model = *coordinator->recordingModel();
    model.setStartupDelay(20ms);
    model.setActiveVideoFrameRate(std::pair{30, 1});
    coordinator->start(true);
    source = std::make_unique<test::PacedCaptureSource>(model, 320, 180, false);
    // Recording begins only after a frame has come through, with a generous limit because capture
    // runs in real time.
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().hasCompositedFrame(); }, 8000ms));
    ASSERT_TRUE(check->isEnabled());
    // The item follows the movie file being written, not the record button:
    // while the start is still on its way it stays enabled.
    std::vector<std::pair<RecordButtonState, bool>> seen;
    // Notes the item's state at the very moment of each change; reading it afterwards could not
    // show that it was still enabled during the start.
    QObject::connect(&model, &RecordingModel::recordButtonStateChanged, &window,
                     [&] { seen.emplace_back(model.recordButtonState(), check->isEnabled()); });
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 8000ms));
    // With fewer than two entries, front and back would be the same one. More states in between
    // are allowed.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::pair(RecordButtonState::starting, true));
    EXPECT_EQ(seen.back(), std::pair(RecordButtonState::started, false));
    EXPECT_FALSE(check->isEnabled());
    // The controller knows nothing of the recording, so the refusal below has to come from the
    // layer above it.
    EXPECT_TRUE(controller().canCheckForUpdates()) << "the service itself could check";
    // The settings page still asks, and the updater refuses.
    UpdaterEditor editor(settings, coordinator.get());
    editor.show();
    ASSERT_TRUE(editor.checkButton()->isEnabled());
    click(editor.checkButton());
    EXPECT_TRUE(test::lastLineEndingWith(
        test::appLines(), "[Updater] A request to check for updates in the foreground was refused while recording"));
    EXPECT_FALSE(controller().checking());
    model.stopRecording(RecordingStopReason::action(RecordActionSource::user), false);
    // Waits for the stop to complete, so the item is checked after the movie file is closed and
    // TearDown finds no recording running.
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 8000ms));
    EXPECT_TRUE(check->isEnabled());
}

TEST_F(UpdaterViewsTest, ContinueSendsATypedAddressToTheMailingListOnce) {
    // A server of its own for the sign-up, so its posts cannot mix with requests for the feeds.
    test::AppcastServer secure(test::AppcastServer::Transport::https);
    ASSERT_TRUE(secure.started());
    coordinator->mailingList()->setSettings(
        {secure.base(""), "key-0123456789abcdef0123456789ab", QStringLiteral("list-0123456789abcdefghijk")});
    // Set before the window is built, which then opens on onboarding.
    settings.setOnboarding(DeviceSettings::Onboarding{DeviceSettings::Onboarding::newVersion});
    MainWindow window(*coordinator, *scene, *commands);
    window.show();
    auto* view = window.mainView();
    ASSERT_TRUE(view->isShowingOnboarding());
    click(view->onboarding()->welcomePage()->continueButton());
    // Fetched only after the welcome page's continue, which leads on to this page.
    auto* page = view->onboarding()->permissionsPage();
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page->mailingList()->field(), "operator@example.org");
    click(page->eulaItem()->button());
    ASSERT_TRUE(test::spinUntil([&] { return page->continueButton()->isEnabled(); }));
    click(page->continueButton());
    const QJsonObject post = secure.nextPost();
    ASSERT_FALSE(post.isEmpty());
    // The recorded post carries the request body as text, so it is parsed a second time to reach
    // the fields.
    const QJsonObject body = QJsonDocument::fromJson(post["body"].toString().toUtf8()).object();
    EXPECT_EQ(body["email"].toString(), "operator@example.org");
    // Waits another 300 ms for a second request, since an absence can only be shown by giving it
    // time to arrive.
    EXPECT_TRUE(secure.nextPost(300ms).isEmpty()) << "one request";
}

using test::GrantedAccess;

// Uses the onboarding view without a main window or a server: a callback takes the place of the
// mailing list.
TEST_F(UpdaterViewsTest, ContinueSendsNothingForAnEmptyOrRejectedText) {
    PermissionsModel permissions(std::make_shared<GrantedAccess>());
    permissions.refreshPermissions();
    // Nothing typed, no at sign, nothing after the at sign, and a word and a blank before a full
    // address.
    for (const char* typed : {"", "operator", "operator@", "write operator@example.org"}) {
        SCOPED_TRACE(typed);
        // Pressing continue may change what is stored, so each pass starts from the same state.
        settings.setOnboarding(DeviceSettings::Onboarding{0});
        OnboardingHomeView home(permissions, settings, *scene);
        std::vector<QString> sent;
        home.setMailingListSignUp([&sent](const QString& email) { sent.push_back(email); });
        // Goes straight to the permissions page, past the welcome page.
        home.setProgress(OnboardingHome::OnboardingProgress::permissions);
        home.show();
        auto* page = home.permissionsPage();
        ASSERT_NE(page, nullptr);
        QTest::keyClicks(page->mailingList()->field(), typed);
        // A rejected address does not hold the user back: the button is enabled all the same and
        // only the sign-up is left out.
        ASSERT_TRUE(test::spinUntil([&] { return page->continueButton()->isEnabled(); }));
        click(page->continueButton());
        EXPECT_TRUE(sent.empty());
    }
    // The same page with an address does call it, exactly as typed.
    OnboardingHomeView home(permissions, settings, *scene);
    std::vector<QString> sent;
    home.setMailingListSignUp([&sent](const QString& email) { sent.push_back(email); });
    home.setProgress(OnboardingHome::OnboardingProgress::permissions);
    home.show();
    QTest::keyClicks(home.permissionsPage()->mailingList()->field(), " show@example.org");
    ASSERT_TRUE(test::spinUntil([&] { return home.permissionsPage()->continueButton()->isEnabled(); }));
    click(home.permissionsPage()->continueButton());
    // The callback runs within the click, so no spinning is needed; this also makes the empty
    // check in the loop meaningful.
    ASSERT_EQ(sent.size(), 1u);
    // A leading blank alone passes the check and is handed on untrimmed, unlike the word and blank
    // refused above.
    EXPECT_EQ(sent[0], " show@example.org");
}

} // namespace
} // namespace kestrin
