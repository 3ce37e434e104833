// The onboarding pages driven by clicks through QTest, against the real
// permissions model and device settings; the whole first start through the
// coordinator and the main window on a fresh support folder.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"
#include "views/onboarding/OnboardingButton.h"
#include "views/onboarding/OnboardingHome.h"
#include "views/onboarding/OnboardingItems.h"
#include "views/onboarding/OnboardingStyles.h"
#include "views/common/TextStyle.h"

#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Media = MediaAccess::Media;
using Progress = OnboardingHome::OnboardingProgress;

// Expected texts are looked up by key through the same resource the views use, so the comparisons
// do not depend on the wording.
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// Statuses and device texts set by the test; a request answers at once with
// the status then set, as the device check of Linux does.
class ScriptedAccess : public MediaAccess {
public:
    int video = notDetermined;
    int audio = notDetermined;
    QString videoDevice;
    QString audioDevice;
    int requests = 0;
    int authorizationStatus(Media media) override { return media == Media::video ? video : audio; }
    // The answer is given inside the call and is true only for authorized. A request never changes
    // the status, so a test sets video or audio before it clicks.
    void requestAccess(Media media, std::function<void(bool)> answer) override {
        ++requests;
        answer(authorizationStatus(media) == authorized);
    }
    QString describe(Media media) override { return media == Media::video ? videoDevice : audioDevice; }
};

// The null check covers the callers that pass the result of a qobject_cast. Its failure returns
// from this helper only; the calling test goes on and is reported as failed.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST(OnboardingButton, TheFaceFollowsTheStateTable) {
    struct Case {
        bool canEdit, inProgress, has;
        std::optional<AppSymbol> symbol;
    };
    // A request in progress decides first and always shows the progress symbol. Otherwise an
    // editable box is empty, permission or not, and a box that cannot be edited shows granted or
    // denied according to has.
    const Case cases[] = {
        {true, false, false, std::nullopt},
        {true, false, true, std::nullopt},
        {true, true, false, AppSymbol::onboardingPermissionProgress},
        {false, true, true, AppSymbol::onboardingPermissionProgress},
        {false, false, true, AppSymbol::onboardingPermissionGranted},
        {false, false, false, AppSymbol::onboardingPermissionDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canEdit << c.inProgress << c.has);
        OnboardingButton button;
        // The order of arguments differs from the order of the fields in Case: setState() takes
        // has first, then canEdit and inProgress.
        button.setState(c.has, c.canEdit, c.inProgress);
        EXPECT_EQ(button.shownSymbol(), c.symbol);
        // Only canEdit decides whether the box is enabled; the row with canEdit and inProgress
        // both true stays enabled.
        EXPECT_EQ(button.isEnabled(), c.canEdit);
    }
}

TEST(OnboardingButton, OnlyAnEditableBoxTakesClicksAndTheSymbolBouncesPerRequestChange) {
    OnboardingButton button;
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The arguments are has, canEdit and inProgress, so this box is empty of permission, closed to
    // clicks and idle.
    button.setState(false, false, false);
    click(&button);
    EXPECT_EQ(clicks, 0) << "a disabled box does nothing";
    button.setState(false, true, false);
    click(&button);
    EXPECT_EQ(clicks, 1);
    // canEdit has changed and a click has been taken, yet nothing bounced: only inProgress counts.
    EXPECT_EQ(button.bounceCount(), 0);
    // The request going from false to true is the first bounce and the identical call after it
    // adds none. The third call ends the request for the second bounce, and its change of has adds
    // nothing.
    button.setState(false, false, true);
    button.setState(false, false, true);
    button.setState(true, false, false);
    EXPECT_EQ(button.bounceCount(), 2) << "one bounce per change of the request, none for a redraw";
}

TEST(OnboardingStyles, TheIconBouncesOncePerChangeAndSubtitlesWrapInRedOrSecondary) {
    OnboardingIcon icon(QStringLiteral("mic"));
    // Setting the value for the first time to false is no change and must not bounce.
    icon.setValue(false);
    EXPECT_EQ(icon.bounceCount(), 0);
    // Three calls but two changes: false to true, true to true, true to false.
    icon.setValue(true);
    icon.setValue(true);
    icon.setValue(false);
    EXPECT_EQ(icon.bounceCount(), 2);

    QWidget row;
    QFont body = row.font();
    // A size of 20 is set on the row so that the expected subheadline is derived from a known body
    // font and not from the application's default.
    body.setPointSizeF(20);
    row.setFont(body);
    auto& label = *new QLabel(QStringLiteral("A long explanation that wraps onto several lines in the narrow row of the page."), &row);
    OnboardingStyle::applySubtitle(label, true);
    // The subheadline of the body font, however often a row restyles its text.
    const double subheadline = TextStyle::font(TextStyle::Style::subheadline, body).pointSizeF();
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), subheadline);
    // The size has to be worked out from the row's font each time. Taking it from the label's
    // current font would derive a subheadline from a subheadline, and the text would change size
    // with every restyle.
    OnboardingStyle::applySubtitle(label, false);
    OnboardingStyle::applySubtitle(label, true);
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), subheadline);
    QLabel title(QStringLiteral("Camera"), &row);
    OnboardingStyle::applyTitle(title);
    EXPECT_DOUBLE_EQ(title.font().pointSizeF(), subheadline);
    EXPECT_EQ(title.font().weight(), QFont::DemiBold);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // The last call before this one passed true, so the red is still on; the call below takes it
    // off again on the same label.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), OnboardingStyle::errorColor());
    OnboardingStyle::applySubtitle(label, false);
    EXPECT_NE(label.palette().color(QPalette::WindowText), OnboardingStyle::errorColor());
    label.setFixedWidth(160);
    // More than two font heights at a width of 160 means that the text really wraps over several
    // lines.
    EXPECT_GT(label.heightForWidth(160), label.fontMetrics().height() * 2) << "never cut to one line";
}

// The camera and microphone rows against the real permissions model.
class OnboardingCaptureItemTest : public ::testing::Test {
protected:
    // Declared before the model because members are initialised in this order and the model takes
    // the pointer. The test keeps its own share to change the answers while the model is using
    // them.
    std::shared_ptr<ScriptedAccess> access = std::make_shared<ScriptedAccess>();
    PermissionsModel permissions{access};
};

TEST_F(OnboardingCaptureItemTest, AClickLooksAgainAndTheRowFollowsTheAnswer) {
    access->audioDevice = QStringLiteral("No microphone: the sound cards have no capture device.");
    // The model learns of changes to the scripted fields only when it looks, so the refresh comes
    // before the row is built.
    permissions.refreshPermissions();
    OnboardingCaptureItem item(Media::audio, permissions);
    item.show();
    ASSERT_TRUE(item.button()->isEnabled()) << "not asked yet: the box waits for a click";
    EXPECT_EQ(item.button()->shownSymbol(), std::nullopt);
    EXPECT_EQ(item.device()->text(), access->audioDevice) << "which device and why";
    EXPECT_EQ(item.device()->textFormat(), Qt::PlainText);

    // Still nothing there: the look ends all the same, the box stays clickable.
    click(item.button());
    // The scripted access has already answered inside the click, yet the row still shows progress.
    // The request ends later in the event loop, which is why the end is waited for.
    EXPECT_TRUE(item.requestInProgress());
    EXPECT_EQ(item.button()->shownSymbol(), AppSymbol::onboardingPermissionProgress);
    ASSERT_TRUE(test::spinUntil([&] { return !item.requestInProgress(); }));
    EXPECT_EQ(access->requests, 1);
    // The status is still notDetermined, so the box is editable again and the operator can repeat
    // the look.
    EXPECT_TRUE(item.button()->isEnabled());

    // A microphone was plugged in.
    access->audio = MediaAccess::authorized;
    access->audioDevice = QStringLiteral("/dev/snd/pcmC1D0c");
    // There is no refreshPermissions() this time: the click alone has to bring the new status and
    // the new device text into the row.
    click(item.button());
    ASSERT_TRUE(test::spinUntil([&] { return item.hasPermission(); }));
    EXPECT_FALSE(item.button()->isEnabled());
    EXPECT_EQ(item.button()->shownSymbol(), AppSymbol::onboardingPermissionGranted);
    EXPECT_TRUE(item.icon()->value());
    EXPECT_EQ(item.device()->text(), QStringLiteral("/dev/snd/pcmC1D0c"));
}

TEST_F(OnboardingCaptureItemTest, ARefusedCameraShowsTheCrossAndTheReasonInRed) {
    // Denied differs from not determined: the row then takes no clicks and shows the cross instead
    // of an empty box.
    access->video = MediaAccess::denied;
    access->videoDevice = QStringLiteral("/dev/video0: Permission denied");
    permissions.refreshPermissions();
    OnboardingCaptureItem item(Media::video, permissions);
    item.show();
    EXPECT_FALSE(item.button()->isEnabled());
    EXPECT_EQ(item.button()->shownSymbol(), AppSymbol::onboardingPermissionDenied);
    EXPECT_EQ(item.explanation()->palette().color(QPalette::WindowText), OnboardingStyle::errorColor());
    EXPECT_EQ(item.device()->text(), access->videoDevice);
    click(item.button());
    // Events run for a moment before the count is read, so that a request sent late would be seen
    // too.
    test::spinFor(20ms);
    EXPECT_EQ(access->requests, 0);
}

// The licence row and its sheet.
class OnboardingEulaTest : public test::TempFolder {
protected:
    DeviceSettings settings;
    std::unique_ptr<SceneViewModel> scene;
    void SetUp() override {
        TempFolder::SetUp();
        // Built here and not as a member initialiser, because it needs folder() and so has to
        // follow the base SetUp().
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
    }
};

TEST_F(OnboardingEulaTest, AcceptingClearsBothPendingStepsAtOnce) {
    DeviceSettings::Onboarding both;
    // A default Onboarding already holds a pending step, and this adds the second. The two change
    // signals counted below rest on both being there.
    both.insert(DeviceSettings::Onboarding::newVersion);
    settings.setOnboarding(both);
    OnboardingEulaView item(*scene, settings);
    item.show();
    EXPECT_FALSE(item.hasPermission());
    ASSERT_TRUE(item.button()->isEnabled());
    int changes = 0;
    // Connected after setOnboarding(), so only the changes made by the click are counted.
    QObject::connect(&settings, &DeviceSettings::onboardingChanged, [&] { ++changes; });
    click(item.button());
    EXPECT_EQ(settings.onboarding().rawValue, 0);
    EXPECT_EQ(changes, 2) << "each step removed on its own";
    EXPECT_TRUE(item.hasPermission());
    EXPECT_EQ(item.button()->shownSymbol(), AppSymbol::onboardingPermissionGranted);

    // A later update asks again.
    DeviceSettings::Onboarding update{DeviceSettings::Onboarding::newVersion};
    // The row is neither clicked nor rebuilt here, so it has to follow the change of the settings
    // by itself and open its box again.
    settings.setOnboarding(update);
    EXPECT_FALSE(item.hasPermission());
    EXPECT_TRUE(item.button()->isEnabled());
}

TEST_F(OnboardingEulaTest, TheLinkAsksForTheSheetWhichShowsTheAgreementOrTheWarning) {
    OnboardingEulaView item(*scene, settings);
    item.show();
    // The signal is sent directly, which spares the test from finding where the link text lies
    // within the label.
    Q_EMIT item.link()->linkActivated(QStringLiteral("eula"));
    // The row only notes the wanted sheet in the scene. Showing it is left to whoever watches the
    // scene, so the sheets below are built by hand.
    EXPECT_EQ(scene->mainViewSheet(), MainViewSheet::eula);

    OnboardingEulaSheet shipped;
    EXPECT_TRUE(shipped.shownText().startsWith(QStringLiteral("# Kestrin licence agreement")))
        << "the shipped file, as written";
    // Shown exactly as read: its "# " and numbered lines stay as written,
    // not drawn as a heading and a list.
    auto* body = shipped.findChild<QTextEdit*>(QStringLiteral("onboardingEulaText"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->toPlainText(), shipped.shownText());
    // Read as Markdown, the first line would become a heading of level 1; level 0 shows that it
    // stayed an ordinary paragraph.
    EXPECT_EQ(body->document()->firstBlock().blockFormat().headingLevel(), 0);
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("\n1. You may install")));
    // Markup in the file is shown as text, never run as HTML.
    const QString saved = OnboardingEulaSheet::agreementPath();
    const QString marked = QString::fromStdString((folder() / "marked.md").string());
    {
        // The inner block closes the file before a sheet reads it, so the written text is no
        // longer held in the QFile buffer.
        QFile file(marked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# Terms\n\nKeep <b>two</b> recordings.\n");
    }
    // agreementPath() gives a reference to one shared path, so this assignment redirects every
    // sheet built from here on until the saved path is put back.
    OnboardingEulaSheet::agreementPath() = marked;
    OnboardingEulaSheet markup;
    auto* markupBody = markup.findChild<QTextEdit*>(QStringLiteral("onboardingEulaText"));
    ASSERT_TRUE(markupBody);
    // Had the tags been interpreted, the plain text would read "Keep two recordings." and the tags
    // would be gone.
    EXPECT_TRUE(markupBody->document()->toPlainText().contains(QStringLiteral("Keep <b>two</b> recordings.")));

    OnboardingEulaSheet::agreementPath() = QString::fromStdString((folder() / "missing.md").string());
    OnboardingEulaSheet missing;
    // The path can go back before the text is checked, because a sheet reads its file while it is
    // being built.
    OnboardingEulaSheet::agreementPath() = saved;
    EXPECT_EQ(missing.shownText(), text("ONBOARDING_EULA_NOT_FOUND_WARNING"));
    missing.show();
    // The cast gives null if the close button is not a QAbstractButton, and click() then reports a
    // failure.
    click(qobject_cast<QAbstractButton*>(missing.closeButton()));
    EXPECT_FALSE(missing.isVisible());
}

// The pages and their flow.
class OnboardingFlowTest : public OnboardingEulaTest {
protected:
    std::shared_ptr<ScriptedAccess> access = std::make_shared<ScriptedAccess>();
    PermissionsModel permissions{access};
};

TEST(OnboardingHomeView, TheFirstPageFollowsThePendingSteps) {
    struct Case {
        Progress progress;
        int onboarding;
        Progress chosen;
    };
    // The number is a set of bits, 1 for the first launch and 2 for a new version. A page already
    // chosen is kept, as in the last two rows. With none chosen, 3 has both bits and the first
    // launch wins, 2 leads to the new version page and 0 to the permissions.
    const Case cases[] = {
        {Progress::none, 1, Progress::firstLaunch},
        {Progress::none, 3, Progress::firstLaunch},
        {Progress::none, 2, Progress::newVersion},
        {Progress::none, 0, Progress::permissions},
        {Progress::permissions, 1, Progress::permissions},
        {Progress::newVersion, 1, Progress::newVersion},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnboardingHomeView::firstPage(c.progress, c.onboarding), c.chosen)
            << int(c.progress) << " " << c.onboarding;
    }
}

TEST_F(OnboardingFlowTest, AFirstLaunchGoesThroughWelcomeAndPermissionsToTheEnd) {
    settings.setOnboarding(DeviceSettings::Onboarding{DeviceSettings::Onboarding::firstLaunch});
    int starts = 0;
    // Connected before the home view exists, so a start requested too early, for instance while
    // the page is built, would also be counted.
    QObject::connect(&permissions, &PermissionsModel::startRequested, [&] { ++starts; });
    OnboardingHomeView home(permissions, settings, *scene);
    home.show();
    ASSERT_EQ(home.progress(), Progress::firstLaunch);
    auto* welcome = home.welcomePage();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->featureCount(), int(settings.onboardingModel().firstLaunch.size()));
    // Nothing has been granted yet, so the button offers to continue; the same button gets another
    // title further down, once both devices are authorized.
    EXPECT_EQ(welcome->continueButton()->text(), text("ONBOARDING_CONTINUE_BUTTON_TITLE"));
    // The features are laid out directly; only a compact height scrolls them,
    // with the indicator always shown.
    EXPECT_EQ(welcome->featureScroll(), nullptr);
    EXPECT_EQ(welcome->featureColumn()->parentWidget(), welcome);
    EXPECT_EQ(welcome->findChild<QScrollArea*>(), nullptr);
    // The compact height moves the existing column into a scroll area; it is the same widget
    // before and after.
    home.setVerticalSizeClass(VerticalSizeClass::compact);
    ASSERT_NE(welcome->featureScroll(), nullptr);
    EXPECT_EQ(welcome->featureScroll()->widget(), welcome->featureColumn());
    EXPECT_EQ(welcome->featureScroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Going back has to take the column out again before the scroll area disappears, since a
    // scroll area deletes the widget it holds.
    home.setVerticalSizeClass(VerticalSizeClass::regular);
    EXPECT_EQ(welcome->featureScroll(), nullptr);
    EXPECT_EQ(welcome->featureColumn()->parentWidget(), welcome);
    access->video = access->audio = MediaAccess::authorized;
    permissions.refreshPermissions();
    // The title changes on the page already shown, which therefore follows the permissions model
    // while it is open.
    EXPECT_EQ(welcome->continueButton()->text(), text("ONBOARDING_GET_STARTED_BUTTON_TITLE"));
    click(welcome->continueButton());
    // Both devices are granted, yet the flow does not end here: the permissions page also carries
    // the agreement, which is still open.
    ASSERT_EQ(home.progress(), Progress::permissions);

    auto* page = home.permissionsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->continueButton()->isEnabled()) << "the agreement first";
    // The items stand 24 apart where the page has the room, and nothing of
    // the page scrolls; in a short page the gaps give way, never a row.
    const std::vector<QWidget*> items{page->videoItem(), page->audioItem(), page->networkItem(), page->eulaItem(),
                                      page->mailingList()};
    // A gap is the top of an item minus the lower edge of the one before. An item at y 100 with
    // height 40 and the next at y 164 give 24, and five items give four gaps.
    const auto gaps = [&] {
        std::vector<int> out;
        for (std::size_t i = 1; i < items.size(); ++i)
            out.push_back(items[i]->y() - (items[i - 1]->y() + items[i - 1]->height()));
        return out;
    };
    home.resize(640, 900);
    // Qt lays widgets out through posted events, so positions read straight after resize() could
    // still be the old ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(gaps(), std::vector<int>(items.size() - 1, 24));
    // At 360 high the rows and the full gaps do not fit together. The gaps must shrink while each
    // row keeps at least its minimum height.
    home.resize(640, 360);
    QCoreApplication::processEvents();
    for (const int gap : gaps()) EXPECT_LT(gap, 24);
    for (auto* item : items) EXPECT_GE(item->height(), item->minimumSizeHint().height());
    EXPECT_EQ(page->findChild<QScrollArea*>(), nullptr);
    // The network row names only what the program receives: there is no Art-Net.
    QStringList network;
    // The texts of all labels in the row are joined, so the check does not depend on which label
    // names the protocol.
    for (auto* label : page->networkItem()->findChildren<QLabel*>()) network << label->text();
    EXPECT_TRUE(network.join(' ').contains(QStringLiteral("OSC"))) << network.join(' ').toStdString();
    EXPECT_FALSE(network.join(' ').contains(QStringLiteral("Art-Net")));
    // A click on the disabled button must leave the page where it is; only the agreement accepted
    // below opens the way.
    click(page->continueButton());
    EXPECT_EQ(home.progress(), Progress::permissions);
    click(page->eulaItem()->button());
    ASSERT_TRUE(page->continueButton()->isEnabled());
    click(page->continueButton());
    EXPECT_EQ(home.progress(), Progress::none);
    // The signal has been counted since before the view was built, so 1 also means that the
    // earlier refresh with both devices authorized did not start the models.
    EXPECT_EQ(starts, 1) << "camera and microphone there: the models are started";
    EXPECT_FALSE(permissions.needsOnboarding());
}

// Each row's title stands over its explanation at the style's default
// spacing, the permissions header too, and the pages are inset on every side
// by the style's default margin.
TEST_F(OnboardingFlowTest, TheRowsAndPagesKeepTheStylesSpacingAndMargins) {
    settings.setOnboarding(DeviceSettings::Onboarding{DeviceSettings::Onboarding::firstLaunch});
    OnboardingHomeView home(permissions, settings, *scene);
    home.resize(640, 900);
    home.show();
    auto* welcome = home.welcomePage();
    ASSERT_NE(welcome, nullptr);
    QStyle* style = home.style();
    // The expected numbers are asked of the style in use, for the very widget being checked, so
    // the test holds no fixed pixel values.
    const auto metric = [&](QStyle::PixelMetric m, const QWidget* w) { return style->pixelMetric(m, nullptr, w); };
    const QMargins welcomeMargins = welcome->layout()->contentsMargins();
    EXPECT_EQ(welcomeMargins, QMargins(metric(QStyle::PM_LayoutLeftMargin, welcome), metric(QStyle::PM_LayoutTopMargin, welcome),
                                       metric(QStyle::PM_LayoutRightMargin, welcome),
                                       metric(QStyle::PM_LayoutBottomMargin, welcome)));
    EXPECT_EQ(welcome->featureColumn()->layout()->contentsMargins().left(),
              metric(QStyle::PM_LayoutLeftMargin, welcome->featureColumn()));
    click(welcome->continueButton());
    auto* page = home.permissionsPage();
    ASSERT_NE(page, nullptr);
    // The permissions page has only just appeared, and its rows have their final places only after
    // the pending layout events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->layout()->contentsMargins().top(), metric(QStyle::PM_LayoutTopMargin, page));
    EXPECT_EQ(page->layout()->contentsMargins().left(), metric(QStyle::PM_LayoutLeftMargin, page));
    const int spacing = metric(QStyle::PM_LayoutVerticalSpacing, page);
    // The gap between the first two texts of a row, in the row's own order.
    const auto gap = [](QWidget* row, const QString& first, const QString& second) {
        QWidget* a = nullptr;
        QWidget* b = nullptr;
        for (auto* label : row->findChildren<QLabel*>()) {
            if (label->text() == first) a = label;
            if (label->text() == second) b = label;
        }
        // A missing label gives a value that no spacing can equal, so the comparison fails instead
        // of following a null pointer.
        if (!a || !b) return -1000;
        return b->geometry().top() - a->geometry().bottom() - 1;
    };
    EXPECT_EQ(gap(page, text("ONBOARDING_PERMISSIONS_SUBTITLE"), text("ONBOARDING_PERMISSIONS_SUBTITLE_DETAIL")),
              spacing);
    EXPECT_EQ(gap(page->videoItem(), text("ONBOARDING_VIDEO_TITLE"), text("ONBOARDING_PERMISSIONS_VIDEO_REQUEST")),
              spacing);
    EXPECT_EQ(gap(page->audioItem(), text("ONBOARDING_AUDIO_TITLE"), text("ONBOARDING_PERMISSIONS_AUDIO_REQUEST")),
              spacing);
    EXPECT_EQ(gap(page->networkItem(), text("ONBOARDING_NETWORK_TITLE"), text("ONBOARDING_LOCAL_NETWORK_ACCESS_INFO")),
              spacing);
    EXPECT_EQ(gap(page->mailingList(), text("ONBOARDING_MAILING_LIST_TITLE"), text("ONBOARDING_MAILING_LIST_INFO")),
              spacing);
    auto* field = page->mailingList()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QLabel* info = nullptr;
    for (auto* label : page->mailingList()->findChildren<QLabel*>())
        if (label->text() == text("ONBOARDING_MAILING_LIST_INFO")) info = label;
    ASSERT_NE(info, nullptr);
    // The same arithmetic as in gap(), written out because the lower widget is a line edit and not
    // a label.
    EXPECT_EQ(field->geometry().top() - info->geometry().bottom() - 1, spacing) << "the e-mail field under the info";
}

// A refused camera keeps continue disabled, the agreement accepted or not;
// once the camera can be opened, a click on its box finds it and the flow
// ends with the models started.
TEST_F(OnboardingFlowTest, ARefusedCameraHoldsTheFlowUntilItCanBeOpened) {
    // Only the new version step is pending, so the flow opens on that page and takes its features
    // from the newVersion list.
    DeviceSettings::Onboarding update{DeviceSettings::Onboarding::newVersion};
    settings.setOnboarding(update);
    access->video = MediaAccess::denied;
    // With the microphone granted, the camera is all that still holds the flow once the agreement
    // has been accepted.
    access->audio = MediaAccess::authorized;
    access->videoDevice = QStringLiteral("/dev/video0: Permission denied");
    permissions.refreshPermissions();
    int starts = 0;
    QObject::connect(&permissions, &PermissionsModel::startRequested, [&] { ++starts; });
    OnboardingHomeView home(permissions, settings, *scene);
    home.show();
    ASSERT_EQ(home.progress(), Progress::newVersion);
    EXPECT_EQ(home.welcomePage()->featureCount(), int(settings.onboardingModel().newVersion.size()));
    click(home.welcomePage()->continueButton());
    auto* page = home.permissionsPage();
    ASSERT_NE(page, nullptr);
    click(page->eulaItem()->button());
    EXPECT_FALSE(page->continueButton()->isEnabled()) << "no camera access yet";
    // The click on the disabled button is made anyway, to show that neither the page nor the start
    // count moves.
    click(page->continueButton());
    EXPECT_EQ(home.progress(), Progress::permissions);
    EXPECT_EQ(starts, 0);

    // The operator adds the user to the video group; the next look finds it.
    access->video = MediaAccess::authorized;
    // The request goes straight to the model and the page is not touched, so the continue button
    // has to follow the model's news.
    permissions.requestVideoPermission();
    // The model finishes a request later in the event loop, so the button is waited for.
    ASSERT_TRUE(test::spinUntil([&] { return page->continueButton()->isEnabled(); }));
    click(page->continueButton());
    EXPECT_EQ(home.progress(), Progress::none);
    EXPECT_FALSE(permissions.needsOnboarding());
    EXPECT_EQ(starts, 1);
}

// The whole first start: a fresh support folder, the real coordinator and
// the main window, no camera and no microphone.
class FirstStartTest : public test::SupportRootTest {};

TEST_F(FirstStartTest, AFreshFolderShowsOnboardingOnceAndTheModelsWaitForIt) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    auto settings = DeviceSettings::load();
    // A fresh support folder must yield settings with the first launch pending; everything after
    // this rests on it.
    ASSERT_TRUE(settings->onboarding().contains(DeviceSettings::Onboarding::firstLaunch));
    // Outlives the coordinator, which may still point at it.
    std::unique_ptr<DeviceSettings> again;
    // Locals are destroyed in reverse order, so the coordinator, declared after both settings
    // objects, goes before them.
    AppCoordinator coordinator;
    coordinator.setDeviceSettings(settings.get());
    // The camera is refused; there is no microphone at all, which holds
    // nothing back.
    auto access = std::make_shared<ScriptedAccess>();
    access->video = MediaAccess::denied;
    access->audio = MediaAccess::authorized;
    // The scripted access has to be in place before the window is built and the coordinator
    // started, since both work from this model. The test keeps its share to change the answers
    // later.
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(access));
    SceneViewModel scene(std::filesystem::path(home.path().toStdString()) / "DeviceNavigation.dat", nullptr);
    ScriptedFilePicker picker;
    SettingsDocumentCommands commands(coordinator, picker);
    {
        // The block ends the first window's life before the settings are taken from the
        // coordinator and before a second window is opened on it.
        MainWindow window(coordinator, scene, commands);
        window.show();
        coordinator.start(true);
        auto* view = window.mainView();
        ASSERT_TRUE(view->isShowingOnboarding());
        ASSERT_EQ(view->onboarding()->progress(), Progress::firstLaunch);
        // Events run for 300 ms before the status is read, so that models started late would be
        // noticed.
        test::spinFor(300ms);
        EXPECT_EQ(coordinator.status(), 0u) << "the models wait for camera access";

        click(view->onboarding()->welcomePage()->continueButton());
        auto* page = view->onboarding()->permissionsPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->videoItem()->button()->shownSymbol(), AppSymbol::onboardingPermissionDenied);
        // The licence link opens the sheet over the window.
        Q_EMIT page->eulaItem()->link()->linkActivated(QStringLiteral("eula"));
        ASSERT_TRUE(test::spinUntil([&] { return window.findChild<OnboardingEulaSheet*>() != nullptr; }));
        auto* sheet = window.findChild<OnboardingEulaSheet*>();
        click(qobject_cast<QAbstractButton*>(sheet->closeButton()));
        // Closing the sheet must also clear the scene's wish for it; otherwise the scene would
        // still say that a sheet is open.
        ASSERT_TRUE(test::spinUntil([&] { return !scene.mainViewSheet().has_value(); }));

        click(page->eulaItem()->button());
        EXPECT_FALSE(page->continueButton()->isEnabled());
        // The agreement alone does not end onboarding. It remains until camera access is there and
        // continue has been clicked.
        EXPECT_TRUE(view->isShowingOnboarding()) << "the agreement accepted, camera access still missing";
        access->video = MediaAccess::authorized;
        coordinator.permissionsModel()->requestVideoPermission();
        ASSERT_TRUE(test::spinUntil([&] { return page->continueButton()->isEnabled(); }));
        click(page->continueButton());
        EXPECT_FALSE(view->isShowingOnboarding()) << "the working face";
        // The network model running is the sign that the end of onboarding really started the
        // models. It gets up to 10 seconds in place of the helper's default.
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.networkModel()->isRunning(); }, 10s));
        // Writes the accepted agreement out now, because the second load() below reads the support
        // folder and not this object.
        settings->flush();
        coordinator.stop(true);
        // Stopping goes on after stop() has returned, so the test waits for status 0 before the
        // window and the rest are torn down.
        EXPECT_TRUE(test::spinUntil([&] { return coordinator.status() == 0; }));
    }
    coordinator.setDeviceSettings(nullptr);

    // The next start remembers it.
    again = DeviceSettings::load();
    // No step is pending in an object loaded afresh, so the acceptance was stored and not merely
    // remembered in the first settings object.
    EXPECT_EQ(again->onboarding().rawValue, 0);
    coordinator.setDeviceSettings(again.get());
    MainWindow window(coordinator, scene, commands);
    window.show();
    EXPECT_FALSE(window.mainView()->isShowingOnboarding());
    // Access revoked later: the window shows the permissions page again.
    access->video = MediaAccess::denied;
    // The new window has to react within the refresh itself; no events are run before the check.
    coordinator.permissionsModel()->refreshPermissions();
    EXPECT_TRUE(window.mainView()->isShowingOnboarding());
    // No step is pending any more, so the flow goes straight to the permissions page and skips the
    // welcome.
    EXPECT_EQ(window.mainView()->onboarding()->progress(), Progress::permissions);
    // The coordinator only points at the settings, so the pointer is cleared while the settings
    // are still alive.
    coordinator.setDeviceSettings(nullptr);
}

// The window a newcomer first sees holds the whole onboarding frame: no
// scrolling to reach "Get Started" or the permissions page's tick boxes.
TEST_F(FirstStartTest, TheFirstWindowShowsTheWholeOnboardingFrame) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    auto settings = DeviceSettings::load();
    ASSERT_TRUE(settings->onboarding().contains(DeviceSettings::Onboarding::firstLaunch));
    AppCoordinator coordinator;
    coordinator.setDeviceSettings(settings.get());
    auto access = std::make_shared<ScriptedAccess>();
    // With both devices granted from the start, the welcome page's button is already the one that
    // reads "Get Started".
    access->video = MediaAccess::authorized;
    access->audio = MediaAccess::authorized;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(access));
    SceneViewModel scene(std::filesystem::path(home.path().toStdString()) / "DeviceNavigation.dat", nullptr);
    ScriptedFilePicker picker;
    SettingsDocumentCommands commands(coordinator, picker);
    {
        MainWindow window(coordinator, scene, commands);
        window.show();
        // Sizes and positions are settled only when the window is really on the screen, and the
        // checks below are all about geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* view = window.mainView();
        ASSERT_TRUE(view->isShowingOnboarding());
        auto* face = window.findChild<QScrollArea*>("onboardingFace");
        ASSERT_NE(face, nullptr);
        // The widget's rectangle is moved into the coordinates of the viewport and of the window
        // and must lie wholly inside both. A widget that begins 10 pixels above the viewport has y
        // -10 there and fails. The viewport alone would not do, since part of it could lie outside
        // the window.
        const auto shownWhole = [&](QWidget* widget) {
            const QRect inViewport(widget->mapTo(face->viewport(), QPoint(0, 0)), widget->size());
            const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            return face->viewport()->rect().contains(inViewport) && window.rect().contains(inWindow);
        };
        EXPECT_TRUE(shownWhole(view->onboarding())) << "frame at "
                                                    << view->onboarding()->mapTo(&window, QPoint(0, 0)).y()
                                                    << " in a window " << window.width() << " x " << window.height();
        // Hidden scroll bars confirm from the other side that the frame fits and that nothing has
        // to be scrolled.
        EXPECT_FALSE(face->verticalScrollBar()->isVisible());
        EXPECT_FALSE(face->horizontalScrollBar()->isVisible());
        auto* getStarted = view->onboarding()->welcomePage()->continueButton();
        EXPECT_TRUE(shownWhole(getStarted));

        click(getStarted);
        auto* page = view->onboarding()->permissionsPage();
        ASSERT_NE(page, nullptr);
        // The permissions page replaces the welcome page in the same frame, so its own boxes and
        // its button are measured again.
        EXPECT_TRUE(shownWhole(page->eulaItem()->button()));
        EXPECT_TRUE(shownWhole(page->videoItem()->button()));
        EXPECT_TRUE(shownWhole(page->continueButton()));
    }
    coordinator.setDeviceSettings(nullptr);
}

TEST(OnboardingMailingListView, TheCheckFollowsTheTypedAddressAndTakesNoClicks) {
    OnboardingMailingListView row;
    row.show();
    EXPECT_EQ(row.indicator()->shownSymbol(), AppSymbol::onboardingPermissionDenied) << "the empty field";
    // The row opens with an address that is not valid. Showing that first state is not a change,
    // so the icon stays still.
    EXPECT_EQ(row.icon()->bounceCount(), 0) << "no bounce when the page opens";
    EXPECT_FALSE(row.indicator()->isEnabled());
    QTest::keyClicks(row.field(), "show@example.o");
    EXPECT_EQ(row.icon()->bounceCount(), 0) << "not yet an address";
    // Two keystrokes but one bounce: only the step from not valid to valid counts, not every
    // letter typed.
    QTest::keyClicks(row.field(), "rg");
    EXPECT_TRUE(row.valid());
    EXPECT_EQ(row.indicator()->shownSymbol(), AppSymbol::onboardingPermissionGranted);
    EXPECT_EQ(row.icon()->bounceCount(), 1) << "once, at the keystroke that made it an address";
    // Three backspaces leave "show@example.", which is no address. Validity flips once on the way,
    // so the count goes from 1 to 2 and not to 4.
    QTest::keyClick(row.field(), Qt::Key_Backspace);
    QTest::keyClick(row.field(), Qt::Key_Backspace);
    QTest::keyClick(row.field(), Qt::Key_Backspace);
    EXPECT_FALSE(row.valid());
    EXPECT_EQ(row.icon()->bounceCount(), 2);
    EXPECT_EQ(row.indicator()->shownSymbol(), AppSymbol::onboardingPermissionDenied);
}

} // namespace
} // namespace kestrin
