// The editing canvas in the gallery: layout mode over a picture with a
// selection, in the middle of a drag with its snap guides, and zoomed in
// (the gallery's minimum size shows the controls stacked).
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/capture/CameraPreview.h"
#include "models/layout/widgets/Widget.h"
#include "views/common/ViewMotion.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionGalleryFixture.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/main/CameraViewContainer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin {
namespace {

QImage stagePicture() {
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(18, 24, 48));
    sky.setColorAt(1, QColor(70, 40, 60));
    p.fillRect(frame.rect(), sky);
    QRadialGradient spot(QPointF(960, 620), 420);
    spot.setColorAt(0, QColor(255, 230, 170, 200));
    spot.setColorAt(1, QColor(255, 230, 170, 0));
    p.fillRect(frame.rect(), spot);
    p.fillRect(QRect(0, 900, 1920, 180), QColor(40, 28, 22));
    return frame;
}

// The canvas over its own composition; the shared scene state is put back
// when the screen closes.
class CanvasScreen : public QWidget {
public:
    CanvasScreen(GalleryContext& context)
        : scene_(context.scene()), fixture_(std::make_unique<CompositionGalleryFixture>(
                                         *context.coordinator().portableSettings())),
          wasVisible_(scene_.isLayoutVisible()), selection_(scene_.orderedSelectedLayoutWidgetIds()) {
        auto* settings = context.coordinator().portableSettings();
        composition_ = fixture_->add(QStringLiteral("Stage"), 1920, 1080);
        fixture_->activate(composition_);
        preview_.updateImage(stagePicture());
        preview_.updateStatus(CameraPreview::Status::started);
        auto* camera = new CameraViewContainer(&preview_);
        camera->setActiveVideoCaptureResolution(Resolution(1920, 1080));
        arrange_ = std::make_unique<ArrangeActions>(scene_, settings, nullptr);
        canvas_ = new CompositionViewContainer(camera, scene_, *arrange_, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas_);
        // Small enough that the arrange panels stack above one another.
        setMinimumSize(560, 360);
        canvas_->setComposition(composition_.get());
        scene_.setIsLayoutVisible(true);
    }
    ~CanvasScreen() override {
        delete canvas_;
        arrange_.reset();
        scene_.selectLayoutWidgets({});
        std::set<QUuid> ids(selection_.begin(), selection_.end());
        scene_.setOrderedSelectedLayoutWidgetIds(selection_);
        scene_.setSelectedLayoutWidgetIds(ids);
        scene_.setIsLayoutVisible(wasVisible_);
        fixture_.reset();
    }

    Composition& composition() { return *composition_; }
    CompositionViewContainer& canvas() { return *canvas_; }
    SceneViewModel& scene() { return scene_; }

    // A press and a hold in the middle of a move, slow enough that the
    // targets show.
    void holdDrag(Widget& widget, QPointF by) {
        auto* layer = canvas_->canvas()->widgetsLayout();
        const QPointF from = widget.placement().position() * layer->modifier();
        const auto send = [&](QEvent::Type type, QPointF at) {
            QMouseEvent event(type, at, layer->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(layer, &event);
        };
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, from + by);
        // The pointer rests: the smoothed speed falls and the guides show.
        for (int i = 0; i < 40; ++i) send(QEvent::MouseMove, from + by);
    }

private:
    SceneViewModel& scene_;
    std::unique_ptr<CompositionGalleryFixture> fixture_;
    bool wasVisible_;
    std::vector<QUuid> selection_;
    std::shared_ptr<Composition> composition_;
    CameraPreview preview_;
    std::unique_ptr<ArrangeActions> arrange_;
    CompositionViewContainer* canvas_ = nullptr;
};

const GalleryRegistration canvas{GalleryScreen{
    QStringLiteral("composition-canvas"),
    {QStringLiteral("selection"), QStringLiteral("snapping"), QStringLiteral("zoomed-in")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto screen = std::make_unique<CanvasScreen>(context);
        screen->resize(QSize(1000, 620));
        screen->canvas().resize(screen->size());
        const auto& widgets = screen->composition().widgets();
        if (widgets.empty()) return screen;
        auto& scene = screen->scene();
        scene.selectLayoutWidgets({widgets.front()->id()});
        if (widgets.size() > 1) scene.addLayoutWidgetToSelection(widgets[1]->id());
        // Laid out as shown, so the drag below lands in canvas points of that size.
        screen->show();
        QApplication::processEvents();
        if (state == QLatin1String("snapping")) {
            scene.selectLayoutWidgets({widgets.front()->id()});
            screen->holdDrag(*widgets.front(), QPointF(137, 81));
        }
        if (state == QLatin1String("zoomed-in")) {
            screen->canvas().state().setZoom(2);
            screen->canvas().state().commit(CanvasTransform{2, 0, 0, 2, 0, -screen->canvas().state().cameraViewSize().height()});
            screen->canvas().state().settle();
        }
        // The picture shows where the canvas's motions end.
        Motion::finishAll();
        return screen;
    },
    QSize(1000, 620),
}};

} // namespace
} // namespace kestrin
