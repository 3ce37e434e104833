// The audio buffer steps and their fault report, fed buffers made in memory.
#include "models/recording/RecordingAudioSteps.h"

#include "foundation/AllocatorSettings.h"
#include "models/recording/RecordingIntake.h"
#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ResidentMemory.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::TestCaptureSource;

// How many application log lines hold the text; lines already there count too,
// so tests compare before and after.
std::size_t linesWith(const std::string& text) {
    std::size_t count = 0;
    for (const auto& line : test::appLines()) {
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

AudioChannelRendering renderingOf(std::vector<int> map, std::vector<float> gains) {
    AudioChannelRendering rendering;
    rendering.map.positions = std::move(map);
    rendering.channelCount = static_cast<std::int64_t>(gains.size());
    rendering.gains = std::move(gains);
    return rendering;
}

// A buffer whose format names no linear PCM: every step refuses it.
AudioSampleBufferRef compressed(double sampleRate) {
    auto buffer = std::make_shared<AudioSampleBuffer>(*TestCaptureSource::audio(256, 2, sampleRate, MediaTime{1, 1000}));
    buffer->format->formatID = 0x61616320; // 'aac '
    return buffer;
}

class RecordingAudioStepsTest : public test::TempFolder {
protected:
    RecordingAudioSteps::Events events() {
        RecordingAudioSteps::Events e;
        e.audioNotRecorded = [this](const QString& reason) { reasons.push_back(reason); };
        return e;
    }
    std::shared_ptr<MovieWriter> writer(int channels, int audioQueueDepth = MovieWriterSettings{}.audioQueueDepth) {
        auto file = createUniqueFile(QString::fromStdString(folder().string()), QStringLiteral("Take"),
                                     QStringLiteral("mov"));
        if (!file) return nullptr;
        MovieWriterSettings settings;
        settings.videoCodec = RecordingVideoCodec::proRes422Proxy;
        settings.width = 320;
        settings.height = 240;
        settings.pixelFormat = writerPixelFormat(settings.videoCodec);
        settings.frameRateNumerator = 30;
        settings.frameRateDenominator = 1;
        settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::linearPCM, 48000, channels, 16};
        settings.audioQueueDepth = audioQueueDepth;
        return MovieWriter::make(*file, std::move(settings));
    }
    void pumpMain() { test::spinFor(50ms); }

    std::shared_ptr<int> context = std::make_shared<int>(0);
    std::shared_ptr<RecordingSharedState> state = std::make_shared<RecordingSharedState>();
    std::vector<QString> reasons;
    RecordingAudioSteps steps{state, nullptr, events(), context};
};

TEST_F(RecordingAudioStepsTest, LevelsFollowTheGainsAndMarkTheRecordedChannels) {
    const auto buffer = TestCaptureSource::audio(4800, 3, 48000, MediaTime{1, 1000}, 440);
    // Channel 2 recorded first, channel 0 second, channel 1 not recorded; channel 2 at half volume.
    const auto rendering = renderingOf({2, 0}, {1.0f, 1.0f, 0.5f});
    const auto levels = steps.audioChannelLevels(*buffer, *buffer->format, rendering);
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 3u);
    EXPECT_TRUE((*levels)[0].recorded);
    EXPECT_FALSE((*levels)[1].recorded);
    EXPECT_TRUE((*levels)[2].recorded);
    EXPECT_FLOAT_EQ((*levels)[2].volume, 0.5f);
    EXPECT_NEAR((*levels)[0].level, (*levels)[1].level, 0.01);
    EXPECT_NEAR((*levels)[0].level - (*levels)[2].level, 6.02, 0.05);

    // Before any rendering there is nothing to meter against.
    EXPECT_FALSE(steps.audioChannelLevels(*buffer, *buffer->format, AudioChannelRendering{}));
}

TEST_F(RecordingAudioStepsTest, AChannelCountThatMissesTheGainsLogsOnceAtTheHundredthBuffer) {
    const std::string text = "Channel volume is not being applied to audio: 2 volumes for 4 channels";
    const auto buffer = TestCaptureSource::audio(64, 4, 48000, MediaTime{1, 1000});
    const auto rendering = renderingOf({0, 1}, {1.0f, 1.0f});
    const auto before = linesWith(text);
    for (int i = 0; i < 99; ++i) steps.audioChannelLevels(*buffer, *buffer->format, rendering);
    EXPECT_EQ(linesWith(text), before);
    steps.audioChannelLevels(*buffer, *buffer->format, rendering);
    EXPECT_EQ(linesWith(text), before + 1);
    for (int i = 0; i < 150; ++i) steps.audioChannelLevels(*buffer, *buffer->format, rendering);
    EXPECT_EQ(linesWith(text), before + 1);
    EXPECT_EQ(steps.faultReport().unappliedVolumeBuffers, 250);

    // Once reset, another run of 100 logs again.
    steps.modifyFaultReport([](AudioFaultReport& report) { report.unappliedVolumeBuffers = 0; });
    for (int i = 0; i < 100; ++i) steps.audioChannelLevels(*buffer, *buffer->format, rendering);
    EXPECT_EQ(linesWith(text), before + 2);
}

TEST_F(RecordingAudioStepsTest, AnUnsupportedFormatIsLoggedOnceUntilAnotherComesBetween) {
    const std::string text = "cannot be processed per channel (";
    const auto first = compressed(48000);
    const auto second = compressed(44100);
    const auto rendering = renderingOf({0, 1}, {1.0f, 1.0f});
    const auto before = linesWith(text);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(steps.audioChannelLevels(*first, *first->format, rendering));
    EXPECT_EQ(linesWith(text), before + 1);
    steps.audioChannelLevels(*second, *second->format, rendering);
    EXPECT_EQ(linesWith(text), before + 2);
    steps.audioChannelLevels(*first, *first->format, rendering);
    EXPECT_EQ(linesWith(text), before + 3);
    ASSERT_TRUE(steps.faultReport().unsupportedFormat);
    EXPECT_EQ(steps.faultReport().unsupportedFormat->sampleRate, 48000);
}

TEST_F(RecordingAudioStepsTest, UnreadableSamplesAreLoggedOncePerStatus) {
    const std::string text = "Audio samples could not be read (-50)";
    auto buffer = std::make_shared<AudioSampleBuffer>(*TestCaptureSource::audio(64, 2, 48000, MediaTime{1, 1000}));
    buffer->bufferListStatus = -50;
    const auto rendering = renderingOf({0, 1}, {1.0f, 1.0f});
    const auto before = linesWith(text);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(steps.audioChannelLevels(*buffer, *buffer->format, rendering));
    EXPECT_EQ(linesWith(text), before + 1);
    EXPECT_EQ(steps.faultReport().unreadableBufferListStatus, -50);
}

TEST_F(RecordingAudioStepsTest, OnlyAHundredFailedMappingsInARowReportTheAudioAsNotRecorded) {
    const auto movie = writer(2);
    ASSERT_TRUE(movie);
    const auto buffer = TestCaptureSource::audio(64, 2, 48000, MediaTime{1, 1000});
    // Channel 3 is not delivered by a stereo source.
    const auto broken = renderingOf({0, 3}, {1.0f, 1.0f});
    const auto working = renderingOf({1, 0}, {1.0f, 1.0f});
    for (int i = 0; i < 99; ++i) EXPECT_EQ(steps.renderAudioForWriter(buffer, broken, movie.get()), nullptr);
    EXPECT_NE(steps.renderAudioForWriter(buffer, working, movie.get()), nullptr);
    EXPECT_EQ(steps.faultReport().unrenderedBuffers, 0);
    for (int i = 0; i < 99; ++i) steps.renderAudioForWriter(buffer, broken, movie.get());
    pumpMain();
    EXPECT_TRUE(reasons.empty());

    steps.renderAudioForWriter(buffer, broken, movie.get());
    for (int i = 0; i < 150; ++i) steps.renderAudioForWriter(buffer, broken, movie.get());
    pumpMain();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], (AudioSampleLayout::LayoutError{AudioSampleLayout::LayoutError::Kind::mappedChannelNotDelivered,
                                                          3, 2}
                               .message()));
}

TEST_F(RecordingAudioStepsTest, TheMappedCopyHoldsTheChosenChannelsInOrderWithTheirGains) {
    const auto movie = writer(2);
    ASSERT_TRUE(movie);
    const auto buffer = TestCaptureSource::audio(32, 3, 48000, MediaTime{1, 1000}, 440);
    const auto mapped = steps.renderAudioForWriter(buffer, renderingOf({2, 0}, {1.0f, 1.0f, 0.5f}), movie.get());
    ASSERT_TRUE(mapped && mapped->format);
    EXPECT_EQ(mapped->format->channelsPerFrame, 2u);
    EXPECT_EQ(mapped->sampleCount, 32);
    const auto sample = [](const AudioSampleBuffer& b, int frame, int channel, int channels) {
        std::int16_t value = 0;
        std::memcpy(&value, b.buffers[0].data() + (frame * channels + channel) * 2, 2);
        return value;
    };
    for (int frame = 0; frame < 32; ++frame) {
        const auto original = sample(*buffer, frame, 2, 3);
        EXPECT_NEAR(sample(*mapped, frame, 0, 2), original * 0.5, 1.0) << frame;
        EXPECT_EQ(sample(*mapped, frame, 1, 2), sample(*buffer, frame, 0, 3)) << frame;
    }

    // Without a writer, or a writer without an audio track, nothing is made and nothing is counted.
    EXPECT_EQ(steps.renderAudioForWriter(buffer, renderingOf({9}, {1.0f}), nullptr), nullptr);
    EXPECT_EQ(steps.faultReport().unrenderedBuffers, 0);
}

TEST_F(RecordingAudioStepsTest, ARepeatedAppendErrorIsLoggedOnceWithTheRecordersText) {
    const std::string prefix = "Appending an audio sample buffer failed due to error ";
    const auto count = prefix + "Invalid buffer count.";
    const auto media = prefix + "Invalid media type.";
    const auto movie = writer(2);
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->start(hostClockNow(), [](const QString&) {}), std::nullopt);
    auto untimed = std::make_shared<AudioSampleBuffer>(*TestCaptureSource::audio(64, 2, 48000, hostClockNow()));
    untimed->timing.clear();
    auto unformatted = std::make_shared<AudioSampleBuffer>(*untimed);
    unformatted->format.reset();
    const auto countBefore = linesWith(count);
    const auto mediaBefore = linesWith(media);

    EXPECT_EQ(steps.appendAudioToWriter(movie, untimed, std::nullopt), MovieWriterAppendError::invalidBufferCount);
    steps.appendAudioToWriter(movie, untimed, std::nullopt);
    EXPECT_EQ(linesWith(count), countBefore + 1);
    steps.appendAudioToWriter(movie, unformatted, std::nullopt);
    EXPECT_EQ(linesWith(media), mediaBefore + 1);
    steps.appendAudioToWriter(movie, untimed, std::nullopt);
    EXPECT_EQ(linesWith(count), countBefore + 2);
    EXPECT_EQ(steps.recorderError(), MovieWriterAppendError::invalidBufferCount);
    movie->stopRecording();
}

// An encoder that cannot take the sound in time loses it like any other
// failed append: logged once and kept as the recorder's error.
TEST_F(RecordingAudioStepsTest, AnEncoderTooBusyForTheSoundIsLoggedOnceAndKept) {
    const auto busy = std::string("Appending an audio sample buffer failed due to error ") +
                      description(MovieWriterAppendError::encoderBusy).toStdString();
    // Room for one buffer: sound handed over faster than the encoder drains it.
    const auto movie = writer(2, 1);
    ASSERT_TRUE(movie);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    const auto before = linesWith(busy);
    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (int i = 0; refused < 3 && std::chrono::steady_clock::now() < deadline; ++i) {
        const auto buffer =
            TestCaptureSource::audio(48, 2, 48000, TestCaptureSource::at(start.value, i * 0.001), 1000, i * 48);
        if (steps.appendAudioToWriter(movie, buffer, std::nullopt) == MovieWriterAppendError::encoderBusy) ++refused;
    }
    ASSERT_EQ(refused, 3) << "the encoder always kept up";
    EXPECT_EQ(steps.recorderError(), MovieWriterAppendError::encoderBusy);
    EXPECT_EQ(linesWith(busy), before + 1);
    movie->stopRecording();
}

TEST_F(RecordingAudioStepsTest, TheRecordedFileReportsItsAudioTracksOrTheirAbsence) {
    const auto movie = [this](const char* name, std::vector<std::string> audio) {
        const std::string path = (folder() / name).string();
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10"};
        args.insert(args.end(), audio.begin(), audio.end());
        for (const char* arg : {"-t", "0.5", "-c:v", "mpeg4", "-y"}) args.emplace_back(arg);
        args.push_back(path);
        EXPECT_EQ(test::runProgram(args).exitCode, 0) << name;
        return QString::fromStdString(path);
    };
    const auto withAudio = movie("with.mov", {"-f", "lavfi", "-i", "sine=sample_rate=44100", "-ac", "2", "-c:a",
                                              "pcm_s16le", "-map", "0:v", "-map", "1:a"});
    const auto silent = movie("silent.mov", {});
    // The layout is named as the input format line names it.
    const std::string formatLine = "Recorded file audio format: codec lpcm, 2 channels, 44100.0 Hz, channel layout Stereo";
    const auto surround = movie("surround.mov", {"-f", "lavfi", "-i", "anullsrc=channel_layout=5.1:sample_rate=48000",
                                                 "-c:a", "pcm_s24le", "-map", "0:v", "-map", "1:a"});
    const std::string surroundLine =
        "Recorded file audio format: codec lpcm, 6 channels, 48000.0 Hz, channel layout AAC 5.1";
    const std::string missing = "Recorded file contains no audio track but audio was enabled";
    const std::string failed = "Inspecting the audio format of the recorded file failed due to error ";

    auto before = linesWith(formatLine);
    inspectRecordedAudio(withAudio, true);
    EXPECT_EQ(linesWith(formatLine), before + 1);
    before = linesWith(surroundLine);
    inspectRecordedAudio(surround, true);
    EXPECT_EQ(linesWith(surroundLine), before + 1);

    before = linesWith(missing);
    inspectRecordedAudio(silent, false);
    EXPECT_EQ(linesWith(missing), before);
    inspectRecordedAudio(silent, true);
    EXPECT_EQ(linesWith(missing), before + 1);

    before = linesWith(failed);
    inspectRecordedAudio(QString::fromStdString((folder() / "absent.mov").string()), true);
    EXPECT_EQ(linesWith(failed), before + 1);
}

// Logging a take's sound must leave nothing resident into the next take, as
// decoding its pictures to read its streams did.
TEST_F(RecordingAudioStepsTest, InspectingATakeLeavesNothingItFreedResident) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds bring their own allocator";
    settleAllocator(); // as the program does
    const std::string path = (folder() / "take.mov").string();
    ASSERT_EQ(test::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30", "-f",
                                "lavfi", "-i", "sine=sample_rate=48000", "-t", "1", "-c:v", "libx264", "-preset",
                                "ultrafast", "-c:a", "aac", "-y", path})
                  .exitCode,
              0);
    std::int64_t rise = 0;
    // On a thread of its own, as on the writer's queue.
    std::thread([&] {
        const std::int64_t before = test::residentAnonymousBytes();
        inspectRecordedAudio(QString::fromStdString(path), true);
        rise = test::residentAnonymousBytes() - before;
    }).join();
    EXPECT_LE(rise, 3 << 19) << "bytes freed by the inspection stayed resident";
}

} // namespace
} // namespace kestrin
