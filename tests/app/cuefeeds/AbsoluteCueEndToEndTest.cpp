// The whole road of one Absolute cue: a sender written from the controller's
// datagram tables multicasts cue 5 out of v0, the coordinator's Absolute
// handler reads it, the Absolute cue widget draws it and the recording
// engine burns it into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/absolute/AbsoluteCueWidget.h"
#include "models/layout/widgets/absolute/AbsoluteElapsedWidget.h"
#include "models/layout/widgets/absolute/AbsoluteElapsedWidgetHandler.h"
#include "models/layout/widgets/absolute/AbsoluteIOWidget.h"
#include "models/layout/widgets/absolute/AbsoluteIOWidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/absolute/AbsoluteConnectionHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include "foundation/LocalizedStringResource.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// Small enough that Qt converts the photo's image on one thread: its
// conversion threads hand memory over through locks the race checker cannot see.
constexpr int width = 320;
// Together with width this makes a decoded picture 320 * 180 * 3 = 172800 bytes. The composition,
// the capture source and the reference handler take the same pair, so a widget's coordinates are
// pixels of the movie frame.
constexpr int height = 180;

// The composition side of a widget handler rendered on its own, for the reference picture.
class ReferenceHost : public WidgetHandlerHost {
public:
    std::shared_ptr<test::LayerSinkProbe> sink = std::make_shared<test::LayerSinkProbe>();
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    // Answers connected whatever id is asked for, so the reference drawing needs no network model
    // or live connection.
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        return WidgetHandlerConnectionCondition::available(ConnectionStatus::connected());
    }
};

// The layer a handler of this widget hands over for the cue (the waiting
// text without one), drawn without the application.
std::shared_ptr<const CompositionLayer> referenceLayer(AbsoluteCueWidget& widget,
                                                       const std::optional<AbsoluteCueProvider>& cue) {
    auto host = std::make_shared<ReferenceHost>();
    host->sink->setCompositionHandlerOffsets({{widget.id(), 0}}, false);
    auto handler = widget.makeHandler(widget.data(), Resolution(width, height), host);
    // Runs on the handlers' own queue. The layer it leads to arrives later, so the wait below
    // drains the queue until the sink has a first entry.
    widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
    EXPECT_TRUE(spinUntil([&] {
        test::drainWidgetQueue();
        return !host->sink->entries().empty();
    }));
    auto* absolute = dynamic_cast<WidgetAbsoluteCueHandler*>(handler.get());
    EXPECT_TRUE(absolute);
    // The ASSERT macros of GoogleTest need a function that returns void, so this helper reports
    // with EXPECT and leaves by hand before the pointer is used.
    if (!absolute) return nullptr;
    if (cue) {
        // Counted once the waiting text has been drawn, so that text cannot pass for the cue: with
        // one entry here, the wait below ends at the second.
        const auto before = host->sink->entries().size();
        widgetHandlerQueue()->sync([&] { absolute->update(*cue); });
        EXPECT_TRUE(spinUntil([&] {
            test::drainWidgetQueue();
            return host->sink->entries().size() > before;
        }));
    }
    const auto entries = host->sink->entries();
    // The newest entry is the answer. A null result means nothing was drawn in time, which the
    // caller has to check before it reads the frame.
    return entries.empty() ? nullptr : entries.back().layer;
}

// The last frame of the movie as RGB, decoded by ffmpeg.
QImage lastFrame(const QString& movie, const QString& folder) {
    const QString out = folder + QStringLiteral("/last.rgb");
    // The seek stands before the input and starts 0.4 s before its end; the first picture decoded
    // from there is written, so the cue must have been on screen for longer than that when
    // recording stops.
    const auto result = test::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-sseof", "-0.4", "-i",
                                          movie.toStdString(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                          "rgb24", "-y", out.toStdString()},
                                         60s);
    QFile file(out);
    if (result.exitCode != 0 || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // One packed picture has to be exactly 172800 bytes. With another resolution the stride of
    // width * 3 used below would no longer fit the rows.
    if (bytes.size() != width * height * 3) return {};
    // This QImage constructor only points into the byte array, which dies on return, so the pixels
    // are copied out.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width * 3, QImage::Format_RGB888)
        .copy();
}

// Mean difference per channel over the region between the decoded frame and
// the layer composited over the frame's own background (the background alone
// outside the layer).
double meanDifference(const QImage& frame, const CompositionLayer& layer, const QRect& region) {
    const QRect rect = layer.frame.toRect();
    // Four pixels in from the bottom right corner, at (316, 176). The widgets of this test end at
    // x 290 and y 160, so none of them covers it.
    const QColor background = frame.pixelColor(width - 4, height - 4);
    double total = 0;
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            double expected[3] = {double(background.red()), double(background.green()), double(background.blue())};
            if (rect.contains(x, y)) {
                const QRgb p = layer.image.pixel(x - rect.x(), y - rect.y()); // premultiplied components
                const double a = qAlpha(p) / 255.0;
                // The colours are already multiplied by alpha, so only the background is scaled:
                // red 128 with alpha 128 over a background of 40 gives 128 + 40 * (1 - 128 / 255),
                // about 147.9.
                expected[0] = qRed(p) + expected[0] * (1 - a);
                expected[1] = qGreen(p) + expected[1] * (1 - a);
                expected[2] = qBlue(p) + expected[2] * (1 - a);
            }
            const QColor got = frame.pixelColor(x, y);
            total += std::abs(got.red() - expected[0]) + std::abs(got.green() - expected[1]) +
                     std::abs(got.blue() - expected[2]);
            count += 3;
        }
    }
    // An empty region compared nothing and must not count as a perfect match, so it yields a value
    // far above the limits in the test.
    return count ? total / count : 1e9;
}

class AbsoluteCueEndToEndTest : public test::DesktopHomeTest {};

// The order matters: connection and widgets first, then camera frames, heartbeat and listening
// socket, then the recording, and only then the datagram. The picture is compared after the
// recording has stopped and the movie can be read.
TEST_F(AbsoluteCueEndToEndTest, ACueFromTheControllerIsBurntIntoTheMovie) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto absolute = std::dynamic_pointer_cast<AbsoluteConnection>(
        coordinator.portableSettings()->addConnection(ConnectionKind::absolute));
    ASSERT_TRUE(absolute);
    // Given to both the connection and the sender, so the two meet on a port that was free when
    // the test asked.
    const auto port = test::freeUdpPort();
    ASSERT_TRUE(absolute->setPort(port));
    absolute->setInterface(QStringLiteral("v0"));
    absolute->setEnabled(true);
    // Exactly one handler, so front() below is the one of this connection.
    ASSERT_EQ(network->handlers(ConnectionKind::absolute).size(), 1u);
    const auto handler =
        std::dynamic_pointer_cast<AbsoluteConnectionHandler>(network->handlers(ConnectionKind::absolute).front());
    ASSERT_TRUE(handler);

    auto widget = AbsoluteCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(absolute->id());
    widget->setPlaybacksString(QStringLiteral("1"));
    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    // The widgets are handed a bare pointer; the shared pointer above keeps the composition alive
    // to the end of the test.
    widget->setComposition(composition.get());
    auto io = AbsoluteIOWidget::make(true, QPointF(10, 100), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    io->connection()->setConnectionId(absolute->id());
    // The datagram names House but not Stage, so one widget covers both the enabled and the
    // unknown text.
    io->setIOVariableNamesString(QStringLiteral("House, Stage"));
    io->setComposition(composition.get());
    auto elapsed = AbsoluteElapsedWidget::make(true, QPointF(10, 60), QSizeF(280, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(absolute->id());
    elapsed->setPlaybacksString(QStringLiteral("1"));
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed, io});
    composition->setWidgetsZOrder({widget->id(), elapsed->id(), io->id()});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.snapshotImage(); }, 10s));

    // The composition model's heartbeat drives the elapsed widget.
    coordinator.compositionModel()->start();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return absolute->info().status() == ConnectionStatus::listening(); }));
    // Checked apart from the listening status, so that missing multicast stops the test here and
    // does not show up later as a cue that never came.
    ASSERT_TRUE(absolute->multicastReady());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    // The recording gets half a second without a cue, so the cue appears in the last frame only if
    // a change made during the recording reached the movie.
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const std::string datagram =
        R"({"absoluteMotionControl":"AMC","currentCue":{"number":"5","label":"Open",)"
        R"("playback":{"1":{"state":"running"}}},"io":[{"name":"House","enabled":true}]})";
    // Sent again until taken; repeats of the same datagram change nothing.
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("236.14.14.14", port, datagram);
            return handler->state().cue.has_value();
        },
        10s));
    // The I/O widget follows from the same datagram.
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString ioText = QStringLiteral("House: ") + AbsoluteIOWidgetHandler::enabledText() +
                           QStringLiteral(", Stage: ") + AbsoluteIOWidgetHandler::unknownText();
    EXPECT_TRUE(spinUntil([&] {
        QString shown;
        // The handlers are read on the feeds' queue. The call waits for its job, so the local
        // variable captured by reference is still there when it is written.
        feeds->queue()->sync([&] {
            for (const auto& feed : feeds->feeds(absolute->id()))
                if (auto h = std::dynamic_pointer_cast<AbsoluteIOWidgetHandler>(feed)) shown = h->text();
        });
        return shown == ioText;
    }));
    // The elapsed widget counts from the playback's start on the heartbeat.
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    QString elapsedText;
    // One reading would not prove that the time advances. The first text with the title is
    // remembered and equals itself on that pass, so the wait ends only when a later poll reads a
    // different one.
    EXPECT_TRUE(spinUntil([&] {
        feeds->queue()->sync([&] {
            for (const auto& feed : feeds->feeds(absolute->id()))
                if (auto h = std::dynamic_pointer_cast<AbsoluteElapsedWidgetHandler>(feed)) elapsedText = h->text();
        });
        if (!elapsedText.startsWith(title)) return false;
        if (firstTime.isEmpty()) firstTime = elapsedText;
        return elapsedText != firstTime;
    })) << firstTime.toStdString() << " / " << elapsedText.toStdString();
    // Keeps the cue on screen well beyond the 0.4 s before the end from which lastFrame takes its
    // picture.
    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = lastFrame(recording.lastRecordingPath(), home_);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    // Read after stop(), so the handler is expected to keep its last cue when it no longer
    // listens.
    const auto cue = handler->state().cue;
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->currentCueNumber, QStringLiteral("5"));
    // Both references come from the same widget. This one uses the cue as the handler read it, so
    // a misread datagram would look alike in movie and reference; the number check above ties the
    // picture to what was sent.
    const auto shown = referenceLayer(*widget, *cue);
    const auto waiting = referenceLayer(*widget, std::nullopt);
    ASSERT_TRUE(shown && waiting);
    // The union makes remains of the waiting text outside the cue's layer count as well. Clipping
    // to the frame keeps the pixel reads inside it.
    const QRect region = shown->frame.toRect().united(waiting->frame.toRect()).intersected(frame.rect());
    const double toCue = meanDifference(frame, *shown, region);
    const double toWaiting = meanDifference(frame, *waiting, region);
    // The first limit leaves room for coding noise. As background can fill much of the region, the
    // waiting text might pass it too, so the second asks for a clear gap: a difference of 3 to the
    // cue needs more than 6 to the waiting text.
    EXPECT_LT(toCue, 6.0) << "the widget's rectangle differs from the reference rendering of cue 5";
    EXPECT_LT(toCue * 2, toWaiting) << "the frame matches the waiting text as well as cue 5";
}

} // namespace
} // namespace kestrin
