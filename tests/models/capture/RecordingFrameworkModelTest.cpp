/*
 * Runs applyVideoSelection and applyAudioSelection against a fake source and checks which steps
 * they call on it, in what order, and what they return. The fake logs its steps as strings in one
 * list, so a whole sequence is checked with a single comparison. For video, a
 * CaptureDeviceRotation built on a fixed angle is passed along and checked for the device it
 * follows and the angles it reports. The remaining tests cover finding optional capabilities from
 * a base pointer and equality of device values.
 */
#include "models/capture/CaptureDeviceRotation.h"
#include "models/capture/RecordingFrameworkModel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kestrin {
namespace {

// A source that records the contract's calls in order.
class FakeSource : public RecordingFrameworkModel {
public:
    // Drives both switch answers: replaceOnSwitch returns the opposite, so exactly one of the two
    // is true.
    bool enable = true;
    // Both lookups return this whatever id is asked for; empty stands for a device that is not
    // found.
    std::optional<RecordingFrameworkDevice> found;
    // When set, both update methods log their call first and then return this error, so a refused
    // update still appears in the log.
    std::optional<CaptureDeviceError> refuse;
    // Audio and video steps share this list and mostly the same words, so a test clears it before
    // checking another selection on the same source.
    QStringList calls;

    bool enableOnSwitch() const override { return enable; }
    bool replaceOnSwitch() const override { return !enable; }
    bool hasActiveAudioDevice() const override { return false; }
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& s) const override {
        // The lookup is const in the contract, so logging has to cast that away. This is defined
        // behaviour only while the source object itself is not declared const.
        const_cast<FakeSource*>(this)->calls << QStringLiteral("lookup ") + s.uniqueId;
        return found;
    }
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& s) const override {
        const_cast<FakeSource*>(this)->calls << QStringLiteral("lookup ") + s.uniqueId;
        return found;
    }
    CaptureClock videoCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureClock audioCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override {
        // The force flag shows up in the log for video only; the audio version ignores it.
        calls << (force ? QStringLiteral("update forced") : QStringLiteral("update"));
        if (refuse) {
            return *refuse;
        }
        return CaptureVideoDeviceUpdate{device, format, QString()};
    }
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool) override {
        calls << QStringLiteral("update");
        if (refuse) {
            return *refuse;
        }
        return CaptureAudioDeviceUpdate{device, request.format, request.options};
    }
    void configureVideoCapture() override { calls << QStringLiteral("configure"); }
    void configureAudioCapture() override { calls << QStringLiteral("configure"); }
    void deselectVideoDevice() override { calls << QStringLiteral("deselect"); }
    void deselectAudioDevice() override { calls << QStringLiteral("deselect"); }
};

class ZoomingSource : public FakeSource, public RecordingFrameworkZoom {
public:
    // Caps at 4.0 with no lower bound: 9 becomes 4.0, while 3 stays 3.
    std::optional<double> clampToDeviceRange(double factor, const QString&) const override { return std::min(factor, 4.0); }
    void applyZoom(const QString&) override {}
};

struct Told : CaptureDeviceRotationDelegate {
    std::vector<double> angles;
    void captureRotationAngleDidChange(double angle) override { angles.push_back(angle); }
};

// Each call allocates a new CaptureDevice, so two calls with the same id give distinct objects,
// which ComparesByObject relies on.
RecordingFrameworkDevice camera(const char* id) {
    auto device = std::make_shared<CaptureDevice>();
    device->uniqueID = QString::fromUtf8(id);
    return {std::shared_ptr<const CaptureDevice>(device)};
}

TEST(CaptureContract, VideoSelectionRunsInOrderAndFollowsTheCamera) {
    FakeSource source;
    source.found = camera("usb-1");
    // Declared before rotation, so it is destroyed after it and the delegate pointer stays valid
    // for the rotation's whole life.
    Told told;
    CaptureDeviceRotation rotation(fixedRotationCoordinatorFactory(90));
    rotation.setDelegate(&told);
    const VideoCaptureDevice selection{CaptureFramework::avFoundation, QStringLiteral("usb-1"), false, {}};

    const auto result = applyVideoSelection(source, selection, {{1920, 1080}, std::nullopt}, true, rotation);
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(result));
    // Deselection comes before the lookup, the true argument arrives as a forced update, and
    // configure runs last because enable is true.
    EXPECT_EQ(source.calls, (QStringList{"deselect", "lookup usb-1", "update forced", "configure"}));
    EXPECT_EQ(rotation.device(), QStringLiteral("usb-1"));
    EXPECT_EQ(told.angles, std::vector<double>{90});

    // An NDI sender resets the rotation, and a source that does not enable on switch is not configured.
    source.calls.clear();
    source.enable = false;
    source.found = RecordingFrameworkDevice{NDISource{QStringLiteral("n"), QStringLiteral("Studio (Cam)"), 2}};
    applyVideoSelection(source, selection, {}, false, rotation);
    // The lookup still names usb-1 because the log holds the requested id, not the device found.
    EXPECT_EQ(source.calls, (QStringList{"deselect", "lookup usb-1", "update"}));
    EXPECT_FALSE(rotation.isFollowing());
    EXPECT_EQ(told.angles.back(), 0);
}

TEST(CaptureContract, FailuresAreValuesAndChangeNothingAfterThem) {
    FakeSource source;
    CaptureDeviceRotation rotation(fixedRotationCoordinatorFactory(0));
    const VideoCaptureDevice selection{CaptureFramework::avFoundation, QStringLiteral("gone"), false, {}};
    auto result = applyVideoSelection(source, selection, {}, false, rotation);
    EXPECT_EQ(std::get<CaptureDeviceError>(result), CaptureDeviceError::failedToChangeDevice);
    // An empty lookup ends the sequence before update, but the deselection has already happened by
    // then.
    EXPECT_EQ(source.calls, (QStringList{"deselect", "lookup gone"}));

    source.calls.clear();
    source.found = camera("usb-1");
    source.refuse = CaptureDeviceError::deviceAlreadySelected;
    result = applyVideoSelection(source, selection, {}, false, rotation);
    EXPECT_EQ(std::get<CaptureDeviceError>(result), CaptureDeviceError::deviceAlreadySelected);
    // The refusal stops configure even though enable is still true.
    EXPECT_EQ(source.calls, (QStringList{"deselect", "lookup gone", "update"}));
    EXPECT_FALSE(rotation.isFollowing());

    source.calls.clear();
    const AudioCaptureDevice mic{CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}};
    // The refusal set above still applies, so audio reports the same error after the same three
    // steps.
    const auto audio = applyAudioSelection(source, mic, {}, false);
    EXPECT_EQ(std::get<CaptureDeviceError>(audio), CaptureDeviceError::deviceAlreadySelected);
    EXPECT_EQ(source.calls, (QStringList{"deselect", "lookup mic", "update"}));
}

TEST(CaptureContract, AudioSelectionConfiguresOnlyWhenTheSourceAsks) {
    // A new source on each pass starts with an empty log, so a configure entry can only come from
    // that pass.
    for (const bool enable : {true, false}) {
        FakeSource source;
        source.enable = enable;
        source.found = camera("mic");
        const AudioDeviceRequest request{AudioFormat{{48000}, {24, false}}, RecordingAudioCodec::linearPCM, std::nullopt};
        const auto result = applyAudioSelection(source, {CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}},
                                                request, false);
        // Stops the test here on an error result, since the std::get below would throw on the
        // wrong alternative.
        ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(result));
        EXPECT_EQ(std::get<CaptureAudioDeviceUpdate>(result).format, request.format);
        EXPECT_EQ(source.calls.contains(QStringLiteral("configure")), enable);
    }
}

TEST(CaptureContract, CapabilitiesAreFoundAtRunTime) {
    ZoomingSource zooming;
    FakeSource plain;
    // Held as base pointers, so the static type does not reveal which source supports zoom.
    RecordingFrameworkModel* sources[] = {&zooming, &plain};
    // Must be an assertion that ends the test, because the next line dereferences the same lookup.
    ASSERT_NE(capability<RecordingFrameworkZoom>(sources[0]), nullptr);
    EXPECT_EQ(capability<RecordingFrameworkZoom>(sources[0])->clampToDeviceRange(9, {}), 4.0);
    EXPECT_EQ(capability<RecordingFrameworkZoom>(sources[1]), nullptr);
    EXPECT_EQ(capability<RecordingFrameworkExposure>(sources[0]), nullptr);
    EXPECT_EQ(capability<RecordingFrameworkChannels>(nullptr), nullptr);
}

TEST(RecordingFrameworkDevice, ComparesByObject) {
    const auto a = camera("x");
    const auto b = camera("x");
    EXPECT_EQ(a, a);
    EXPECT_NE(a, b); // another object for the same id
    EXPECT_EQ(a.avFoundation()->uniqueID, QStringLiteral("x"));
    EXPECT_EQ(a.ndi(), nullptr);
    const RecordingFrameworkDevice sender{NDISource{QStringLiteral("u"), QStringLiteral("n"), std::nullopt}};
    // Unlike the cameras above, two separately built NDI devices with the same fields are equal.
    EXPECT_EQ(sender, (RecordingFrameworkDevice{NDISource{QStringLiteral("u"), QStringLiteral("n"), std::nullopt}}));
    EXPECT_EQ(sender.deckLink(), nullptr);
}

} // namespace
} // namespace kestrin
