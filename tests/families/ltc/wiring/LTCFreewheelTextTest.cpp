// Drop-frame timecode that ends at 00:10:59.29 on the recording's own
// source, with freewheeling on: the connection's LTC widget in the running
// application goes on showing the labels drop-frame timecode has, marked as
// made up, and never one it leaves out.
#include "families/ltc/model/LTCTestSupport.h"
#include "families/ltc/widgets/LTCWidget.h"
#include "families/ltc/wiring/LTCRecordingShow.h"
#include "models/layout/composition/Composition.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class LTCFreewheelTextTest : public test::LTCRecordingTest {};

// The ten seconds encoded from 00:10:50 end on 00:10:59.29. Minute 11 is not a multiple of ten, so
// drop-frame counting leaves out its frames 00 and 01, and the ten made-up labels run from
// 00:11:00.02 to 00:11:00.11.
TEST_F(LTCFreewheelTextTest, TheWidgetShowsOnlyDropFrameLabelsOnceTheSignalEnds) {
    startShow(test::encodedTimecode(30000.0 / 1001.0, LTC_TV_525_60, 10, 0, 10, 50), false,
              [&](PortableSettings& document) {
                  const auto composition = document.composition(document.addComposition(Resolution(640, 360)));
                  ASSERT_TRUE(composition);
                  auto widget = LTCWidget::make(true, QPoint(10, 10), QSize(600, 64), WidgetAlignment::topLeading, true);
                  widget->connection()->setConnectionId(connection->id());
                  widget->setComposition(composition.get());
                  composition->setWidgets({widget});
                  composition->setWidgetsZOrder({widget->id()});
                  document.activateComposition(composition->id(), std::nullopt);
                  connection->setFreewheel(true);
                  connection->setNumberFramesToFreewheel(10);
              });
    // A fatal assertion inside startShow, or in the lambda handed to it, leaves only that
    // function, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    ASSERT_EQ(handler()->decoderFramesToFreewheel(), 10u);

    // Every text the widget shows until the made-up frames have run out.
    std::vector<QString> shown;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        const QString text = test::feedText<LTCWidgetHandler>(*feeds, connection->id());
        // Only a repeat of the text just before is dropped, so a label that came back later would
        // be listed again.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        const auto message = handler()->timecodeMessage();
        // Frame 11 is the tenth made-up label (2 + 10 - 1), so no further one is due after it; if
        // it never comes, the 20 seconds end the loop.
        if (message && message->m == 11 && message->f >= 11) break;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    std::vector<QString> afterMinute;
    bool sawLast = false;
    for (const auto& text : shown) {
        if (text.contains(QStringLiteral("10:59.29"))) sawLast = true;
        if (text.contains(QStringLiteral("00:11:"))) afterMinute.push_back(text);
    }
    ASSERT_TRUE(sawLast) << "the last label sent was never shown";
    // Half of the ten labels is enough, as a poll may miss some. The check is fatal because
    // front() below needs a list that is not empty.
    ASSERT_GE(afterMinute.size(), 5u) << "no labels were made up after the signal ended";
    // A label lasts about 33 ms against a pause of 1 ms between polls, so the first one is
    // expected to be caught.
    EXPECT_TRUE(afterMinute.front().contains(QStringLiteral("00:11:00.02"))) << afterMinute.front().toStdString();
    for (const auto& text : afterMinute) {
        EXPECT_FALSE(text.contains(QStringLiteral("00:11:00.00")) || text.contains(QStringLiteral("00:11:00.01")))
            << text.toStdString();
    }
}

} // namespace
} // namespace kestrin
