#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBuffer.h"
#include "models/recording/Recording.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

struct AVCodec;

namespace kestrin {

// What one movie file holds: the picture size, format and nominal rate the
// intake delivers, the codecs, and the audio stream when there is one.
struct MovieWriterSettings {
    struct Audio {
        RecordingAudioCodec codec = RecordingAudioCodec::aac;
        int sampleRate = 48000;
        int channels = 2;
        // A linear PCM sample in the file: the device's bit depth, 16-bit
        // integer when none is known. Integer samples of 8, 16, 24 or 32
        // bits; another depth takes the next of these that holds it.
        int pcmBits = 16;
        bool pcmFloat = false;
        // No audio had arrived when the file started: the rate and channel
        // count are those of the first buffer, and the file's header waits
        // for it (the video is held meanwhile) for at most audioFormatWait
        // of video, after which the file has no audio track.
        bool formatFromFirstBuffer = false;
    };
    RecordingVideoCodec videoCodec = RecordingVideoCodec::h264;
    RecordingQuality quality = RecordingQuality::high;
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat pixelFormat = PixelFormat::nv12;
    // Nominal frame rate as a fraction (30000/1001); keyframes and fragments follow it.
    int frameRateNumerator = 30;
    int frameRateDenominator = 1;
    std::optional<Audio> audio;
    // Average bits per second for H.264 and HEVC; none leaves the rate to
    // the encoder's constant-quality mode.
    std::optional<std::int64_t> averageBitRate;
    // The movie's one description item.
    QString description;
    // The picture's image orientation code (1-8), written as the track's display transform.
    std::int32_t orientation = 1;
    // Fragments are cut at least this often, so that a killed process leaves
    // a readable file that lacks little more than this and what the encoder holds.
    std::chrono::microseconds fragmentInterval{125'000};
    // Frames waiting for the encoder; a frame beyond this is dropped, never waited for.
    int videoQueueDepth = 8;
    // At first the encoder's threads are still filling their pipeline and
    // take frames more slowly than the camera gives them: until the encoder
    // has caught up once (it gives pictures back and none wait), within the
    // file's first three seconds, as many may wait (never fewer than
    // videoQueueDepth); those beyond videoQueueDepth wait in copies, so that
    // the renderer's pool does not run dry.
    int videoQueueDepthAtStart = 0;
    int audioQueueDepth = 256;
    std::chrono::milliseconds audioFormatWait{1000};
    std::chrono::milliseconds audioTailWait{300};
    // A stop finishes the file within this, however far the encoder is
    // behind: what is still queued or held in the encoder then is dropped
    // and counted, and the file ends on the last frame written.
    std::chrono::milliseconds stopDeadline{1000};
    // ---- Audio channel layout ----
    // The operator's "Audio channel layout": audio of more than two channels
    // without a layout is tagged with one.
    bool assignAudioChannelLayout = false;
};

// The pixel format the intake must deliver for a codec.
PixelFormat writerPixelFormat(RecordingVideoCodec codec);

// What the video encoders hold back, from the keyframe interval (whole
// frames a second): H.264's look-ahead, a sixth of a second, and the frame
// threads of every video encoder (each holds one frame). A killed process
// loses what they hold, so they are sized in time or by the picture rate,
// not by the machine: HEVC a quarter of a second of frames, at least four;
// H.264 and ProRes four up to 1080p30 (which one x264 or prores_aw thread
// nearly encodes in real time; four give prores_aw 1080p50 on four busy
// cores, as many as eight) and one more for each further quarter of that
// picture rate. Frame threads beyond eight gain nothing on the eight cores
// a recording machine is sized for and only hold more frames back.
int h264LookAheadFrames(int keyInterval);
int encoderFrameThreads(int keyInterval);
int h264FrameThreads(int keyInterval, std::int64_t pixels);
int proResFrameThreads(int keyInterval, std::int64_t pixels);
// The x264 preset that keeps up in real time on eight cores: "veryfast" up
// to 1080p60's picture rate, "superfast" above it (2160p30 takes twice that
// rate), which costs a quarter less per frame.
const char* h264Preset(std::int32_t width, std::int32_t height, double framesPerSecond);

// ---- Audio channel layout ----
// Core Audio channel layout tags, as the file's audio track is tagged.
namespace ChannelLayoutTag {
constexpr std::uint32_t mono = 0x640001;
constexpr std::uint32_t stereo = 0x650002;
constexpr std::uint32_t aac3_0 = 0x720003;
constexpr std::uint32_t quadraphonic = 0x6C0004;
constexpr std::uint32_t aac5_0 = 0x780005;
constexpr std::uint32_t aac5_1 = 0x7C0006;
constexpr std::uint32_t aac6_1 = 0x8E0007;
constexpr std::uint32_t aac7_1 = 0x7F0008;
constexpr std::uint32_t discreteInOrder(std::uint32_t channels) { return (147u << 16) | channels; }
} // namespace ChannelLayoutTag
// The text of log lines: "AAC 5.1", "DiscreteInOrder(12)", "tag 0x…", "unknown" for none.
std::string channelLayoutText(std::optional<std::uint32_t> tag);
// The tag of a named layout from FFmpeg's channel mask, as a file's track
// reads back; none for a mask of no named layout.
std::optional<std::uint32_t> channelLayoutTagOfMask(std::uint64_t mask);
// The layout the file's audio track takes. A layout the audio carries is
// kept; one or two channels are mono and stereo; more channels without a
// layout get, with the repair on, the AAC layout of the count (AAC, 1 to 8
// channels) or discrete channels in order, and stay unlabelled without it.
struct AudioChannelLayoutChoice {
    std::optional<std::uint32_t> tag;
    bool repaired = false;
    friend bool operator==(const AudioChannelLayoutChoice&, const AudioChannelLayoutChoice&) = default;
};
AudioChannelLayoutChoice chooseAudioChannelLayout(const MovieWriterSettings::Audio& audio,
                                                  std::optional<std::uint32_t> inputTag, bool assign);

// The recorder's buffer-appending errors, then the writer's own refusals.
enum class MovieWriterAppendError {
    invalidBufferCount,
    invalidMediaType,
    differentPresentationTimestamps,
    invalidPresentationTimestamp,
    nonIncreasingPresentationTimestamp,
    // A buffer whose size, pixel format, rate or channel count is not the file's.
    formatMismatch,
    // The encoder had no room for it in time; counted as dropped.
    encoderBusy,
};
// The recorder's own text of an append error, as logs and reports show it.
QString description(MovieWriterAppendError error);

// A file created for a new recording without touching an existing one.
struct CreatedFile {
    int fd = -1;
    QString path;
};
// Creates folder/baseName.extension exclusively; a taken name gets " 2",
// " 3" … before the extension. None when the folder cannot take a file.
std::optional<CreatedFile> createUniqueFile(const QString& folder, const QString& baseName, const QString& extension);

// Nanoseconds of a media time on the host clock; none for an invalid time.
std::optional<std::int64_t> hostNanoseconds(const MediaTime& time);
// The host clock now (CLOCK_MONOTONIC), as nanoseconds in a media time.
MediaTime hostClockNow();

// One movie file of one recording: composited frames and audio buffers are
// handed over from the capture queue, encoded on the writer's own thread and
// muxed into a fragmented QuickTime file. Both tracks run on the host clock
// with one offset, the start time, so that audio and video stay together
// however late the first frame of either arrives: each audio buffer is
// placed by its capture time, a gap in the sound is filled with silence and
// sound that overlaps what was already written (a burst) is dropped. Append
// calls come from one thread at a time (the capture queue), and may begin
// before start(): they wait in the queue while the encoders open. Start and
// stop come from the owner.
class MovieWriter : public std::enable_shared_from_this<MovieWriter> {
public:
    using FailureHandler = std::function<void(const QString& error)>;

    // Takes ownership of the descriptor of an exclusively created file.
    static std::shared_ptr<MovieWriter> make(CreatedFile file, MovieWriterSettings settings);
    ~MovieWriter();

    // Opens the encoders and the file and begins the time line at startTime
    // (host clock). The handler runs at most once, on the main thread. Fails
    // with a readable error, leaving nothing running.
    std::optional<QString> start(MediaTime startTime, FailureHandler failureHandler);

    std::optional<MovieWriterAppendError> appendVideo(const PixelBufferRef& frame, const MediaTime& presentationTime);
    // extraOffset: the operator's audio delay in seconds, added to the audio
    // times. arrival: when a live source's buffer came (host clock); sound is
    // never captured after it arrives, so a source whose times run ahead of
    // the clock (it delivers faster than real time) is placed as starting no
    // later than then.
    std::optional<MovieWriterAppendError> appendAudio(const AudioSampleBufferRef& buffer,
                                                      std::optional<double> extraOffset,
                                                      std::optional<MediaTime> arrival = std::nullopt);
    // Counts a frame refused for its time; the 30th in a row reports a failure.
    void recordRejectedFrame(std::optional<MovieWriterAppendError> error = std::nullopt);

    // From now on no failure is reported (the stop has begun).
    void disableFailureReports();
    // Takes no more video, waits a moment (at most audioTailWait) for the
    // sound of the last frames, which comes later than the picture, drains
    // what is queued, finishes the file and closes it. Blocks; never call it
    // on the main thread or the capture queue.
    struct StopOutcome {
        QString path;
        std::optional<QString> error;
        // The file held no picture, or a failed write left no whole
        // fragment: it was removed, and error says why. Also set, with its
        // error, when someone else removed the file while it was written.
        bool removed = false;
    };
    StopOutcome stopRecording();

    const QString& path() const { return path_; }
    const MovieWriterSettings& settings() const { return settings_; }
    // False once a file waiting for its audio format gave up on it.
    bool hasAudioTrack() const { return hasAudio_.load(); }
    std::optional<std::chrono::steady_clock::time_point> startedAt() const { return startedAt_; }
    // Every frame that did not reach the file: refused for a full queue, or
    // still queued or in the encoder when the stop's deadline came.
    std::int64_t droppedVideoFrames() const { return droppedVideo_.load(); }
    // Of those, the frames the stop's deadline cut off.
    std::int64_t droppedAtStopFrames() const { return droppedAtStop_.load(); }
    // How far behind the encoder is: how long the frame it last took had
    // waited for it since it was handed over, in nanoseconds; and the
    // longest such wait of the file. 0 before the first frame.
    std::int64_t encoderLagNanoseconds() const { return encoderLag_.load(); }
    std::int64_t maxEncoderLagNanoseconds() const { return maxEncoderLag_.load(); }
    // The most frames that waited for the encoder at once.
    int peakQueuedVideoFrames() const { return peakQueuedVideo_.load(); }
    std::int64_t writtenVideoFrames() const { return writtenVideo_.load(); }

private:
    struct Encoder;
    struct Item {
        enum class Kind { video, audio, audioFormat, noAudio };
        Kind kind = Kind::video;
        PixelBufferRef frame;
        std::int64_t videoPts = 0; // 90 kHz ticks since the start
        std::chrono::steady_clock::time_point handedOver;
        // Interleaved samples: 32-bit integers for a file of integer
        // samples, which float could not carry exactly, else floats.
        std::vector<float> audio;
        std::vector<std::int32_t> audioIntegers;
        std::int64_t audioStart = 0; // sample index of the first sample
        // audioFormat: the format the first buffer brought.
        std::optional<MovieWriterSettings::Audio> format;
        bool isVideo() const { return kind == Kind::video; }
    };

    MovieWriter(CreatedFile file, MovieWriterSettings settings);
    // The steps of start, in order: each leaves what it made in the encoder
    // (freed with it) and returns the readable error of what failed.
    std::optional<QString> openMuxer(Encoder& encoder) const;
    std::optional<QString> openVideoEncoder(Encoder& encoder) const;
    // Sets audioLayout_ to the layout the track was opened with.
    std::optional<QString> openAudioEncoder(Encoder& encoder, const MovieWriterSettings::Audio& audio);
    // Opens the codec with the chosen layout tag, untagged when that fails;
    // FFmpeg's result.
    int openAudioWithLayout(Encoder& encoder, const AVCodec* codec, int sampleFormat,
                            const MovieWriterSettings::Audio& audio);
    std::optional<QString> writeHeader(Encoder& encoder) const;
    // Writes the header once the audio track is settled, then the video held for it.
    std::optional<QString> finishHeader(Encoder& encoder);
    int writeAudio(Encoder& encoder, Item& item);
    void run();
    std::optional<std::int64_t> timelineStart() const;
    // Capture queue: settles the audio format from the first buffer.
    void settleAudioFormat(const AudioStreamBasicDescription& format);
    void giveUpAudio(const char* reason);
    void reportFailure(const QString& error);
    enum class Queued { queued, full, finished };
    Queued enqueue(Item item, bool video);
    int queuedVideoFrames() const;
    // The encoder has not yet caught up after its start, and the frame at
    // this time (90 kHz ticks) lies within the file's first three seconds.
    bool startingUp(std::int64_t videoPts) const;

    const MovieWriterSettings settings_;
    const QString path_;
    int fd_ = -1;
    std::unique_ptr<Encoder> encoder_;
    // The time line's start on the host clock; kNotStarted before start().
    static constexpr std::int64_t kNotStarted = INT64_MIN;
    std::atomic<std::int64_t> startNanoseconds_{kNotStarted};
    std::optional<std::chrono::steady_clock::time_point> startedAt_;
    std::atomic<bool> hasAudio_;

    // Capture-queue side.
    // The capture time of the last frame taken, 90 kHz ticks since the start.
    std::optional<std::int64_t> lastVideoPts_;
    std::optional<std::int64_t> nextAudioSample_;
    // The audio format buffers are checked against; none until a waiting file settled it.
    std::optional<MovieWriterSettings::Audio> audio_;
    bool audioSettled_ = false;
    std::int64_t consecutiveRejected_ = 0;

    std::mutex failureLock_;
    bool canReportFailure_ = true;
    FailureHandler failureHandler_;

    mutable std::mutex queueLock_;
    std::condition_variable queueSignal_;
    std::deque<Item> queue_;
    int queuedVideo_ = 0;
    int queuedAudio_ = 0;
    bool finishing_ = false;
    // The stop has begun: no more video; the sound catches up with it.
    bool videoClosed_ = false;
    // Where the queued picture and sound end, 90 kHz ticks.
    std::int64_t queuedVideoEnd_ = 0;
    std::int64_t queuedAudioEnd_ = 0;
    std::condition_variable tailSignal_;
    std::thread thread_;
    std::optional<QString> workerError_;

    std::atomic<std::int64_t> droppedVideo_{0};
    std::atomic<std::int64_t> writtenVideo_{0};
    std::atomic<std::int64_t> droppedAtStop_{0};
    std::atomic<std::int64_t> encoderLag_{0};
    std::atomic<std::int64_t> maxEncoderLag_{0};
    std::atomic<int> peakQueuedVideo_{0};
    std::atomic<bool> caughtUp_{false};
    // Set by the stop: from then on the writer's thread drops the frames it
    // could not encode in time. Guarded by queueLock_.
    std::optional<std::chrono::steady_clock::time_point> encodeUntil_;

    // ---- Audio channel layout ----
    // The layout the audio track was opened with; the writer's thread logs a
    // repaired one once, with the first audio it takes.
    AudioChannelLayoutChoice audioLayout_;
    bool didLogAttachedLayout_ = false;
};

} // namespace kestrin
