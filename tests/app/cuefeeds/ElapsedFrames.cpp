#include "app/cuefeeds/ElapsedFrames.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace kestrin::test {

void expectMovieCountsSeconds(const QString& movie, const QString& folder, Widget& widget,
                              const Resolution& resolution, int maxSeconds, int atLeast,
                              const std::function<void(WidgetHandler& handler, int seconds)>& at) {
    ReferenceDrawing drawing(widget, resolution);
    std::vector<std::shared_ptr<const CompositionLayer>> layers;
    QRect region;
    for (int s = 0; s <= maxSeconds; ++s) {
        auto layer = drawing.draw([&](WidgetHandler& h) { at(h, s); });
        ASSERT_TRUE(layer) << "second " << s << " drew nothing";
        region = region.united(layer->frame.toRect());
        layers.push_back(std::move(layer));
    }
    // A margin of background around the text, whose corner gives the background's colour.
    region = region.adjusted(0, 0, 8, 8).intersected(QRect(0, 0, resolution.width(), resolution.height()));
    // ffmpeg crops 4:2:0 pictures on even pixels only.
    region = QRect(region.x() & ~1, region.y() & ~1, (region.width() + 1) & ~1, (region.height() + 1) & ~1)
                 .intersected(QRect(0, 0, resolution.width() & ~1, resolution.height() & ~1));

    QColor background;
    std::vector<QImage> references;
    std::vector<int> shown;
    double worst = 0;
    const int pictures = forEachMovieFrame(movie, folder, region, [&](double, const QImage& picture) {
        if (!background.isValid()) {
            background = frameBackground(picture);
            for (const auto& layer : layers) references.push_back(compositedRegion(*layer, background, region));
        }
        int best = -1;
        double bestDifference = 6.0;
        for (std::size_t s = 0; s < references.size(); ++s) {
            const double difference = meanDifference(picture, references[s]);
            if (difference < bestDifference) {
                bestDifference = difference;
                best = int(s);
            }
        }
        if (best < 0) return;
        worst = std::max(worst, bestDifference);
        shown.push_back(best);
    });
    ASSERT_GT(pictures, 0) << "ffmpeg cannot decode " << movie.toStdString() << " in " << region.x() << ","
                           << region.y() << " " << region.width() << "x" << region.height();
    ASSERT_FALSE(shown.empty()) << "no picture shows a whole second of the count";
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1], shown[i]) << "the count went back at matched picture " << i;
    const std::set<int> distinct(shown.begin(), shown.end());
    EXPECT_GE(int(distinct.size()), atLeast) << "the count showed " << distinct.size() << " seconds, the worst match "
                                             << worst;
}

} // namespace kestrin::test
