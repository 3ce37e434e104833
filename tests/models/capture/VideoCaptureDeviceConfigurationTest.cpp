/*
 * Checks that changes to the camera settings reach the camera as the right calls, in the right
 * order, and that the settings survive their JSON form. The fixture joins real device settings, a
 * coordinator and a recording double, so what a setter sends ends up as text in the double's call
 * list. Many tests raise suppressDispatch to put state in place silently, lower it, empty the list
 * with takeCalls, then act and compare. The coding tests need no fixture: they decode and encode
 * configurations on their own.
 */
#include "models/capture/VideoCaptureDeviceConfiguration.h"

#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "support/RecordingModelDouble.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrin {
namespace {

using Mode = CaptureDeviceControlMode;
using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

// Device settings wired to a coordinator whose recording model records calls.
class VideoConfigurationTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        std::filesystem::create_directories(root() / "Device");
        // The raw pointer is taken before the move, because the local unique_ptr is empty
        // afterwards. model_ owns nothing and is good only while the coordinator keeps this model.
        auto model = std::make_unique<test::RecordingModelDouble>();
        model_ = model.get();
        coordinator_.setRecordingModel(std::move(model));
        coordinator_.setDeviceSettings(&settings_);
        model_->attach(settings_);
    }

    VideoCaptureDeviceConfiguration& config() { return settings_.videoCaptureDeviceConfiguration(); }
    // Hands over the calls recorded so far and leaves the list empty, so the next check sees only
    // what came after this one.
    Calls takeCalls() { return std::exchange(model_->calls, {}); }
    // True when the settings file is written within the debounce.
    bool savedSoon() {
        // The old file goes first, so that a file found later must have been written after this
        // point. Call this right after the change: a write that lands before the removal is
        // deleted and not seen.
        std::filesystem::remove(DeviceSettings::settingsFileURL());
        return test::spinUntil([] { return std::filesystem::exists(DeviceSettings::settingsFileURL()); }, 1500ms);
    }

    // Before the coordinator, which points at it until its end.
    DeviceSettings settings_{RunningBuild{Version{1, 0, 0}, 120}};
    AppCoordinator coordinator_;
    test::RecordingModelDouble* model_ = nullptr;
};

// Both values are rounded to one decimal and compared: 1.02 and 1.04 give 1.0, so nothing is sent,
// while 1.04 to 1.06 goes from 1.0 to 1.1 and is. 1.25 to 1.26 stays silent only if the half
// rounds up, 1.25 to 1.3; rounding it to 1.2 would send a call. The change signal fires once in
// each case, sent or not.
TEST_F(VideoConfigurationTest, ZoomReachesTheCameraOnlyAtTheFirstDecimal) {
    struct Case { double from, to; bool called; };
    for (const auto& c : {Case{1.02, 1.04, false}, Case{1.04, 1.06, true}, Case{1.25, 1.26, false}}) {
        SCOPED_TRACE(c.to);
        config().suppressDispatch = true;
        config().setZoom(c.from);
        config().suppressDispatch = false;
        takeCalls();
        int told = 0;
        auto connection = QObject::connect(&config(), &VideoCaptureDeviceConfiguration::zoomChanged, [&] { ++told; });
        config().setZoom(c.to);
        // The lambda holds told by reference, and told ends with this round, so the connection
        // must not outlive it.
        QObject::disconnect(connection);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(takeCalls(), c.called ? Calls{"applyZoom()"} : Calls{});
    }
    // The last change, 1.25 to 1.26, sent no call to the camera, yet a write must still follow.
    EXPECT_TRUE(savedSoon());
}

TEST_F(VideoConfigurationTest, MirrorFlagsGiveTheOrientation) {
    struct Case { bool h, v; int orientation; };
    // After the first round each case flips a single flag of the one before, so every round has a
    // change to send. The numbers are those of the EXIF orientations: 1 upright, 2 mirrored
    // across, 3 both, 4 mirrored top to bottom.
    for (const auto& c : {Case{true, false, 2}, Case{true, true, 3}, Case{false, true, 4}, Case{false, false, 1}}) {
        takeCalls();
        config().setMirrorH(c.h);
        config().setMirrorV(c.v);
        EXPECT_EQ(config().mirrorOrientation(), c.orientation);
        ASSERT_FALSE(model_->calls.empty());
        // Only the last call is compared, since it is the one made with both flags in place.
        EXPECT_EQ(model_->calls.back(), "updateCaptureOrientation(" + std::to_string(c.orientation) + ")");
    }
}

// Going to locked copies the live shutter and ISO into the configuration, pins the shutter alone
// and drops the gesture lock. The mode goes out before the values, and because the whole list is
// compared, a value sent twice would fail the test.
TEST_F(VideoConfigurationTest, LockingExposureTakesTheLiveValuesAndSendsThemOnce) {
    model_->control.liveValues().setShutterDuration(0.02f);
    model_->control.liveValues().setIso(400);
    config().setGestureLocked(true);
    config().setExposureMode(Mode::locked);
    EXPECT_FLOAT_EQ(config().shutterDuration(), 0.02f);
    EXPECT_FLOAT_EQ(config().iso(), 400);
    EXPECT_TRUE(config().shutterPinned());
    EXPECT_FALSE(config().isoPinned());
    EXPECT_FALSE(config().gestureLocked());
    EXPECT_EQ(takeCalls(), (Calls{"setExposureMode(locked)", "setShutterDuration(0.02)", "setISO(400)"}));
}

// While exposure is locked at least one of the two stays pinned: letting go of the shutter pins
// the ISO, which takes the live 800 at that moment.
TEST_F(VideoConfigurationTest, OneOfShutterAndIsoStaysPinnedWhileLocked) {
    config().setExposureMode(Mode::locked);
    config().setExposureLocked(true);
    model_->control.liveValues().setIso(800);
    config().setShutterPinned(false);
    EXPECT_TRUE(config().isoPinned());
    EXPECT_FLOAT_EQ(config().iso(), 800);

    // Leaving the locked mode ends that rule, so both pins and the exposure lock go with it.
    config().setExposureMode(Mode::continuousAuto);
    EXPECT_FALSE(config().shutterPinned());
    EXPECT_FALSE(config().isoPinned());
    EXPECT_FALSE(config().exposureLocked());
}

// A change to the pinned value goes out alone; a change to the other one takes the pinned value
// along. With the shutter pinned at 0.02, ISO 640 is sent as the pair (0.02, 640), but with the
// ISO itself pinned it is sent as setISO(640).
TEST_F(VideoConfigurationTest, ShutterAndIsoChangesSendThePairWhenTheOtherIsPinned) {
    struct Case { bool shutterPinned; bool changeIso; const char* call; };
    const Case cases[] = {
        {true, true, "setShutterDurationAndISO(0.02, 640)"},
        {false, true, "setISO(640)"},
        {true, false, "setShutterDuration(0.01)"},
        {false, false, "setShutterDurationAndISO(0.01, 320)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        config().suppressDispatch = true;
        config().setExposureMode(Mode::locked); // pins the shutter
        if (!c.shutterPinned) {
            // The ISO is pinned before the shutter is let go, so there is no moment in the locked
            // mode without a pin.
            config().setIsoPinned(true);
            config().setShutterPinned(false);
        }
        // The values come after the mode and the pins, because locking and moving a pin copy live
        // values over them.
        config().setShutterDuration(0.02f);
        config().setIso(320);
        config().suppressDispatch = false;
        takeCalls();
        if (c.changeIso) {
            config().setIso(640);
        } else {
            config().setShutterDuration(0.01f);
        }
        EXPECT_EQ(takeCalls(), Calls{c.call});
        config().suppressDispatch = true;
        // Back to automatic clears the pins, so the next case starts from the same state.
        config().setExposureMode(Mode::continuousAuto);
        config().suppressDispatch = false;
    }
}

TEST_F(VideoConfigurationTest, SuppressedDispatchSavesButLeavesCameraAndGestureAlone) {
    config().setGestureLocked(true);
    config().suppressDispatch = true;
    config().setShutterDuration(0.005f);
    EXPECT_TRUE(config().gestureLocked());
    // The list also covers setGestureLocked(true), which ran with dispatch on: it sends nothing of
    // its own.
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(savedSoon());
}

TEST_F(VideoConfigurationTest, WhiteBalanceKeepsTheGestureLockAndFocusClearsIt) {
    config().setGestureLocked(true);
    config().setWhiteBalanceTemperature(4300);
    EXPECT_TRUE(config().gestureLocked());
    // Temperature and tint travel as one call, so the untouched tint, 0, goes along with the new
    // temperature.
    EXPECT_EQ(takeCalls(), Calls{"setWhiteBalanceTemperatureAndTint(4300, 0)"});
    config().setLensPosition(0.25f);
    EXPECT_FALSE(config().gestureLocked());
    EXPECT_EQ(takeCalls(), Calls{"setLensPosition(0.25)"});
}

// A refused value makes the setter return false, leaves the old value in place and sends nothing.
// JSON has no number for NaN or infinity, so they must be stopped here, before they could reach
// the stored form.
TEST_F(VideoConfigurationTest, NonFiniteValuesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(config().setZoom(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(config().setShutterDuration(nan));
    EXPECT_FALSE(config().setIso(inf));
    EXPECT_FALSE(config().setIsoMax(nan));
    EXPECT_FALSE(config().setWhiteBalanceTint(-inf));
    EXPECT_EQ(config().zoom(), 0.0);
    EXPECT_FLOAT_EQ(config().iso(), 200);
    EXPECT_FALSE(config().isoMax().has_value());
    EXPECT_TRUE(takeCalls().empty());
    stored::Json json = stored::Json::object();
    EXPECT_NO_THROW(config().encode(json));
}

TEST_F(VideoConfigurationTest, ReconcileFitsTheStoredStateToTheCamera) {
    // Exposure: the shutter range is raised to 1/8000 s before clamping.
    config().suppressDispatch = true;
    config().setExposureMode(Mode::locked);
    // Set after the lock, which would otherwise overwrite it with the live shutter. The value is
    // 1/20000 s, shorter than the 1/8000 s floor but still within the camera's own range, so only
    // the floor can change it.
    config().setShutterDuration(0.00005f);
    config().suppressDispatch = false;
    model_->exposure = CaptureDeviceExposure{{Mode::continuousAuto, Mode::locked}, {-8, 8}, FloatRange{0.00001f, 1}, FloatRange{100, 3200}};
    takeCalls();
    config().reconcileExposure(&model_->control);
    EXPECT_FLOAT_EQ(config().shutterDuration(), 0.000125f);
    // The order matters: mode, then bias, then the values. ISO 200 already lies within 100 to 3200
    // and passes unchanged.
    EXPECT_EQ(takeCalls(), (Calls{"setExposureMode(locked)", "setExposureTargetBias(0)",
                                  "setShutterDurationAndISO(0.000125, 200)"}));

    // Focus: a camera that cannot lock brings the mode back to automatic.
    config().setFocusMode(Mode::locked);
    config().setFocusLocked(true);
    model_->focus = CaptureDeviceFocus{{Mode::continuousAuto}, std::nullopt};
    takeCalls();
    config().reconcileFocus(&model_->control);
    // The fallback takes the focus lock with it and sends the mode alone; no lens position
    // follows.
    EXPECT_EQ(config().focusMode(), Mode::continuousAuto);
    EXPECT_FALSE(config().focusLocked());
    EXPECT_EQ(takeCalls(), Calls{"setFocusMode(continuousAuto)"});

    // White balance: both values clamped, then sent.
    config().setWhiteBalanceMode(Mode::locked);
    // Dispatch is off so that the out-of-range pair never goes out before the camera's limits are
    // known: 12000 is then cut to 8000 and -300 to -150.
    config().suppressDispatch = true;
    config().setWhiteBalanceTemperature(12000);
    config().setWhiteBalanceTint(-300);
    config().suppressDispatch = false;
    model_->whiteBalance = CaptureDeviceWhiteBalance{{Mode::locked}, {2500, 8000}, {-150, 150}};
    takeCalls();
    config().reconcileWhiteBalance(&model_->control);
    EXPECT_FLOAT_EQ(config().whiteBalanceTemperature(), 8000);
    EXPECT_FLOAT_EQ(config().whiteBalanceTint(), -150);
    EXPECT_EQ(takeCalls(), (Calls{"setWhiteBalanceMode(locked)", "setWhiteBalanceTemperatureAndTint(8000, -150)"}));

    // No exposure control at all: locked falls back too.
    model_->exposure.reset();
    // The mode is still locked from the first step, which is what gives this fallback something to
    // undo.
    config().reconcileExposure(&model_->control);
    EXPECT_EQ(config().exposureMode(), Mode::continuousAuto);
}

// Reset draws a line between choices and states: zoom, mirroring, shutter, ISO, lens position and
// white balance stay, while locks, pins, exposure bias and the ISO limit go. Exposure is in
// automatic mode in this first half, so clearing the pins copies no live values and 0.01 and 800
// survive.
TEST_F(VideoConfigurationTest, ResetPutsLocksPinsAndModesBackAndKeepsValues) {
    config().setZoom(2.5);
    config().setMirrorH(true);
    config().setShutterDuration(0.01f);
    config().setShutterPresentation(CaptureDeviceExposure::ShutterPresentation::angle);
    config().setIso(800);
    config().setLensPosition(0.2f);
    config().setWhiteBalanceTemperature(3200);
    config().setWhiteBalanceTint(10);
    config().setExposureLocked(true);
    config().setIsoPinned(true);
    config().setExposureTargetBias(1.5f);
    config().setIsoMax(1600);
    config().setFocusLocked(true);
    config().setWhiteBalanceLocked(true);
    config().setGestureLocked(true);
    config().resetToDefaults();
    EXPECT_EQ(config().zoom(), 2.5);
    EXPECT_TRUE(config().mirrorH());
    EXPECT_FLOAT_EQ(config().shutterDuration(), 0.01f);
    EXPECT_EQ(config().shutterPresentation(), CaptureDeviceExposure::ShutterPresentation::angle);
    EXPECT_FLOAT_EQ(config().iso(), 800);
    EXPECT_FLOAT_EQ(config().lensPosition(), 0.2f);
    EXPECT_FLOAT_EQ(config().whiteBalanceTemperature(), 3200);
    EXPECT_FLOAT_EQ(config().whiteBalanceTint(), 10);
    EXPECT_FALSE(config().exposureLocked() || config().isoPinned() || config().shutterPinned() ||
                 config().focusLocked() || config().whiteBalanceLocked() || config().gestureLocked());
    EXPECT_EQ(config().exposureTargetBias(), 0);
    EXPECT_FALSE(config().isoMax().has_value());

    // Locked with the shutter pinned: the pinning rule takes both live values on the way.
    config().setExposureMode(Mode::locked);
    // The live values change only after the lock, so finding 0.004 and 1250 afterwards shows that
    // reset itself picked them up.
    model_->control.liveValues().setShutterDuration(0.004f);
    model_->control.liveValues().setIso(1250);
    config().resetToDefaults();
    EXPECT_FALSE(config().shutterPinned());
    EXPECT_FALSE(config().isoPinned());
    EXPECT_EQ(config().exposureMode(), Mode::continuousAuto);
    EXPECT_FLOAT_EQ(config().shutterDuration(), 0.004f);
    EXPECT_FLOAT_EQ(config().iso(), 1250);
}

// Zoom is the one key decoding insists on. Adding it here lets each case pass or fail by its own
// key alone.
stored::Json withZoom(stored::Json json) {
    json["videoCaptureDeviceZoom"] = 1.5;
    return json;
}

TEST(VideoConfigurationCodingTest, DecodesThroughTheSettersAndRefusesBadValues) {
    // Stored without pins, a locked mode still comes back with the shutter pinned, as it would
    // when set by hand; two stored pins are both kept.
    auto lockedNoPins = VideoCaptureDeviceConfiguration::decode(withZoom({{"videoCaptureDeviceExposureMode", "locked"}}));
    EXPECT_TRUE(lockedNoPins->shutterPinned());
    EXPECT_FALSE(lockedNoPins->isoPinned());
    auto lockedBoth = VideoCaptureDeviceConfiguration::decode(withZoom({{"videoCaptureDeviceExposureMode", "locked"},
                                                                        {"videoCaptureDeviceShutterPinned", true},
                                                                        {"videoCaptureDeviceISOPinned", true}}));
    EXPECT_TRUE(lockedBoth->shutterPinned());
    EXPECT_TRUE(lockedBoth->isoPinned());

    // A null ISO counts as absent and gives the default, as do the keys left out.
    auto defaults = VideoCaptureDeviceConfiguration::decode(withZoom({{"videoCaptureDeviceISO", nullptr}}));
    EXPECT_EQ(defaults->zoom(), 1.5);
    EXPECT_FLOAT_EQ(defaults->iso(), 200);
    EXPECT_FLOAT_EQ(defaults->shutterDuration(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(defaults->lensPosition(), 0.5f);
    EXPECT_FLOAT_EQ(defaults->whiteBalanceTemperature(), 5500);
    EXPECT_FALSE(defaults->isoMax().has_value());
    EXPECT_EQ(VideoCaptureDeviceConfiguration::decode(withZoom({{"videoCaptureDeviceISOMax", 1600}}))->isoMax(), 1600.0f);

    // Zoom may be neither missing nor null, and types are not converted: "1.0" is no number, 1 no
    // boolean, true no number. Unknown mode names are refused, and 1e300 is a valid double but too
    // large for a float.
    const stored::Json bad[] = {
        stored::Json::object(),
        {{"videoCaptureDeviceZoom", nullptr}},
        {{"videoCaptureDeviceZoom", "1.0"}},
        withZoom({{"videoCaptureDeviceFocusMode", "manual"}}),
        withZoom({{"videoCaptureDeviceShutterPresentation", "degrees"}}),
        withZoom({{"videoCaptureDeviceMirrorH", 1}}),
        withZoom({{"videoCaptureDeviceISO", true}}),
        withZoom({{"videoCaptureDeviceISO", 1e300}}),
    };
    for (const auto& json : bad) {
        SCOPED_TRACE(json.dump());
        EXPECT_THROW(VideoCaptureDeviceConfiguration::decode(json), StoredValueError);
    }
}

TEST(VideoConfigurationCodingTest, EncodesTheKeysInOrderWithShortFloats) {
    VideoCaptureDeviceConfiguration configuration;
    stored::Json json = stored::Json::object();
    configuration.encode(json);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    // The ISO limit is unset here, so its key is left out rather than written as null.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "videoCaptureDeviceZoom", "videoCaptureDeviceMirrorH", "videoCaptureDeviceMirrorV",
                        "videoCaptureDeviceExposureTargetBias", "videoCaptureDeviceExposureMode",
                        "videoCaptureDeviceExposureLocked", "videoCaptureDeviceShutterDuration",
                        "videoCaptureDeviceShutterPinned", "videoCaptureDeviceShutterPresentation",
                        "videoCaptureDeviceISO", "videoCaptureDeviceISOPinned", "videoCaptureDeviceFocusMode",
                        "videoCaptureDeviceFocusLocked", "videoCaptureDeviceLensPosition",
                        "videoCaptureDeviceWhiteBalanceMode", "videoCaptureDeviceWhiteBalanceLocked",
                        "videoCaptureDeviceWhiteBalanceTemperature", "videoCaptureDeviceWhiteBalanceTint"}));
    // The shortest digits that give the same float back; widened to a double first, 1/60 would
    // print as a longer number.
    EXPECT_EQ(json["videoCaptureDeviceShutterDuration"].dump(), "0.016666668");
    configuration.setIsoMax(1600);
    configuration.encode(json);
    EXPECT_EQ(json["videoCaptureDeviceISOMax"], 1600.0);
    // Round trip.
    configuration.setExposureMode(Mode::locked);
    configuration.setWhiteBalanceTint(-12.5f);
    // A fresh object, so a key left over from the earlier encodes can't hide one that is no longer
    // written.
    stored::Json again = stored::Json::object();
    configuration.encode(again);
    auto decoded = VideoCaptureDeviceConfiguration::decode(again);
    stored::Json third = stored::Json::object();
    decoded->encode(third);
    // The trip is judged by comparing JSON with JSON, so it covers the keys that are written,
    // including the ISO limit, the locked mode and its pin.
    EXPECT_EQ(third, again);
}

} // namespace
} // namespace kestrin
