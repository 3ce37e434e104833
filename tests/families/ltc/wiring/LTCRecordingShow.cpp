/*
 * Runs the application on a sound-server source that carries timecode, and reads timecode back out
 * of a recorded movie. Starting a show fills the fixture's members from the source up to the
 * coordinator, with the recording and the LTC connection both set to that one source; stopping
 * takes the coordinator down before the source it listens to. Reading a movie back needs no
 * running show, only its path, ffprobe and ffmpeg.
 */
#include "families/ltc/wiring/LTCRecordingShow.h"

#include "families/ltc/model/LTCTestSupport.h"

#include "support/ChildProcess.h"
#include "support/GrantedAccess.h"
#include "support/MovieSound.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace kestrin::test {

using namespace std::chrono_literals;

namespace {

using test::GrantedAccess;

} // namespace

std::string positionText(const TimecodePosition& p) {
    return fmt::format("{:02}:{:02}:{:02}.{:02}", p.h, p.m, p.s, p.f);
}

// Asks ffprobe for the track's rate, channel count and start, has ffmpeg decode it to 16-bit
// samples and runs one channel, counted from 0, through libltc. The result is empty when the probe
// gives too little or the channel does not exist.
std::vector<SoundTimecodeFrame> movieSoundTimecode(const QString& movie, int channel, double fps) {
    const auto probed = runProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                    "stream=sample_rate,channels,start_time", "-of", "default=nw=1:nk=1",
                                    movie.toStdString()});
    const auto fields = numbersPerLine(probed.output);
    if (fields.size() < 3) return {};
    const double rate = fields[0];
    const int channels = int(fields[1]);
    const double start = fields[2];
    if (rate <= 0 || channel >= channels) return {};
    const auto raw = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", movie.toStdString(), "-map", "0:a:0",
                                 "-f", "s16le", "-acodec", "pcm_s16le", "-"},
                                120s)
                         .output;
    const auto* interleaved = reinterpret_cast<const std::int16_t*>(raw.data());
    const std::size_t count = raw.size() / sizeof(std::int16_t) / std::size_t(channels);
    std::vector<short> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = interleaved[i * std::size_t(channels) + std::size_t(channel)];

    std::vector<SoundTimecodeFrame> frames;
    ::LTCDecoder* decoder = ltc_decoder_create(int(std::lround(rate / fps)), 64);
    // At 48000 Hz and 25 fps a timecode frame spans 1920 samples, more than a chunk, so emptying
    // the decoder after each write keeps its queue of 64 from filling up.
    constexpr std::size_t chunk = 1024;
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        ltc_decoder_write_s16(decoder, samples.data() + at, std::min(chunk, samples.size() - at), ltc_off_t(at));
        LTCFrameExt frame;
        while (ltc_decoder_read(decoder, &frame) > 0) {
            SMPTETimecode time;
            ltc_frame_to_time(&time, &frame.ltc, 0);
            // off_end is the frame's last sample, so the frame is over one sample later: with
            // off_end 1919 at 48000 Hz and a start of 0, at 0.04 s.
            frames.push_back({{time.hours, time.mins, time.secs, time.frame}, start + double(frame.off_end + 1) / rate});
        }
    }
    ltc_decoder_free(decoder);
    return frames;
}

void LTCRecordingTest::TearDown() {
    stopShow();
    EndToEndHomeTest::TearDown();
}

// Calls arrange once the connection is set up but before the coordinator starts, so its settings
// hold from the start. Assertions return only from here: callers check HasFatalFailure() before
// going on.
void LTCRecordingTest::startShow(std::vector<double> timecode, bool observedByActions,
                                 const std::function<void(PortableSettings&)>& arrange) {
    source = std::make_unique<OwnPipeSource>("kestrin_ltc_show", "s16le", ltcSampleRate, 2);
    ASSERT_TRUE(source->loaded()) << "no sound server (scripts/test-services starts one)";
    microphone = {CaptureFramework::avFoundation, QString::fromStdString(source->name()), false, {}};
    auto samples = std::make_shared<std::vector<double>>(std::move(timecode));
    feed = std::make_unique<PacedPipeFeed>(source->name(), 2, ltcSampleRate, [samples](std::int64_t frame, int channel) {
        // The first channel carries a plain tone, so a connection that read the wrong channel
        // would find no timecode.
        if (channel == 0) return 0.3 * std::sin(double(frame) * 0.13);
        const auto i = static_cast<std::size_t>(frame);
        return i < samples->size() ? (*samples)[i] : 0.0;
    });
    ASSERT_TRUE(feed->isOpen());

    deviceSettings = std::make_unique<DeviceSettings>();
    deviceSettings->setAudioCaptureDevice(microphone);
    coordinator = std::make_unique<AppCoordinator>();
    coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator->setDeviceSettings(deviceSettings.get());
    auto& document = *coordinator->portableSettings();
    Recording recordingSettings = document.recording();
    // Linear PCM keeps every sample's place, so the sound's timecode is read back to the sample.
    recordingSettings.audioCodec = RecordingAudioCodec::linearPCM;
    recordingSettings.audioFormat.reset();
    document.setRecording(recordingSettings);

    connection = std::dynamic_pointer_cast<LTCConnection>(document.addConnection(ConnectionKind::linearTimecode));
    ASSERT_TRUE(connection);
    connection->setAudioCaptureDevice(microphone);
    connection->setAudioChannel(2);
    connection->setTimecodeActionsObserved(observedByActions);
    connection->setEnabled(true);
    if (arrange) arrange(document);

    coordinator->start(false);
    // The recording takes up its source some time after the start; returning earlier would let a
    // test run before any sound comes in.
    ASSERT_TRUE(spinUntil(
        [&] {
            return recording().screenMirror().audioCaptureDevice().uniqueId == microphone.uniqueId &&
                   !recording().stateSnapshot().audioSwitching && recording().intake().audioInput();
        },
        10s))
        << "the recording does not take the timecode source";
    ASSERT_TRUE(handler());
}

// The coordinator goes first, while the source it reads and the device settings it points to still
// exist, then the feed before its source. A show that started only partly, or was already stopped,
// can be stopped too.
void LTCRecordingTest::stopShow() {
    if (coordinator) coordinator->stop(true);
    spinFor(20ms);
    coordinator.reset();
    feed.reset();
    source.reset();
}

// Looked up afresh on each call; null without a coordinator or unless there is exactly one
// linear-timecode handler.
std::shared_ptr<LTCConnectionHandler> LTCRecordingTest::handler() const {
    if (!coordinator) return nullptr;
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::linearTimecode);
    return handlers.size() == 1 ? std::dynamic_pointer_cast<LTCConnectionHandler>(handlers.front()) : nullptr;
}

} // namespace kestrin::test
