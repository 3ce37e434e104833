#pragma once

// Whether a recorded elapsed widget counts: its rectangle in every picture
// of the movie against the widget's own drawings of whole seconds.

#include "models/layout/composition/Resolution.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QString>

#include <functional>

namespace kestrin::test {

// Draws the widget for each whole second from 0 to maxSeconds (`at` makes
// the handler show that second) and matches every picture of the movie
// against those drawings. Expects the pictures that match one closely to
// show seconds that never go back, at least atLeast different ones.
void expectMovieCountsSeconds(const QString& movie, const QString& folder, Widget& widget,
                              const Resolution& resolution, int maxSeconds, int atLeast,
                              const std::function<void(WidgetHandler& handler, int seconds)>& at);

} // namespace kestrin::test
