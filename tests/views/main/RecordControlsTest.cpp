// The record and snapshot controls driven as an operator would: keys and
// clicks through QTest against the real recording model fed by a paced
// source. Screenshots land in /tmp for a person to look at.
#include "views/main/CommandButton.h"
#include "views/main/RecordButton.h"
#include "views/main/RecordControls.h"
#include "views/main/RecordControlsMenu.h"
#include "views/main/RecordingTime.h"
#include "views/main/SnapshotButton.h"

#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "foundation/LocalizedStringResource.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Lines logged after a mark, so that earlier tests' lines do not count.
class LogMark {
public:
    // The mark is a count of lines, not a position in time. With 12 lines logged at construction
    // and 15 now, since() returns the three at indexes 12 to 14.
    LogMark() : start_(test::appLines().size()) {}
    std::vector<std::string> since() const {
        auto lines = test::appLines();
        // The clamp with std::min covers a log that has become shorter than the mark: the range is
        // then empty instead of starting past the end.
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(start_, lines.size())), lines.end()};
    }
    bool hasLineEndingWith(const std::string& tail) const { return test::lastLineEndingWith(since(), tail).has_value(); }
    bool hasLineContaining(const std::string& text) const {
        for (const auto& line : since()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::size_t start_;
};

// One model stands behind every control in one window, so a change made through one control has to
// show in the others. No frames flow until a test calls feed(), which lets a test look at the
// state before the first frame.
class RecordControlsTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        // The base fixture goes up first here and down last in TearDown(), so the model and the
        // widgets live entirely within what it sets up.
        DesktopHomeTest::SetUp();
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        window_ = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window_.get());
        // The callback reads snapshotResult_ at the moment of the click, so a test can change the
        // answer between clicks without building a new button.
        snapshot_ = new SnapshotButton([this] { return snapshotResult_; }, SnapshotButton::Style::toolbar);
        toolbar_ = new RecordButton(model_.get(), RecordButton::Style::toolbarToggle);
        space_ = new RecordButton(model_.get(), RecordButton::Style::windowToggle);
        time_ = new RecordingTime(model_.get(), RecordingTime::Style::toolbar);
        row->addWidget(snapshot_);
        row->addWidget(toolbar_);
        row->addWidget(time_);
        row->addWidget(space_);
        toggle_ = new RecordMenuAction(model_.get(), RecordButton::Style::menuToggle, window_.get());
        start_ = new RecordMenuAction(model_.get(), RecordButton::Style::menuStart, window_.get());
        stop_ = new RecordMenuAction(model_.get(), RecordButton::Style::menuStop, window_.get());
        // An action's shortcut works in a window only once the action is added to a widget there.
        // Being a child of the window gives it an owner but not yet a working key.
        window_->addActions({toggle_, start_, stop_});
        window_->show();
        window_->activateWindow();
        // Window shortcuts are matched only in the active window, and activation is granted
        // asynchronously, so the keys sent by the tests have to wait for it. A failure here skips
        // the test body, but TearDown() still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        // The order matters: the source was built on a reference to the model and the controls
        // hold a plain pointer to it, so both go before the model does.
        source_.reset();
        window_.reset();
        model_.reset();
        DesktopHomeTest::TearDown();
    }
    QString desktop() const { return home_ + QStringLiteral("/Desktop"); }
    // Starting and stopping finish later in the event loop, so the state is polled while events
    // run, for at most 8 seconds.
    bool waitForButton(RecordButtonState state) {
        return test::spinUntil([&] { return model_->recordButtonState() == state; }, 8000ms);
    }
    void feed() {
        source_ = std::make_unique<test::PacedCaptureSource>(*model_, 160, 120, false);
        // A start is refused until a frame has arrived, so the helper returns only when the intake
        // has one. A fatal failure here leaves feed() itself, not the test that called it.
        ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    }
    void screenshot(QWidget& widget, const char* name) {
        // The result of save() is not looked at, so a picture that cannot be written fails no
        // test.
        widget.grab().save(QStringLiteral("/tmp/kestrin-%1.png").arg(name));
    }

    std::unique_ptr<RecordingModel> model_;
    std::unique_ptr<test::PacedCaptureSource> source_;
    std::unique_ptr<QWidget> window_;
    // These pointers own nothing. The layout makes the widgets children of window_, and the
    // actions are given it as parent, so window_.reset() deletes them all.
    SnapshotButton* snapshot_ = nullptr;
    RecordButton* toolbar_ = nullptr;
    RecordButton* space_ = nullptr;
    RecordingTime* time_ = nullptr;
    RecordMenuAction* toggle_ = nullptr;
    RecordMenuAction* start_ = nullptr;
    RecordMenuAction* stop_ = nullptr;
    // What the snapshot button's callback returns; empty means that the snapshot was not refused.
    std::optional<RecordingError> snapshotResult_;
};

TEST_F(RecordControlsTest, SpaceBarStartsAndStopsARecordingAndTheControlsFollow) {
    feed();
    EXPECT_EQ(toolbar_->titleText(), localized("COMMON_RECORDING_RECORD_START_BUTTON_TITLE"));
    EXPECT_TRUE(time_->text().isEmpty()) << "no time between recordings";
    EXPECT_TRUE(start_->isEnabled());
    EXPECT_FALSE(stop_->isEnabled());
    screenshot(*window_, "record-controls-idle");

    // The key goes to the window and not to a button, as when an operator presses it with no
    // control clicked before.
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // The press returns before the model is asked.
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    EXPECT_EQ(toolbar_->titleText(), localized("COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE"));
    EXPECT_TRUE(toolbar_->isEnabled());
    EXPECT_TRUE(toggle_->isEnabled());
    EXPECT_FALSE(start_->isEnabled());
    EXPECT_TRUE(stop_->isEnabled());
    // The time is waited for separately because its text may appear later than the change of
    // state.
    ASSERT_TRUE(test::spinUntil([&] { return !time_->text().isEmpty(); }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(time_->text()).hasMatch())
        << time_->text().toStdString();
    screenshot(*window_, "record-controls-recording");

    // A start asked for while one runs does nothing, whatever the state shown.
    RecordControls::startRecording(*model_);
    // The start is given time to act before the check; looking at once could pass merely because
    // nothing had been handled yet.
    test::spinFor(200ms);
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::started);

    test::spinFor(500ms);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // The wait is for any state other than started, because stopping may be over before the next
    // poll. Waiting for stopping itself could miss it, which is also why the checks below depend
    // on an if.
    ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() != RecordButtonState::started; }));
    if (model_->recordButtonState() == RecordButtonState::stopping) {
        // While stopping, every toggle and both menu entries are off.
        EXPECT_FALSE(toolbar_->isEnabled());
        EXPECT_FALSE(space_->commandButton()->isEnabled());
        EXPECT_FALSE(toggle_->isEnabled());
        EXPECT_FALSE(start_->isEnabled());
        EXPECT_FALSE(stop_->isEnabled());
        EXPECT_EQ(toolbar_->titleText(), localized("COMMON_RECORDING_RECORD_STOPPING_BUTTON_TITLE"));
    }
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_TRUE(time_->text().isEmpty());
    // Exactly one file also shows that the second start, asked for in the middle of the recording,
    // opened no file of its own.
    const auto files = QDir(desktop()).entryList({QStringLiteral("*.mov")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(QFileInfo(QDir(desktop()).filePath(files.front())).size(), 0);
}

TEST_F(RecordControlsTest, MenuShortcutsStartStopAndToggle) {
    feed();
    // Ctrl+G stops, Ctrl+R starts and Ctrl+T toggles. The stop comes first to show that it does
    // not act as a toggle when nothing runs.
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::ControlModifier); // stop: nothing runs
    test::spinFor(200ms);
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(300ms);
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    QTest::keyClick(window_.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(300ms);
    QTest::keyClick(window_.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    // One file from the Ctrl+R and Ctrl+G pair and one from the two Ctrl+T presses. Two files also
    // mean that the second recording did not overwrite the first.
    EXPECT_EQ(QDir(desktop()).entryList({QStringLiteral("*.mov")}, QDir::Files).size(), 2);
}

TEST_F(RecordControlsTest, SpaceBarDoesNothingWhileTheInspectorIsShown) {
    feed();
    // The key is switched off by disabling the command button behind it, so the button's enabled
    // state and the effect of the key are checked together.
    space_->setInspectorPresented(true);
    EXPECT_FALSE(space_->commandButton()->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_Space);
    test::spinFor(300ms);
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    // The snapshot of the model is asked as well, so that a recording running behind a button that
    // still says stopped would be noticed.
    EXPECT_FALSE(model_->stateSnapshot().recording);

    space_->setInspectorPresented(false);
    EXPECT_TRUE(space_->commandButton()->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_Space);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(300ms);
    // This stop goes straight to the model; the key has already shown that it works again by
    // starting the recording.
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
}

TEST_F(RecordControlsTest, ASpaceTypedIntoATextFieldIsTextNotARecording) {
    feed();
    auto* field = new QLineEdit(window_.get());
    window_->layout()->addWidget(field);
    field->show();
    field->setFocus();
    // Focus arrives asynchronously and decides the outcome: Qt offers a key to the focused widget
    // before it tries shortcuts, and a line edit claims printable keys.
    ASSERT_TRUE(test::spinUntil([&] { return field->hasFocus(); }));
    // The one space is the fourth character. Had the shortcut taken it, the field would read
    // "Act2" and a recording would be starting.
    QTest::keyClicks(field, QStringLiteral("Act 2"));
    test::spinFor(300ms);
    EXPECT_EQ(field->text(), QStringLiteral("Act 2"));
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
}

TEST_F(RecordControlsTest, ARefusedStartIsLoggedWithItsReasonAndChangesNothing) {
    // No frame yet.
    {
        LogMark mark;
        // feed() has not been called, so the model has no frame to start with.
        QTest::mouseClick(toolbar_, Qt::LeftButton);
        // The log line is what is waited for, because the button reads stopped both before and
        // after a refusal and so cannot show that the click was handled.
        ASSERT_TRUE(test::spinUntil(
            [&] { return mark.hasLineEndingWith("Failed to start recording because no frames received"); }));
        EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
        EXPECT_TRUE(toolbar_->isEnabled());
    }
    // Frames, but nowhere to write the file: a file stands where the Desktop
    // belongs, so none can be made.
    feed();
    // The folder has to go before a plain file can take its name. Frames are flowing by now, so
    // the missing place for the file is the only reason left to refuse.
    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    QFile blocker(desktop());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        LogMark mark;
        QTest::keyClick(window_.get(), Qt::Key_Space);
        ASSERT_TRUE(test::spinUntil(
            [&] { return mark.hasLineEndingWith("Failed to start recording because no URL was found"); }));
        EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
        EXPECT_FALSE(model_->stateSnapshot().recording);
    }
}

TEST_F(RecordControlsTest, ARefusedSnapshotIsLoggedWithItsReason) {
    struct Case {
        std::optional<RecordingError> error;
        const char* line; // none: nothing is logged
    };
    // Three errors have a line of their own. An error that belongs to starting a recording, and no
    // error at all, must both leave the log without a snapshot line.
    const Case cases[] = {
        {RecordingError::noFrames, "Failed to start snapshot no frames received"},
        {RecordingError::snapshotNoURL, "Failed to start snapshot no URL was found"},
        {RecordingError::sessionInterrupted, "Failed to start snapshot capture session is interrupted"},
        {RecordingError::startNoURL, nullptr},
        {std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no line");
        snapshotResult_ = c.error;
        // Each case needs a fresh mark. With one mark for the whole loop, the fourth case would
        // find the line logged by the third and fail.
        LogMark mark;
        QTest::mouseClick(snapshot_, Qt::LeftButton);
        if (c.line) {
            EXPECT_TRUE(mark.hasLineEndingWith(c.line)) << "the click logs before it returns";
        } else {
            // The text searched for is the beginning shared by the three lines above, so any of
            // them appearing here is caught.
            EXPECT_FALSE(mark.hasLineContaining("Failed to start snapshot"));
        }
        EXPECT_TRUE(snapshot_->isEnabled());
    }
}

TEST_F(RecordControlsTest, EnablingByStyleAndState) {
    using S = RecordButtonState;
    using St = RecordButton::Style;
    struct Case {
        St style;
        S state;
        bool enabled;
    };
    // The rule behind the table: a toggle works in the two settled states, stopped and started,
    // and is off during starting and stopping. The menu start works only when stopped, the menu
    // stop only when started.
    const Case cases[] = {
        {St::toolbarToggle, S::stopped, true},   {St::toolbarToggle, S::starting, false},
        {St::toolbarToggle, S::started, true},   {St::toolbarToggle, S::stopping, false},
        {St::overlayToggle, S::starting, false}, {St::overlayToggle, S::started, true},
        {St::previewToggle, S::stopping, false}, {St::previewToggle, S::stopped, true},
        {St::windowToggle, S::stopped, true},    {St::windowToggle, S::starting, false},
        {St::windowToggle, S::stopping, false},  {St::menuStart, S::stopped, true},
        {St::menuStart, S::started, false},      {St::menuStart, S::starting, false},
        {St::menuStop, S::started, true},        {St::menuStop, S::stopped, false},
        {St::menuStop, S::stopping, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << "/" << int(c.state));
        // The state is passed in, so the model, which stays stopped throughout, has no say in the
        // result.
        RecordButton button(model_.get(), c.style, c.state);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        // Not every style needs to have a command button; where there is one, it must agree with
        // the record button around it.
        if (button.commandButton()) {
            EXPECT_EQ(button.commandButton()->isEnabled(), c.enabled);
        }
    }
}

TEST_F(RecordControlsTest, AnExplicitStateWinsOverTheModelAndTheTitleKeepsItsWidth) {
    RecordButton shown(model_.get(), RecordButton::Style::toolbarToggle, RecordButtonState::started);
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    EXPECT_EQ(shown.titleText(), localized("COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE"));
    EXPECT_EQ(shown.effectiveState(), RecordButtonState::started);
    // Without an explicit state the button follows the model again, and the model is stopped, so
    // the title changes back to start.
    shown.setState(std::nullopt);
    EXPECT_EQ(shown.titleText(), localized("COMMON_RECORDING_RECORD_START_BUTTON_TITLE"));

    // A short title still takes at least 60 points after the symbol.
    QFont font = shown.font();
    const int glyph = QFontMetrics(font).height();
    for (auto state : {RecordButtonState::stopped, RecordButtonState::started}) {
        shown.setState(state);
        // The symbol is counted as one font height wide. With a font height of 16 and a minimum
        // title width of 60, the hint must be at least 76.
        EXPECT_GE(shown.sizeHint().width(), glyph + RecordButton::toolbarTitleMinimumWidth);
    }
}

TEST_F(RecordControlsTest, ScreenshotsOfEveryStyle) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette dark = sheet.palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    sheet.setPalette(dark);
    auto* row = new QHBoxLayout(&sheet);
    // The order of creation matters further down: the stopped overlay button is made first, so it
    // is the first RecordButton that findChildren() returns.
    for (auto state : {RecordButtonState::stopped, RecordButtonState::starting, RecordButtonState::started}) {
        row->addWidget(new RecordButton(model_.get(), RecordButton::Style::overlayToggle, state));
        row->addWidget(new RecordButton(model_.get(), RecordButton::Style::previewToggle, state));
        row->addWidget(new RecordButton(model_.get(), RecordButton::Style::toolbarToggle, state));
    }
    row->addWidget(new SnapshotButton({}, SnapshotButton::Style::overlay));
    row->addWidget(new SnapshotButton({}, SnapshotButton::Style::preview));
    sheet.show();
    const QImage picture = sheet.grab().toImage();
    picture.save(QStringLiteral("/tmp/kestrin-record-styles.png"));
    // The overlay record button draws its red dot in the middle of its 60 x 60 frame.
    auto* overlay = sheet.findChildren<RecordButton*>().front();
    EXPECT_EQ(overlay->size(), QSize(60, 60));
    // geometry() is relative to the sheet, like the picture, while rect() would be relative to the
    // button and point near the sheet's corner.
    const QColor middle = picture.pixelColor(overlay->geometry().center());
    // The two limits together mean red: pure red (255, 0, 0) passes, white fails on green, and the
    // sheet's own grey (40, 40, 40) fails on red.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 100);
}

} // namespace
} // namespace kestrin
