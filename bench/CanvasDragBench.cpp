// Dragging one of 50 widgets on a 1080p composition in layout mode: each
// pointer move goes to the canvas's widgets layer, and the whole canvas
// (picture, grid, widget boxes, handles and targets) repaints what the move
// dirtied through the window's own paint path. The figure is the time from the move to the painted
// canvas; the goal is a p99 below 8 ms (a 120 Hz pointer).
#include "app/ui/SceneViewModel.h"
#include "models/capture/CameraPreview.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/main/CameraViewContainer.h"

#include <fmt/format.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace kestrin;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr double goalMs = 8.0;
    const int moves = qEnvironmentVariableIntValue("KESTRIN_BENCH_MOVES") > 0 ? qEnvironmentVariableIntValue("KESTRIN_BENCH_MOVES") : 2000;

    QTemporaryDir folder;
    SceneViewModel scene(std::filesystem::path(folder.path().toStdString()) / "DeviceNavigation.dat", nullptr);
    Composition composition(nullptr, QSizeF(1920, 1080), {}, {}, {});
    for (int i = 0; i < 50; ++i) {
        auto widget = composition.addWidget(WidgetKind::dateTime);
        if (!widget) {
            fmt::print("no date-and-time widget family registered\n");
            return 1;
        }
        widget->placement().setSize(QSizeF(240, 90));
        widget->placement().setLocation(QPointF((i % 7) * 260, (i / 7) * 130));
    }
    CameraPreview preview;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        QLinearGradient g(0, 0, 1920, 1080);
        g.setColorAt(0, QColor(20, 40, 80));
        g.setColorAt(1, QColor(200, 120, 40));
        p.fillRect(frame.rect(), g);
    }
    preview.updateImage(frame);
    preview.updateStatus(CameraPreview::Status::started);
    auto* camera = new CameraViewContainer(&preview);
    camera->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    ArrangeActions arrange(scene, nullptr, nullptr);
    CompositionViewContainer canvas(camera, scene, arrange);
    canvas.resize(1920, 1080);
    canvas.setComposition(&composition);
    scene.setIsLayoutVisible(true);
    canvas.show();
    QApplication::processEvents();

    auto* layer = canvas.canvas()->widgetsLayout();
    const auto& dragged = composition.widgets()[24];
    scene.selectLayoutWidgets({dragged->id()});
    const QPointF start = dragged->placement().position() * layer->modifier();
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, layer->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    };
    int paints = 0;
    int missed = 0;
    struct PaintCount : QObject {
        int* count;
        explicit PaintCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*count;
            return false;
        }
    } counter(&paints);
    layer->installEventFilter(&counter);
    send(QEvent::MouseButtonPress, start);
    QApplication::processEvents();
    std::vector<double> times;
    times.reserve(moves);
    for (int i = 1; i <= moves; ++i) {
        // Back and forth over a third of the picture.
        const double phase = double(i % 400) / 400;
        const QPointF at = start + QPointF(600 * (phase < 0.5 ? phase : 1 - phase), 120 * (phase < 0.5 ? phase : 1 - phase));
        const auto begin = std::chrono::steady_clock::now();
        send(QEvent::MouseMove, at);
        // The window's own repaint of what the move dirtied.
        const int before = paints;
        QApplication::processEvents();
        if (paints == before) ++missed;
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    send(QEvent::MouseButtonRelease, start);
    fmt::print("{} paints for {} moves\n", paints, moves);
    if (missed > moves / 100) {
        fmt::print("{} of {} moves painted nothing\n", missed, moves);
        return 1;
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[std::min(times.size() - 1, std::size_t(q * double(times.size())))]; };
    const double p99 = at(0.99);
    fmt::print("canvas drag, 1 of 50 widgets on 1920 x 1080: median {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms per move "
               "({} {} ms)\n",
               at(0.5), p99, times.back(), p99 < goalMs ? "below" : "ABOVE", goalMs);
    return p99 < goalMs ? 0 : 1;
}
