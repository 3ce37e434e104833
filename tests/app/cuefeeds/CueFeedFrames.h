#pragma once

// What the cue-feed end-to-end tests compare: the last frame of the recorded
// movie, decoded by ffmpeg, against a widget's layer drawn on its own.

#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <string>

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

// Expects the frame's widget rectangle to match the layer drawn for the cue
// closely, and clearly better than the waiting text's layer.
void expectFrameShowsCue(const QImage& frame, const CompositionLayer& shown, const CompositionLayer& waiting,
                         const std::string& cue);

// The text the connection's widget handler of class H shows now (empty
// without one), read on the feeds' queue.
template <class H>
QString feedText(ConnectionWidgetFeeds& feeds, const QUuid& connection) {
    QString shown;
    feeds.queue()->sync([&] {
        for (const auto& feed : feeds.feeds(connection))
            if (auto h = std::dynamic_pointer_cast<H>(feed)) shown = h->text();
    });
    return shown;
}

} // namespace kestrin::test
