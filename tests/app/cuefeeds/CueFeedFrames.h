#pragma once

// What the end-to-end tests of the widget feeds compare: frames of the
// recorded movie, decoded by ffmpeg, against a widget's layer drawn on its own.

#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include "support/Fixtures.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <string>

namespace kestrin::test {

// A home of its own whose support folder is emptied before and after: a show
// saved by another test would come back with its compositions.
class EndToEndHomeTest : public DesktopHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

class ReferenceHost;

// One handler of the widget, drawn without the application and fed again
// and again: each feed gives the layer the handler hands over for it.
class ReferenceDrawing {
public:
    ReferenceDrawing(Widget& widget, const Resolution& resolution);
    ~ReferenceDrawing();
    ReferenceDrawing(const ReferenceDrawing&) = delete;
    ReferenceDrawing& operator=(const ReferenceDrawing&) = delete;

    // The layer drawn first (the waiting text when the widget is fed nothing).
    // A handler that draws several layers is seen as their composite.
    std::shared_ptr<const CompositionLayer> first() const { return first_; }
    // The layer handed over after feed has run on the widget handler queue;
    // none when the feed drew nothing new (a handler redraws only a changed text).
    std::shared_ptr<const CompositionLayer> draw(const std::function<void(WidgetHandler&)>& feed);

private:
    std::size_t drawnCount() const;
    std::shared_ptr<const CompositionLayer> lastDrawn() const;

    std::shared_ptr<ReferenceHost> host_;
    std::shared_ptr<WidgetHandler> handler_;
    std::shared_ptr<const CompositionLayer> first_;
};

// The layer a handler of this widget hands over at the resolution after feed
// has been run on the widget handler queue (the waiting text when it feeds
// nothing), drawn without the application. None when nothing was drawn.
std::shared_ptr<const CompositionLayer> referenceLayer(Widget& widget, const Resolution& resolution,
                                                       const std::function<void(WidgetHandler&)>& feed = {});

// The last frame of the movie as RGB; null when ffmpeg cannot decode it.
QImage lastMovieFrame(const QString& movie, const QString& folder, int width, int height);

// Every picture of the movie's first video track in order, none dropped or
// repeated, handed to `frame` as RGB (the region of it, in the frame's
// pixels) with its time in seconds of the movie. The number of pictures; -1
// when ffmpeg cannot decode the movie or the pictures and their times do not tally.
int forEachMovieFrame(const QString& movie, const QString& folder, const QRect& region,
                      const std::function<void(double time, const QImage& frame)>& frame);

// The colour of the frame where no widget is drawn (its bottom right corner).
QColor frameBackground(const QImage& frame);

// The region as the layer composited over the background would show it (RGB;
// the background alone outside the layer).
QImage compositedRegion(const CompositionLayer& layer, const QColor& background, const QRect& region);

// Mean difference per channel between two RGB pictures of one size; a huge
// value when their sizes differ.
double meanDifference(const QImage& a, const QImage& b);

// Mean difference per channel over the region between the decoded frame and
// the layer composited over the frame's own background.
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
