// Linear timecode from libltc's encoder played on one channel of a
// sound-server source that the recording records: the coordinator's LTC
// connection reads the recording's own capture, its widget is burnt into
// every picture, and every frame of the movie shows the position that the
// movie's own sound carries at that frame, at 25 fps and at 29.97 fps
// drop-frame.
//
// The source's timecode for a frame: the movie's sound track is decoded
// with libltc, which gives each timecode frame and the sample its last bit
// ends on, on the movie's own clock. A position can be shown only once its
// last bit has arrived and gone through the capture and the decoder, so a
// frame at movie time t shows the timecode frame that ended one latency L
// before t. L is the one fixed delay of that road and is measured once per
// run (the median over all frames of t minus the end of the frame shown);
// the frame whose end lies nearest to t - L is the one expected. A frame
// shown late or early by a whole timecode frame, a frame skipped, repeated
// or wrongly numbered, and an unreadable picture all count as mismatches.
//
// The pictures come at the timecode's own rate, locked to it as a camera on
// house sync is, half a period away from the moments the widget changes
// (found before the recording starts): without the lock a picture taken
// while the widget's text changes would show either position, and what
// would be counted is where the two clocks happen to meet.
#include "families/ltc/model/LTCTestSupport.h"
#include "families/ltc/widgets/LTCWidget.h"
#include "families/ltc/wiring/LTCRecordingShow.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetTextFormat.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/recording/MovieWriter.h"

#include "support/TestCaptureSource.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <map>
#include <thread>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ltc_recorded_frames_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using test::TimecodePosition;
using Clock = std::chrono::steady_clock;

// Large enough that the timecode's digits survive the encoder.
constexpr int width = 640;
constexpr int height = 360;
const QRect widgetRect(10, 10, 600, 64);

// Pictures only, at a fixed period, stamped on the host clock when taken;
// their phase can be set (the next pictures fall on a given time plus whole
// periods). Stop it (destroy it) before the model goes.
class LockedVideoSource {
public:
    LockedVideoSource(RecordingModel& model, std::chrono::nanoseconds period) : model_(model), period_(period) {
        thread_ = std::thread([this] { run(); });
    }
    ~LockedVideoSource() {
        stop_ = true;
        thread_.join();
    }
    void lockTo(Clock::time_point at) { lock_ = at.time_since_epoch().count(); }

private:
    void run() {
        auto next = Clock::now();
        std::int64_t lockedTo = 0;
        while (!stop_) {
            if (const auto at = lock_.load(); at != lockedTo) {
                lockedTo = at;
                const Clock::time_point origin{Clock::duration(at)};
                next = origin + ((Clock::now() - origin) / period_ + 1) * period_;
            }
            std::this_thread::sleep_until(next);
            const auto frame = test::TestCaptureSource::frame(width, height, PixelFormat::nv12, {126, 128, 128});
            const auto taken = hostClockNow();
            videoCaptureQueue()->async([&model = model_, frame, taken] { model.processVideoFrame(frame, taken); });
            next += period_;
        }
        videoCaptureQueue()->sync([] {});
    }

    RecordingModel& model_;
    const std::chrono::nanoseconds period_;
    std::atomic<std::int64_t> lock_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// When the text of the connection's LTC widget changes, on the host clock,
// watched for the span.
std::vector<Clock::time_point> textChanges(ConnectionWidgetFeeds& feeds, const QUuid& connection,
                                           std::chrono::milliseconds span) {
    std::vector<Clock::time_point> changes;
    QString last = test::feedText<LTCWidgetHandler>(feeds, connection);
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        const QString shown = test::feedText<LTCWidgetHandler>(feeds, connection);
        const auto now = Clock::now();
        if (shown != last) changes.push_back(now);
        last = shown;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(200us);
    }
    return changes;
}

// The middle of the widest stretch of the period in which the text never
// changed, from the first change, and that stretch's length.
std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds> quietestPhase(const std::vector<Clock::time_point>& changes,
                                                                            std::chrono::nanoseconds period) {
    if (changes.empty()) return {period / 2, period};
    std::vector<std::int64_t> phases;
    for (const auto& at : changes) phases.push_back((at - changes.front()).count() % period.count());
    std::sort(phases.begin(), phases.end());
    std::int64_t widest = phases.front() + period.count() - phases.back();
    std::int64_t middle = (phases.back() + widest / 2) % period.count();
    for (std::size_t i = 1; i < phases.size(); ++i) {
        if (phases[i] - phases[i - 1] > widest) {
            widest = phases[i] - phases[i - 1];
            middle = phases[i - 1] + widest / 2;
        }
    }
    return {std::chrono::nanoseconds(middle), std::chrono::nanoseconds(widest)};
}

struct TimecodeRun {
    double fps;
    std::pair<int, int> videoRate;
    LTC_TV_STANDARD standard;
    TimecodeFrameRate rate;
    int startMinute, startSecond;
    std::chrono::seconds length;
};

class LTCRecordedFramesTest : public test::LTCRecordingTest {
protected:
    void recordAndCompare(const TimecodeRun& run);
};

void LTCRecordedFramesTest::recordAndCompare(const TimecodeRun& run) {
    std::shared_ptr<LTCWidget> widget;
    startShow(test::encodedTimecode(run.fps, run.standard, int(run.length.count()) + 30, 1, run.startMinute,
                                    run.startSecond),
              false, [&](PortableSettings& document) {
                  const auto composition = document.composition(document.addComposition(Resolution(width, height)));
                  ASSERT_TRUE(composition);
                  widget = LTCWidget::make(true, widgetRect.topLeft(), widgetRect.size(), WidgetAlignment::topLeading,
                                           true);
                  widget->connection()->setConnectionId(connection->id());
                  widget->textFormat()->setFontSize({72});
                  widget->setComposition(composition.get());
                  composition->setWidgets({widget});
                  composition->setWidgetsZOrder({widget->id()});
                  document.activateComposition(composition->id(), std::nullopt);
                  recording().setActiveVideoFrameRate(run.videoRate);
              });
    if (HasFatalFailure()) return;
    const auto period =
        std::chrono::nanoseconds(std::int64_t(std::llround(1e9 * run.videoRate.second / run.videoRate.first)));
    LockedVideoSource camera(recording(), period);
    ASSERT_TRUE(spinUntil([&] { return recording().intake().hasCompositedFrame() && recording().previewImage(); }, 10s));
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto message = handler()->timecodeMessage();
            return message && message->h == 1 && message->frameRate == run.rate;
        },
        10s))
        << "no timecode decoded";
    EXPECT_EQ(handler()->recordingAudioDeviceId(), microphone.uniqueId)
        << "the handler does not read the recording's capture";
    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);

    // The pictures are taken half a period away from the moments the text changes.
    const auto changes = textChanges(*feeds, connection->id(), 2s);
    ASSERT_GE(changes.size(), std::size_t(1.5 * run.fps)) << "the widget does not follow the timecode";
    const auto [phase, quiet] = quietestPhase(changes, period);
    camera.lockTo(changes.front() + phase);
    std::cout << "[ LTC      ] the widget's text changes within " << double((period - quiet).count()) / 1e6
              << " ms of each " << double(period.count()) / 1e6 << " ms period\n";

    recording().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording().recordButtonState() == RecordButtonState::started; }, 10s));
    // Watched while it records: a change that comes later than before shows here.
    auto recorded = textChanges(*feeds, connection->id(), run.length);
    recorded.insert(recorded.begin(), changes.front());
    const auto [recordedPhase, recordedQuiet] = quietestPhase(recorded, period);
    std::cout << "[ LTC      ] while recording, within " << double((period - recordedQuiet).count()) / 1e6
              << " ms, the quiet middle moved by " << double((recordedPhase - phase).count()) / 1e6 << " ms\n";
    recording().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording().recordButtonState() == RecordButtonState::stopped; }, 30s));
    const QString movie = recording().lastRecordingPath();
    ASSERT_FALSE(movie.isEmpty());

    const auto sound = test::movieSoundTimecode(movie, 1, run.fps);
    ASSERT_GE(sound.size(), std::size_t(double(run.length.count()) * run.fps * 0.9))
        << "the movie's sound carries no timecode";
    for (std::size_t i = 1; i < sound.size(); ++i) ASSERT_LT(sound[i - 1].position, sound[i].position) << i;

    // Each picture's widget rectangle, and a margin of background, against
    // the drawings of the positions the sound carried around it.
    const QRect region = widgetRect.adjusted(0, 0, 8, 8);
    test::ReferenceDrawing drawing(*widget, Resolution(width, height));
    ASSERT_TRUE(drawing.first());
    std::map<std::pair<TimecodePosition, bool>, QImage> references;
    QColor background;
    const auto reference = [&](const TimecodePosition& p, bool marked) -> const QImage& {
        const auto key = std::pair{p, marked};
        if (const auto found = references.find(key); found != references.end()) return found->second;
        LinearTimecodeMessage message;
        message.h = std::uint8_t(p.h);
        message.m = std::uint8_t(p.m);
        message.s = std::uint8_t(p.s);
        message.f = std::uint8_t(p.f);
        message.frameRate = run.rate;
        message.fractions = p.f / framesPerSecond(run.rate);
        message.errorCorrected = marked;
        const auto layer = drawing.draw([&](WidgetHandler& h) { dynamic_cast<WidgetLTCHandler&>(h).update(message); });
        // Cropped pictures count from the region's corner.
        QImage image = layer ? test::compositedRegion(*layer, background, region) : QImage();
        return references.emplace(key, std::move(image)).first->second;
    };

    struct Seen {
        double time;
        std::optional<std::size_t> shown; // into sound
        bool marked = false;
    };
    std::vector<Seen> seen;
    double worstReadable = 0;
    int index = 0;
    const int pictures = test::forEachMovieFrame(movie, home_, region, [&](double time, const QImage& picture) {
        // The first picture is the writer's copy of the first frame, shown from the start.
        if (index++ == 0) return;
        if (!background.isValid()) background = test::frameBackground(picture);
        Seen entry{time, std::nullopt};
        double best = 4.0;
        for (bool marked : {false, true}) {
            for (std::size_t i = 0; i < sound.size(); ++i) {
                if (sound[i].end < time - 0.3 || sound[i].end > time + 0.05) continue;
                const double difference = test::meanDifference(picture, reference(sound[i].position, marked));
                if (difference < best) {
                    best = difference;
                    entry.shown = i;
                    entry.marked = marked;
                }
            }
            // The freewheel mark is looked for only where no plain drawing matches.
            if (entry.shown) break;
        }
        if (entry.shown) worstReadable = std::max(worstReadable, best);
        seen.push_back(entry);
    });
    ASSERT_GT(pictures, 0) << "ffmpeg cannot decode " << movie.toStdString();
    ASSERT_GE(seen.size(), 1000u) << "too short a recording for the measure";

    // The one latency: the median of the time from the shown frame's end to the picture.
    std::vector<double> latencies;
    for (const auto& s : seen)
        if (s.shown) latencies.push_back(s.time - sound[*s.shown].end);
    ASSERT_FALSE(latencies.empty()) << "no picture shows a position";
    std::nth_element(latencies.begin(), latencies.begin() + std::ptrdiff_t(latencies.size() / 2), latencies.end());
    const double latency = latencies[latencies.size() / 2];

    // A picture from before the sound's first whole frame (plus the one
    // latency) shows a position the movie's sound never carries.
    const double firstShowable = sound.front().end - 0.5 / run.fps + latency;
    int matched = 0, marked = 0, early = 0;
    std::vector<std::string> misses;
    for (const auto& s : seen) {
        if (s.time < firstShowable) {
            ++early;
            continue;
        }
        const auto nearest = std::min_element(sound.begin(), sound.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.end - (s.time - latency)) < std::abs(b.end - (s.time - latency));
        });
        if (s.shown && sound[*s.shown].position == nearest->position) {
            ++matched;
            marked += s.marked ? 1 : 0;
        } else if (misses.size() < 20) {
            misses.push_back(fmt::format("{:.4f}s shows {} expected {}", s.time,
                                         s.shown ? test::positionText(sound[*s.shown].position) : "nothing readable",
                                         test::positionText(nearest->position)));
        }
    }
    // A position older than the one the picture before showed cannot come
    // from a late layer: the picture itself is an older one.
    int backwards = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i].shown && seen[i - 1].shown && *seen[i].shown < *seen[i - 1].shown) ++backwards;
    const auto measured = seen.size() - std::size_t(early);
    const double share = double(matched) / double(measured);
    std::cout << "[ LTC      ] " << run.fps << " fps: " << matched << " of " << measured
              << " frames show the sound's position (" << share * 100 << " %), latency " << latency * 1000
              << " ms, freewheel mark on " << marked << ", older than the picture before " << backwards
              << ", worst readable difference " << worstReadable << ", " << early
              << " before the sound's first frame left out\n";
    std::string missed;
    for (const auto& m : misses) missed += "[ LTC      ]   " + m + "\n";
    std::cout << missed;
    EXPECT_GE(share, 0.999);

    if (run.rate == TimecodeFrameRate::df30) {
        // The run crosses a minute whose first two frame numbers drop-frame timecode skips.
        const auto before = std::find_if(sound.begin(), sound.end(), [](const auto& f) {
            return f.position == TimecodePosition{1, 0, 59, 29};
        });
        ASSERT_NE(before, sound.end());
        ASSERT_NE(before + 1, sound.end());
        EXPECT_EQ((before + 1)->position, (TimecodePosition{1, 1, 0, 2}));
    }
}

TEST_F(LTCRecordedFramesTest, EveryFrameShowsTheSoundsPositionAt25FramesPerSecond) {
    recordAndCompare({25, {25, 1}, LTC_TV_625_50, TimecodeFrameRate::fps25, 0, 0, 42s});
}

TEST_F(LTCRecordedFramesTest, EveryFrameShowsTheSoundsPositionAt2997DropFrame) {
    recordAndCompare({30000.0 / 1001.0, {30000, 1001}, LTC_TV_525_60, TimecodeFrameRate::df30, 0, 40, 36s});
}

} // namespace
} // namespace ltc_recorded_frames_test
} // namespace kestrin
