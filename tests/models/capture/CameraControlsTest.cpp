/*
 * Drives CaptureDeviceLiveValues and AutoExposureLoop with fake capture sources and hand-picked
 * timestamps, so their time windows are tested without real waiting. Results reach the main thread
 * late, so each check of a result comes after drainMainQueue. The exposure tests read the outcome
 * from Engine, which records the shutter and ISO pairs it is asked to set. The camera does not
 * react to those requests: its offset, ISO and shutter change only when a test assigns them.
 */
#include "support/Fixtures.h"

#include "models/capture/AutoExposureLoop.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace camera_controls_test {
namespace {

// A source without any camera-control capability.
class PlainSource : public RecordingFrameworkModel {
public:
    bool enableOnSwitch() const override { return true; }
    bool replaceOnSwitch() const override { return false; }
    bool hasActiveAudioDevice() const override { return false; }
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice&) const override { return {}; }
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice&) const override { return {}; }
    CaptureClock videoCaptureClock() const override { return CaptureClock::sessionClock; }
    CaptureClock audioCaptureClock() const override { return CaptureClock::sessionClock; }
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError> updateVideoDevice(const RecordingFrameworkDevice&,
                                                                                  const VideoFormat&, bool) override {
        return CaptureDeviceError::failedToChangeDevice;
    }
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError> updateAudioDevice(const RecordingFrameworkDevice&,
                                                                                  const AudioDeviceRequest&, bool) override {
        return CaptureDeviceError::failedToChangeDevice;
    }
    void configureVideoCapture() override {}
    void configureAudioCapture() override {}
    void deselectVideoDevice() override {}
    void deselectAudioDevice() override {}
};

// A camera whose exposure, focus and white balance the test sets; reads are counted.
class ControllableSource : public PlainSource,
                           public RecordingFrameworkExposure,
                           public RecordingFrameworkFocus,
                           public RecordingFrameworkWhiteBalance {
public:
    // Only offset starts empty, so an exposure test has to assign it before it can expect a
    // correction. An empty optional plays a source that cannot report that value at the moment.
    std::optional<float> shutter = 0.01f, iso = 800, offset, lens = 0.5f, temperature = 5600, tint = 3;
    // Raised by the shutter and offset getters only, so an unchanged count says nothing about ISO,
    // lens or white balance reads. It is mutable because those getters are const.
    mutable int reads = 0;

    void setExposureMode(CaptureDeviceExposure::Mode) override {}
    void setExposureTargetBias(float) override {}
    void setShutterDuration(float) override {}
    void setISO(float) override {}
    void setShutterDurationAndISO(float, float) override {}
    std::optional<CaptureDeviceExposure> exposureCapabilities(const VideoCaptureDevice&) const override { return {}; }
    std::optional<float> currentShutterDuration() const override { ++reads; return shutter; }
    std::optional<float> currentISO() const override { return iso; }
    std::optional<float> exposureTargetOffset() const override { ++reads; return offset; }
    void setFocusMode(CaptureDeviceFocus::Mode) override {}
    void setLensPosition(float) override {}
    std::optional<float> currentLensPosition() const override { return lens; }
    std::optional<CaptureDeviceFocus> focusCapabilities(const VideoCaptureDevice&) const override { return {}; }
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode) override {}
    void setWhiteBalanceTemperatureAndTint(float, float) override {}
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities(const VideoCaptureDevice&) const override { return {}; }
    std::optional<float> currentWhiteBalanceTemperature() const override { return temperature; }
    std::optional<float> currentWhiteBalanceTint() const override { return tint; }
};

// Gives work posted to the main thread 20 ms to run. Checks that expect nothing to happen need
// this wait as well, or they would pass before a late result could arrive.
void drainMainQueue() { test::spinFor(std::chrono::milliseconds(20)); }

TEST(LiveValues, ThrottledReadsReachTheMainThread) {
    ControllableSource camera;
    CaptureDeviceLiveValues live;
    int notified = 0;
    QObject::connect(&live, &CaptureDeviceLiveValues::isoChanged, [&] { ++notified; });

    live.refresh(&camera, 100.0);
    drainMainQueue();
    EXPECT_EQ(live.shutterDuration(), 0.01f);
    EXPECT_EQ(live.iso(), 800.0f);
    EXPECT_EQ(live.lensPosition(), 0.5f);
    EXPECT_EQ(live.whiteBalanceTemperature(), 5600.0f);
    EXPECT_EQ(live.whiteBalanceTint(), 3.0f);
    EXPECT_EQ(notified, 1);

    camera.iso = 1600;
    const int reads = camera.reads;
    live.refresh(&camera, 100.010); // within 1/15 s: nothing is read
    drainMainQueue();
    EXPECT_EQ(camera.reads, reads);
    EXPECT_EQ(live.iso(), 800.0f);
    // 70 ms after the first read, past the 66.7 ms window, but only 60 ms after the skipped call.
    // The new ISO arriving therefore shows that a skipped refresh does not restart the window.
    live.refresh(&camera, 100.070);
    drainMainQueue();
    EXPECT_EQ(live.iso(), 1600.0f);

    // A source without the capabilities leaves every value none, and says so once.
    PlainSource plain;
    live.refresh(&plain, 101.0);
    drainMainQueue();
    EXPECT_FALSE(live.shutterDuration() || live.iso() || live.lensPosition() || live.whiteBalanceTemperature() ||
                 live.whiteBalanceTint());
    const int afterNone = notified;
    // These calls lie a whole second apart, so the throttle cannot be what keeps them silent: the
    // values are already none and do not change. A null source counts as one without capabilities.
    live.refresh(&plain, 102.0);
    live.refresh(nullptr, 103.0);
    drainMainQueue();
    EXPECT_EQ(notified, afterNone);

    live.refresh(&camera, 104.0);
    // The reset comes while the result of the refresh may still be queued. The drain then gives
    // that result its chance, and it must not bring the old ISO back.
    live.reset();
    drainMainQueue();
    EXPECT_FALSE(live.iso());
}

// Stands in for the engine: the loop reads the configuration and capabilities from it and hands
// corrections back. A request is only recorded and never written into the configuration, so the
// tests can tell the two apart.
struct Engine : AutoExposureTarget {
    VideoCaptureDeviceConfiguration configuration;
    // The shutter may run from 1/8000 s to 1/30 s and ISO from 100 to 3200; corrections are
    // clamped to these ranges.
    std::optional<CaptureDeviceExposure> capabilities =
        CaptureDeviceExposure{{CaptureDeviceExposure::Mode::locked}, {-2, 2}, FloatRange{1 / 8000.0f, 1 / 30.0f}, FloatRange{100, 3200}};
    // Each entry is seconds first, then ISO, in the order the requests came.
    std::vector<std::pair<float, float>> asked;

    const VideoCaptureDeviceConfiguration* videoCaptureDeviceConfiguration() const override { return &configuration; }
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override { return capabilities; }
    void setShutterDurationAndISO(float seconds, float iso) override { asked.emplace_back(seconds, iso); }
};

// The members are public because the arrange lambdas in NoCorrection reach them through an
// ExposureLoop reference, and a derived test may not use protected members that way.
class ExposureLoop : public ::testing::Test {
public:
    std::shared_ptr<Engine> engine = std::make_shared<Engine>();
    ControllableSource camera;
    AutoExposureLoop loop;
    void SetUp() override {
        // Locked mode leaves ISO unpinned, so by default the loop has exactly one value it may
        // move. NoCorrection calls SetUp again for every fresh engine, which would otherwise lack
        // these settings.
        engine->configuration.setExposureMode(CaptureDeviceExposure::Mode::locked); // pins the shutter
        engine->configuration.setShutterDuration(1 / 50.0f);
        engine->configuration.setIso(400);
    }
};

TEST_F(ExposureLoop, IsoFollowsAPinnedShutter) {
    camera.offset = 1.0f;
    camera.iso = 800;
    loop.process(&camera, engine, 10.0);
    drainMainQueue();
    ASSERT_EQ(engine->asked.size(), 1u);
    EXPECT_EQ(engine->asked[0].first, 1 / 50.0f);
    // The step is 0.4 of the measured offset, in stops: 800 / 2^(0.4 * 1.0) = 606.3. It starts
    // from the ISO the camera reports, not from the configured 400, which would give 303.
    EXPECT_NEAR(engine->asked[0].second, 606.3, 0.1);
    // The configuration keeps the operator's value.
    EXPECT_EQ(engine->configuration.iso(), 400.0f);

    engine->configuration.setIsoMax(400.0f);
    loop.process(&camera, engine, 10.1); // inside the 1/6 s window
    drainMainQueue();
    EXPECT_EQ(engine->asked.size(), 1u);
    // 0.2 s after the correction but only 0.1 s after the skipped call, so a call inside the
    // window must not restart it.
    loop.process(&camera, engine, 10.2);
    drainMainQueue();
    ASSERT_EQ(engine->asked.size(), 2u);
    // The camera still reports ISO 800 and an offset of 1, so the step gives 606.3 again and the
    // configured maximum cuts it to 400.
    EXPECT_EQ(engine->asked[1].second, 400.0f);
}

TEST_F(ExposureLoop, ShutterFollowsAPinnedIso) {
    // Swaps the pins set up by the fixture, so ISO stays at 400 and the shutter becomes the value
    // to move.
    engine->configuration.setShutterPinned(false);
    engine->configuration.setIsoPinned(true);
    camera.offset = -2.0f;
    camera.shutter = 0.01f;
    loop.process(&camera, engine, 10.0);
    drainMainQueue();
    ASSERT_EQ(engine->asked.size(), 1u);
    // A negative offset lengthens the shutter: 0.01 * 2^(0.4 * 2) = 0.01741 s.
    EXPECT_NEAR(engine->asked[0].first, 0.01741, 1e-5);
    EXPECT_EQ(engine->asked[0].second, 400.0f);
    // A large error clamps to the range's top.
    camera.offset = -8.0f;
    loop.process(&camera, engine, 11.0);
    drainMainQueue();
    // Unclamped, the step would be 0.01 * 2^(0.4 * 8) = 0.092 s, well above 1/30 s.
    EXPECT_EQ(engine->asked.back().first, 1 / 30.0f);
}

TEST_F(ExposureLoop, NoCorrection) {
    const struct {
        const char* why;
        std::function<void(ExposureLoop&)> arrange;
    } cases[] = {
        {"small offset", [](ExposureLoop& t) { t.camera.offset = 0.15f; }},
        {"no offset", [](ExposureLoop& t) { t.camera.offset.reset(); }},
        {"automatic mode", [](ExposureLoop& t) {
             t.camera.offset = 1.0f;
             t.engine->configuration.setExposureMode(CaptureDeviceExposure::Mode::continuousAuto);
         }},
        {"locked by the operator", [](ExposureLoop& t) {
             t.camera.offset = 1.0f;
             t.engine->configuration.setExposureLocked(true);
         }},
        {"both pinned", [](ExposureLoop& t) {
             t.camera.offset = 1.0f;
             // SetUp has already pinned the shutter, so this leaves the loop nothing to move.
             t.engine->configuration.setIsoPinned(true);
         }},
        {"no capabilities", [](ExposureLoop& t) {
             t.camera.offset = 1.0f;
             t.engine->capabilities.reset();
         }},
        {"no current ISO", [](ExposureLoop& t) {
             t.camera.offset = 1.0f;
             t.camera.iso.reset();
         }},
    };
    for (const auto& c : cases) {
        engine = std::make_shared<Engine>();
        SetUp();
        // Every case runs at time 50.0, so each needs a loop whose window is open. With a reused
        // loop a case could stay silent because of the window and not for the reason it names.
        loop = AutoExposureLoop{};
        camera.iso = 800;
        c.arrange(*this);
        loop.process(&camera, engine, 50.0);
        drainMainQueue();
        EXPECT_TRUE(engine->asked.empty()) << c.why;
    }
    // A small offset still restarts the window: a real error right after is not read yet.
    engine = std::make_shared<Engine>();
    SetUp();
    loop = AutoExposureLoop{};
    camera.iso = 800;
    camera.offset = 0.15f;
    loop.process(&camera, engine, 60.0);
    camera.offset = 1.0f;
    loop.process(&camera, engine, 60.1);
    drainMainQueue();
    EXPECT_TRUE(engine->asked.empty());

    // No exposure capability, or no engine: nothing, and the window stays open.
    PlainSource plain;
    loop.process(&plain, engine, 70.0);
    loop.process(&camera, std::weak_ptr<AutoExposureTarget>{}, 70.0);
    // Only 10 ms after the two calls above, yet the correction is made, so neither of them used up
    // the window.
    loop.process(&camera, engine, 70.01);
    drainMainQueue();
    EXPECT_EQ(engine->asked.size(), 1u);
}

TEST_F(ExposureLoop, AGoneEngineGetsNothing) {
    camera.offset = 1.0f;
    loop.process(&camera, engine, 10.0);
    std::weak_ptr<Engine> weak = engine;
    // Drops the last strong reference of the test before the queued work has run.
    engine.reset();
    drainMainQueue();
    // After the drain nothing may keep the engine alive, so the loop must not hold on to its
    // target.
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace camera_controls_test
} // namespace kestrin
