#include "models/recording/MovieWriter.h"

#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MovieSound.h"
#include "support/SmallDisk.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace movie_writer_test {
namespace {

using test::TestCaptureSource;

nlohmann::json probe(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                                          path.toStdString()});
    if (result.exitCode != 0) return {};
    return nlohmann::json::parse(result.output, nullptr, false);
}

const nlohmann::json* stream(const nlohmann::json& info, const std::string& type) {
    if (!info.contains("streams")) return nullptr;
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") == type) return &s;
    }
    return nullptr;
}

std::vector<double> packetTimes(const QString& path, const char* streams) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", streams, "-show_entries",
                                          "packet=pts_time", "-of", "csv=p=0", path.toStdString()});
    std::vector<double> times;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) times.push_back(QByteArray::fromStdString(line).toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The text of the movie's QuickTime description item (©des), read from the
// file's own bytes; empty when there is none.
std::string quickTimeDescription(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const int at = bytes.indexOf(QByteArray("\xa9" "des"));
    if (at < 0 || at + 8 > bytes.size()) return {};
    const auto length = (static_cast<std::uint8_t>(bytes[at + 4]) << 8) | static_cast<std::uint8_t>(bytes[at + 5]);
    return bytes.mid(at + 8, length).toStdString();
}

double number(const nlohmann::json& s, const char* key) {
    if (!s.contains(key)) return -1;
    return QByteArray::fromStdString(s[key].get<std::string>()).toDouble();
}

class MovieWriterTest : public test::TempFolder {
protected:
    QString folderPath() const { return QString::fromStdString(folder().string()); }

    std::shared_ptr<MovieWriter> writer(MovieWriterSettings settings, const QString& name = QStringLiteral("Take")) {
        auto file = createUniqueFile(folderPath(), name, QStringLiteral("mov"));
        if (!file) return nullptr;
        return MovieWriter::make(*file, std::move(settings));
    }

    static MovieWriterSettings small(RecordingVideoCodec codec) {
        MovieWriterSettings settings;
        settings.videoCodec = codec;
        settings.width = 320;
        settings.height = 240;
        settings.pixelFormat = writerPixelFormat(codec);
        settings.frameRateNumerator = 30;
        settings.frameRateDenominator = 1;
        // The tests feed faster than a camera; the encoder may not drop for it.
        settings.videoQueueDepth = 1000;
        settings.audioQueueDepth = 1000;
        // Nor may the stop cut off what such a feed left queued.
        settings.stopDeadline = std::chrono::seconds(60);
        return settings;
    }

    // Frames at 30 fps and audio in 1024-sample buffers, from firstVideo
    // seconds after the start for the video and from the start for audio.
    static void feed(MovieWriter& writer, std::int64_t start, double seconds, double firstVideo = 0) {
        const auto& settings = writer.settings();
        const auto picture =
            TestCaptureSource::frame(settings.width, settings.height, settings.pixelFormat, {120, 100, 160});
        const int frames = static_cast<int>(std::lround((seconds - firstVideo) * 30));
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(writer.appendVideo(picture, TestCaptureSource::at(start, firstVideo + i / 30.0)), std::nullopt);
            // The encoder thread keeps up; give it room as a camera would.
            if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (const auto& audio = settings.audio) {
            const int bits = audio->pcmBits == 24 ? 24 : 16;
            for (std::int64_t sample = 0; sample < static_cast<std::int64_t>(seconds * audio->sampleRate);
                 sample += 1024) {
                const auto buffer = TestCaptureSource::audio(1024, audio->channels, audio->sampleRate,
                                                             TestCaptureSource::at(start, sample / double(audio->sampleRate)),
                                                             1000, sample, bits);
                ASSERT_EQ(writer.appendAudio(buffer, std::nullopt), std::nullopt);
                if (sample % 8192 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
};

TEST_F(MovieWriterTest, WritesEachCodecWithItsAudio) {
    struct Case {
        const char* name;
        RecordingVideoCodec codec;
        RecordingAudioCodec audio;
        int pcmBits;
        int channels;
        const char* videoCodecName;
        const char* videoTag;
        const char* audioCodecName;
        const char* profile; // ProRes profile, or empty
    };
    const Case cases[] = {
        {"H.264 with AAC", RecordingVideoCodec::h264, RecordingAudioCodec::aac, 16, 2, "h264", "avc1", "aac", ""},
        {"HEVC tagged hvc1 with 16-bit PCM", RecordingVideoCodec::hevc, RecordingAudioCodec::linearPCM, 16, 1, "hevc",
         "hvc1", "pcm_s16le", ""},
        {"ProRes 422 with 24-bit PCM", RecordingVideoCodec::proRes422, RecordingAudioCodec::linearPCM, 24, 2,
         "prores", "apcn", "pcm_s24le", "Standard"},
        {"ProRes 422 Proxy with AAC", RecordingVideoCodec::proRes422Proxy, RecordingAudioCodec::aac, 16, 2, "prores",
         "apco", "aac", "Proxy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = small(c.codec);
        settings.audio = MovieWriterSettings::Audio{c.audio, 48000, c.channels, c.pcmBits};
        const auto movie = writer(settings, QString::fromLatin1(c.name));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        feed(*movie, start.value, 2.0);
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt) << outcome.error->toStdString();
        EXPECT_EQ(movie->droppedVideoFrames(), 0);

        const auto info = probe(outcome.path);
        const auto* video = stream(info, "video");
        const auto* audio = stream(info, "audio");
        ASSERT_TRUE(video && audio);
        EXPECT_EQ((*video)["codec_name"], c.videoCodecName);
        EXPECT_EQ((*video)["codec_tag_string"], c.videoTag);
        EXPECT_EQ((*video)["width"], 320);
        EXPECT_EQ((*video)["height"], 240);
        EXPECT_EQ((*video)["r_frame_rate"], "30/1");
        if (*c.profile) {
            EXPECT_EQ((*video)["profile"], c.profile);
        }
        EXPECT_NEAR(number(*video, "duration"), 2.0, 1.0 / 30);
        EXPECT_EQ((*audio)["codec_name"], c.audioCodecName);
        EXPECT_EQ((*audio)["sample_rate"], "48000");
        EXPECT_EQ((*audio)["channels"], c.channels);
        // AAC adds its priming and padding to the track.
        EXPECT_NEAR(number(*audio, "duration"), 2.0, c.audio == RecordingAudioCodec::aac ? 0.1 : 0.01);
    }
}

// Integer samples reach the file bit for bit at their own depth: a 32-bit
// sample keeps its lowest bits, which a float on the way would round off.
TEST_F(MovieWriterTest, IntegerSamplesReachTheFileExactly) {
    for (const int bits : {16, 24, 32}) {
        SCOPED_TRACE(::testing::Message() << bits << "-bit");
        auto settings = small(RecordingVideoCodec::proRes422Proxy);
        settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::linearPCM, 48000, 1, bits};
        const auto movie = writer(settings, QStringLiteral("Take %1").arg(bits));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        const auto picture = TestCaptureSource::frame(320, 240, settings.pixelFormat, {120, 100, 160});
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(movie->appendVideo(picture, TestCaptureSource::at(start.value, i / 30.0)), std::nullopt);
        }
        // Every sample has its lowest bit of the depth set, and the full range is used.
        const int bytes = bits / 8;
        std::vector<std::int32_t> sent; // at 32-bit scale, as the file decodes
        std::uint32_t noise = 12345;
        for (std::int64_t first = 0; first < 48000; first += 1024) {
            auto buffer = std::const_pointer_cast<AudioSampleBuffer>(TestCaptureSource::audio(
                1024, 1, 48000, TestCaptureSource::at(start.value, first / 48000.0), 0, first, bits));
            auto& data = buffer->buffers[0];
            for (int f = 0; f < 1024; ++f) {
                noise = noise * 1664525u + 1013904223u;
                const std::uint32_t low = 1u << (32 - bits);
                const std::uint32_t top = (noise & (bits == 32 ? 0xffffffffu : ~(low - 1))) | low;
                sent.push_back(static_cast<std::int32_t>(top));
                const std::uint32_t stored = top >> (32 - bits);
                for (int b = 0; b < bytes; ++b) data[f * bytes + b] = static_cast<std::byte>((stored >> (8 * b)) & 0xff);
            }
            ASSERT_EQ(movie->appendAudio(buffer, std::nullopt), std::nullopt);
        }
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt);
        const auto decoded = test::runProgram({"ffmpeg", "-v", "error", "-i", outcome.path.toStdString(), "-map",
                                               "0:a", "-c:a", "pcm_s32le", "-f", "s32le", "-"});
        ASSERT_EQ(decoded.exitCode, 0);
        std::vector<std::int32_t> read(decoded.output.size() / 4);
        std::memcpy(read.data(), decoded.output.data(), read.size() * 4);
        ASSERT_GE(read.size(), 40000u);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < read.size() && i < sent.size(); ++i) differing += read[i] != sent[i];
        EXPECT_EQ(differing, 0u);
    }
}

// One offset for both tracks: video that starts late starts late in the file,
// rather than being pulled to the start and away from its sound.
TEST_F(MovieWriterTest, LateFirstFrameKeepsItsPlaceAgainstTheAudio) {
    auto settings = small(RecordingVideoCodec::proRes422Proxy);
    settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::linearPCM, 48000, 1, 16};
    const auto movie = writer(settings);
    ASSERT_TRUE(movie);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    feed(*movie, start.value, 3.0, 1.0);
    const auto outcome = movie->stopRecording();
    ASSERT_EQ(outcome.error, std::nullopt);
    // The first frame, captured 1 s in, stands at the start and shows until
    // the second, which keeps its time 1 s and a frame after the first sound;
    // each frame is written once.
    const auto video = packetTimes(outcome.path, "v");
    const auto audio = packetTimes(outcome.path, "a");
    ASSERT_EQ(video.size(), 60u);
    ASSERT_FALSE(audio.empty());
    EXPECT_NEAR(video[0] - audio[0], 0.0, 0.001);
    EXPECT_NEAR(video[1] - audio[0], 1.0 + 1.0 / 30, 0.001);
    EXPECT_NEAR(video[2] - video[1], 1.0 / 30, 0.001);
}

// Each step of the start names what it could not set up; nothing runs after
// a refusal, and a running writer refuses a second start.
TEST_F(MovieWriterTest, StartRefusesWhatItCannotWriteWithItsReason) {
    struct Case {
        const char* name;
        void (*change)(MovieWriterSettings&);
        const char* error;
    };
    const Case cases[] = {
        {"no picture size", [](MovieWriterSettings& s) { s.width = 0; }, "The picture size or frame rate is invalid."},
        {"no frame rate", [](MovieWriterSettings& s) { s.frameRateDenominator = 0; },
         "The picture size or frame rate is invalid."},
        {"no audio channels", [](MovieWriterSettings& s) { s.audio->channels = 0; }, "The audio format is invalid."},
        {"no audio rate", [](MovieWriterSettings& s) { s.audio->sampleRate = 0; }, "The audio format is invalid."},
        {"too many channels", [](MovieWriterSettings& s) { s.audio->channels = 65; }, "The audio format is invalid."},
        {"nine AAC channels", [](MovieWriterSettings& s) { s.audio->channels = 9; }, "AAC takes at most 8 channels."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = small(RecordingVideoCodec::h264);
        settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::aac, 48000, 2, 16};
        c.change(settings);
        const auto movie = writer(settings, QString::fromLatin1(c.name));
        ASSERT_TRUE(movie);
        const auto error = movie->start(hostClockNow(), [](const QString&) {});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->toStdString(), c.error);
        EXPECT_FALSE(movie->startedAt());
        EXPECT_EQ(movie->appendVideo(TestCaptureSource::frame(320, 240, settings.pixelFormat, {0, 0, 0}), hostClockNow()),
                  std::nullopt)
            << "a writer that did not start takes nothing";
        EXPECT_EQ(movie->writtenVideoFrames(), 0);
    }

    const auto movie = writer(small(RecordingVideoCodec::h264), QStringLiteral("Twice"));
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->start(hostClockNow(), [](const QString&) {}), std::nullopt);
    EXPECT_EQ(movie->start(hostClockNow(), [](const QString&) {}), QStringLiteral("The writer has already started."));
    // Stopped before any picture came: no movie is left behind.
    const auto outcome = movie->stopRecording();
    EXPECT_EQ(outcome.error, QStringLiteral("No video frame arrived during the recording; the empty file was removed."));
    EXPECT_TRUE(outcome.removed);
    EXPECT_FALSE(QFileInfo::exists(outcome.path));
}

TEST_F(MovieWriterTest, RefusesFramesThatDoNotFitTheFile) {
    const auto movie = writer(small(RecordingVideoCodec::h264));
    ASSERT_TRUE(movie);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    const auto good = TestCaptureSource::frame(320, 240, PixelFormat::nv12, {});
    struct Case {
        const char* name;
        PixelBufferRef frame;
        MediaTime time;
        std::optional<MovieWriterAppendError> expected;
    };
    const Case cases[] = {
        {"first frame", good, TestCaptureSource::at(start.value, 0.1), std::nullopt},
        {"other size", TestCaptureSource::frame(640, 480, PixelFormat::nv12, {}), TestCaptureSource::at(start.value, 0.2),
         MovieWriterAppendError::formatMismatch},
        {"other pixel format", TestCaptureSource::frame(320, 240, PixelFormat::i420, {}),
         TestCaptureSource::at(start.value, 0.2), MovieWriterAppendError::formatMismatch},
        {"same time again", good, TestCaptureSource::at(start.value, 0.1),
         MovieWriterAppendError::nonIncreasingPresentationTimestamp},
        {"earlier time", good, TestCaptureSource::at(start.value, 0.05),
         MovieWriterAppendError::nonIncreasingPresentationTimestamp},
        {"invalid time", good, MediaTime{}, MovieWriterAppendError::invalidPresentationTimestamp},
        {"before the start: not recorded, not an error", good, TestCaptureSource::at(start.value, -1), std::nullopt},
        {"next frame", good, TestCaptureSource::at(start.value, 0.2), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(movie->appendVideo(c.frame, c.time), c.expected);
    }
    // A writer without audio takes no audio and says nothing of it.
    EXPECT_EQ(movie->appendAudio(TestCaptureSource::audio(1024, 2, 48000, TestCaptureSource::at(start.value, 0)),
                                 std::nullopt),
              std::nullopt);
    const auto outcome = movie->stopRecording();
    ASSERT_EQ(outcome.error, std::nullopt);
    // The two accepted frames, each once: the first stands at the start.
    EXPECT_EQ(movie->writtenVideoFrames(), 2);
}

// The audio track's channel layout as a player reads it: one and two
// channels are mono and stereo; more channels without a layout are tagged
// only with the repair on, with AAC's layout of the count or as discrete
// channels, and say so once in the log.
TEST_F(MovieWriterTest, TagsTheAudioTrackWithItsChannelLayout) {
    struct Case {
        const char* name;
        RecordingAudioCodec codec;
        int channels;
        bool assign;
        const char* layout; // ffprobe's channel_layout; empty: the track names no positions
        const char* attached; // the layout text of the attached-layout line, or empty for none
    };
    const Case cases[] = {
        {"AAC mono", RecordingAudioCodec::aac, 1, true, "mono", ""},
        {"AAC stereo", RecordingAudioCodec::aac, 2, true, "stereo", ""},
        {"AAC six channels repaired", RecordingAudioCodec::aac, 6, true, "5.1", "AAC 5.1"},
        {"AAC four channels repaired", RecordingAudioCodec::aac, 4, true, "quad", "Quadraphonic"},
        // Unrepaired AAC keeps its own channel configuration of the count.
        {"AAC four channels unrepaired", RecordingAudioCodec::aac, 4, false, "4.0", ""},
        {"PCM mono", RecordingAudioCodec::linearPCM, 1, false, "mono", ""},
        {"PCM stereo", RecordingAudioCodec::linearPCM, 2, true, "stereo", ""},
        // Six microphones are not a 5.1 loudspeaker set.
        {"PCM six channels unrepaired", RecordingAudioCodec::linearPCM, 6, false, "", ""},
        {"PCM six channels repaired", RecordingAudioCodec::linearPCM, 6, true, "", "DiscreteInOrder(6)"},
        {"PCM twelve channels repaired", RecordingAudioCodec::linearPCM, 12, true, "", "DiscreteInOrder(12)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string attachedLine = fmt::format("Attached channel layout {} for {} channel audio (input had no channel layout)",
                                                     c.attached, c.channels);
        const auto linesBefore = test::appLines();
        const auto before = std::count_if(linesBefore.begin(), linesBefore.end(), [&](const std::string& line) {
            return line.find(attachedLine) != std::string::npos;
        });
        auto settings = small(RecordingVideoCodec::h264);
        settings.audio = MovieWriterSettings::Audio{c.codec, 48000, c.channels, 16};
        settings.assignAudioChannelLayout = c.assign;
        const auto movie = writer(settings, QString::fromLatin1(c.name));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        feed(*movie, start.value, 0.5);
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt) << outcome.error->toStdString();

        const auto info = probe(outcome.path);
        ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << outcome.path.toStdString();
        const auto* audio = stream(info, "audio");
        ASSERT_TRUE(audio);
        EXPECT_EQ((*audio)["channels"], c.channels);
        if (*c.layout) {
            EXPECT_EQ(audio->value("channel_layout", ""), c.layout);
        } else {
            EXPECT_FALSE(audio->contains("channel_layout")) << audio->value("channel_layout", "");
        }
        const auto lines = test::appLines();
        const auto after = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(attachedLine) != std::string::npos;
        });
        EXPECT_EQ(after - before, *c.attached ? 1 : 0);
    }
}

TEST(MovieWriterChannelLayout, ChoosesTheTagOfTheCountAndNamesIt) {
    struct Case {
        RecordingAudioCodec codec;
        int channels;
        std::optional<std::uint32_t> input;
        bool assign;
        AudioChannelLayoutChoice choice;
        const char* text;
    };
    const Case cases[] = {
        {RecordingAudioCodec::aac, 3, std::nullopt, true, {ChannelLayoutTag::aac3_0, true}, "AAC 3.0"},
        {RecordingAudioCodec::aac, 5, std::nullopt, true, {ChannelLayoutTag::aac5_0, true}, "AAC 5.0"},
        {RecordingAudioCodec::aac, 7, std::nullopt, true, {ChannelLayoutTag::aac6_1, true}, "AAC 6.1"},
        {RecordingAudioCodec::aac, 8, std::nullopt, true, {ChannelLayoutTag::aac7_1, true}, "AAC 7.1"},
        {RecordingAudioCodec::linearPCM, 8, std::nullopt, true, {ChannelLayoutTag::discreteInOrder(8), true},
         "DiscreteInOrder(8)"},
        // A layout the audio carries is kept, and nothing is repaired.
        {RecordingAudioCodec::aac, 6, ChannelLayoutTag::aac5_1, true, {ChannelLayoutTag::aac5_1, false}, "AAC 5.1"},
        {RecordingAudioCodec::aac, 6, std::nullopt, false, {std::nullopt, false}, "unknown"},
        {RecordingAudioCodec::linearPCM, 2, std::nullopt, false, {ChannelLayoutTag::stereo, false}, "Stereo"},
    };
    for (const auto& c : cases) {
        const MovieWriterSettings::Audio audio{c.codec, 48000, c.channels, 16};
        const auto choice = chooseAudioChannelLayout(audio, c.input, c.assign);
        EXPECT_EQ(choice, c.choice) << c.text;
        EXPECT_EQ(channelLayoutText(choice.tag), c.text);
    }
    EXPECT_EQ(channelLayoutText(0x1230004u), "tag 0x1230004");
}

TEST_F(MovieWriterTest, AudioOfAnotherFormatIsNeverWritten) {
    auto settings = small(RecordingVideoCodec::h264);
    settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::aac, 48000, 2, 16};
    // Far shorter than the application's second, so that on a machine of any
    // speed the stop cuts into what the encoder has not done yet (it holds
    // under a third of a second of frames).
    settings.stopDeadline = std::chrono::milliseconds(100);
    const auto movie = writer(settings);
    ASSERT_TRUE(movie);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    const auto at = TestCaptureSource::at(start.value, 0);
    EXPECT_EQ(movie->appendAudio(TestCaptureSource::audio(1024, 6, 48000, at), std::nullopt),
              MovieWriterAppendError::formatMismatch);
    EXPECT_EQ(movie->appendAudio(TestCaptureSource::audio(1024, 2, 44100, at), std::nullopt),
              MovieWriterAppendError::formatMismatch);
    EXPECT_EQ(movie->appendAudio(TestCaptureSource::audio(1024, 2, 48000, at), std::nullopt), std::nullopt);
    movie->stopRecording();
}

TEST_F(MovieWriterTest, ReportsOneFailureAfterThirtyRejectedFramesInARow) {
    const auto movie = writer(small(RecordingVideoCodec::h264));
    ASSERT_TRUE(movie);
    int reports = 0;
    QString reported;
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start,
                           [&reports, &reported](const QString& error) {
                               ++reports;
                               reported = error;
                           }),
              std::nullopt);
    const auto frame = TestCaptureSource::frame(320, 240, PixelFormat::nv12, {});
    ASSERT_EQ(movie->appendVideo(frame, TestCaptureSource::at(start.value, 1)), std::nullopt);
    auto rejectMany = [&](int count) {
        for (int i = 0; i < count; ++i) movie->appendVideo(frame, TestCaptureSource::at(start.value, 0.5));
    };
    rejectMany(29);
    ASSERT_EQ(movie->appendVideo(frame, TestCaptureSource::at(start.value, 1.1)), std::nullopt); // resets the count
    rejectMany(29);
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(reports, 0);
    rejectMany(1);
    rejectMany(5);
    test::spinUntil([&] { return reports > 0; }, std::chrono::milliseconds(1000));
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(reports, 1);
    // The recorder's own words for the 30th rejection.
    EXPECT_EQ(reported.toStdString(), "Buffers must have a PTS later than the previous buffers.");
    movie->stopRecording();
}

TEST_F(MovieWriterTest, NoFailureIsReportedOnceTheStopHasBegun) {
    const auto movie = writer(small(RecordingVideoCodec::h264));
    ASSERT_TRUE(movie);
    int reports = 0;
    ASSERT_EQ(movie->start(hostClockNow(), [&reports](const QString&) { ++reports; }), std::nullopt);
    movie->disableFailureReports();
    for (int i = 0; i < 40; ++i) movie->recordRejectedFrame();
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(reports, 0);
    movie->stopRecording();
}

// A recording whose volume fills after the header (the restart after a full
// disk) leaves no file that plays nothing.
TEST_F(MovieWriterTest, ARecordingEndingBeforeItsFirstFragmentLeavesNoFile) {
    // Room for the header, not for the first frame's fragment.
    test::SmallDisk disk(8 * 1024);
    ASSERT_TRUE(disk.mounted()) << "a small tmpfs is needed (run inside the test namespace): " << disk.error();
    const QString full = QString::fromStdString(disk.folder().string());
    auto file = createUniqueFile(full, QStringLiteral("Restart"), QStringLiteral("mov"));
    ASSERT_TRUE(file);
    auto settings = small(RecordingVideoCodec::proRes422);
    settings.width = 1280;
    settings.height = 720;
    const auto movie = MovieWriter::make(*file, settings);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, {}), std::nullopt);
    ASSERT_GT(QFileInfo(file->path).size(), 0) << "the header fits the volume";
    const auto picture = TestCaptureSource::frame(1280, 720, settings.pixelFormat, {120, 100, 160});
    for (int i = 0; i < 90; ++i) movie->appendVideo(picture, TestCaptureSource::at(start.value, i / 30.0));
    const auto outcome = movie->stopRecording();
    ASSERT_TRUE(outcome.error.has_value()) << "the volume did not fill";
    EXPECT_TRUE(outcome.removed);
    EXPECT_TRUE(QDir(full).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(full).entryList(QDir::Files).join(u' ').toStdString();

    // A recording with frames keeps its file.
    const auto kept = writer(small(RecordingVideoCodec::h264));
    ASSERT_TRUE(kept);
    const auto keptStart = hostClockNow();
    ASSERT_EQ(kept->start(keptStart, {}), std::nullopt);
    feed(*kept, keptStart.value, 0.5);
    const auto written = kept->stopRecording();
    EXPECT_EQ(written.error, std::nullopt);
    EXPECT_FALSE(written.removed);
    EXPECT_TRUE(QFileInfo::exists(written.path));
}

TEST_F(MovieWriterTest, NeverOverwritesAnExistingFile) {
    const QString taken = QDir(folderPath()).filePath(QStringLiteral("Show.mov"));
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier recording");
    }
    QFile(QDir(folderPath()).filePath(QStringLiteral("Show 2.mov"))).open(QIODevice::WriteOnly);
    const auto created = createUniqueFile(folderPath(), QStringLiteral("Show"), QStringLiteral("mov"));
    ASSERT_TRUE(created);
    ::close(created->fd);
    EXPECT_EQ(QFileInfo(created->path).fileName(), QStringLiteral("Show 3.mov"));
    QFile earlier(taken);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier recording"));
    // A folder that cannot take a file gives none.
    EXPECT_FALSE(createUniqueFile(folderPath() + QStringLiteral("/missing"), QStringLiteral("Show"), QStringLiteral("mov")));
}

// The profile, the average rate, the description item and the display
// transform of the orientation code, as a reader sees them.
TEST_F(MovieWriterTest, WritesProfileDescriptionAndOrientation) {
    struct Case {
        RecordingVideoCodec codec;
        std::int32_t orientation;
        const char* profile;
        std::optional<double> rotation; // counter-clockwise, 0 to 360; none: no display transform
    };
    const Case cases[] = {
        {RecordingVideoCodec::h264, 1, "High", std::nullopt},
        // Shown turned a quarter clockwise: the reader turns it back by 270 counter-clockwise.
        {RecordingVideoCodec::h264, 6, "High", 270},
        {RecordingVideoCodec::h264, 3, "High", 180},
        {RecordingVideoCodec::hevc, 8, "Main", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation);
        auto settings = small(c.codec);
        settings.averageBitRate = 400000;
        settings.orientation = c.orientation;
        settings.description = QStringLiteral("Gala.2026-12-19 20-15-00");
        const auto movie = writer(settings);
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        feed(*movie, start.value, 1.0);
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt);
        const auto info = probe(outcome.path);
        const auto* video = stream(info, "video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->value("profile", ""), c.profile);
        EXPECT_EQ(quickTimeDescription(outcome.path), "Gala.2026-12-19 20-15-00");
        std::optional<double> rotation;
        if (video->contains("side_data_list")) {
            for (const auto& side : (*video)["side_data_list"]) {
                // Readers give the counter-clockwise turn, -180 and 180 alike.
                if (side.contains("rotation")) rotation = std::fmod(side["rotation"].get<double>() + 360, 360);
            }
        }
        EXPECT_EQ(rotation, c.rotation);
        QFile::remove(outcome.path);
    }
}

} // namespace
} // namespace movie_writer_test
} // namespace kestrin

namespace kestrin {
namespace movie_writer_test {
namespace {

// A file started before any sound arrived takes the format of the first
// buffer and has its audio from the start; one that never hears any has no
// audio track and keeps its picture.
TEST_F(MovieWriterTest, AFileStartedBeforeTheFirstSoundTakesItsFormat) {
    struct Case {
        const char* name;
        RecordingAudioCodec codec;
        bool sound;
    };
    const Case cases[] = {
        {"AAC", RecordingAudioCodec::aac, true},
        {"PCM", RecordingAudioCodec::linearPCM, true},
        {"no sound at all", RecordingAudioCodec::aac, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = small(RecordingVideoCodec::h264);
        MovieWriterSettings::Audio audio;
        audio.codec = c.codec;
        audio.pcmBits = 0;
        audio.formatFromFirstBuffer = true;
        settings.audio = audio;
        const auto movie = writer(settings, QString::fromLatin1(c.name));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        const auto picture = TestCaptureSource::frame(320, 240, settings.pixelFormat, {120, 100, 160});
        std::int64_t sample = 0;
        for (int i = 0; i < 60; ++i) {
            ASSERT_EQ(movie->appendVideo(picture, TestCaptureSource::at(start.value, i / 30.0)), std::nullopt);
            // The sound comes a third of a second late, stamped from then on.
            for (; c.sound && sample < (i + 1) * 1600; sample += 480) {
                if (sample < 16000) continue;
                ASSERT_EQ(movie->appendAudio(TestCaptureSource::audio(480, 2, 48000,
                                                                      TestCaptureSource::at(start.value, sample / 48000.0),
                                                                      1000, sample),
                                             std::nullopt),
                          std::nullopt);
            }
            if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt) << outcome.error->toStdString();
        EXPECT_EQ(movie->hasAudioTrack(), c.sound);
        const auto info = probe(outcome.path);
        const auto* video = stream(info, "video");
        ASSERT_TRUE(video) << "ffprobe cannot read " << outcome.path.toStdString();
        EXPECT_NEAR(number(*video, "duration"), 2.0, 1.0 / 30);
        const auto* track = stream(info, "audio");
        if (!c.sound) {
            EXPECT_FALSE(track);
            continue;
        }
        ASSERT_TRUE(track);
        EXPECT_EQ((*track)["sample_rate"], "48000");
        EXPECT_EQ((*track)["channels"], 2);
        EXPECT_NEAR(number(*track, "start_time"), 0.0, 0.001);
        EXPECT_NEAR(number(*track, "duration"), number(*video, "duration"), 1.0 / 30);
    }
}

} // namespace
} // namespace movie_writer_test
} // namespace kestrin

namespace kestrin {
namespace movie_writer_test {
namespace {

// Sound is placed by its capture time: sound delivered twice (a burst that
// overlaps what came before) is written once, a gap is silence and shifts
// nothing after it, and a clock's jitter leaves no seam. Either way the
// track ends with the picture.
TEST_F(MovieWriterTest, AudioIsPlacedByItsCaptureTime) {
    struct Case {
        const char* name;
        RecordingAudioCodec codec;
        // The capture time of each 10 ms buffer, from its index; none skips it.
        std::function<std::vector<double>(int index)> times;
        // Buffer 100, captured 1 s in, starts with a click, heard 1 s into the
        // movie, where the picture of that instant stands.
        bool click = false;
    };
    const auto steady = [](int i) { return std::vector<double>{i / 100.0}; };
    const Case cases[] = {
        {"a click, linear PCM", RecordingAudioCodec::linearPCM, steady, true},
        {"a click, AAC", RecordingAudioCodec::aac, steady, true},
        {"in step with the clock", RecordingAudioCodec::linearPCM, steady},
        {"every buffer twice", RecordingAudioCodec::linearPCM,
         [](int i) { return std::vector<double>{i / 100.0, i / 100.0}; }},
        {"a burst that runs ahead of the clock", RecordingAudioCodec::aac,
         [](int i) {
             return i % 50 < 25 ? std::vector<double>{i / 100.0, i / 100.0 + 0.005} : std::vector<double>{i / 100.0};
         }},
        {"half a second missing", RecordingAudioCodec::linearPCM,
         [](int i) { return i >= 80 && i < 130 ? std::vector<double>{} : std::vector<double>{i / 100.0}; }},
        {"jitter of 5 ms", RecordingAudioCodec::aac,
         [](int i) { return std::vector<double>{i / 100.0 + (i % 2 ? 0.005 : -0.004)}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = small(RecordingVideoCodec::proRes422Proxy);
        settings.audio = MovieWriterSettings::Audio{c.codec, 48000, 1, 16};
        const auto movie = writer(settings, QString::fromLatin1(c.name));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        const auto picture = TestCaptureSource::frame(320, 240, settings.pixelFormat, {120, 100, 160});
        int buffer = 0;
        for (int frame = 0; frame < 60; ++frame) {
            ASSERT_EQ(movie->appendVideo(picture, TestCaptureSource::at(start.value, frame / 30.0)), std::nullopt);
            for (; buffer * 3 < (frame + 1) * 10; ++buffer) {
                for (const double at : c.times(buffer)) {
                    auto sound = std::const_pointer_cast<AudioSampleBuffer>(TestCaptureSource::audio(
                        480, 1, 48000, TestCaptureSource::at(start.value, at), c.click ? 0 : 1000, buffer * 480));
                    if (c.click && buffer == 100) {
                        // Full scale for the buffer's first two samples.
                        for (std::size_t i = 0; i < 4; i += 2) {
                            sound->buffers[0][i] = std::byte{0xff};
                            sound->buffers[0][i + 1] = std::byte{0x7f};
                        }
                    }
                    ASSERT_EQ(movie->appendAudio(sound, std::nullopt), std::nullopt);
                }
            }
            if (frame % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt);
        const auto info = probe(outcome.path);
        const auto* video = stream(info, "video");
        const auto* audio = stream(info, "audio");
        ASSERT_TRUE(video && audio);
        EXPECT_NEAR(number(*video, "duration"), 2.0, 0.001);
        EXPECT_NEAR(number(*audio, "duration"), 2.0, c.codec == RecordingAudioCodec::aac ? 1024 / 48000.0 : 0.001);
        EXPECT_NEAR(number(*audio, "start_time"), 0.0, 0.001);
        if (c.click) {
            const auto clicks = test::clickTimes(outcome.path.toStdString(), 1, 48000, 0.0);
            ASSERT_EQ(clicks.size(), 1u);
            ASSERT_EQ(clicks[0].size(), 1u);
            EXPECT_NEAR(clicks[0][0], 1.0, 0.0005);
        }
    }
}

// The H.264 encoder's settings as it writes them into the stream: a lighter
// preset above 1080p60's picture rate, and never more than eight frame threads.
TEST_F(MovieWriterTest, TheH264PresetAndThreadsFollowThePictureRate) {
    struct Case {
        int width, height, rate;
        const char* subme; // x264's sub-pixel effort: 2 is veryfast's, 1 superfast's
        // What the encoder holds back: its frame threads and its look-ahead
        // (superfast uses none, and x264 then does not name it).
        const char* threads;
        const char* lookahead;
    };
    const Case cases[] = {
        {1920, 1080, 60, "subme=2", "threads=8", "rc_lookahead=10"},
        {1920, 1080, 30, "subme=2", "threads=4", "rc_lookahead=5"},
        {1920, 1080, 25, "subme=2", "threads=4", "rc_lookahead=4"},
        {2560, 1440, 30, "subme=2", "threads=8", "rc_lookahead=5"},
        {3840, 2160, 30, "subme=1", "threads=8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} at {}", c.width, c.height, c.rate));
        auto settings = small(RecordingVideoCodec::h264);
        settings.width = c.width;
        settings.height = c.height;
        settings.frameRateNumerator = c.rate;
        settings.averageBitRate = 8'000'000;
        const auto movie = writer(settings, QString::number(c.height) + QString::number(c.rate));
        ASSERT_TRUE(movie);
        const auto start = hostClockNow();
        ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
        const auto picture = TestCaptureSource::frame(c.width, c.height, settings.pixelFormat, {120, 100, 160});
        for (int i = 0; i < 3; ++i) ASSERT_EQ(movie->appendVideo(picture, TestCaptureSource::at(start.value, i / double(c.rate))), std::nullopt);
        const auto outcome = movie->stopRecording();
        ASSERT_EQ(outcome.error, std::nullopt);
        QFile file(outcome.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const int options = bytes.indexOf("x264 - core");
        ASSERT_GE(options, 0);
        const QByteArray text = bytes.mid(options, 2000);
        EXPECT_TRUE(text.contains(c.subme)) << text.toStdString();
        EXPECT_TRUE(text.contains(QByteArray(" ") + c.threads + " ")) << text.toStdString();
        if (c.lookahead) {
            EXPECT_TRUE(text.contains(QByteArray(" ") + c.lookahead + " ")) << text.toStdString();
        }
    }
}

// H.264 1080p60 at the application's bit rate for it.
MovieWriterSettings fullHD60() {
    MovieWriterSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.frameRateNumerator = 60;
    settings.averageBitRate = 20'800'000;
    return settings;
}

// Two pictures of noise to hand over in turn: nothing the encoder can skip.
std::vector<PixelBufferRef> noisePictures(std::int32_t width, std::int32_t height) {
    std::vector<PixelBufferRef> pictures;
    std::uint32_t seed = 12345;
    for (int n = 0; n < 2; ++n) {
        std::shared_ptr<PixelBuffer> picture = PixelBuffer::make(width, height, PixelFormat::nv12);
        if (!picture) return {};
        for (int p = 0; p < picture->planeCount(); ++p) {
            const auto& plane = picture->plane(p);
            for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i) {
                seed = seed * 1664525u + 1013904223u;
                plane.data[i] = static_cast<std::uint8_t>(seed >> 24);
            }
        }
        pictures.push_back(picture);
    }
    return pictures;
}

// An encoder slower than the camera: 1080p60 of noise handed over far
// faster than real time. The queue never holds more than its depth, the frames it cannot take
// are dropped and counted, the stop ends the file within about its deadline
// and the file plays up to its last written frame.
TEST_F(MovieWriterTest, ASlowEncoderIsNeverWaitedFor) {
    MovieWriterSettings settings = fullHD60();
    settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::aac, 48000, 2, 16};
    // Far shorter than the application's second, so that on a machine of any
    // speed the stop cuts into what the encoder has not done yet (it holds
    // under a third of a second of frames).
    settings.stopDeadline = std::chrono::milliseconds(100);
    const auto movie = writer(settings);
    ASSERT_TRUE(movie);
    const auto pictures = noisePictures(settings.width, settings.height);
    ASSERT_EQ(pictures.size(), 2u);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    // A second at the camera's pace, then three seconds' worth at once.
    constexpr int paced = 60;
    constexpr int frames = 240;
    int refused = 0;
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        if (i < paced) std::this_thread::sleep_until(begun + std::chrono::microseconds(i * 1'000'000 / 60));
        const auto error = movie->appendVideo(pictures[static_cast<std::size_t>(i % 2)],
                                              TestCaptureSource::at(start.value, i / 60.0));
        if (error) {
            EXPECT_EQ(*error, MovieWriterAppendError::encoderBusy);
            ++refused;
        }
    }
    for (std::int64_t sample = 0; sample < 4 * 48000; sample += 1024) {
        movie->appendAudio(TestCaptureSource::audio(1024, 2, 48000,
                                                    TestCaptureSource::at(start.value, sample / 48000.0), 1000, sample),
                           std::nullopt);
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(movie->peakQueuedVideoFrames(), settings.videoQueueDepth);
    EXPECT_GT(movie->encoderLagNanoseconds(), 0);

    QElapsedTimer clock;
    clock.start();
    const auto outcome = movie->stopRecording();
    const auto stopped = clock.elapsed();
    ASSERT_EQ(outcome.error, std::nullopt) << outcome.error->toStdString();
    // About the deadline: the frames in the encoder's hands and the file's
    // end come on top of the encoding it cuts off, and a loaded machine
    // stretches both; encoding all it was given would take far longer.
    EXPECT_LT(stopped, 3000) << "the stop waited for the encoder";
    EXPECT_GT(movie->droppedAtStopFrames(), 0);
    // Every frame handed over was written or counted as dropped.
    EXPECT_EQ(movie->writtenVideoFrames() + movie->droppedVideoFrames(), frames);
    // How many frames were written before the deadline is the machine's
    // load; even none leaves a file that plays.
    EXPECT_GE(movie->droppedVideoFrames(), refused + movie->droppedAtStopFrames());

    // Plays: every packet written decodes.
    const auto decoded = test::runProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v",
                                           "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                                           outcome.path.toStdString()});
    ASSERT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(QByteArray::fromStdString(decoded.output).trimmed().toLongLong(), movie->writtenVideoFrames());
    EXPECT_FALSE(packetTimes(outcome.path, "a").empty());
}

// While the encoder's threads fill up after the start, more frames may wait
// for it than later. Bursts of 1080p noise, each handed over far faster than
// the encoder takes them: at the start, and past the first three seconds.
TEST_F(MovieWriterTest, MoreFramesWaitAtTheStartThanLater) {
    MovieWriterSettings settings = fullHD60();
    settings.videoQueueDepth = 2;
    settings.videoQueueDepthAtStart = 10;
    // The encoder gives its first frames back only at the stop; a loaded
    // machine may take longer than the usual second to encode them.
    settings.stopDeadline = std::chrono::seconds(10);
    const auto movie = writer(settings);
    ASSERT_TRUE(movie);
    const auto pictures = noisePictures(settings.width, settings.height);
    ASSERT_EQ(pictures.size(), 2u);
    const auto start = hostClockNow();
    ASSERT_EQ(movie->start(start, [](const QString&) {}), std::nullopt);
    // Frames handed over at once at the times from..from + 30/60 s; how many the writer took.
    auto burst = [&](double from) {
        int taken = 0;
        for (int i = 0; i < 30; ++i) {
            if (!movie->appendVideo(pictures[static_cast<std::size_t>(i % 2)],
                                    TestCaptureSource::at(start.value, from + i / 60.0)))
                ++taken;
        }
        return taken;
    };
    const int first = burst(0.0);
    // The checked builds hand frames over slower than the unchecked encoder
    // takes them, which may then catch up at once: nothing has to wait.
    if (!test::checkedBuild) {
        EXPECT_GT(movie->peakQueuedVideoFrames(), settings.videoQueueDepth);
    }
    EXPECT_LE(movie->peakQueuedVideoFrames(), settings.videoQueueDepthAtStart);
    EXPECT_GE(first, settings.videoQueueDepthAtStart);
    // Once the encoder has taken them, a burst past the first three seconds
    // finds the usual depth.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int later = burst(3.0);
    EXPECT_LE(later, settings.videoQueueDepth + 2) << "the encoder takes a frame or two while the burst lasts";
    EXPECT_GE(later, settings.videoQueueDepth);
    EXPECT_EQ(movie->stopRecording().error, std::nullopt);
}

} // namespace
} // namespace movie_writer_test
} // namespace kestrin

