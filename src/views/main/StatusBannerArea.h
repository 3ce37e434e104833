#pragma once

#include "views/common/ViewMotion.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace kestrin {

// The recording's status message over the picture: a red banner centred at
// the top, inset by the layout's default margins, which moves in from the
// top edge when a message comes and out to it when the message goes. It
// lets every click through to the picture. Main thread.
class StatusBannerArea : public QWidget {
    Q_OBJECT
public:
    explicit StatusBannerArea(QWidget* parent = nullptr);

    QLabel* banner() const { return banner_; }
    // None takes the banner away. It moves along the given curve, and
    // without one it is placed at once.
    void setMessage(const std::optional<QString>& message, std::optional<MotionCurve> motion);
    // Where the banner stands while shown.
    QRect restingGeometry() const;
    // The banner's way in and out: 0 at rest, 1 just above the top edge.
    Motion* motion() const { return motion_; }

    static constexpr int bannerPadding = 4;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QLabel* banner_;
    Motion* motion_;
    bool shown_ = false;
};

} // namespace kestrin
