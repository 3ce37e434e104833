// A changed show name and number reach the show name and number widget and
// are burnt into the recorded movie, decoded by ffmpeg.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/ShowInfoWidget.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class ShowInfoEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(ShowInfoEndToEndTest, ANewShowNameAndNumberAreBurntIntoTheMovie) {
    AppCoordinator coordinator;
    auto* document = coordinator.portableSettings();
    auto settings = document->recording();
    settings.showName = QStringLiteral("Hamlet");
    settings.showNumber = 7;
    document->setRecording(settings);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = ShowInfoWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->setStyle(ShowInfoWidget::Style::nameNumber);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    auto* model = coordinator.compositionModel();
    model->start();
    const auto shown = [&] {
        QString text;
        widgetHandlerQueue()->sync([&] {
            if (auto handler = std::dynamic_pointer_cast<ShowInfoWidgetHandler>(model->handler(widget->id())))
                text = handler->text();
        });
        return text;
    };
    ASSERT_TRUE(spinUntil([&] { return shown() == "Hamlet 007"; })) << shown().toStdString();

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(300ms);
    settings = document->recording();
    settings.showName = QStringLiteral("Macbeth");
    settings.showNumber = 12;
    document->setRecording(settings);
    ASSERT_TRUE(spinUntil([&] { return shown() == "Macbeth 012"; })) << shown().toStdString();
    spinFor(800ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    model->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull());
    // Drawn on its own, as the document now tells it.
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height));
    widget->setComposition(nullptr);
    const auto before = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && before);
    test::expectFrameShowsCue(frame, *drawn, *before, "Macbeth 012");
}

// The padding is part of what the widget shows: a new length reaches the
// live widget as a new name or number does.
TEST_F(ShowInfoEndToEndTest, ANewNumberLengthPadsTheLiveWidgetsNumber) {
    AppCoordinator coordinator;
    auto* document = coordinator.portableSettings();
    auto settings = document->recording();
    settings.showName = QStringLiteral("Hamlet");
    settings.showNumber = 7;
    document->setRecording(settings);
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = ShowInfoWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->setStyle(ShowInfoWidget::Style::nameNumber);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});
    document->activateComposition(composition->id(), std::nullopt);
    auto* model = coordinator.compositionModel();
    model->start();
    const auto shown = [&] {
        QString text;
        widgetHandlerQueue()->sync([&] {
            if (auto handler = std::dynamic_pointer_cast<ShowInfoWidgetHandler>(model->handler(widget->id())))
                text = handler->text();
        });
        return text;
    };
    ASSERT_TRUE(spinUntil([&] { return shown() == "Hamlet 007"; })) << shown().toStdString();
    for (const auto& step : {std::pair{5, "Hamlet 00007"}, std::pair{1, "Hamlet 7"}}) {
        settings = document->recording();
        settings.showNumberLength = step.first;
        document->setRecording(settings);
        EXPECT_TRUE(spinUntil([&] { return shown() == step.second; }, 3s)) << step.first << ": " << shown().toStdString();
    }
    model->stop();
}

} // namespace
} // namespace kestrin
