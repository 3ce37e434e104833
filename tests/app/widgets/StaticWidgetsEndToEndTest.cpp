// A static image and a static text widget are burnt into every recorded
// frame (decoded by ffmpeg), and come back from a saved show file opened
// again: the picture from the file's own images folder.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/StaticImageWidget.h"
#include "models/layout/widgets/StaticTextWidget.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace static_widgets_end_to_end_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;
const QRect imageFrame(200, 20, 80, 40);
const QColor pictureColor(230, 20, 200);

class StaticWidgetsEndToEndTest : public test::EndToEndHomeTest {
protected:
    // Records about a second with the active composition; the movie.
    QString record(RecordingModel& recording) {
        recording.toggleRecording(RecordActionSource::user);
        EXPECT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
        spinFor(1000ms);
        recording.toggleRecording(RecordActionSource::user);
        EXPECT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
        return recording.lastRecordingPath();
    }
    // Every frame shows the picture in its frame and the text as drawn alone.
    void expectEveryFrameShowsBoth(const QString& movie, const CompositionLayer& text) {
        int checked = 0;
        const QRect textRegion = text.frame.toRect().intersected(QRect(0, 0, width, height));
        const int frames = test::forEachMovieFrame(movie, home_, QRect(0, 0, width, height), [&](double time, const QImage& frame) {
            SCOPED_TRACE(time);
            double r = 0, g = 0, b = 0;
            const QRect inner = imageFrame.adjusted(6, 6, -6, -6);
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    const QColor c = frame.pixelColor(x, y);
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                }
            const double n = double(inner.width()) * inner.height();
            EXPECT_NEAR(r / n, pictureColor.red(), 25);
            EXPECT_NEAR(g / n, pictureColor.green(), 25);
            EXPECT_NEAR(b / n, pictureColor.blue(), 25);
            const double toText = test::meanLayerDifference(frame, text, textRegion);
            QImage bare(textRegion.size(), QImage::Format_RGB32);
            bare.fill(test::frameBackground(frame));
            const double toBare = test::meanDifference(frame.copy(textRegion).convertToFormat(QImage::Format_RGB32), bare);
            EXPECT_LT(toText, 6.0);
            EXPECT_LT(toText * 2, toBare) << "no text in the frame";
            ++checked;
        });
        EXPECT_GT(frames, 10);
        EXPECT_EQ(checked, frames);
    }
};

TEST_F(StaticWidgetsEndToEndTest, BothWidgetsAreInEveryFrameAndSurviveSavingAndOpening) {
    AppCoordinator coordinator;
    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    // Only these two: the frame's corner must stay the camera's own picture.
    composition->setWidgets({});
    auto image = std::dynamic_pointer_cast<StaticImageWidget>(composition->addWidget(WidgetKind::staticImage));
    auto text = std::dynamic_pointer_cast<StaticTextWidget>(composition->addWidget(WidgetKind::staticText));
    ASSERT_TRUE(image && text);
    image->common().setEnabled(true);
    image->placement().setLocation(imageFrame.topLeft());
    image->placement().setSize(imageFrame.size());
    text->common().setEnabled(true);
    text->placement().setLocation(QPointF(10, 100));
    text->placement().setSize(QSizeF(280, 60));
    text->setText(QStringLiteral("Act I\nScene 2"));
    // Large enough to survive the encoder at this small size.
    text->textFormat()->setFontSize({150});

    const fs::path picked = fs::path(home_.toStdString()) / "Logo.png";
    QImage picture(160, 80, QImage::Format_RGB32);
    picture.fill(pictureColor);
    ASSERT_TRUE(picture.save(QString::fromStdString(picked.string())));
    std::optional<QString> failure;
    QObject::connect(image.get(), &StaticImageWidget::imageImportFinished, [&](const QString& why) { failure = why; });
    image->embedImage(picked, false);
    ASSERT_TRUE(spinUntil([&] { return failure.has_value() && image->image().has_value(); }));
    ASSERT_EQ(*failure, QString());
    const auto embedded = image->imageURL();
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    auto source = std::make_unique<test::PacedCaptureSource>(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    auto* model = coordinator.compositionModel();
    // The handler set lives on the widget handler queue, which replaces it
    // while this thread waits: it is read there.
    const auto bothInstalled = [model](const QUuid& a, const QUuid& b) {
        bool installed = false;
        widgetHandlerQueue()->sync([&] { installed = model->handler(a) && model->handler(b); });
        return installed;
    };
    model->start();
    ASSERT_TRUE(spinUntil([&] { return bothInstalled(image->id(), text->id()); }));
    spinFor(300ms);

    const auto textLayer = test::referenceLayer(*text, Resolution(width, height));
    ASSERT_TRUE(textLayer);
    expectEveryFrameShowsBoth(record(recording), *textLayer);

    // Saved to a show file, the embedded copy removed, and the file opened again.
    const fs::path saved = fs::path(home_.toStdString()) / "Show.kestrin";
    ASSERT_TRUE(document->exportSettingsFile(saved, false));
    fs::remove(*embedded);
    const QUuid imageId = image->id();
    const QUuid textId = text->id();
    image.reset();
    text.reset();
    ASSERT_TRUE(document->importSettingsFile(saved));
    document->activateComposition(composition->id(), std::nullopt);
    auto reopened = document->composition(composition->id());
    ASSERT_TRUE(reopened);
    auto image2 = std::dynamic_pointer_cast<StaticImageWidget>(reopened->widget(imageId));
    auto text2 = std::dynamic_pointer_cast<StaticTextWidget>(reopened->widget(textId));
    ASSERT_TRUE(image2 && text2);
    EXPECT_EQ(text2->text(), "Act I\nScene 2");
    EXPECT_EQ(image2->imageURL(), embedded);
    ASSERT_TRUE(spinUntil([&] { return image2->image().has_value(); }));
    EXPECT_EQ(image2->common().listSubtitle(), "Logo.png");
    ASSERT_TRUE(spinUntil([&] { return bothInstalled(imageId, textId); }));
    spinFor(300ms);
    expectEveryFrameShowsBoth(record(recording), *textLayer);
    model->stop();
    source.reset();
}

} // namespace
} // namespace static_widgets_end_to_end_test
} // namespace kestrin
