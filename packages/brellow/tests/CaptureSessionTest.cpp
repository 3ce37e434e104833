/*
 * Checks the capture session's rules without hardware, by handing it fake devices that record what
 * the session does to them, and checks the free functions for format choice, frame durations,
 * levels and gains on plain values. A fixture builds the session on a fake provider and a fake
 * audio format service; tests attach a camera or microphone through configure, call the session,
 * then read counters and stored settings from the fakes. The fakes are shared with the session, so
 * they can still be inspected after it has let go of a device. No fake delivers samples, so the
 * session tests concern control flow and state alone.
 */
#include "brellow/CaptureSession.h"
#include "brellow/CaptureSessionControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brellow {
namespace {

// Width, height, pixel format and the supported frame rate ranges, in frames per second. The two
// small formats stop at 25, which the clamping tests rely on.
const CaptureVideoFormat hd420v{1920, 1080, fourCharacterCode("420v"), {{1, 30}}};
const CaptureVideoFormat hd2vuy{1920, 1080, fourCharacterCode("2vuy"), {{1, 30}}};
const CaptureVideoFormat sd2vuy{720, 576, fourCharacterCode("2vuy"), {{1, 25}}};
const CaptureVideoFormat sd420f{720, 576, fourCharacterCode("420f"), {{1, 25}}};

// A camera that stores settings and counts calls. Locks and unlocks are counted separately, so a
// test can tell a lock still held (1 and 0) from one given back (1 and 1).
struct FakeCamera : VideoDevice {
    CaptureDeviceInfo deviceInfo;
    // The SD size exists as packed 2vuy and as 420f, but not as 420v, so a request for sd2vuy has
    // a 4:2:0 format to fall back on.
    std::vector<CaptureVideoFormat> deviceFormats{hd2vuy, sd2vuy, hd420v, sd420f};
    std::optional<CaptureVideoFormat> active;
    std::optional<FrameDuration> duration;
    // When set, lockForConfiguration returns this text as its failure and leaves the lock count
    // alone.
    std::optional<std::string> lockRefusal;
    int locks = 0, unlocks = 0, starts = 0, stops = 0;
    double zoom = 1;
    // The rate of the last ramp, cleared by a direct zoom, so a test sees which of the two calls
    // the session made.
    std::optional<float> lastRamp;

    CaptureDeviceInfo info() const override { return deviceInfo; }
    std::vector<CaptureVideoFormat> formats() const override { return deviceFormats; }
    std::optional<CaptureVideoFormat> activeFormat() const override { return active; }
    std::optional<std::string> lockForConfiguration() override {
        if (lockRefusal)
            return lockRefusal;
        ++locks;
        return std::nullopt;
    }
    void unlockForConfiguration() override { ++unlocks; }
    void setActiveFormat(const CaptureVideoFormat& f) override { active = f; }
    std::optional<FrameDuration> frameDuration() const override { return duration; }
    void setFrameDuration(FrameDuration d) override { duration = d; }
    double minZoomFactor() const override { return 1; }
    double maxZoomFactor() const override { return 4; }
    double zoomFactor() const override { return zoom; }
    void setZoomFactor(double f) override { zoom = f; lastRamp.reset(); }
    void rampToZoomFactor(double f, float rate) override { zoom = f; lastRamp = rate; }
    std::function<void(const DeliveryEnd&)> onEnd;
    // The sample callback is dropped, so a started camera stays silent; starting always succeeds
    // and shows up as a count.
    std::optional<std::string> startDelivery(std::function<void(VideoSampleRef)>,
                                             std::function<void(const DeliveryEnd&)> end) override {
        ++starts;
        onEnd = std::move(end);
        return std::nullopt;
    }
    void stopDelivery() override { ++stops; }
};

// 48 kHz, 16 bits; one that converts delivers 16- or 32-bit integers at any rate.
struct FakeMicrophone : AudioDevice {
    CaptureDeviceInfo deviceInfo;
    std::uint32_t channels = 2;
    bool converts = false;
    // Empty until a delivery format is accepted. From then on format() describes this one instead
    // of the microphone's own.
    std::optional<CaptureAudioFormat> delivery;
    int starts = 0, stops = 0;
    CaptureDeviceInfo info() const override { return deviceInfo; }
    std::optional<AudioStreamDescription> format() const override {
        AudioStreamDescription d;
        d.sampleRate = delivery ? double(delivery->sampleRate) : 48000;
        d.channelsPerFrame = delivery ? std::uint32_t(delivery->channels) : channels;
        d.bitsPerChannel = delivery ? std::uint32_t(delivery->bitDepth) : 16;
        // Bytes per frame follow from the other fields: 16 bits and 2 channels give 4, 32 bits and
        // 2 channels give 8.
        d.bytesPerFrame = d.bitsPerChannel / 8 * d.channelsPerFrame;
        d.formatFlags = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
        return d;
    }
    // A refusal leaves the earlier delivery format in place. It is what sends the session on to
    // the audio format service, which changes the device itself.
    bool setDeliveryFormat(const CaptureAudioFormat& f) override {
        if (!converts || (f.bitDepth != 16 && f.bitDepth != 32))
            return false;
        delivery = f;
        return true;
    }
    std::optional<std::string> startDelivery(std::function<void(AudioSampleRef)>,
                                             std::function<void(const std::string&)>) override {
        ++starts;
        return std::nullopt;
    }
    void stopDelivery() override { ++stops; }
};

// Serves as both the provider that opens devices and the discovery that lists them, so what can be
// found and what can be opened are set up in one place.
struct FakeDevices : DeviceProvider, DeviceDiscoveryBackend {
    // cam-2 is listed but cannot be opened, which separates a device that is not found from one
    // that fails to open.
    std::vector<CaptureDeviceInfo> cameras{{"cam-1", "Desk Cam", "", ""}, {"cam-2", "Broken", "", ""}};
    std::vector<CaptureDeviceInfo> microphones{{"mic-1", "Mic", "", ""}};
    // The latest camera opened under each id. Tests look an id up after attaching it, since
    // operator[] would insert a null pointer for an id never opened.
    std::map<std::string, std::shared_ptr<FakeCamera>> opened;
    int audioOpens = 0;
    bool microphonesConvert = false;
    std::shared_ptr<FakeMicrophone> lastMicrophone;

    const DeviceDiscoveryBackend& discovery() const override { return *this; }
    std::vector<DiscoveredVideoDevice> videoDevices() const override {
        std::vector<DiscoveredVideoDevice> devices;
        for (const auto& c : cameras)
            devices.push_back({c, {}});
        return devices;
    }
    std::vector<CaptureDeviceInfo> audioDevices() const override { return microphones; }
    // The string alternative of the result carries the reason for a failed open.
    std::variant<std::shared_ptr<VideoDevice>, std::string> openVideo(const CaptureDeviceInfo& info) override {
        if (info.uniqueID == "cam-2")
            return std::string("Device or resource busy");
        // Each open makes a new object with fresh counters; a pointer taken earlier goes on
        // showing the old one.
        auto camera = std::make_shared<FakeCamera>();
        camera->deviceInfo = info;
        opened[info.uniqueID] = camera;
        return std::shared_ptr<VideoDevice>(camera);
    }
    std::variant<std::shared_ptr<AudioDevice>, std::string> openAudio(const CaptureDeviceInfo& info) override {
        // Counting opens shows whether the session reopened its microphone or kept the one it had.
        ++audioOpens;
        auto mic = std::make_shared<FakeMicrophone>();
        mic->deviceInfo = info;
        // Copied at opening, so microphonesConvert has to be set before the microphone is
        // attached.
        mic->converts = microphonesConvert;
        lastMicrophone = mic;
        return std::shared_ptr<AudioDevice>(mic);
    }
};

// Stands in for the service that switches a device's own format. Each request is recorded, even
// when answer makes it fail; applied is mutable because applyFormat is const.
struct FakeFormats : AudioFormatProviding {
    mutable std::vector<std::pair<CaptureAudioFormat, std::string>> applied;
    bool answer = true;
    std::vector<CaptureAudioFormat> formats(const std::string&) const override { return {}; }
    bool applyFormat(const CaptureAudioFormat& f, const std::string& uid) const override {
        applied.emplace_back(f, uid);
        return answer;
    }
};

// Gives each test a new session on new fakes. The session is declared last and therefore destroyed
// first, while the queue and the fakes are still there.
class CaptureSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::shared_ptr<FakeFormats> audioFormats = std::make_shared<FakeFormats>();
    std::shared_ptr<kestrin::SerialQueue> delivery = kestrin::SerialQueue::make("test.delivery");
    std::unique_ptr<CaptureSession> session = std::make_unique<CaptureSession>(devices, audioFormats, false);

    // Attaches a camera and an output that ignores its samples. The device and the output together
    // make the connection that rotation needs. The id is the sole field filled in, so the device
    // has to be found by it.
    std::optional<CaptureFailure> attachCamera(const std::string& id = "cam-1") {
        return session->configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
            if (auto error = c.setVideoDevice({id, "", "", ""}))
                return error;
            return c.setVideoOutput([](VideoSampleRef) {}, delivery);
        });
    }
    // The microphone's counterpart to attachCamera. Calling it again opens the microphone anew,
    // which counts as a change of input even under the same id.
    std::optional<CaptureFailure> attachMicrophone() {
        return session->configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
            if (auto error = c.setAudioDevice({"mic-1", "", "", ""}))
                return error;
            return c.setAudioOutput([](AudioSampleRef, const std::vector<CaptureAudioChannel>&) {}, delivery);
        });
    }
};

TEST_F(CaptureSessionTest, StartingARunningSessionAndStoppingAStoppedOneDoNothing) {
    ASSERT_FALSE(attachCamera());
    auto camera = devices->opened["cam-1"];
    // A session that never started must not pass a stop on to its camera.
    session->stop();
    EXPECT_EQ(camera->stops, 0);
    session->start();
    session->start();
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(camera->starts, 1);
    session->stop();
    session->stop();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(camera->stops, 1);
}

// configure does not roll back: the camera set before the failing step stays attached, so a caller
// that gets an error has to reckon with a partly changed session.
TEST_F(CaptureSessionTest, AFailingBodyKeepsWhatItDidAndItsErrorReachesTheCaller) {
    const auto error = session->configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
        if (auto e = c.setVideoDevice({"cam-1", "", "", ""}))
            return e;
        // An output with neither handler nor queue is refused, which gives the body an error after
        // its first step succeeded.
        return c.setAudioOutput(nullptr, nullptr);
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->error, CaptureError::cannotAddOutput);
    EXPECT_EQ(session->activeVideoDevice()->uniqueID, "cam-1");
}

// The two failures leave different states. An unknown id is noticed while the current camera is
// still in place; a failed open comes after that camera has been removed, so the slot ends up
// empty.
TEST_F(CaptureSessionTest, DeviceChangesFailAsTheirCaseSaysAndLeaveTheSlotAsDocumented) {
    ASSERT_FALSE(attachCamera());
    auto setCamera = [&](const std::string& id) {
        return session->configure([&](CaptureConfiguration& c) { return c.setVideoDevice({id, "", "", ""}); });
    };
    const auto missing = setCamera("cam-9");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->error, CaptureError::noDeviceFound);
    EXPECT_EQ(session->activeVideoDevice()->uniqueID, "cam-1"); // kept

    const auto busy = setCamera("cam-2");
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(*busy, (CaptureFailure{CaptureError::deviceConfigurationFailed, "Device or resource busy"}));
    EXPECT_FALSE(session->activeVideoDevice().has_value()); // the old input is already gone
    EXPECT_EQ(devices->opened["cam-1"]->unlocks, 1);         // and its lock with it
}

TEST_F(CaptureSessionTest, RotationNeedsAVideoConnectionAndAQuarterTurn) {
    // 90 is a valid angle, so the error can come from nothing but the missing connection.
    const auto none = session->configure([](CaptureConfiguration& c) { return c.setVideoRotationAngle(90); });
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->error, CaptureError::noVideoConnection);
    ASSERT_FALSE(attachCamera());
    for (double angle : {0.0, 90.0, 180.0, 270.0})
        EXPECT_FALSE(session->configure([&](CaptureConfiguration& c) { return c.setVideoRotationAngle(angle); }));
    // Angles are not wrapped: -90 and 360 are refused although they describe the same turns as 270
    // and 0.
    for (double angle : {45.0, -90.0, 360.0}) {
        const auto refused =
            session->configure([&](CaptureConfiguration& c) { return c.setVideoRotationAngle(angle); });
        ASSERT_TRUE(refused.has_value()) << angle;
        EXPECT_EQ(refused->error, CaptureError::rotationAngleNotSupported);
    }
}

// Destroying the session must finish its event stream, or a thread blocked in next() would never
// return and the join below would hang.
TEST_F(CaptureSessionTest, DestroyingTheSessionEndsAReadersLoop) {
    std::atomic<int> read{0};
    std::atomic<bool> ended{false};
    // The reader takes its own shared reference to the stream, so it never touches the session
    // pointer that the main thread resets.
    std::thread reader([&, events = session->events()] {
        while (events->next())
            ++read;
        ended = true;
    });
    session->events()->yield({CaptureSessionEvent::Interrupted{}});
    // Waiting for the event to be read makes the final count certain and shows the reader still in
    // its loop when the session goes.
    while (read.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(ended);
    session.reset();
    // Joined before ended is checked, because the reader sets it after its loop has finished.
    reader.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(read.load(), 1);
}

TEST_F(CaptureSessionTest, DeviceValueUpdatesAreAStreamThatIsAlreadyFinished) {
    const auto updates = session->deviceValueUpdates();
    ASSERT_NE(updates, nullptr);
    EXPECT_TRUE(updates->isFinished());
    // A reader's loop ends at once, with nothing read.
    int read = 0;
    while (updates->next())
        ++read;
    EXPECT_EQ(read, 0);
    // A value yielded after the finish is discarded and not queued for a later read.
    updates->yield(CaptureDeviceValues{});
    EXPECT_FALSE(updates->tryNext().has_value());
}

TEST(CaptureSessionControlsTest, FormatChoiceSubstitutesUnalignedPacked422) {
    const std::vector<CaptureVideoFormat> formats = {hd2vuy, sd2vuy, hd420v, sd420f};
    struct Case {
        CaptureVideoFormat requested;
        // An index into the list above, or empty when no listed format will do.
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {sd2vuy, 3},   // 1440-byte rows: the 420f of the same size
        {hd2vuy, 0},   // 3840-byte rows: as requested
        {hd420v, 2},
        {{720, 576, fourCharacterCode("420v"), {}}, std::nullopt}, // only in another subtype
        {{1280, 720, fourCharacterCode("420v"), {}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseVideoFormat(formats, c.requested.width, c.requested.height, c.requested.mediaSubType),
                  c.chosen)
            << c.requested.width << " " << c.requested.mediaSubTypeText();
    // Without a 4:2:0 format of that size the packed one stays.
    EXPECT_EQ(chooseVideoFormat({sd2vuy}, 720, 576, fourCharacterCode("2vuy")), 0u);
}

TEST(CaptureSessionControlsTest, FrameDurationsFollowTheRateWithinTheFormatsRanges) {
    const CaptureVideoFormat upTo25{1920, 1080, 0, {{1, 25}}};
    const CaptureVideoFormat upTo60{1920, 1080, 0, {{1, 30}, {50, 60}}};
    const CaptureVideoFormat unlisted{1920, 1080, 0, {}};
    struct Case {
        // The requested rate in frames per second; seconds and exact describe the same expected
        // duration, approximately and as a fraction, and are both empty for a rate that gives
        // none.
        double rate;
        const CaptureVideoFormat* format;
        std::optional<double> seconds;
        std::optional<FrameDuration> exact;
    };
    // Rates outside the ranges move to the nearest end: 30 becomes 1/25 where 25 is the limit, 120
    // becomes 1/60, and 0.5 becomes one second. 29.97 and 30000/1001 both give exactly 1001/30000,
    // so the rounded spelling does not drift. With no ranges listed, 12.5 is expressed in 600ths:
    // 600 / 12.5 = 48. Zero, negative and NaN rates give no duration.
    const Case cases[] = {
        {30, &upTo25, 0.04, FrameDuration{1, 25}},
        {29.97, &upTo60, 1001.0 / 30000.0, FrameDuration{1001, 30000}},
        {30000.0 / 1001.0, &upTo60, 1001.0 / 30000.0, FrameDuration{1001, 30000}},
        {59.94, &upTo60, 1001.0 / 60000.0, FrameDuration{1001, 60000}},
        {120, &upTo60, 1.0 / 60.0, FrameDuration{1, 60}},
        {0.5, &upTo60, 1.0, FrameDuration{1, 1}},
        {12.5, &unlisted, 0.08, FrameDuration{48, 600}},
        {0, &upTo60, std::nullopt, std::nullopt},
        {-30, &upTo60, std::nullopt, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), &upTo60, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto d = frameDurationForRate(c.rate, *c.format);
        // Asserted first, so that a duration returned below has an expected value to be compared
        // with.
        ASSERT_EQ(d.has_value(), c.seconds.has_value());
        if (d) {
            EXPECT_NEAR(d->seconds(), *c.seconds, 1e-9);
            EXPECT_EQ(d, c.exact);
        }
    }
}

TEST_F(CaptureSessionTest, SettingTheFormatLocksFirstAndChangesNothingWhenRefused) {
    EXPECT_EQ(session->setVideoFormat(hd420v)->error, CaptureError::noActiveDevice);
    ASSERT_FALSE(attachCamera());
    auto camera = devices->opened["cam-1"];

    EXPECT_EQ(session->setVideoFormat({1280, 720, fourCharacterCode("420v"), {}})->error,
              CaptureError::formatNotFound);
    // Both adjustments act at once: the packed SD format is replaced by the 420f of the same size,
    // and 30 frames per second are cut to that format's 25.
    EXPECT_FALSE(session->setVideoFormat(sd2vuy, 30.0));
    EXPECT_EQ(camera->active, sd420f);
    EXPECT_EQ(camera->duration, (FrameDuration{1, 25}));
    EXPECT_FALSE(session->setVideoFormat(hd420v, 0.0));
    EXPECT_EQ(camera->active, hd420v);
    EXPECT_EQ(camera->duration, (FrameDuration{1, 25})); // a rate of 0 leaves it
    EXPECT_EQ(camera->locks, 1);                         // locked on adoption, kept locked
    EXPECT_EQ(camera->unlocks, 0);

    // A camera that refuses its lock is not touched; the refusal on adoption
    // is ignored, the one of the format change is reported.
    auto refusing = std::make_shared<FakeCamera>();
    refusing->lockRefusal = "Operation not permitted";
    EXPECT_FALSE(session->configure([&](CaptureConfiguration& c) {
        // Puts the input in place directly, past the provider, so the session adopts a camera that
        // was already set to refuse. The test keeps its own pointer to inspect it afterwards.
        c.videoInput = CaptureDeviceInput{refusing, nullptr};
        return std::nullopt;
    }));
    EXPECT_EQ(camera->unlocks, 1); // the previous camera's lock went with it
    EXPECT_EQ(*session->setVideoFormat(hd420v),
              (CaptureFailure{CaptureError::deviceConfigurationFailed, "Operation not permitted"}));
    // The refused lock stops the change before the camera's format is written.
    EXPECT_FALSE(refusing->active.has_value());
}

TEST_F(CaptureSessionTest, ZoomIsClampedToTheDeviceAndRampsWhenAskedTo) {
    EXPECT_EQ(session->setZoom(2)->error, CaptureError::zoomUnavailable);
    ASSERT_FALSE(attachCamera());
    auto camera = devices->opened["cam-1"];
    // Requested factor, ramp rate and resulting factor. The fake's limits are 1 and 4, so 0.5
    // rises to 1 and 9 falls to 4. Without a rate the zoom is set directly and no ramp is
    // recorded; with one, the rate reaches the camera.
    const std::tuple<double, std::optional<float>, double> cases[] = {
        {0.5, std::nullopt, 1}, {2.5, std::nullopt, 2.5}, {9, std::nullopt, 4}, {3, 2.0f, 3},
    };
    for (const auto& [factor, ramp, expected] : cases) {
        EXPECT_FALSE(session->setZoom(factor, ramp));
        EXPECT_EQ(camera->zoom, expected) << factor;
        EXPECT_EQ(camera->lastRamp, ramp) << factor;
    }
}

TEST_F(CaptureSessionTest, AudioChannelControlsNeedAConnectionAndAnIndexInside) {
    // With no microphone attached, even a valid index reports the missing connection, so that
    // check comes before the one on the index.
    EXPECT_EQ(session->setAudioChannel(0, 1, true)->error, CaptureError::noAudioConnection);
    EXPECT_EQ(std::get<CaptureFailure>(session->audioChannels()).error, CaptureError::noAudioConnection);
    EXPECT_EQ(session->setAudioEnabled(false)->error, CaptureError::noAudioConnection);
    ASSERT_FALSE(attachMicrophone());
    // The fake has two channels, so -1 and 2 are the nearest indexes outside.
    EXPECT_EQ(session->setAudioChannel(-1, 1, true)->error, CaptureError::audioChannelNotFound);
    EXPECT_EQ(session->setAudioChannel(2, 1, true)->error, CaptureError::audioChannelNotFound);
    // Works on a session that is not running. Channel 0 keeps its defaults of full volume and
    // enabled, so the setting did not spill over.
    EXPECT_FALSE(session->setAudioChannel(1, 0.25f, false));
    const auto channels = std::get<std::vector<CaptureAudioChannel>>(session->audioChannels());
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].volume, 1.0f);
    EXPECT_EQ(channels[0].isEnabled, true);
    EXPECT_EQ(channels[1].volume, 0.25f);
    EXPECT_EQ(channels[1].isEnabled, false);
}

// This microphone does not convert, so the format goes to the device by way of the format service.
// A running session then has to reopen its input to pick up the change; a stopped one does not,
// and a failed change must not cost a reopening.
TEST_F(CaptureSessionTest, AnAppliedAudioFormatReattachesTheInputOnlyWhileRunning) {
    const CaptureAudioFormat format{48000, 24, 2, 12};
    EXPECT_EQ(session->setAudioFormat(format)->error, CaptureError::noActiveDevice);
    ASSERT_FALSE(attachMicrophone());
    // A baseline, so the checks count the opens caused by setAudioFormat whatever attaching
    // needed.
    const int opensBefore = devices->audioOpens;

    EXPECT_FALSE(session->setAudioFormat(format));
    EXPECT_EQ(devices->audioOpens, opensBefore);
    ASSERT_EQ(audioFormats->applied.size(), 1u);
    EXPECT_EQ(audioFormats->applied[0].second, "mic-1");

    session->start();
    EXPECT_FALSE(session->setAudioFormat(format));
    EXPECT_EQ(devices->audioOpens, opensBefore + 1);
    EXPECT_EQ(session->activeAudioDevice()->uniqueID, "mic-1");

    audioFormats->answer = false;
    // The service refuses but the session is still running, so an unchanged open count shows that
    // the current input was left alone.
    EXPECT_EQ(session->setAudioFormat(format)->error, CaptureError::formatApplicationFailed);
    EXPECT_EQ(devices->audioOpens, opensBefore + 1);
}

// Follows a chosen delivery format through its life: chosen while stopped, changed while running,
// kept when the same input is reopened, dropped when an input is set again or when a format has to
// be applied to the device.
TEST_F(CaptureSessionTest, AMicrophoneThatConvertsDeliversInTheChosenFormatUntilItsInputChanges) {
    // Has to precede attachMicrophone, because the fake copies the flag when it is opened.
    devices->microphonesConvert = true;
    const std::uint32_t intFlags = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
    const CaptureAudioFormat own{48000, 16, 2, intFlags};
    const CaptureAudioFormat chosen{44100, 32, 2, intFlags};
    ASSERT_FALSE(attachCamera());
    ASSERT_FALSE(attachMicrophone());
    const int opensBefore = devices->audioOpens;
    EXPECT_EQ(session->activeAudioFormat(), own);

    EXPECT_FALSE(session->setAudioFormat(chosen));
    EXPECT_EQ(session->activeAudioFormat(), chosen);
    EXPECT_TRUE(audioFormats->applied.empty()) << "the device itself was switched";
    EXPECT_EQ(devices->lastMicrophone->starts, 0) << "delivery started while stopped";

    // While running only the microphone restarts, in the new format.
    session->start();
    auto mic = devices->lastMicrophone;
    auto camera = devices->opened["cam-1"];
    const int cameraStarts = camera->starts;
    const CaptureAudioFormat another{96000, 16, 2, intFlags};
    EXPECT_FALSE(session->setAudioFormat(another));
    // One start came from the session and the second from the format change. The open count below
    // stays the same, so it was the same microphone object that restarted.
    EXPECT_EQ(mic->starts, 2);
    EXPECT_EQ(camera->starts, cameraStarts);
    EXPECT_EQ(devices->audioOpens, opensBefore);
    EXPECT_EQ(session->activeAudioFormat(), another);

    // A reopened input keeps the choice; another input starts in its own format.
    session->reattachAudioInput();
    EXPECT_EQ(devices->audioOpens, opensBefore + 1);
    // lastMicrophone is a new object by now, with no format of its own choosing, so the session
    // must have passed the choice on again before starting it once.
    EXPECT_EQ(devices->lastMicrophone->delivery, another);
    EXPECT_EQ(devices->lastMicrophone->starts, 1);
    ASSERT_FALSE(attachMicrophone());
    EXPECT_EQ(session->activeAudioFormat(), own);

    // A format it cannot convert to goes to the device, and the choice is dropped.
    EXPECT_FALSE(session->setAudioFormat(chosen));
    // The fake accepts 16 and 32 bits, so 24 falls through to the format service. Its old delivery
    // format survives the refusal; seeing the microphone's own format afterwards therefore means
    // that a fresh one was opened without the earlier choice.
    EXPECT_FALSE(session->setAudioFormat({48000, 24, 2, intFlags}));
    ASSERT_EQ(audioFormats->applied.size(), 1u);
    EXPECT_EQ(audioFormats->applied[0].first.bitDepth, 24);
    EXPECT_EQ(session->activeAudioFormat(), own);
    session->stop();
}

TEST(CaptureSessionControlsTest, LevelsAreReadPerChannelInDecibels) {
    AudioStreamDescription d;
    d.sampleRate = 48000;
    d.channelsPerFrame = 2;
    d.bitsPerChannel = 16;
    d.bytesPerFrame = 4;
    d.formatFlags = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
    // Left: a square wave at half scale; right: silence.
    std::vector<std::uint8_t> bytes;
    for (int f = 0; f < 100; ++f) {
        // A square wave has the same magnitude in each sample, so peak and average agree: 16384 /
        // 32768 = 0.5, or -6.02 dB. Silence has no finite level and is reported as -160.
        const std::int16_t left = f % 2 ? 16384 : -16384;
        bytes.push_back(std::uint8_t(left & 0xff));
        bytes.push_back(std::uint8_t((left >> 8) & 0xff));
        bytes.push_back(0);
        bytes.push_back(0);
    }
    const auto levels = channelLevels(d, bytes.data(), bytes.size());
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0].peak, -6.02f, 0.01f);
    EXPECT_NEAR(levels[0].average, -6.02f, 0.01f);
    EXPECT_EQ(levels[1].peak, -160.0f);
    // A layout it cannot read gives silence rather than garbage.
    d.bytesPerFrame = 3;
    EXPECT_EQ(channelLevels(d, bytes.data(), bytes.size())[0].peak, -160.0f);
}

} // namespace
} // namespace brellow

namespace brellow {
namespace {

TEST(CaptureSessionControlsTest, ChannelGainsScaleAndSilenceTheirOwnChannelOnly) {
    AudioStreamDescription d;
    d.sampleRate = 48000;
    d.channelsPerFrame = 3;
    d.bitsPerChannel = 16;
    d.bytesPerFrame = 6;
    d.formatFlags = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
    // Packs one frame of three samples, low byte first, 6 bytes in total as bytesPerFrame says.
    auto frame = [](std::int16_t a, std::int16_t b, std::int16_t c) {
        std::vector<std::uint8_t> out;
        for (std::int16_t v : {a, b, c}) {
            out.push_back(std::uint8_t(v & 0xff));
            out.push_back(std::uint8_t((v >> 8) & 0xff));
        }
        return out;
    };
    auto bytes = frame(16000, -16000, 30000);
    // One gain for each channel, in order: 16000 * 0.5 = 8000; the second is disabled, so it
    // becomes 0 in spite of its volume of 1; 30000 * 2 = 60000 does not fit 16 bits and must not
    // wrap round.
    ASSERT_TRUE(applyChannelGains(d, bytes.data(), bytes.size(), {{0.5f, true}, {1, false}, {2, true}}));
    EXPECT_EQ(bytes, frame(8000, 0, 32767)); // the third clips at full scale

    // A layout it cannot change is left alone.
    d.formatFlags |= AudioStreamDescription::isBigEndian;
    auto untouched = frame(1, 2, 3);
    EXPECT_FALSE(applyChannelGains(d, untouched.data(), untouched.size(), {{0, false}, {0, false}, {0, false}}));
    EXPECT_EQ(untouched, frame(1, 2, 3));
}

} // namespace
} // namespace brellow
