// What the operator does to the overlay reaches the movie: in the running
// application over the synthetic camera, the starter Eos cue widget is given
// a fill colour, a wider size and another alignment in the main window's
// inspector, then is moved, resized, aligned with the clock and reordered on
// the canvas with the mouse and keys. A recording hides the layout and locks
// the inspector, so each change is followed by a short recording, decoded by
// ffmpeg: every picture of it shows the change, which the one before lacked.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetPlacement.h"
#include "models/layout/widgets/WidgetTextFormat.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValueTextField.h"
#include "views/main/MainInspector.h"
#include "views/main/MainInspectorWidgets.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"
#include "views/widgets/common/WidgetAlignmentSelector.h"
#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetFontEditor.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetPlacementEditor.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "views/ApplicationRun.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using test::GrantedAccess;

// The camera: flat grey, so the widgets' fills and text stand out.
constexpr int cameraWidth = 1280;
constexpr int cameraHeight = 720;
// The movie is read back at half size, ten pictures a second.
constexpr int decodedWidth = 640;
constexpr int decodedHeight = 360;
constexpr double decodedScale = double(decodedWidth) / cameraWidth;

bool isGreen(QRgb p) { return qGreen(p) > 170 && qRed(p) < 110 && qBlue(p) < 110; }
bool isRed(QRgb p) { return qRed(p) > 170 && qGreen(p) < 110 && qBlue(p) < 110; }

// The share of the pixels of a composition rectangle (the camera's own
// pixels: the composition is the camera's size) that pass.
double share(const QImage& frame, const QRectF& rect, const std::function<bool(QRgb)>& passes) {
    const QRect area = QRectF(rect.topLeft() * decodedScale, rect.size() * decodedScale)
                           .toAlignedRect()
                           .intersected(frame.rect());
    if (area.isEmpty()) return 0;
    int passed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) passed += passes(frame.pixel(x, y)) ? 1 : 0;
    return double(passed) / double(area.width() * area.height());
}

// Where the pixels that pass lie, in composition pixels, and how many there
// are: the cue's fill sits behind its text only, so this is its text line.
struct Band {
    QRectF bounds;
    int count = 0;
};
Band band(const QImage& frame, const std::function<bool(QRgb)>& passes) {
    Band found;
    int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (!passes(frame.pixel(x, y))) continue;
            ++found.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (found.count > 0)
        found.bounds = QRectF(left / decodedScale, top / decodedScale, (right - left + 1) / decodedScale,
                              (bottom - top + 1) / decodedScale);
    return found;
}
// A decoded edge is within two decoded pixels, and the encoder's blur.
bool near(double a, double b) { return std::abs(a - b) <= 8; }
// Enough pixels to be a line of text and not a stray one.
constexpr int bandPixels = 150;

// Every picture of the movie at ten a second, decoded by ffmpeg.
std::vector<QImage> decodedFrames(const QString& movie, const QString& folder) {
    const QString out = folder + QStringLiteral("/frames.rgb");
    const auto result = test::runProgram(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", movie.toStdString(), "-vf",
         "fps=10,scale=" + std::to_string(decodedWidth) + ":" + std::to_string(decodedHeight), "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-y", out.toStdString()},
        120s);
    std::vector<QImage> frames;
    QFile file(out);
    if (result.exitCode != 0 || !file.open(QIODevice::ReadOnly)) return frames;
    const qint64 size = qint64(decodedWidth) * decodedHeight * 3;
    while (true) {
        const QByteArray bytes = file.read(size);
        if (bytes.size() != size) break;
        frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData()), decodedWidth, decodedHeight,
                                decodedWidth * 3, QImage::Format_RGB888)
                             .convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

QRectF frameOf(Widget& widget) {
    return QRectF(widget.placement().location(), widget.placement().size());
}

// One change the movie must show: what the frames look like once it is in.
struct Step {
    std::string name;
    std::function<bool(const QImage&)> shows;
};

class CompositionRecordedFramesTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // The starter show: one saved by an earlier test in this process would
        // come back with its widgets moved and restyled.
        test::emptySupportRoot();
        setenv(SyntheticCamera::environmentVariable,
               "color=c=0x303030:size=1280x720:rate=30,format=nv12", 1);
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setDeviceSettings(&device);
        // Past onboarding: the window opens on its working face.
        device.setOnboarding(DeviceSettings::Onboarding{0});
        coordinator->start(false);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands = std::make_unique<SettingsDocumentCommands>(*coordinator, filePicker);
        window = std::make_unique<MainWindow>(*coordinator, *scene, *commands);
        window->resize(1500, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        commands.reset();
        scene.reset();
        if (coordinator) coordinator->stop(true);
        test::spinFor(50ms);
        coordinator.reset();
        test::emptySupportRoot();
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }

    WidgetsLayout* layer() const { return window->mainView()->canvas()->canvas()->widgetsLayout(); }
    std::shared_ptr<Widget> ofKind(Composition& composition, WidgetKind kind) const {
        for (const auto& widget : composition.widgets())
            if (widget->kind() == kind) return widget;
        return nullptr;
    }
    // A widget's rectangle on the canvas, in the layer's points.
    QPoint onCanvas(QPointF compositionPoint) const { return (compositionPoint * layer()->modifier()).toPoint(); }
    QPointF canvasLength(QPointF compositionLength) const { return compositionLength * layer()->modifier(); }
    // Pressed with QTest; moved and released by events of their own, which
    // carry the modifier keys held and points between whole canvas points.
    void drag(QPointF from, QPointF by, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint press = from.toPoint();
        QTest::mousePress(layer(), Qt::LeftButton, modifiers, press);
        const auto send = [&](QEvent::Type type, QPointF at) {
            QMouseEvent event(type, at, layer()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(layer(), &event);
        };
        for (int i = 1; i <= 12; ++i) send(QEvent::MouseMove, press + by * (i / 12.0));
        send(QEvent::MouseButtonRelease, press + by);
    }
    template <class T>
    T* section() const {
        return window->mainView()->findChild<MainViewInspector*>()->widgetsView()->findChild<T*>();
    }
    // A recording of a moment, decoded. A recording hides the layout; the
    // operator switches it on again afterwards.
    std::vector<QImage> record() {
        // The operator's next action comes in a later turn of the event loop,
        // once the editors have followed the last one.
        QCoreApplication::processEvents();
        auto* model = coordinator->recordingModel();
        // The start needs the preview's picture.
        EXPECT_TRUE(test::spinUntil(
            [&] { return model->intake().hasCompositedFrame() && model->previewImage(); }, 10s));
        model->toggleRecording(RecordActionSource::user);
        EXPECT_TRUE(test::spinUntil([&] { return model->recordButtonState() == RecordButtonState::started; }, 10s));
        EXPECT_FALSE(scene->isLayoutVisible());
        test::spinFor(1500ms);
        model->toggleRecording(RecordActionSource::user);
        EXPECT_TRUE(test::spinUntil([&] { return model->recordButtonState() == RecordButtonState::stopped; }, 30s));
        const QString movie = model->lastRecordingPath();
        auto frames = decodedFrames(movie, home_);
        EXPECT_GT(frames.size(), 8u) << "ffmpeg cannot decode " << movie.toStdString();
        auto* toggle = window->findChild<QToolButton*>("layoutModeButton");
        EXPECT_TRUE(test::spinUntil([&] { return toggle->isEnabled(); }, 5s));
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_TRUE(test::spinUntil([&] { return layer()->isVisible() && layer()->modifier() > 0; }, 5s));
        return frames;
    }
    // Once the composited picture shows an edit (a widget reports its edits
    // after its interaction pause), a recording; how soon an edit reaches the
    // picture is the benchmark's business.
    std::vector<QImage> recordOnceShown(const Step& step) {
        EXPECT_TRUE(test::spinUntil([&] { return step.shows(previewPicture()); }, 3s))
            << "the composited picture never shows: " << step.name;
        return record();
    }
    // The engine's composited picture as the preview has it, at the decoded size.
    QImage previewPicture() const {
        const auto& image = coordinator->recordingModel()->previewImage();
        if (!image) return {};
        return image->scaled(decodedWidth, decodedHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }
    QAction* menuItem(const char* menu, const char* name) const {
        auto* found = window->menuBar()->findChild<QMenu*>(menu);
        if (!found) return nullptr;
        for (auto* action : found->actions())
            if (action->objectName() == name) return action;
        return nullptr;
    }

    DeviceSettings device;
    ScriptedFilePicker filePicker;
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsDocumentCommands> commands;
    std::unique_ptr<MainWindow> window;
};

// Every picture of a recording made after a change shows it; the one made
// before it did not.
void expectEveryFrameShows(const std::vector<QImage>& frames, const std::vector<QImage>& before, const Step& step) {
    ASSERT_FALSE(frames.empty()) << step.name;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Band green = band(frames[i], isGreen);
        EXPECT_TRUE(step.shows(frames[i])) << "picture " << i << " of " << frames.size() << " lacks: " << step.name
                                           << " (green: " << green.count << " pixels in " << green.bounds.left() << ","
                                           << green.bounds.top() << " " << green.bounds.width() << "x"
                                           << green.bounds.height() << ")";
    }
    if (!before.empty()) {
        EXPECT_FALSE(step.shows(before.back())) << "already before the change: " << step.name;
    }
}

TEST_F(CompositionRecordedFramesTest, InspectorAndCanvasEditsOfTheEosCueWidgetShowInTheNextRecordedFrames) {
    auto& document = *coordinator->portableSettings();
    auto& intake = coordinator->recordingModel()->intake();
    ASSERT_TRUE(test::spinUntil([&] { return intake.frameSize().has_value(); }, 10s)) << "no camera frames";
    // The 720p starter composition, the camera's size.
    std::shared_ptr<Composition> composition;
    for (const auto& c : document.compositions())
        if (c->width() == cameraWidth && c->height() == cameraHeight) composition = c;
    ASSERT_TRUE(composition);
    document.activateComposition(composition->id(), std::nullopt);
    auto cue = ofKind(*composition, WidgetKind::eosCue);
    auto clock = ofKind(*composition, WidgetKind::dateTime);
    ASSERT_TRUE(cue && clock) << "the starter widgets";
    // Unassigned, the cue shows a placeholder wider than the clock's line,
    // which the drawing order below needs; the starter connection's own
    // ("Disabled") is narrower.
    cue->unassignConnection();
    // The clock gets a red fill from the show, so the drawing order shows.
    ASSERT_TRUE(clock->textColor());
    WidgetTextColorSource clockColors(clock);
    clockColors.setTextBackgroundStyle(WidgetBackground::fill);
    clockColors.setTextBackgroundColor(StoredColor{1, 0, 0, 1});

    // Layout mode, the inspector's widgets page, the cue widget clicked.
    auto* toggle = window->findChild<QToolButton*>("layoutModeButton");
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(scene->isLayoutVisible());
    scene->setIsMainViewInspectorPresented(true);
    scene->setMainViewInspectorPage(MainInspectorPage::widgets);
    ASSERT_TRUE(test::spinUntil([&] { return layer()->isVisible() && layer()->modifier() > 0; }, 5s));
    QTest::mouseClick(layer(), Qt::LeftButton, {}, onCanvas(frameOf(*cue).center()));
    ASSERT_EQ(scene->selectedLayoutWidgetIds(), (std::set<QUuid>{cue->id()}));
    const auto editable = [&] {
        return test::spinUntil([&] { return section<WidgetColorSection>() && section<WidgetFormatSection>() &&
                                            section<WidgetColorSection>()->isEnabled(); }, 5s);
    };
    const QRectF start = frameOf(*cue);
    const auto first = record();
    const auto greenOf = [](const QImage& f) { return band(f, isGreen); };

    // Colour: the fill, then green, chosen in the colour section.
    ASSERT_TRUE(editable());
    {
        auto* colors = section<WidgetColorSection>();
        ASSERT_TRUE(colors->isPresent());
        auto* style = colors->backgroundStylePicker();
        ASSERT_EQ(cue->textColor()->textBackgroundStyle(), WidgetBackground::glow);
        style->setFocus();
        // From the glow a new widget has to the fill, the next choice.
        QTest::keyClick(style, Qt::Key_Down);
        ASSERT_EQ(cue->textColor()->textBackgroundStyle(), WidgetBackground::fill);
        auto* picker = colors->backgroundColorPicker();
        picker->openPanel();
        ASSERT_TRUE(picker->panel());
        picker->panel()->setCurrentColor(QColor(0, 255, 0));
        picker->panel()->close();
        ASSERT_TRUE(isGreen(cue->textColor()->textBackgroundColor().toQColor().rgb()));
    }
    // On the leading side of the box, at its bottom.
    const Step filled{"a green fill behind the text", [start, greenOf](const QImage& f) {
                          const Band b = greenOf(f);
                          return b.count > bandPixels && near(b.bounds.left(), start.left()) &&
                                 near(b.bounds.bottom(), start.bottom()) && b.bounds.right() < start.right();
                      }};
    const auto green = recordOnceShown(filled);
    expectEveryFrameShows(green, first, filled);

    // Alignment: from the leading to the trailing side, in the format section.
    ASSERT_TRUE(editable());
    {
        auto* alignment = section<WidgetAlignmentSelector>();
        ASSERT_NE(alignment, nullptr);
        ASSERT_EQ(alignment->commonAlignment(), WidgetAlignment::bottomLeading);
        QTest::mouseClick(alignment->cell(WidgetAlignment::bottomTrailing), Qt::LeftButton);
        ASSERT_EQ(alignment->commonAlignment(), WidgetAlignment::bottomTrailing);
    }
    const auto endsAt = [greenOf](double right) {
        return [greenOf, right](const QImage& f) {
            const Band b = greenOf(f);
            return b.count > bandPixels && near(b.bounds.right(), right);
        };
    };
    const Step onTheTrailingSide{"the text on the trailing side", endsAt(start.right())};
    const auto trailing = recordOnceShown(onTheTrailingSide);
    expectEveryFrameShows(trailing, green, onTheTrailingSide);

    // Size: 200 wider, typed as an expression in the placement editor.
    ASSERT_TRUE(editable());
    {
        auto* placement = section<WidgetPlacementEditor>();
        ASSERT_NE(placement, nullptr);
        // The aspect lock would grow the height too, past the composition's edge.
        if (placement->aspectRatioIsLocked()) QTest::mouseClick(placement->lockButton(), Qt::LeftButton);
        ASSERT_FALSE(placement->aspectRatioIsLocked());
        auto* width = placement->field(WidgetPlacementEditor::Field::width);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "+200");
        QTest::keyClick(width, Qt::Key_Return);
        ASSERT_EQ(cue->placement().size(), start.size() + QSizeF(200, 0));
    }
    const QRectF wider = frameOf(*cue);
    const Step widened{"200 pixels wider", endsAt(wider.right())};
    const auto grown = recordOnceShown(widened);
    expectEveryFrameShows(grown, trailing, widened);

    // Font size: half as large again, typed in the font size field.
    ASSERT_TRUE(editable());
    const double lineHeight = greenOf(grown.back()).bounds.height();
    {
        auto* format = section<WidgetFormatSection>();
        ASSERT_TRUE(format->fontEditor());
        auto* field = format->fontEditor()->sizeEditor()->field()->lineEdit();
        const double size = cue->textFormat()->fontSize().rawValue;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::number(size * 1.5));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(cue->textFormat()->fontSize().rawValue, size * 1.5);
    }
    const Step largerFont{"a larger font", [greenOf, lineHeight, wider](const QImage& f) {
                              const Band b = greenOf(f);
                              return b.count > bandPixels && near(b.bounds.right(), wider.right()) &&
                                     b.bounds.height() > lineHeight * 1.3;
                          }};
    const auto larger = recordOnceShown(largerFont);
    expectEveryFrameShows(larger, grown, largerFont);

    // Canvas: dragged 100 pixels right with the mouse (Shift: whole pixels).
    drag(onCanvas(wider.center()), canvasLength({100, 0}), Qt::ShiftModifier);
    const QRectF moved = frameOf(*cue);
    ASSERT_EQ(moved.topLeft(), wider.topLeft() + QPointF(100, 0))
        << moved.left() << "," << moved.top() << " from " << wider.left() << "," << wider.top() << " at "
        << layer()->modifier();
    ASSERT_EQ(moved.size(), wider.size());
    const Step movedRight{"moved 100 pixels right", endsAt(moved.right())};
    const auto right = recordOnceShown(movedRight);
    expectEveryFrameShows(right, larger, movedRight);

    // Canvas: its trailing edge dragged 150 pixels back.
    const QPointF edge(moved.right(), moved.center().y());
    drag(onCanvas(edge) - QPoint(1, 0), canvasLength({-150, 0}));
    const QRectF narrowed = frameOf(*cue);
    ASSERT_LT(narrowed.width(), moved.width() - 100);
    ASSERT_EQ(narrowed.left(), moved.left());
    const Step narrowerStep{"narrower", endsAt(narrowed.right())};
    const auto narrower = recordOnceShown(narrowerStep);
    expectEveryFrameShows(narrower, right, narrowerStep);

    // Its trailing edge aligned with the clock's, selected last with Control.
    QTest::mouseClick(layer(), Qt::LeftButton, Qt::ControlModifier, onCanvas(frameOf(*clock).center()));
    ASSERT_EQ(scene->orderedSelectedLayoutWidgetIds().back(), clock->id());
    QAction* trailingEdges = nullptr;
    if (auto* align = window->menuBar()->findChild<QMenu*>("alignMenu")) {
        for (auto* action : align->actions()) {
            if (action->objectName() == "alignTrailingAction") trailingEdges = action;
        }
    }
    ASSERT_NE(trailingEdges, nullptr);
    ASSERT_TRUE(trailingEdges->isEnabled());
    trailingEdges->trigger();
    const QRectF clockFrame = frameOf(*clock);
    ASSERT_EQ(frameOf(*cue).right(), clockFrame.right());
    // The clock's red line, drawn over the cue's larger green one.
    const Band redLine = band(narrower.back(), isRed);
    ASSERT_GT(redLine.count, bandPixels);
    const QRectF clockLine = redLine.bounds.adjusted(6, 4, -6, -4);
    const Step alignedStep{"aligned under the clock", [&](const QImage& f) {
                               return endsAt(clockFrame.right())(f) && share(f, clockLine, isRed) > 0.5;
                           }};
    const auto aligned = recordOnceShown(alignedStep);
    expectEveryFrameShows(aligned, narrower, alignedStep);

    // The clock sent backwards with its key: the cue covers it now.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, onCanvas(clockLine.center()));
    ASSERT_EQ(scene->selectedLayoutWidgetIds(), (std::set<QUuid>{clock->id()})) << "the top one takes the click";
    // The colour panel took the focus once; the key goes to the main window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    const auto& order = composition->widgetsZOrder();
    ASSERT_LT(std::find(order.begin(), order.end(), clock->id()), std::find(order.begin(), order.end(), cue->id()));
    const auto reordered = record();
    expectEveryFrameShows(reordered, aligned, {"the clock behind the cue", [&](const QImage& f) {
                                                   return share(f, clockLine, isGreen) > 0.5 &&
                                                          share(f, clockLine, isRed) < 0.05;
                                               }});
}

} // namespace
} // namespace kestrin
