#pragma once

// What the cue-feed end-to-end tests compare: the last frame of the recorded
// movie, decoded by ffmpeg, against a widget's layer drawn on its own.

#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace kestrin::test {

// The layer a handler of this widget hands over at the resolution after feed
// has been run on the widget handler queue (the waiting text when it feeds
// nothing), drawn without the application. None when nothing was drawn.
std::shared_ptr<const CompositionLayer> referenceLayer(Widget& widget, const Resolution& resolution,
                                                       const std::function<void(WidgetHandler&)>& feed = {});

// The last frame of the movie as RGB; null when ffmpeg cannot decode it.
QImage lastMovieFrame(const QString& movie, const QString& folder, int width, int height);

// Mean difference per channel over the region between the decoded frame and
// the layer composited over the frame's own background (the background alone
// outside the layer).
double meanLayerDifference(const QImage& frame, const CompositionLayer& layer, const QRect& region);

} // namespace kestrin::test
