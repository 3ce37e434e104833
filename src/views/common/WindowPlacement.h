#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace kestrin::WindowPlacement {

// Room left around a window for the desktop's title bar and borders.
inline constexpr int frameMargin = 48;

// Where a window that asks for `wanted` and cannot be smaller than
// `minimum` goes on a screen whose free area (without panels and docks) is
// `available`: as large as it asks, but never larger than the free area less
// the frame margin, and centred in it. Only a minimum larger than the free
// area makes it larger; it then starts at the area's top left.
QRect placement(QSize wanted, QSize minimum, const QRect& available);

// Sizes and moves a top-level window so that it opens within the free area
// of its screen (its parent's, else the primary one). A window of a fixed
// size keeps it and is only centred. Main thread.
void place(QWidget& window, QSize wanted);

} // namespace kestrin::WindowPlacement
