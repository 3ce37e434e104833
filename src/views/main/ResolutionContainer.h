#pragma once

#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/Resolution.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace kestrin::ResolutionContainer {

// The application's accent colours ("AccentColor", "ContrastAccentColor").
QColor accentColor();
QColor contrastAccentColor();

// Where the content goes in the offered rectangle: at the resolution's aspect
// ratio, filling it in edit mode and fitting into it otherwise; the whole
// rectangle when there is no resolution or its height is not above 0.
QRectF frame(const QRectF& offered, const std::optional<Resolution>& resolution, CompositionViewMode mode);

// The background: the accent gradient from the top leading to the bottom
// trailing corner, or black.
void paintBackground(QPainter& painter, const QRectF& rect, bool gradientBackground);

// "1920 x 1080".
QString resolutionText(const Resolution& resolution);

} // namespace kestrin::ResolutionContainer
