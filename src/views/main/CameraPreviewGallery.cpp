// The camera layer of the canvas in the gallery: each screen that says why
// no picture shows, and the cover while a capture change is applied.
#include "models/capture/CameraPreview.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/main/CameraChangesView.h"
#include "views/main/CameraViewContainer.h"

#include <QGridLayout>

namespace kestrin {
namespace {

class CameraPreviewScreen : public QWidget {
public:
    explicit CameraPreviewScreen(const QString& state)
        : composition_(nullptr, QSizeF(1920, 1080), std::vector<std::shared_ptr<Widget>>{}, std::set<std::int64_t>{},
                       std::set<Resolution>{}) {
        // A small preview still has room for its screen's texts.
        setMinimumSize(320, 200);
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* camera = new CameraViewContainer(&preview_, this);
        layout->addWidget(camera, 0, 0);
        auto* cover = new CameraChangesView(&recording_.view(), this);
        layout->addWidget(cover, 0, 0);
        if (state == QLatin1String("source-lost")) preview_.updateStatus(CameraPreview::Status::sourceLost);
        else preview_.updateStatus(CameraPreview::Status::started);
        if (state != QLatin1String("no-composition")) camera->setComposition(&composition_);
        if (state == QLatin1String("resolution-warning")) camera->setActiveVideoCaptureResolution(Resolution(1280, 720));
        if (state == QLatin1String("no-frames") || state == QLatin1String("committing"))
            camera->setActiveVideoCaptureResolution(Resolution(1920, 1080));
        if (state == QLatin1String("edit-layout")) camera->setMode(CompositionViewMode::edit);
        if (state == QLatin1String("committing")) recording_.view().setVideoChangesInProgress(true);
    }

private:
    CameraPreview preview_;
    Composition composition_;
    RecordingModel recording_;
};

const GalleryRegistration cameraPreview{GalleryScreen{
    QStringLiteral("camera-preview"),
    // The loading dots pulse in from nothing; the main window's pictures show them.
    {QStringLiteral("source-lost"), QStringLiteral("no-composition"),
     QStringLiteral("resolution-warning"), QStringLiteral("edit-layout"), QStringLiteral("no-frames"),
     QStringLiteral("committing")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<CameraPreviewScreen>(state);
    },
    QSize(640, 400),
}};

} // namespace
} // namespace kestrin
