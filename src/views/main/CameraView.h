#pragma once

#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/Resolution.h"

#include <QElapsedTimer>
#include <QFont>
#include <QRectF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace kestrin {

class CameraPreview;

// The live picture of the camera preview, or the no-frames screen while no
// picture has arrived. New pictures are painted at most once per refresh of
// the display: a burst of frames between two refreshes paints the last one
// only. Main thread; the preview publishes its pictures there.
class CameraView : public QWidget {
    Q_OBJECT
public:
    explicit CameraView(CameraPreview* preview, QWidget* parent = nullptr);

    void setMode(CompositionViewMode mode);
    // The composition's resolution: the aspect ratio of the no-frames screen.
    void setCompositionResolution(std::optional<Resolution> resolution);
    bool showsNoFramesScreen() const;
    // The no-frames screen laid out in a view of the given size: the camera
    // image's box, then the text's box and font under it.
    struct NoFramesScreen {
        QRectF frame;
        QRectF camera;
        QRectF text;
        QFont font;
    };
    NoFramesScreen noFramesScreen(const QSize& size) const;

    // Draws what the view shows into a painter of the given size; the widget's
    // paint event and the benchmark use it.
    void render(QPainter& painter, const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRepaint();
    int frameIntervalMs() const;

    QPointer<CameraPreview> preview_;
    CompositionViewMode mode_ = CompositionViewMode::preview;
    std::optional<Resolution> compositionResolution_;
    QTimer repaintTimer_;
    QElapsedTimer sinceLastPaint_;
};

} // namespace kestrin
