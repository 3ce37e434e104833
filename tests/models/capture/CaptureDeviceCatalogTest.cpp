/*
 * Checks how V4L2 descriptions and PulseAudio sources become capture devices with formats, and how
 * those formats are marked as preferred for recording. The first two tests feed hand-made
 * descriptions to the conversion functions and need no hardware. The last one asks the real system
 * catalog, so it depends on the test sound server and changes an environment variable of the
 * process, which it puts back at the end.
 */
#include "models/capture/CaptureDeviceCatalog.h"

#include "models/capture/AVFDeviceFormats.h"
#include "platform/SyntheticCamera.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <linux/videodev2.h>

#include <QtGlobal>

namespace kestrin {
namespace {

TEST(CaptureDeviceCatalogTest, V4L2FormatsBecomeCaptureFormatsAndTheBestSubtypeIsPreferred) {
    V4L2DeviceDescription description;
    description.card = "Desk Cam";
    // The fractions are frame intervals in seconds, shortest first, so 1001/30000 reads as 29.97
    // fps and 1/25 as 25 fps. Equal ends mean a single fixed rate.
    description.formats = {
        {V4L2_PIX_FMT_YUYV, 1920, 1080, {{{1, 5}, {1, 5}}}},
        {V4L2_PIX_FMT_MJPEG, 1920, 1080, {{{1001, 30000}, {1001, 30000}}, {{1, 25}, {1, 25}}}},
        {V4L2_PIX_FMT_NV12, 1920, 1080, {{{1001, 30000}, {1, 1}}}},
        {V4L2_PIX_FMT_YUYV, 640, 480, {{{1, 30}, {1, 30}}}},
        {V4L2_PIX_FMT_YUYV, 20000, 480, {{{1, 30}, {1, 30}}}}, // beyond any picture the engine takes
    };
    const auto device = captureDeviceFromV4L2("usb-desk-cam", description);
    EXPECT_EQ(device->localizedName, "Desk Cam");
    // Five formats go in and the one 20000 pixels wide is dropped; the others keep their order,
    // which the indexes below rely on.
    ASSERT_EQ(device->formats.size(), 4u);
    EXPECT_EQ(device->formats[1].videoSupportedFrameRateRanges[0].label(), "29.97 fps");
    // The interval from 1001/30000 s to 1 s turns around into a rate range from 1 to 29.97 fps.
    EXPECT_EQ(device->formats[2].videoSupportedFrameRateRanges[0].label(), "1-29.97 fps");

    const auto formats = avfVideoFormats(*device);
    std::vector<std::pair<QString, bool>> seen;
    for (const auto& f : formats)
        seen.emplace_back(fourCharCodeText(f.format.mediaSubtype), f.isPreferred);
    // The preference is decided per picture size. At 1920x1080 '420v' wins over 'yuvs' and 'dmb1',
    // while at 640x480 'yuvs' is the only choice and so is preferred.
    const std::vector<std::pair<QString, bool>> expected = {
        {"'yuvs'", false}, {"'dmb1'", false}, {"'420v'", true}, {"'yuvs'", true}};
    EXPECT_EQ(seen, expected);
}

TEST(CaptureDeviceCatalogTest, ASourceOffersItsOwnFormatFirstThenTheStandardRatesBelowIt) {
    struct Case {
        std::uint32_t rate;
        // A set compares the rates without their order; that the source's own rate comes first is
        // checked separately on formats[0].
        std::set<double> offered;
        double preferredForAAC;
        double preferredForLinearPCM;
    };
    const Case cases[] = {
        // A codec that takes the source's own rate keeps it.
        {44100, {44100, 16000, 24000, 32000}, 44100, 44100},
        {48000, {48000, 16000, 24000, 32000, 44100}, 48000, 48000},
        // Converted down to a rate the codec prefers.
        {96000, {96000, 16000, 24000, 32000, 44100, 48000, 88200}, 48000, 96000},
        {192000, {192000, 16000, 24000, 32000, 44100, 48000, 88200, 96000, 176400}, 48000, 96000},
        // Slower than every standard rate: its own rate alone, never raised.
        {8000, {8000}, 8000, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        PulseSourceInfo source;
        source.name = "usb_mic";
        source.description = "USB Microphone";
        source.format = {PulseSampleFormat::s24le, c.rate, 2};
        const auto device = captureDeviceFromPulse(source);
        ASSERT_FALSE(device->formats.empty());
        EXPECT_EQ(device->formats[0].audioStreamBasicDescription->sampleRate, c.rate);
        EXPECT_EQ(device->formats[0].audioStreamBasicDescription->bitsPerChannel, 24u);
        // Each rate at the source's own depth and at the narrower 16 bits.
        std::map<std::uint32_t, std::set<double>> ratesByDepth;
        for (const auto& f : device->formats) {
            EXPECT_EQ(f.audioStreamBasicDescription->channelsPerFrame, 2u);
            // insert reports false in second when the rate is already there, so a repeated pair of
            // rate and depth fails here.
            EXPECT_TRUE(ratesByDepth[f.audioStreamBasicDescription->bitsPerChannel]
                            .insert(f.audioStreamBasicDescription->sampleRate)
                            .second)
                << "a format twice";
        }
        // Comparing the whole map also rules out any third depth. A 44100 source, for example,
        // must give four rates at 16 bits and the same four at 24.
        EXPECT_EQ(ratesByDepth, (std::map<std::uint32_t, std::set<double>>{{16, c.offered}, {24, c.offered}}));
        for (const auto& f : avfAudioFormats(*device)) {
            // Each codec has its own preferred rate: for a 192000 source AAC is marked at 48000
            // and linear PCM at 96000.
            if (f.isPreferredForCodecs.count(RecordingAudioCodec::aac)) {
                EXPECT_EQ(f.sampleRate.rawValue, c.preferredForAAC);
            }
            if (f.isPreferredForCodecs.count(RecordingAudioCodec::linearPCM)) {
                EXPECT_EQ(f.sampleRate.rawValue, c.preferredForLinearPCM);
            }
        }
    }
    // A source with rate 0 still gives a device, but one without formats.
    PulseSourceInfo silent;
    silent.format = {PulseSampleFormat::s16le, 0, 2};
    EXPECT_TRUE(captureDeviceFromPulse(silent)->formats.empty());
}

TEST(CaptureDeviceCatalogTest, TheSystemListsTheSyntheticCameraAndTheSourcesAndKeepsUnchangedObjects) {
    ASSERT_NE(std::getenv("KESTRIN_TEST_PULSE_DIR"), nullptr) << "the test sound server is not running";
    const QByteArray saved = qgetenv(SyntheticCamera::environmentVariable);
    // Remembered apart from the value, because an empty result of qgetenv does not tell an unset
    // variable from an empty one.
    const bool wasSet = qEnvironmentVariableIsSet(SyntheticCamera::environmentVariable);
    qputenv(SyntheticCamera::environmentVariable, "testsrc2=size=1280x720:rate=25,format=nv12");

    SystemCaptureDeviceCatalog catalog;
    const auto video = catalog.videoDevices();
    const auto synthetic = std::find_if(video.begin(), video.end(),
                                        [](const auto& d) { return d->localizedName == "Synthetic camera"; });
    ASSERT_NE(synthetic, video.end());
    const auto again = catalog.videoDevices();
    // Compares shared pointers, so the second listing has to return the very same object and not
    // an equal copy.
    EXPECT_EQ(std::find(again.begin(), again.end(), *synthetic) != again.end(), true);

    const auto audio = catalog.audioDevices();
    // Gives a null pointer for an unknown ID. Comparing two results compares object identity,
    // which the check for the kept microphone uses.
    auto find = [&](const std::vector<std::shared_ptr<const CaptureDevice>>& list, const QString& id) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d->uniqueID == id; });
        return it == list.end() ? nullptr : *it;
    };
    const auto mic = find(audio, "kestrin_48k_1ch");
    ASSERT_NE(mic, nullptr);
    // A monitor source carries what a sink plays, not a microphone, and must not be listed.
    EXPECT_EQ(find(audio, "kestrin_null.monitor"), nullptr);
    EXPECT_EQ(find(catalog.audioDevices(), "kestrin_48k_1ch"), mic);

    // The same catalog object is asked again, so the variable has to be looked at on each listing
    // and not just at construction.
    qunsetenv(SyntheticCamera::environmentVariable);
    const auto without = catalog.videoDevices();
    EXPECT_EQ(std::count_if(without.begin(), without.end(),
                            [](const auto& d) { return d->localizedName == "Synthetic camera"; }),
              0);
    if (wasSet)
        qputenv(SyntheticCamera::environmentVariable, saved);
}

} // namespace
} // namespace kestrin
