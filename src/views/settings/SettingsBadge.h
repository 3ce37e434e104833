#pragma once

#include "foundation/AppSymbol.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace kestrin {

// A square tile with a white symbol on a gradient made from one colour,
// clipped to rounded corners: the badge in front of each settings page title.
class SettingsBadge : public QWidget {
    Q_OBJECT
public:
    SettingsBadge(AppSymbol symbol, QColor badgeColor, qreal height, qreal cornerRadius, qreal padding,
                  QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The tile at the given device pixel ratio; the symbol fills the square
    // inset by padding on every side.
    static QPixmap render(AppSymbol symbol, const QColor& badgeColor, qreal height, qreal cornerRadius, qreal padding,
                          qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppSymbol symbol_;
    QColor badgeColor_;
    qreal height_;
    qreal cornerRadius_;
    qreal padding_;
};

} // namespace kestrin
