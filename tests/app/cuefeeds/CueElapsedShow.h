#pragma once

// The recorded show of the end-to-end tests of a family with a cue and an
// elapsed widget: both bound to one connection on a small composition of
// their own, the elapsed one in whole seconds and large enough that every
// recorded picture names one second; a paced camera, the heartbeat, and a
// recording around what the test sends.

#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "models/layout/TextHandlerFixture.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kestrin::test {

template <class Cue, class Elapsed>
struct CueElapsedShow {
    // Small enough that Qt converts the photo's image on one thread.
    static constexpr int width = 320;
    static constexpr int height = 180;

    std::shared_ptr<Cue> cue;
    std::shared_ptr<Elapsed> elapsed;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<PacedCaptureSource> source;

    // Places the widgets (the elapsed one shows only the piece `seconds`),
    // makes their composition the active one on the camera's frames and
    // starts the heartbeat. False when a step failed.
    bool start(AppCoordinator& coordinator, const QUuid& connection, typename Cue::Style style, std::int64_t seconds) {
        using namespace std::chrono_literals;
        auto* document = coordinator.portableSettings();
        composition = document->composition(document->addComposition(Resolution(width, height)));
        if (!composition) return false;
        cue = Cue::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
        cue->connection()->setConnectionId(connection);
        cue->setStyle(style);
        cue->setComposition(composition.get());
        elapsed = Elapsed::make(true, QPointF(10, 90), QSizeF(200, 40), WidgetAlignment::topLeading, true);
        elapsed->connection()->setConnectionId(connection);
        setCustomPiecesOf(*elapsed, {seconds});
        elapsed->setStyle(Elapsed::Style::custom);
        elapsed->textFormat()->setFontSize({144});
        elapsed->setComposition(composition.get());
        composition->setWidgets({cue, elapsed});
        composition->setWidgetsZOrder({cue->id(), elapsed->id()});
        auto& recording = *coordinator.recordingModel();
        source = std::make_unique<PacedCaptureSource>(recording, width, height, true);
        if (!spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s))
            return false;
        // The camera's resolution picks the first composition of its size.
        document->activateComposition(composition->id(), std::nullopt);
        coordinator.compositionModel()->start();
        return true;
    }

    // Records while `during` runs and 2.5 s after it; the movie, empty when
    // the recording did not start or stop.
    QString record(AppCoordinator& coordinator, const std::function<void()>& during) {
        using namespace std::chrono_literals;
        auto& recording = *coordinator.recordingModel();
        recording.toggleRecording(RecordActionSource::user);
        if (!spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; })) return {};
        spinFor(500ms);
        during();
        spinFor(2500ms);
        recording.toggleRecording(RecordActionSource::user);
        if (!spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s)) return {};
        coordinator.compositionModel()->stop();
        return recording.lastRecordingPath();
    }

    // The movie's last picture shows the cue widget as `feed` draws it.
    void expectLastFrameShowsCue(const QString& movie, const QString& folder,
                                 const std::function<void(WidgetHandler&)>& feed, const std::string& what) {
        const QImage frame = lastMovieFrame(movie, folder, width, height);
        ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << movie.toStdString();
        const auto drawn = referenceLayer(*cue, Resolution(width, height), feed);
        const auto waiting = referenceLayer(*cue, Resolution(width, height));
        ASSERT_TRUE(drawn && waiting);
        expectFrameShowsCue(frame, *drawn, *waiting, what);
    }
};

} // namespace kestrin::test
