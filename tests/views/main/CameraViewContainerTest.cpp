// The camera preview area: which screen shows for each state, the picture
// fitted to the composition, the paced repaint, the loading dots, the
// recording time and the changes cover. Screenshots land in /tmp.
#include "views/main/CameraChangesView.h"
#include "models/recording/RecordingViewModel.h"
#include "views/main/CameraView.h"
#include "views/main/CameraViewContainer.h"
#include "views/main/RecordingTime.h"
#include "views/main/ResolutionContainer.h"
#include "views/main/ScalingDotsIndicatorView.h"
#include "views/common/TextStyle.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/CameraPreview.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"
#include "support/HandClock.h"

#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QApplication>
#include <QVariantAnimation>
#include <QElapsedTimer>
#include <QScreen>
#include <QStyle>
#include <QPainter>
#include <QTest>

#include <limits>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Content = CameraViewContainer::Content;
using Mode = CompositionViewMode;
using Status = CameraPreview::Status;

TEST(CameraViewContainerTest, ContentAndBackgroundForEachState) {
    const Resolution hd(1920, 1080);
    const Resolution small(1280, 720);
    struct Case {
        const char* name;
        Mode mode;
        Status status;
        std::optional<Resolution> composition;
        std::optional<Resolution> capture;
        CameraViewContainer::Choice expected;
    };
    const Case cases[] = {
        {"edit shows the layout frame whatever the camera does", Mode::edit, Status::sourceLost, hd, std::nullopt,
         {Content::editLayout, true, hd}},
        {"edit without a composition", Mode::edit, Status::started, std::nullopt, hd, {Content::noComposition, true, {}}},
        {"capture not running", Mode::preview, Status::stopped, hd, hd, {Content::loading, false, {}}},
        {"capture not running, combined", Mode::combined, Status::stopped, std::nullopt, {}, {Content::loading, false, {}}},
        {"source lost", Mode::combined, Status::sourceLost, hd, hd, {Content::sourceLost, false, {}}},
        {"started without a composition", Mode::preview, Status::started, std::nullopt, hd,
         {Content::noComposition, true, {}}},
        {"started and matching", Mode::preview, Status::started, hd, hd, {Content::camera, {}, {}}},
        {"started and matching, combined", Mode::combined, Status::started, hd, hd, {Content::camera, {}, {}}},
        {"capture smaller than the composition", Mode::preview, Status::started, hd, small,
         {Content::resolutionWarning, true, hd}},
        {"capture resolution unknown", Mode::combined, Status::started, hd, std::nullopt,
         {Content::resolutionWarning, true, hd}},
        {"same ratio, other size", Mode::preview, Status::started, small, Resolution(2560, 1440),
         {Content::resolutionWarning, true, small}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CameraViewContainer::choose(c.mode, c.status, c.composition, c.capture), c.expected);
    }
}

TEST(CameraViewContainerTest, ResolutionFrameFillsInEditAndFitsOtherwise) {
    const QRectF square(0, 0, 400, 400);
    EXPECT_EQ(ResolutionContainer::frame(square, Resolution(1920, 1080), Mode::preview), QRectF(0, 87.5, 400, 225));
    const QRectF filled = ResolutionContainer::frame(square, Resolution(1920, 1080), Mode::edit);
    EXPECT_NEAR(filled.width() / filled.height(), 16.0 / 9.0, 1e-9);
    EXPECT_DOUBLE_EQ(filled.height(), 400);
    EXPECT_DOUBLE_EQ(filled.center().x(), 200);
    // No height: no ratio, the whole space.
    EXPECT_EQ(ResolutionContainer::frame(square, Resolution(1920, 0), Mode::preview), square);
    EXPECT_EQ(ResolutionContainer::frame(square, std::nullopt, Mode::edit), square);
    EXPECT_EQ(ResolutionContainer::resolutionText(Resolution(1920, 1080)), QStringLiteral("1920 x 1080"));
}

class CameraViewContainerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        composition_ = std::make_unique<Composition>(nullptr, QSizeF(1920, 1080), std::vector<std::shared_ptr<Widget>>{},
                                                     std::set<std::int64_t>{}, std::set<Resolution>{});
        container_ = std::make_unique<CameraViewContainer>(&preview_);
        container_->resize(480, 360);
        container_->show();
    }
    QImage picture(const char* name) {
        QImage image = container_->grab().toImage();
        image.save(QStringLiteral("/tmp/kestrin-preview-%1.png").arg(name));
        return image;
    }
    static bool isBlack(QColor c) { return c.red() < 10 && c.green() < 10 && c.blue() < 10; }
    static bool isGradient(QColor c) { return c.blue() > c.red() + 20; }

    CameraPreview preview_;
    std::unique_ptr<Composition> composition_;
    std::unique_ptr<CameraViewContainer> container_;
};

TEST_F(CameraViewContainerWidgetTest, EachStateShowsItsScreen) {
    // Loading: the dots, on black over the whole space.
    EXPECT_EQ(container_->choice().content, Content::loading);
    EXPECT_TRUE(container_->loadingIndicator()->isVisible());
    EXPECT_FALSE(container_->cameraView()->isVisible());
    const QRect dots = container_->loadingIndicator()->geometry();
    EXPECT_EQ(dots.center(), container_->rect().center());
    EXPECT_EQ(dots.height(), 60);
    EXPECT_GE(dots.width(), 80);
    test::spinFor(300ms);
    QImage image = picture("loading");
    EXPECT_TRUE(isBlack(image.pixelColor(5, 5)));

    // Lost source.
    preview_.updateStatus(Status::sourceLost);
    EXPECT_FALSE(container_->loadingIndicator()->isVisible());
    EXPECT_EQ(container_->stateTexts(), QStringList{localized("CAMERA_VIEW_VIDEO_SOURCE_LOST_WARNING")});
    picture("source-lost");

    // Started without a composition: gradient over the whole space.
    preview_.updateStatus(Status::started);
    EXPECT_EQ(container_->choice().content, Content::noComposition);
    image = picture("no-composition");
    EXPECT_TRUE(isGradient(image.pixelColor(5, 5)));
    EXPECT_TRUE(isGradient(image.pixelColor(475, 355)));

    // A composition the capture does not match: both sizes named, 16:9 gradient.
    container_->setComposition(composition_.get());
    container_->setActiveVideoCaptureResolution(Resolution(1280, 720));
    ASSERT_EQ(container_->choice().content, Content::resolutionWarning);
    const QString warning = container_->stateTexts().value(0);
    EXPECT_TRUE(warning.contains(QStringLiteral("1920 x 1080"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("1280 x 720"))) << warning.toStdString();
    image = picture("resolution-warning");
    EXPECT_FALSE(isGradient(image.pixelColor(240, 20))) << "above the 16:9 frame";
    EXPECT_TRUE(isGradient(image.pixelColor(240, 70)));
    container_->setActiveVideoCaptureResolution(std::nullopt);
    EXPECT_TRUE(container_->stateTexts().value(0).contains(QStringLiteral("unknown")));

    // Matching: the camera view, first the no-frames screen, then the picture.
    container_->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    ASSERT_EQ(container_->choice().content, Content::camera);
    EXPECT_TRUE(container_->cameraView()->isVisible());
    EXPECT_TRUE(container_->cameraView()->showsNoFramesScreen());
    picture("no-frames");
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(QColor(200, 30, 30));
    preview_.updateImage(frame);
    EXPECT_FALSE(container_->cameraView()->showsNoFramesScreen());
    image = picture("camera");
    EXPECT_EQ(image.pixelColor(240, 180), QColor(200, 30, 30));
    EXPECT_TRUE(isBlack(image.pixelColor(240, 20))) << "letterboxed at the picture's own ratio";

    // The composition grows: the warning comes back, the picture goes.
    composition_->setResolutionValue(Resolution(3840, 2160));
    EXPECT_EQ(container_->choice().content, Content::resolutionWarning);
    EXPECT_FALSE(container_->cameraView()->isVisible());

    // A deleted composition counts as none.
    composition_.reset();
    EXPECT_EQ(container_->choice().content, Content::noComposition);
}

TEST_F(CameraViewContainerWidgetTest, EditModeShowsTheLayoutFrameAndTheNavigationTitle) {
    QStringList titles;
    QObject::connect(container_.get(), &CameraViewContainer::navigationTitleChanged,
                     [&](const QString& t) { titles << t; });
    preview_.updateStatus(Status::started);
    container_->setComposition(composition_.get());
    container_->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    preview_.updateImage([] {
        QImage f(1920, 1080, QImage::Format_RGB32);
        f.fill(Qt::red);
        return f;
    }());
    container_->setMode(Mode::edit);
    EXPECT_EQ(container_->choice().content, Content::editLayout);
    EXPECT_FALSE(container_->cameraView()->isVisible()) << "no camera picture in edit mode";
    EXPECT_TRUE(container_->stateTexts().value(0).contains(QStringLiteral("1920 x 1080")));
    EXPECT_EQ(container_->navigationTitle(), localized("CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_NAVIGATION_TITLE"));
    const QImage image = picture("edit");
    // Filled at 16:9: the gradient reaches the top and bottom edges.
    EXPECT_TRUE(isGradient(image.pixelColor(240, 2)));
    EXPECT_TRUE(isGradient(image.pixelColor(240, 357)));
    container_->setMode(Mode::preview);
    EXPECT_TRUE(container_->navigationTitle().isEmpty());
    EXPECT_EQ(titles, (QStringList{localized("CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_NAVIGATION_TITLE"), QString()}));
}

// The state screens take their text styles from the body font and stand as a
// layout with the style's defaults would: its spacing between the lines and
// its inset from the background's edges.
TEST_F(CameraViewContainerWidgetTest, StateScreensFollowTheBodyFontAndTheStylesSpacing) {
    QFont body = container_->font();
    body.setPointSizeF(20);
    container_->setFont(body);
    QStyle* style = container_->style();
    const int gap = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, container_.get());
    const int left = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, container_.get());
    using TextStyle::Style;
    const auto expectFont = [&](const QFont& shown, Style style) {
        const QFont wanted = TextStyle::font(style, body);
        EXPECT_DOUBLE_EQ(shown.pointSizeF(), wanted.pointSizeF());
        EXPECT_EQ(shown.bold(), wanted.bold());
    };
    const auto expectStacked = [&](const CameraViewContainer::StateScreen& screen) {
        for (std::size_t i = 1; i < screen.lines.size(); ++i)
            EXPECT_NEAR(screen.lines[i].box.top() - screen.lines[i - 1].box.bottom(), gap, 1e-6) << "line " << i;
    };

    // Source lost: the symbol, then the text in title2, the default spacing apart.
    preview_.updateStatus(Status::sourceLost);
    auto screen = container_->stateScreen();
    ASSERT_EQ(screen.lines.size(), 1u);
    ASSERT_TRUE(screen.symbol);
    expectFont(screen.lines[0].font, Style::title2);
    EXPECT_NEAR(screen.lines[0].box.top() - (screen.symbol->top() + 32), gap, 1e-6);
    EXPECT_NEAR(screen.lines[0].box.left(), left, 1e-6) << "the background's default inset";

    // No composition: headline over subheadline, the column inset once more.
    preview_.updateStatus(Status::started);
    screen = container_->stateScreen();
    ASSERT_EQ(screen.lines.size(), 2u);
    expectFont(screen.lines[0].font, Style::headline);
    EXPECT_DOUBLE_EQ(screen.lines[0].font.pointSizeF(), 20) << "the headline is the body's size";
    EXPECT_TRUE(screen.lines[0].font.bold());
    expectFont(screen.lines[1].font, Style::subheadline);
    expectStacked(screen);
    EXPECT_NEAR(screen.lines[0].box.left(), 2 * left, 1e-6);

    // The resolution warning, and the edit layout's one headline.
    container_->setComposition(composition_.get());
    container_->setActiveVideoCaptureResolution(Resolution(1280, 720));
    screen = container_->stateScreen();
    ASSERT_EQ(screen.lines.size(), 2u);
    expectFont(screen.lines[0].font, Style::headline);
    expectFont(screen.lines[1].font, Style::subheadline);
    expectStacked(screen);
    container_->setMode(Mode::edit);
    screen = container_->stateScreen();
    ASSERT_EQ(screen.lines.size(), 1u);
    expectFont(screen.lines[0].font, Style::headline);

    // No frames yet: the camera image over the title2 text, the default spacing apart.
    container_->setMode(Mode::preview);
    container_->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    CameraView* view = container_->cameraView();
    ASSERT_TRUE(view->showsNoFramesScreen());
    const auto noFrames = view->noFramesScreen(view->size());
    expectFont(noFrames.font, Style::title2);
    EXPECT_NEAR(noFrames.text.top() - noFrames.camera.bottom(), gap, 1e-6);
    EXPECT_NEAR(noFrames.text.left(),
                noFrames.frame.left() + style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, view), 1e-6);

    // The loading label, the committing text.
    ScalingDotsIndicatorView dots(10);
    dots.setFont(body);
    dots.resize(80, 60);
    expectFont(dots.labelFont(), Style::title2);
    EXPECT_NEAR(dots.labelBox().top() - dots.rowHeight(), gap, 1e-6);
    CameraChangesView cover(nullptr);
    cover.setFont(body);
    expectFont(cover.textFont(), Style::headline);
}

TEST_F(CameraViewContainerWidgetTest, FramesArrivingFasterThanTheDisplayArePaintedAtItsRate) {
    preview_.updateStatus(Status::started);
    container_->setComposition(composition_.get());
    container_->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    CameraView* view = container_->cameraView();
    int paints = 0;
    struct Counter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter;
    counter.paints = &paints;
    view->installEventFilter(&counter);
    QImage frame(1920, 1080, QImage::Format_RGB32);
    QElapsedTimer clock;
    clock.start();
    // 250 frames, one every 2 ms, with the event loop running between them.
    for (int i = 0; i < 250; ++i) {
        frame.fill(QColor(i % 256, 0, 0));
        preview_.updateImage(frame);
        QTest::qWait(2);
    }
    test::spinFor(100ms);
    const double seconds = clock.elapsed() / 1000.0;
    const double rate = view->screen() ? view->screen()->refreshRate() : 60;
    EXPECT_GT(paints, 0);
    EXPECT_LE(paints, static_cast<int>(rate * seconds * 1.2) + 3)
        << "one paint per refresh, not per frame, over " << seconds << " s";
    // The last frame is the one shown.
    EXPECT_EQ(view->grab().toImage().pixelColor(view->width() / 2, view->height() / 2), QColor(249, 0, 0));
}

TEST(ScalingDotsIndicatorViewTest, DotsSpanTheRowAndPulseInTurn) {
    EXPECT_DOUBLE_EQ(ScalingDotsIndicatorView::diameter(80, 10), 20);
    EXPECT_EQ(ScalingDotsIndicatorView::dotCentres(80, 10), (std::vector<double>{10, 40, 70}));
    // Each dot starts large, is smallest half a second after its delay, and back after one.
    struct Case {
        int index;
        double seconds;
        double scale;
    };
    const Case cases[] = {{0, 0, 0.8}, {0, 0.5, 0.3}, {0, 1.0, 0.8}, {1, 0.5 / 3, 0.8},
                          {1, 0.5 / 3 + 0.5, 0.3}, {2, 1.0 / 3, 0.8}, {2, 1.0 / 3 + 0.25, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.seconds);
        EXPECT_NEAR(ScalingDotsIndicatorView::dotScale(c.index, 3, c.seconds), c.scale, 1e-9);
    }
}

TEST(RecordingTimeTest, BetweenRecordingsTheToolbarIsEmptyAndThePreviewShowsZero) {
    RecordingModel model;
    {
        // Fixed-pitch digits at the body size in the toolbar, the callout size in the preview.
        QWidget parent;
        QFont body = parent.font();
        body.setPointSizeF(20);
        parent.setFont(body);
        RecordingTime toolbar(&model, RecordingTime::Style::toolbar, &parent);
        RecordingTime preview(&model, RecordingTime::Style::preview, &parent);
        EXPECT_DOUBLE_EQ(toolbar.font().pointSizeF(), 20);
        EXPECT_DOUBLE_EQ(preview.font().pointSizeF(), TextStyle::font(TextStyle::Style::callout, body).pointSizeF());
        EXPECT_TRUE(QFontInfo(toolbar.font()).fixedPitch());
    }
    RecordingTime toolbar(&model, RecordingTime::Style::toolbar);
    RecordingTime preview(&model, RecordingTime::Style::preview);
    RecordingTime overlay(&model, RecordingTime::Style::overlay);
    EXPECT_TRUE(toolbar.text().isEmpty());
    EXPECT_EQ(preview.text(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(preview.showsRunningTime());
    EXPECT_NE(preview.palette().color(QPalette::WindowText), QColor(0xff, 0x3b, 0x30)) << "primary colour, not red";
    EXPECT_TRUE(overlay.text().isEmpty());
}

using test::cubicAt;
using test::HandClock;

// The brightest grey in the picture: the committing text's white where it
// lies on the black.
int brightest(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

// A device change raised as the recording model raises it: the black is
// there at once, the text eases in over 0.2 s; when the change ends the text
// goes at once and the black eases out over 3 s.
TEST(CameraChangesViewTest, CoverShowsAtOnceTheTextEasesInAndTheBlackEasesOut) {
    RecordingModel model;
    auto& view = model.view();
    HandClock clock;
    CameraChangesView cover(&view);
    cover.resize(320, 160);
    cover.show();
    EXPECT_FALSE(cover.changesInProgress());
    const QColor background = cover.grab().toImage().pixelColor(2, 2);
    ASSERT_GT(background.lightness(), 100) << "the cover's surroundings are not black";

    view.beginVideoChanges();
    ASSERT_TRUE(cover.changesInProgress());
    QImage picture = cover.grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::black)) << "the black at once";
    EXPECT_LE(brightest(picture), 8) << "the text not yet";
    clock.step(100ms);
    picture = cover.grab().toImage();
    EXPECT_NEAR(brightest(picture), 255 * cubicAt(0.42, 0, 1, 1, 0.5), 12) << "half-way along the ease-in";
    clock.step(120ms);
    picture = cover.grab().toImage();
    picture.save(QStringLiteral("/tmp/kestrin-preview-committing.png"));
    EXPECT_GE(brightest(picture), 250) << "the text in full";

    // An audio change keeps it up while the video one ends.
    view.setAudioChangesInProgress(true);
    view.setVideoChangesInProgress(false);
    EXPECT_TRUE(cover.changesInProgress());
    view.setAudioChangesInProgress(false);
    EXPECT_FALSE(cover.changesInProgress());
    picture = cover.grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::black)) << "the fade begins from black";
    EXPECT_LE(brightest(picture), 8) << "the text gone at once";
    clock.step(1500ms);
    const double left = 1 - cubicAt(0, 0, 0.58, 1, 0.5);
    EXPECT_NEAR(cover.grab().toImage().pixelColor(2, 2).lightness(), background.lightness() * (1 - left), 6)
        << "half-way along the ease-out";
    clock.step(1600ms);
    EXPECT_EQ(cover.grab().toImage().pixelColor(2, 2), background) << "gone after 3 s";
}

} // namespace
} // namespace kestrin
