#pragma once

#include <QMargins>
#include <Qt>

class QWidget;

namespace kestrin {

// The style's own layout lengths, for views that place their parts by hand
// and should stand as a layout with the defaults would. Main thread.
namespace StyleMetrics {

// The default space between two neighbouring items in that direction.
int spacing(const QWidget& widget, Qt::Orientation orientation);
// The default inset of a layout's content from the edges of its widget.
QMargins margins(const QWidget& widget);

} // namespace StyleMetrics
} // namespace kestrin
