#pragma once

#include <QFont>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrin {

class RecordingViewModel;

// The canvas's top layer: black with the committing text while the recording
// screen's video or audio changes are in progress (a capture device switched,
// a capture format applied). The black shows at once and, when the changes
// end, fades out over 3 s, easing out; the text comes and goes with the
// change as the recording screen published it: along its curve (the 0.2 s
// ease-in of a change that begins), or at once. Lets clicks through. Main
// thread.
class CameraChangesView : public QWidget {
    Q_OBJECT
public:
    explicit CameraChangesView(RecordingViewModel* view, QWidget* parent = nullptr);

    bool changesInProgress() const { return inProgress_; }

    static constexpr int fadeOutMs = 3000;
    // The committing text's font.
    QFont textFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<RecordingViewModel> view_;
    bool inProgress_ = false;
    double opacity_ = 0;
    double textOpacity_ = 0;
    QVariantAnimation fade_;
    QVariantAnimation textFade_;
};

} // namespace kestrin
