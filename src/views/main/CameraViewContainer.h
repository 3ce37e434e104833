#pragma once

#include "models/capture/CameraPreview.h"
#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/Resolution.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace kestrin {

class CameraView;
class Composition;
class ScalingDotsIndicatorView;

// The camera layer of the composition canvas: the live picture, or the
// screen that says why there is none. It follows the preview's status, the
// composition's resolution and the capture resolution; the canvas hands it
// its mode, the active composition and the capture resolution. Main thread.
class CameraViewContainer : public QWidget {
    Q_OBJECT
public:
    enum class Content { editLayout, noComposition, loading, sourceLost, camera, resolutionWarning };

    // The content and its background for the inputs of the choice.
    struct Choice {
        Content content;
        // None: no background of its own (the camera view draws it).
        std::optional<bool> gradientBackground;
        std::optional<Resolution> resolution;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    static Choice choose(CompositionViewMode mode, CameraPreview::Status status,
                         const std::optional<Resolution>& compositionResolution,
                         const std::optional<Resolution>& captureResolution);

    explicit CameraViewContainer(CameraPreview* preview, QWidget* parent = nullptr);

    void setMode(CompositionViewMode mode);
    // The active composition; none when no composition is active.
    void setComposition(Composition* composition);
    // The active video capture format's resolution; none when unknown.
    void setActiveVideoCaptureResolution(std::optional<Resolution> resolution);

    Choice choice() const;
    // The state screen's lines as shown; empty while the picture or the
    // loading indicator shows.
    QStringList stateTexts() const;
    // The state screen as laid out in the current size: each line with its
    // font and box, and the warning symbol's box above them where there is
    // one. Empty while the picture or the loading indicator shows.
    struct Line {
        QString text;
        QFont font;
        QRectF box;
    };
    struct StateScreen {
        std::vector<Line> lines;
        std::optional<QRectF> symbol;
        double opacity = 0.7;
    };
    StateScreen stateScreen() const;
    // The window title the edit layout asks for; empty otherwise.
    QString navigationTitle() const;
    CameraView* cameraView() const { return cameraView_; }
    ScalingDotsIndicatorView* loadingIndicator() const { return loading_; }

Q_SIGNALS:
    void navigationTitleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    std::optional<Resolution> compositionResolution() const;

    QPointer<CameraPreview> preview_;
    QPointer<Composition> composition_;
    QMetaObject::Connection compositionConnection_;
    CompositionViewMode mode_ = CompositionViewMode::preview;
    std::optional<Resolution> captureResolution_;
    CameraView* cameraView_;
    ScalingDotsIndicatorView* loading_;
    QString navigationTitle_;
};

} // namespace kestrin
