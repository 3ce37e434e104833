// The coordinator hands the network model the live widget handlers of
// whichever composition model it made last.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/WidgetEosCueHandler.h"
#include "models/recording/RecordingModel.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// Counts the cue handlers the feeds hold for one connection id. The widget queue is drained first,
// so handlers that an activation has just queued, or queued for removal, are already settled when
// the count is taken.
std::size_t fedCount(ConnectionWidgetFeeds& feeds, const QUuid& id) {
    test::drainWidgetQueue();
    std::size_t n = 0;
    // The list is read on the widget handler queue, the same queue the feeds report as their own.
    // The call is synchronous, so n may be captured by reference and is final once it returns.
    widgetHandlerQueue()->sync([&] {
        for (const auto& feed : feeds.feeds(id)) {
            // The cast yields null for a feed of another type, so other handlers under the same id
            // don't raise the count.
            if (dynamic_cast<WidgetEosCueHandler*>(feed.get())) ++n;
        }
    });
    return n;
}

TEST(ConnectionWidgetFeedsWiring, ConnectionsFollowEachNewCompositionModel) {
    AppCoordinator coordinator;
    const auto feeds = coordinator.networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    EXPECT_EQ(feeds->queue(), widgetHandlerQueue());

    const QUuid console = QUuid::createUuid();
    auto cue = EosCueWidget::make(true, QPointF(0, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
    // The widget is tied to the console id before the composition is activated, because that id is
    // the key the counts below look up.
    cue->connection()->setConnectionId(console);
    Composition composition(nullptr, QSizeF(1920, 1080), {cue}, {}, {});
    coordinator.compositionModel()->activate(&composition);
    EXPECT_EQ(fedCount(*feeds, console), 1u);

    // A new recording model brings a new composition model, still without handlers.
    coordinator.setRecordingModel(std::make_unique<RecordingModel>(coordinator.recordingModelConfig()));
    // The feeds object stays the same across the swap. A connection that already holds it reaches
    // the new composition model's handlers without asking for the service again.
    EXPECT_EQ(coordinator.networkModel()->service<ConnectionWidgetFeeds>(), feeds);
    // The composition and its widget still exist here, but the new composition model has activated
    // nothing. The count drops from 1 to 0 until the next activate call.
    EXPECT_EQ(fedCount(*feeds, console), 0u);
    coordinator.compositionModel()->activate(&composition);
    EXPECT_EQ(fedCount(*feeds, console), 1u);
    coordinator.compositionModel()->activate(nullptr);
    EXPECT_EQ(fedCount(*feeds, console), 0u);
}

} // namespace
} // namespace kestrin
