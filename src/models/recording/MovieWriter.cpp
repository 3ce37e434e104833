#include "models/recording/MovieWriter.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "models/recording/RecordingLog.h"

#include <fmt/format.h>

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kestrin {

namespace {

constexpr int kRejectedFrameLimit = 30;
constexpr AVRational kNanoseconds{1, 1'000'000'000};
constexpr AVRational kVideoTimeBase{1, 90'000};

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

int writePacket(void* opaque, std::uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, static_cast<std::size_t>(size - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        written += static_cast<int>(n);
    }
    return written;
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, here, SEEK_SET);
        return end;
    }
    const off_t position = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : position;
}

AVPixelFormat avPixelFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::bgra: return AV_PIX_FMT_BGRA;
    case PixelFormat::nv12: return AV_PIX_FMT_NV12;
    case PixelFormat::i420: return AV_PIX_FMT_YUV420P;
    case PixelFormat::yuv422p10: return AV_PIX_FMT_YUV422P10LE;
    case PixelFormat::rgba: return AV_PIX_FMT_RGBA;
    case PixelFormat::uyvy422: return AV_PIX_FMT_UYVY422;
    }
    return AV_PIX_FMT_NONE;
}

int crf(RecordingQuality quality) {
    switch (quality) {
    case RecordingQuality::ultraLow: return 32;
    case RecordingQuality::low: return 28;
    case RecordingQuality::medium: return 24;
    case RecordingQuality::high: return 21;
    case RecordingQuality::ultraHigh: return 18;
    }
    return 21;
}

// The display transform of an image orientation code; none for the upright
// picture (1) and for codes outside 1-8.
std::optional<std::array<std::int32_t, 9>> displayMatrix(std::int32_t orientation) {
    if (orientation <= 1 || orientation > 8) return std::nullopt;
    std::array<std::int32_t, 9> m{};
    // The clockwise turn that shows the picture upright, mirrored first for
    // 2, 4, 5 and 7 (the EXIF/TIFF orientation codes).
    double angle = 0;
    bool mirror = false;
    switch (orientation) {
    case 2: mirror = true; break;
    case 3: angle = 180; break;
    case 4: mirror = true; angle = 180; break;
    case 5: mirror = true; angle = -90; break;
    case 6: angle = 90; break;
    case 7: mirror = true; angle = 90; break;
    case 8: angle = -90; break;
    default: break;
    }
    av_display_rotation_set(m.data(), angle);
    if (mirror) av_display_matrix_flip(m.data(), 1, 0);
    return m;
}

} // namespace

int h264LookAheadFrames(int keyInterval) { return std::max(1, (keyInterval + 3) / 6); }

int encoderFrameThreads(int keyInterval) { return std::clamp((keyInterval + 2) / 4, 4, 8); }

int h264FrameThreads(int keyInterval, std::int64_t pixels) {
    constexpr double fullHD30 = 1920.0 * 1080.0 * 30.0;
    const double load = double(pixels) * double(keyInterval) / fullHD30;
    return std::clamp(static_cast<int>(std::ceil(4 * load - 1e-9)), 4, 8);
}

int proResFrameThreads(int keyInterval, std::int64_t pixels) { return h264FrameThreads(keyInterval, pixels); }

const char* h264Preset(std::int32_t width, std::int32_t height, double framesPerSecond) {
    constexpr double fullHD60 = 1920.0 * 1080.0 * 60.0;
    const double pixelRate = double(width) * double(height) * framesPerSecond;
    return pixelRate > fullHD60 * 1.01 ? "superfast" : "veryfast";
}

PixelFormat writerPixelFormat(RecordingVideoCodec codec) {
    switch (codec) {
    case RecordingVideoCodec::h264:
    case RecordingVideoCodec::hevc: return PixelFormat::nv12;
    case RecordingVideoCodec::proRes422:
    case RecordingVideoCodec::proRes422LT:
    case RecordingVideoCodec::proRes422Proxy: return PixelFormat::yuv422p10;
    }
    return PixelFormat::nv12;
}

// ---- Audio channel layout ----

namespace {

// The layouts with a name, one for each channel count from 1 to 8, with
// FFmpeg's form of each.
struct KnownLayout {
    std::uint32_t tag;
    const char* text;
    std::uint64_t mask;
};
const std::array<KnownLayout, 8>& knownLayouts() {
    static const std::array<KnownLayout, 8> known{{
        {ChannelLayoutTag::mono, "Mono", AV_CH_LAYOUT_MONO},
        {ChannelLayoutTag::stereo, "Stereo", AV_CH_LAYOUT_STEREO},
        {ChannelLayoutTag::aac3_0, "AAC 3.0", AV_CH_LAYOUT_SURROUND},
        {ChannelLayoutTag::quadraphonic, "Quadraphonic", AV_CH_LAYOUT_QUAD},
        // AAC's surround pair is FFmpeg's back pair, as its own decoder reads the AAC configurations.
        {ChannelLayoutTag::aac5_0, "AAC 5.0", AV_CH_LAYOUT_5POINT0_BACK},
        {ChannelLayoutTag::aac5_1, "AAC 5.1", AV_CH_LAYOUT_5POINT1_BACK},
        {ChannelLayoutTag::aac6_1, "AAC 6.1", AV_CH_LAYOUT_6POINT1},
        {ChannelLayoutTag::aac7_1, "AAC 7.1", AV_CH_LAYOUT_7POINT1_WIDE_BACK},
    }};
    return known;
}

const KnownLayout* knownLayout(std::uint32_t tag) {
    for (const auto& known : knownLayouts())
        if (known.tag == tag) return &known;
    return nullptr;
}

} // namespace

std::string channelLayoutText(std::optional<std::uint32_t> tag) {
    if (!tag) return "unknown";
    if (const auto* known = knownLayout(*tag)) return known->text;
    if ((*tag >> 16) == 147) return fmt::format("DiscreteInOrder({})", *tag & 0xFFFF);
    return fmt::format("tag 0x{:X}", *tag);
}

std::optional<std::uint32_t> channelLayoutTagOfMask(std::uint64_t mask) {
    for (const auto& known : knownLayouts())
        if (known.mask == mask) return known.tag;
    return std::nullopt;
}

AudioChannelLayoutChoice chooseAudioChannelLayout(const MovieWriterSettings::Audio& audio,
                                                  std::optional<std::uint32_t> inputTag, bool assign) {
    if (inputTag) return {inputTag, false};
    // One or two channels without a layout are never repaired: they are mono and stereo.
    if (audio.channels == 1) return {ChannelLayoutTag::mono, false};
    if (audio.channels == 2) return {ChannelLayoutTag::stereo, false};
    if (!assign || audio.channels < 1) return {std::nullopt, false};
    if (audio.codec == RecordingAudioCodec::aac && audio.channels <= 8)
        return {knownLayouts()[static_cast<std::size_t>(audio.channels - 1)].tag, true};
    return {ChannelLayoutTag::discreteInOrder(static_cast<std::uint32_t>(audio.channels)), true};
}

namespace {

// FFmpeg's form of a layout tag for the given channel count; false for a tag
// of another count or one it has no form for. Discrete channels in order
// are channels without positions.
bool channelLayoutForTag(std::uint32_t tag, int channels, AVChannelLayout& layout) {
    if (static_cast<int>(tag & 0xFFFF) != channels) return false;
    if ((tag >> 16) == 147) {
        av_channel_layout_uninit(&layout);
        layout.order = AV_CHANNEL_ORDER_UNSPEC;
        layout.nb_channels = channels;
        return true;
    }
    const auto* known = knownLayout(tag);
    if (!known) return false;
    return av_channel_layout_from_mask(&layout, known->mask) == 0;
}

// The layout of audio the file carries without a tag: AAC has the one of
// its channel configuration, PCM channels have no positions.
AVChannelLayout untaggedLayout(RecordingAudioCodec codec, int channels) {
    AVChannelLayout layout{};
    if (codec == RecordingAudioCodec::aac) {
        av_channel_layout_default(&layout, channels);
    } else {
        layout.order = AV_CHANNEL_ORDER_UNSPEC;
        layout.nb_channels = channels;
    }
    return layout;
}

} // namespace

QString description(MovieWriterAppendError error) {
    switch (error) {
    case MovieWriterAppendError::invalidBufferCount: return QStringLiteral("Invalid buffer count.");
    case MovieWriterAppendError::invalidMediaType: return QStringLiteral("Invalid media type.");
    case MovieWriterAppendError::differentPresentationTimestamps: return QStringLiteral("Buffers must have the same PTS.");
    case MovieWriterAppendError::invalidPresentationTimestamp: return QStringLiteral("Buffers must have a valid PTS.");
    case MovieWriterAppendError::nonIncreasingPresentationTimestamp:
        return QStringLiteral("Buffers must have a PTS later than the previous buffers.");
    case MovieWriterAppendError::formatMismatch:
        return QStringLiteral("The buffer's format is not the recording's format.");
    case MovieWriterAppendError::encoderBusy: return QStringLiteral("The encoder could not take the buffer in time.");
    }
    return {};
}

std::optional<CreatedFile> createUniqueFile(const QString& folder, const QString& baseName, const QString& extension) {
    const QDir dir(folder);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString name = attempt == 1 ? baseName : baseName + QLatin1Char(' ') + QString::number(attempt);
        const QString path = dir.filePath(name + QLatin1Char('.') + extension);
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) return CreatedFile{fd, path};
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> hostNanoseconds(const MediaTime& time) {
    if (!time.isValid()) return std::nullopt;
    // Whole seconds and the remainder apart, so that no product overflows.
    const std::int64_t seconds = time.value / time.timescale;
    const std::int64_t rest = time.value % time.timescale;
    constexpr std::int64_t limit = INT64_MAX / 1'000'000'000 - 1;
    if (seconds > limit || seconds < -limit) return std::nullopt;
    return seconds * 1'000'000'000 + rest * 1'000'000'000 / time.timescale;
}

MediaTime hostClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return MediaTime{static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec, 1'000'000'000};
}

// The FFmpeg side, touched by start() and then only by the writer's thread.
struct MovieWriter::Encoder {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* videoFrame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t audioSamplesOut = 0;
    // Samples placed on the track so far (encoded or waiting in the fifo).
    std::int64_t audioPlaced = 0;
    // Where the video written so far ends, in audio samples; none before the first frame.
    std::optional<std::int64_t> videoEndSample;
    std::int64_t frameTicks = 3000;
    // Frames handed to the video encoder; its packets that reached the file
    // are counted in writtenVideo, and where the last of them ends (90 kHz ticks).
    std::int64_t sentVideo = 0;
    // Packets the video encoder has given back.
    std::int64_t receivedVideo = 0;
    std::atomic<std::int64_t>* writtenVideo = nullptr;
    std::int64_t writtenVideoEnd = 0;
    bool headerWritten = false;
    // Encoded video waiting for the header (the audio format is not known
    // yet), in the encoder's time base.
    std::vector<AVPacket*> held;
    int* fdSlot = nullptr;
    // Where the last fully written fragment ends; a failed write (a full
    // disk) is cut back to it, so the movie ends on a whole fragment.
    std::int64_t wholeEnd = 0;
    // Where the header ends (the first end noted); a file no longer than
    // that holds no fragment and plays nothing.
    std::int64_t headerEnd = -1;

    void noteWholeEnd() {
        if (format->pb->error) return;
        const off_t here = ::lseek(*fdSlot, 0, SEEK_CUR);
        if (here < 0) return;
        wholeEnd = here;
        if (headerEnd < 0) headerEnd = here;
    }

    ~Encoder() {
        for (auto* p : held) av_packet_free(&p);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&resampler);
        sws_freeContext(scaler);
        av_frame_free(&videoFrame);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            format->pb = nullptr;
            avformat_free_context(format);
        }
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        delete fdSlot;
    }

    // Sends one frame (or the end, for null) and writes what comes out; with
    // a time limit, stops taking packets once it has passed (the encoder then
    // still holds the frames it had not given back).
    int encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame,
               std::optional<std::chrono::steady_clock::time_point> until = std::nullopt) {
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) return result;
        if (frame && codec == video) ++sentVideo;
        for (;;) {
            if (until && std::chrono::steady_clock::now() >= *until) return 0;
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
            if (result < 0) return result;
            if (codec == video) ++receivedVideo;
            if (!headerWritten) {
                AVPacket* copy = av_packet_clone(packet);
                av_packet_unref(packet);
                if (!copy) return AVERROR(ENOMEM);
                held.push_back(copy);
                continue;
            }
            result = writeEncoded(codec, stream);
            if (result < 0) return result;
        }
    }

    // Writes the packet in `packet` (in the codec's time base).
    int writeEncoded(AVCodecContext* codec, AVStream* stream) {
        // The last frame shows for a frame's time too: the track lasts until it has.
        const bool isVideo = codec == video;
        if (isVideo && packet->duration <= 0) packet->duration = frameTicks;
        const std::int64_t end = packet->pts + packet->duration;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int result = av_interleaved_write_frame(format, packet);
        if (result < 0) return result;
        if (isVideo) {
            writtenVideoEnd = std::max(writtenVideoEnd, end);
            if (writtenVideo) writtenVideo->fetch_add(1);
        }
        // Into the kernel at once: a killed process keeps every fragment written so far.
        avio_flush(format->pb);
        if (format->pb->error) return format->pb->error;
        noteWholeEnd();
        return 0;
    }

    // The video encoded while the header waited, now that it is written.
    int writeHeld() {
        int result = 0;
        for (auto*& p : held) {
            if (result >= 0) {
                av_packet_move_ref(packet, p);
                result = writeEncoded(video, videoStream);
            }
            av_packet_free(&p);
        }
        held.clear();
        return result;
    }

    // Encodes whole frames of the fifo. Sound is written no further than the
    // video it goes with (it arrives sooner than the composited frames), but
    // never held back by more than half a second (a stalled camera); at the
    // end it is cut where the video ends, so that both tracks end together.
    int drainAudio(bool final) {
        if (!audio) return 0;
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        const bool smallLast = audio->frame_size <= 0 || (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        for (;;) {
            const int inFifo = av_audio_fifo_size(fifo);
            int count = 0;
            if (final) {
                std::int64_t left = inFifo;
                if (videoEndSample) left = std::min<std::int64_t>(left, *videoEndSample - audioSamplesOut);
                count = static_cast<int>(std::min<std::int64_t>(frameSize, left));
                if (count <= 0) break;
            } else {
                if (inFifo < frameSize) break;
                const bool videoCovers = !videoEndSample || audioSamplesOut + frameSize <= *videoEndSample;
                if (!videoCovers && inFifo < audio->sample_rate / 2) break;
                count = frameSize;
            }
            av_frame_unref(audioFrame);
            audioFrame->nb_samples = (count < frameSize && smallLast) || audio->frame_size <= 0 ? count : frameSize;
            audioFrame->format = audio->sample_fmt;
            av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
            audioFrame->sample_rate = audio->sample_rate;
            int result = av_frame_get_buffer(audioFrame, 0);
            if (result < 0) return result;
            av_samples_set_silence(audioFrame->data, 0, audioFrame->nb_samples, audio->ch_layout.nb_channels,
                                   audio->sample_fmt);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(audioFrame->data), count);
            audioFrame->pts = audioSamplesOut;
            audioSamplesOut += audioFrame->nb_samples;
            result = encode(audio, audioStream, audioFrame);
            if (result < 0) return result;
            if (final && count < frameSize) break;
        }
        return 0;
    }

    // Silence on the track up to the given sample (the start, or a gap in the sound).
    int placeSilence(std::int64_t until) {
        if (until <= audioPlaced) return 0;
        const int channels = audio->ch_layout.nb_channels;
        constexpr int chunk = 4096;
        std::uint8_t** silence = nullptr;
        int lines = 0;
        int result = av_samples_alloc_array_and_samples(&silence, &lines, channels, chunk, audio->sample_fmt, 0);
        if (result < 0) return result;
        av_samples_set_silence(silence, 0, chunk, channels, audio->sample_fmt);
        while (result >= 0 && audioPlaced < until) {
            const int count = static_cast<int>(std::min<std::int64_t>(chunk, until - audioPlaced));
            result = av_audio_fifo_write(fifo, reinterpret_cast<void**>(silence), count);
            if (result >= 0) {
                audioPlaced += count;
                result = drainAudio(false);
            }
        }
        av_freep(&silence[0]);
        av_freep(&silence);
        return result < 0 ? result : 0;
    }
};

std::shared_ptr<MovieWriter> MovieWriter::make(CreatedFile file, MovieWriterSettings settings) {
    return std::shared_ptr<MovieWriter>(new MovieWriter(std::move(file), std::move(settings)));
}

MovieWriter::MovieWriter(CreatedFile file, MovieWriterSettings settings)
    : settings_(std::move(settings)), path_(std::move(file.path)), fd_(file.fd), hasAudio_(settings_.audio.has_value()) {
    if (settings_.audio && !settings_.audio->formatFromFirstBuffer) {
        audio_ = settings_.audio;
        audioSettled_ = true;
    }
    if (!settings_.audio) audioSettled_ = true;
}

std::optional<std::int64_t> MovieWriter::timelineStart() const {
    const std::int64_t start = startNanoseconds_.load(std::memory_order_acquire);
    if (start == kNotStarted) return std::nullopt;
    return start;
}

MovieWriter::~MovieWriter() {
    {
        std::lock_guard lock(queueLock_);
        finishing_ = true;
    }
    queueSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
    encoder_.reset();
    if (fd_ >= 0) ::close(fd_);
}

namespace {

QString failure(const QString& what, int code) { return what + QStringLiteral(": ") + avError(code); }

QString notStarted(int code) { return failure(QStringLiteral("The movie file could not be started"), code); }

const char* videoEncoderName(RecordingVideoCodec codec) {
    switch (codec) {
    case RecordingVideoCodec::h264: return "libx264";
    case RecordingVideoCodec::hevc: return "libx265";
    // FFmpeg's other ProRes encoder: about a fifth of prores_ks's CPU for the
    // same profile (prores_ks's search keeps 1080p30 on four cores at 18
    // frames a second), so a small machine keeps every frame.
    default: return "prores_aw";
    }
}

// The codec's picture format, rate control and profile: a keyframe every
// keyInterval frames, no reordered frames.
AVDictionary* videoEncoderOptions(const MovieWriterSettings& settings, AVCodecContext& v, AVPixelFormat input,
                                  int keyInterval) {
    AVDictionary* options = nullptr;
    switch (settings.videoCodec) {
    case RecordingVideoCodec::h264:
        v.pix_fmt = input == AV_PIX_FMT_NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        av_dict_set(&options, "preset",
                    h264Preset(settings.width, settings.height,
                               double(settings.frameRateNumerator) / double(settings.frameRateDenominator)),
                    0);
        av_dict_set(&options, "profile", "high", 0);
        if (settings.averageBitRate) {
            v.bit_rate = *settings.averageBitRate;
        } else {
            av_dict_set_int(&options, "crf", crf(settings.quality), 0);
        }
        // What the encoder holds back is lost when the process is killed: a
        // sixth of a second of look-ahead, one frame less than its frame
        // threads, and no frames held for the threaded look-ahead's own sync.
        av_dict_set_int(&options, "rc-lookahead", h264LookAheadFrames(keyInterval), 0);
        av_dict_set(&options, "x264-params", "sync-lookahead=0", 0);
        break;
    case RecordingVideoCodec::hevc: {
        v.pix_fmt = AV_PIX_FMT_YUV420P;
        v.codec_tag = MKTAG('h', 'v', 'c', '1');
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "profile", "main", 0);
        if (settings.averageBitRate) {
            v.bit_rate = *settings.averageBitRate;
        } else {
            av_dict_set_int(&options, "crf", crf(settings.quality) + 3, 0);
        }
        const std::string params = "log-level=error:keyint=" + std::to_string(keyInterval) +
                                   ":min-keyint=" + std::to_string(keyInterval) +
                                   ":rc-lookahead=" + std::to_string(std::max(1, keyInterval / 2)) + ":bframes=0";
        av_dict_set(&options, "x265-params", params.c_str(), 0);
        break;
    }
    case RecordingVideoCodec::proRes422:
    case RecordingVideoCodec::proRes422LT:
    case RecordingVideoCodec::proRes422Proxy:
        v.pix_fmt = AV_PIX_FMT_YUV422P10LE;
        // prores_aw takes the profile as the context's number, not a name.
        v.profile = settings.videoCodec == RecordingVideoCodec::proRes422      ? FF_PROFILE_PRORES_STANDARD
                    : settings.videoCodec == RecordingVideoCodec::proRes422LT ? FF_PROFILE_PRORES_LT
                                                                               : FF_PROFILE_PRORES_PROXY;
        av_dict_set(&options, "vendor", "apl0", 0);
        break;
    }
    // Without it an encoder runs on one thread (FFmpeg's default), which keeps
    // up with 1080p in none of the codecs: frame threads (each holds one, and
    // a killed process loses them), for x264 and ProRes as many as the
    // picture rate needs. x265 takes the count as its frame threads; its own
    // pool does the rest.
    const std::int64_t pixels = std::int64_t(settings.width) * settings.height;
    av_dict_set_int(&options, "threads",
                    settings.videoCodec == RecordingVideoCodec::h264 ? h264FrameThreads(keyInterval, pixels)
                    : settings.videoCodec == RecordingVideoCodec::hevc ? encoderFrameThreads(keyInterval)
                                                                       : proResFrameThreads(keyInterval, pixels),
                    0);
    return options;
}

struct AudioEncoderChoice {
    const AVCodec* codec = nullptr;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_FLTP;
};

// Integer samples of any depth travel as 32-bit integers, which hold each exactly.
bool integerSamples(const MovieWriterSettings::Audio& audio) {
    return audio.codec == RecordingAudioCodec::linearPCM && !audio.pcmFloat;
}

AudioEncoderChoice audioEncoderFor(const MovieWriterSettings::Audio& audio) {
    if (audio.codec == RecordingAudioCodec::aac) return {avcodec_find_encoder(AV_CODEC_ID_AAC), AV_SAMPLE_FMT_FLTP};
    if (audio.pcmFloat) {
        if (audio.pcmBits > 32) return {avcodec_find_encoder(AV_CODEC_ID_PCM_F64LE), AV_SAMPLE_FMT_DBL};
        return {avcodec_find_encoder(AV_CODEC_ID_PCM_F32LE), AV_SAMPLE_FMT_FLT};
    }
    if (audio.pcmBits <= 8) return {avcodec_find_encoder(AV_CODEC_ID_PCM_S8), AV_SAMPLE_FMT_U8};
    if (audio.pcmBits <= 16) return {avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE), AV_SAMPLE_FMT_S16};
    if (audio.pcmBits <= 24) return {avcodec_find_encoder(AV_CODEC_ID_PCM_S24LE), AV_SAMPLE_FMT_S32};
    return {avcodec_find_encoder(AV_CODEC_ID_PCM_S32LE), AV_SAMPLE_FMT_S32};
}

} // namespace

std::optional<QString> MovieWriter::start(MediaTime startTime, FailureHandler failureHandler) {
    if (encoder_) return QStringLiteral("The writer has already started.");
    // FFmpeg's own chatter stays out of the log; its errors come back as results.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const auto startNs = hostNanoseconds(startTime);
    if (!startNs) return QStringLiteral("The start time is invalid.");
    if (settings_.width <= 0 || settings_.height <= 0 || settings_.frameRateNumerator <= 0 ||
        settings_.frameRateDenominator <= 0) {
        return QStringLiteral("The picture size or frame rate is invalid.");
    }
    // Frames and sound from the start time on wait in the queue while the
    // encoders open (which takes a good part of a second for a large
    // picture), so that the movie loses none of them.
    startNanoseconds_.store(*startNs, std::memory_order_release);
    const auto refuse = [this](QString error) {
        startNanoseconds_.store(kNotStarted, std::memory_order_release);
        std::lock_guard lock(queueLock_);
        finishing_ = true;
        queue_.clear();
        return std::optional<QString>(std::move(error));
    };
    // Whatever a failed step made is freed with the encoder.
    auto encoder = std::make_unique<Encoder>();
    if (auto error = openMuxer(*encoder)) return refuse(*error);
    if (auto error = openVideoEncoder(*encoder)) return refuse(*error);
    if (settings_.audio && !settings_.audio->formatFromFirstBuffer) {
        if (auto error = openAudioEncoder(*encoder, *settings_.audio)) return refuse(*error);
    }
    // A file that waits for its audio format writes its header with the first
    // sound (the capture side's own flags are not read here: it may run already).
    if (!settings_.audio || !settings_.audio->formatFromFirstBuffer) {
        if (auto error = writeHeader(*encoder)) return refuse(*error);
    }

    {
        std::lock_guard lock(failureLock_);
        failureHandler_ = std::move(failureHandler);
    }
    encoder->writtenVideo = &writtenVideo_;
    encoder_ = std::move(encoder);
    startedAt_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] {
        nameCurrentThread(QueueLabels::movieEncoder);
        run();
    });
    return std::nullopt;
}

std::optional<QString> MovieWriter::openMuxer(Encoder& encoder) const {
    if (avformat_alloc_output_context2(&encoder.format, nullptr, "mov", nullptr) < 0 || !encoder.format) {
        return QStringLiteral("The movie format is not available.");
    }
    constexpr int ioBufferSize = 1 << 16;
    auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
    encoder.fdSlot = new int(fd_);
    encoder.io = ioBuffer ? avio_alloc_context(ioBuffer, ioBufferSize, 1, encoder.fdSlot, nullptr, writePacket, seekFile)
                          : nullptr;
    if (!encoder.io) {
        av_free(ioBuffer);
        return QStringLiteral("The file could not be opened for writing.");
    }
    encoder.format->pb = encoder.io;
    // Every encoded packet passes through this one on its way to the file.
    encoder.packet = av_packet_alloc();
    if (!encoder.packet) return notStarted(AVERROR(ENOMEM));
    return std::nullopt;
}

std::optional<QString> MovieWriter::openVideoEncoder(Encoder& encoder) const {
    const char* encoderName = videoEncoderName(settings_.videoCodec);
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(encoderName);
    if (!videoCodec) return QStringLiteral("The video encoder %1 is not available.").arg(QLatin1String(encoderName));
    const QString notOpened = QStringLiteral("The video encoder could not be opened");
    encoder.video = avcodec_alloc_context3(videoCodec);
    encoder.videoFrame = av_frame_alloc();
    if (!encoder.video || !encoder.videoFrame) return failure(notOpened, AVERROR(ENOMEM));
    auto* v = encoder.video;
    v->width = settings_.width;
    v->height = settings_.height;
    v->time_base = kVideoTimeBase;
    v->framerate = AVRational{settings_.frameRateNumerator, settings_.frameRateDenominator};
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_BT709;
    v->colorspace = AVCOL_SPC_BT709;
    v->color_range = AVCOL_RANGE_MPEG;
    // A keyframe at least every second, so that every fragment starts with one.
    const int keyInterval = std::max(1, static_cast<int>(std::floor(av_q2d(v->framerate))));
    v->gop_size = keyInterval;
    // No reordered frames: a fragment cannot say that its decode times start
    // before zero, and without them every sample's time is its capture time.
    v->max_b_frames = 0;
    const AVPixelFormat input = avPixelFormat(settings_.pixelFormat);
    AVDictionary* videoOptions = videoEncoderOptions(settings_, *v, input, keyInterval);
    if (encoder.format->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(v, videoCodec, &videoOptions);
    av_dict_free(&videoOptions);
    if (result < 0) return failure(notOpened, result);
    encoder.videoStream = avformat_new_stream(encoder.format, nullptr);
    if (!encoder.videoStream) return notStarted(AVERROR(ENOMEM));
    encoder.videoStream->time_base = kVideoTimeBase;
    avcodec_parameters_from_context(encoder.videoStream->codecpar, v);
    if (v->codec_tag) encoder.videoStream->codecpar->codec_tag = v->codec_tag;
    if (const auto matrix = displayMatrix(settings_.orientation)) {
        auto* side = av_stream_new_side_data(encoder.videoStream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(std::int32_t) * 9);
        if (!side) return QStringLiteral("The picture orientation could not be stored.");
        std::memcpy(side, matrix->data(), sizeof(std::int32_t) * 9);
    }
    encoder.frameTicks = av_rescale_q(1, AVRational{settings_.frameRateDenominator, settings_.frameRateNumerator},
                                      kVideoTimeBase);
    if (v->pix_fmt != input) {
        encoder.scaler = sws_getContext(v->width, v->height, input, v->width, v->height, v->pix_fmt, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
        if (!encoder.scaler) return QStringLiteral("The picture cannot be converted for the video encoder.");
    }
    return std::nullopt;
}

std::optional<QString> MovieWriter::openAudioEncoder(Encoder& encoder, const MovieWriterSettings::Audio& format) {
    const auto* audio = &format;
    if (audio->sampleRate <= 0 || audio->channels <= 0 || audio->channels > 64) {
        return QStringLiteral("The audio format is invalid.");
    }
    if (audio->codec == RecordingAudioCodec::aac && audio->channels > 8) {
        return QStringLiteral("AAC takes at most 8 channels.");
    }
    const auto choice = audioEncoderFor(*audio);
    const QString notOpened = QStringLiteral("The audio encoder could not be opened");
    if (!choice.codec) return QStringLiteral("The audio encoder is not available.");
    encoder.audioFrame = av_frame_alloc();
    if (!encoder.audioFrame) return failure(notOpened, AVERROR(ENOMEM));
    const int result = openAudioWithLayout(encoder, choice.codec, choice.sampleFormat, *audio);
    if (result < 0) return failure(notOpened, result);
    auto* a = encoder.audio;
    // The encoder's own delay (AAC's priming) is taken from the first sound,
    // not added before it: the track's first packet then stands at zero, the
    // muxer moves neither track, and each sample plays at its capture time.
    encoder.audioSamplesOut = encoder.audioPlaced = std::max(0, a->initial_padding);
    encoder.audioStream = avformat_new_stream(encoder.format, nullptr);
    if (!encoder.audioStream) return notStarted(AVERROR(ENOMEM));
    encoder.audioStream->time_base = a->time_base;
    avcodec_parameters_from_context(encoder.audioStream->codecpar, a);
    if (swr_alloc_set_opts2(&encoder.resampler, &a->ch_layout, a->sample_fmt, a->sample_rate, &a->ch_layout,
                            integerSamples(*audio) ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_FLT, a->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(encoder.resampler) < 0) {
        return QStringLiteral("The audio cannot be converted for the audio encoder.");
    }
    encoder.fifo = av_audio_fifo_alloc(a->sample_fmt, audio->channels, 4096);
    if (!encoder.fifo) return failure(notOpened, AVERROR(ENOMEM));
    return std::nullopt;
}

int MovieWriter::openAudioWithLayout(Encoder& encoder, const AVCodec* codec, int sampleFormat,
                                     const MovieWriterSettings::Audio& audio) {
    const auto open = [&](const AVChannelLayout& layout) {
        avcodec_free_context(&encoder.audio);
        encoder.audio = avcodec_alloc_context3(codec);
        auto* a = encoder.audio;
        if (!a) return AVERROR(ENOMEM);
        a->sample_rate = audio.sampleRate;
        a->sample_fmt = static_cast<AVSampleFormat>(sampleFormat);
        av_channel_layout_copy(&a->ch_layout, &layout);
        a->time_base = AVRational{1, audio.sampleRate};
        if (audio.codec == RecordingAudioCodec::aac) a->bit_rate = 64'000 * audio.channels;
        if (encoder.format->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return avcodec_open2(a, codec, nullptr);
    };
    // The track's channel layout, tagged in the file's header.
    // The capture intake delivers no layout tag of its own.
    audioLayout_ = chooseAudioChannelLayout(audio, std::nullopt, settings_.assignAudioChannelLayout);
    AVChannelLayout layout{};
    if (!audioLayout_.tag || !channelLayoutForTag(*audioLayout_.tag, audio.channels, layout)) {
        layout = untaggedLayout(audio.codec, audio.channels);
        audioLayout_ = {std::nullopt, false};
    }
    int result = open(layout);
    if (result < 0 && audioLayout_.repaired) {
        Log::recordingError(fmt::format("Attaching channel layout {} for {} channel audio failed while creating the "
                                        "repaired format description due to error {}",
                                        channelLayoutText(audioLayout_.tag), audio.channels,
                                        avError(result).toStdString()));
        // Written unchanged then: the layout the audio has without a tag.
        audioLayout_ = {std::nullopt, false};
        av_channel_layout_uninit(&layout);
        layout = untaggedLayout(audio.codec, audio.channels);
        result = open(layout);
    }
    av_channel_layout_uninit(&layout);
    return result;
}

std::optional<QString> MovieWriter::writeHeader(Encoder& encoder) const {
    if (!settings_.description.isEmpty()) {
        // FFmpeg's mov muxer writes its "comment" as the QuickTime description
        // item (©des); its own "description" key it does not write at all.
        av_dict_set(&encoder.format->metadata, "comment", settings_.description.toUtf8().constData(), 0);
    }
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set_int(&muxOptions, "frag_duration", settings_.fragmentInterval.count(), 0);
    const int result = avformat_write_header(encoder.format, &muxOptions);
    av_dict_free(&muxOptions);
    if (result < 0) return notStarted(result);
    avio_flush(encoder.format->pb);
    encoder.noteWholeEnd();
    encoder.headerWritten = true;
    return std::nullopt;
}

std::optional<QString> MovieWriter::finishHeader(Encoder& encoder) {
    if (encoder.headerWritten) return std::nullopt;
    if (auto error = writeHeader(encoder)) return error;
    const int result = encoder.writeHeld();
    if (result < 0) return avError(result);
    return std::nullopt;
}

bool MovieWriter::startingUp(std::int64_t videoPts) const {
    return !caughtUp_.load() && videoPts < 3 * kVideoTimeBase.den;
}

int MovieWriter::queuedVideoFrames() const {
    std::lock_guard lock(queueLock_);
    return queuedVideo_;
}

MovieWriter::Queued MovieWriter::enqueue(Item item, bool video) {
    const bool control = item.kind == Item::Kind::audioFormat || item.kind == Item::Kind::noAudio;
    {
        std::lock_guard lock(queueLock_);
        if (finishing_ || (video && videoClosed_)) return Queued::finished;
        if (!control) {
            const int depth = startingUp(item.videoPts)
                                  ? std::max(settings_.videoQueueDepth, settings_.videoQueueDepthAtStart)
                                  : settings_.videoQueueDepth;
            if (video && queuedVideo_ >= depth) return Queued::full;
            if (!video && queuedAudio_ >= settings_.audioQueueDepth) return Queued::full;
            (video ? queuedVideo_ : queuedAudio_) += 1;
            if (video && queuedVideo_ > peakQueuedVideo_.load()) peakQueuedVideo_.store(queuedVideo_);
        }
        queue_.push_back(std::move(item));
    }
    queueSignal_.notify_one();
    return Queued::queued;
}

void MovieWriter::giveUpAudio(const char* reason) {
    audioSettled_ = true;
    audio_.reset();
    hasAudio_.store(false);
    Log::audioNotRecorded(reason);
    Item item;
    item.kind = Item::Kind::noAudio;
    enqueue(std::move(item), false);
}

void MovieWriter::settleAudioFormat(const AudioStreamBasicDescription& format) {
    auto audio = *settings_.audio;
    audio.formatFromFirstBuffer = false;
    audio.sampleRate = static_cast<int>(std::lround(format.sampleRate));
    audio.channels = static_cast<int>(format.channelsPerFrame);
    if (audio.sampleRate <= 0 || audio.channels <= 0 || audio.channels > 64) {
        giveUpAudio("the audio format is invalid");
        return;
    }
    if (audio.codec == RecordingAudioCodec::aac && audio.channels > 8) {
        giveUpAudio("AAC takes at most 8 channels");
        return;
    }
    audioSettled_ = true;
    audio_ = audio;
    Item item;
    item.kind = Item::Kind::audioFormat;
    item.format = audio;
    enqueue(std::move(item), false);
}

std::optional<MovieWriterAppendError> MovieWriter::appendVideo(const PixelBufferRef& frame,
                                                               const MediaTime& presentationTime) {
    const auto start = timelineStart();
    if (!start) return std::nullopt;
    if (!frame) return MovieWriterAppendError::invalidBufferCount;
    if (frame->width() != settings_.width || frame->height() != settings_.height ||
        frame->format() != settings_.pixelFormat) {
        return MovieWriterAppendError::formatMismatch;
    }
    const auto ns = hostNanoseconds(presentationTime);
    if (!ns || presentationTime.value == 0) {
        recordRejectedFrame(MovieWriterAppendError::invalidPresentationTimestamp);
        return MovieWriterAppendError::invalidPresentationTimestamp;
    }
    const std::int64_t pts = *ns - *start;
    // A frame captured before the start belongs to no recording.
    if (pts < 0) return std::nullopt;
    const std::int64_t ticks = av_rescale_q(pts, kNanoseconds, kVideoTimeBase);
    if (lastVideoPts_ && ticks <= *lastVideoPts_) {
        recordRejectedFrame(MovieWriterAppendError::nonIncreasingPresentationTimestamp);
        return MovieWriterAppendError::nonIncreasingPresentationTimestamp;
    }
    // A file waiting for its first sound does not wait for ever.
    if (!audioSettled_ && pts >= std::chrono::nanoseconds(settings_.audioFormatWait).count()) {
        giveUpAudio("no audio arrived after the start");
    }
    // Fragments carry no track offset: the first frame stands at the start,
    // however late it came, and shows until the second one, so that it and
    // every later frame keep their time against the audio. It is written
    // once, never again at its capture time.
    const std::int64_t placed = lastVideoPts_ ? ticks : 0;
    Item item;
    item.frame = frame;
    // Beyond the usual depth while the encoder starts, a frame waits in a
    // copy of its own: the renderer's pool has room for the usual depth only.
    if (startingUp(placed) && queuedVideoFrames() >= settings_.videoQueueDepth) {
        if (auto copy = frame->copy()) item.frame = std::move(copy);
    }
    item.videoPts = placed;
    item.handedOver = std::chrono::steady_clock::now();
    switch (enqueue(std::move(item), true)) {
    case Queued::queued: break;
    case Queued::finished: return std::nullopt; // the stop has begun: the file takes nothing more
    case Queued::full: droppedVideo_.fetch_add(1); return MovieWriterAppendError::encoderBusy;
    }
    lastVideoPts_ = ticks;
    consecutiveRejected_ = 0;
    {
        std::lock_guard lock(queueLock_);
        queuedVideoEnd_ = placed + av_rescale_q(1, AVRational{settings_.frameRateDenominator, settings_.frameRateNumerator},
                                               kVideoTimeBase);
    }
    return std::nullopt;
}

namespace {

// Interleaved samples of a buffer in one of the layouts the sound server
// and the sources deliver, as floats or as 32-bit integers (an integer
// sample moved to the top bits, so that none of its bits is lost); none for
// a layout that cannot be read.
template <typename Sample>
std::optional<std::vector<Sample>> interleavedSamples(const AudioSampleBuffer& buffer,
                                                      const AudioStreamBasicDescription& format) {
    const std::uint32_t channels = format.channelsPerFrame;
    const std::uint32_t bits = format.bitsPerChannel;
    const bool isFloat = format.formatFlags & AudioStreamBasicDescription::isFloat;
    const bool planar = format.formatFlags & AudioStreamBasicDescription::isNonInterleaved;
    if (format.formatID != AudioStreamBasicDescription::linearPCM || channels == 0 || buffer.sampleCount <= 0 ||
        (format.formatFlags & AudioStreamBasicDescription::isBigEndian)) {
        return std::nullopt;
    }
    const std::uint32_t bytesPerSample = (bits + 7) / 8;
    if (!(bytesPerSample == 2 || bytesPerSample == 3 || bytesPerSample == 4) || (isFloat && bytesPerSample != 4)) {
        return std::nullopt;
    }
    const auto frames = static_cast<std::size_t>(buffer.sampleCount);
    if (planar ? buffer.buffers.size() != channels : buffer.buffers.size() != 1) return std::nullopt;
    for (const auto& plane : buffer.buffers) {
        if (plane.size() < frames * bytesPerSample * (planar ? 1 : channels)) return std::nullopt;
    }
    std::vector<Sample> out(frames * channels);
    // An integer sample at full 32-bit scale.
    auto integer = [&](const std::byte* p) -> std::int32_t {
        if (bytesPerSample == 2) {
            std::int16_t value;
            std::memcpy(&value, p, 2);
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << 16);
        }
        if (bytesPerSample == 3) {
            const auto b0 = std::to_integer<std::uint32_t>(p[0]), b1 = std::to_integer<std::uint32_t>(p[1]),
                       b2 = std::to_integer<std::uint32_t>(p[2]);
            return static_cast<std::int32_t>((b2 << 24) | (b1 << 16) | (b0 << 8));
        }
        std::int32_t value;
        std::memcpy(&value, p, 4);
        return value;
    };
    auto sample = [&](const std::byte* p) -> Sample {
        if (isFloat) {
            float value;
            std::memcpy(&value, p, 4);
            if (!std::isfinite(value)) value = 0.0f;
            if constexpr (std::is_same_v<Sample, float>) {
                return value;
            } else {
                const double scaled = std::clamp(static_cast<double>(value), -1.0, 1.0) * 2147483648.0;
                return static_cast<std::int32_t>(std::clamp(std::nearbyint(scaled), -2147483648.0, 2147483647.0));
            }
        }
        if constexpr (std::is_same_v<Sample, float>) {
            return static_cast<float>(static_cast<double>(integer(p)) / 2147483648.0);
        } else {
            return integer(p);
        }
    };
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            const std::byte* p = planar ? buffer.buffers[c].data() + f * bytesPerSample
                                        : buffer.buffers[0].data() + (f * channels + c) * bytesPerSample;
            out[f * channels + c] = sample(p);
        }
    }
    return out;
}

} // namespace

namespace {
// Capture times within this of where the sound would go next are taken as
// continuous: the clock's jitter is never written as a click or a gap.
constexpr double kAudioPlacementTolerance = 0.02;
} // namespace

std::optional<MovieWriterAppendError> MovieWriter::appendAudio(const AudioSampleBufferRef& buffer,
                                                               std::optional<double> extraOffset,
                                                               std::optional<MediaTime> arrival) {
    const auto start = timelineStart();
    if (!start || !settings_.audio) return std::nullopt;
    if (!buffer || !buffer->format) return MovieWriterAppendError::invalidMediaType;
    if (buffer->timing.empty()) return MovieWriterAppendError::invalidBufferCount;
    const auto& format = *buffer->format;
    if (!audioSettled_) settleAudioFormat(format);
    if (!audio_) return std::nullopt; // the file has no audio track
    const auto& audio = *audio_;
    if (format.channelsPerFrame != static_cast<std::uint32_t>(audio.channels) ||
        !(std::fabs(format.sampleRate - audio.sampleRate) < 0.5)) {
        return MovieWriterAppendError::formatMismatch;
    }
    const bool integers = integerSamples(audio);
    std::vector<float> floats;
    std::vector<std::int32_t> ints;
    if (integers) {
        auto read = interleavedSamples<std::int32_t>(*buffer, format);
        if (!read) return MovieWriterAppendError::formatMismatch;
        ints = std::move(*read);
    } else {
        auto read = interleavedSamples<float>(*buffer, format);
        if (!read) return MovieWriterAppendError::formatMismatch;
        floats = std::move(*read);
    }
    const auto have = [&] {
        return static_cast<std::int64_t>(integers ? ints.size() : floats.size()) / audio.channels;
    };
    const auto dropFirst = [&](std::int64_t frames) {
        const auto n = static_cast<std::ptrdiff_t>(frames * audio.channels);
        if (integers) {
            ints.erase(ints.begin(), ints.begin() + n);
        } else {
            floats.erase(floats.begin(), floats.begin() + n);
        }
    };
    auto ns = hostNanoseconds(buffer->timing.front().presentationTimeStamp);
    if (!ns) return MovieWriterAppendError::invalidPresentationTimestamp;
    // Not its end: a source that stamps a buffer with the instant it hands it
    // over, picture and sound alike (a frame-sync pull), would otherwise have
    // its sound moved a buffer ahead of its picture.
    if (const auto arrived = arrival ? hostNanoseconds(*arrival) : std::nullopt) *ns = std::min(*ns, *arrived);
    // Placed by its capture time on the file's time line.
    const double offsetSeconds = extraOffset && std::isfinite(*extraOffset) ? *extraOffset : 0.0;
    const double since = static_cast<double>(*ns - *start) / 1e9 + offsetSeconds;
    std::int64_t first = std::llround(since * audio.sampleRate);
    if (nextAudioSample_) {
        const std::int64_t tolerance = std::llround(kAudioPlacementTolerance * audio.sampleRate);
        // Continuous sound follows on without a seam; a later time leaves a
        // gap the writer fills with silence; sound overlapping what is
        // already written (a burst) keeps only what is new.
        if (std::llabs(first - *nextAudioSample_) <= tolerance) {
            first = *nextAudioSample_;
        } else if (first < *nextAudioSample_) {
            const std::int64_t overlap = *nextAudioSample_ - first;
            if (overlap >= have()) return std::nullopt;
            dropFirst(overlap);
            first = *nextAudioSample_;
        }
    }
    // Samples before the start belong to no recording: cut them off.
    if (first < 0) {
        const std::int64_t skip = -first;
        if (skip >= have()) return std::nullopt;
        dropFirst(skip);
        first = 0;
    }
    const std::int64_t count = have();
    Item item;
    item.kind = Item::Kind::audio;
    item.audio = std::move(floats);
    item.audioIntegers = std::move(ints);
    item.audioStart = first;
    switch (enqueue(std::move(item), false)) {
    case Queued::queued: break;
    case Queued::finished: return std::nullopt;
    case Queued::full: return MovieWriterAppendError::encoderBusy;
    }
    nextAudioSample_ = first + count;
    {
        // The stop waits for the sound to reach the end of the last frame.
        std::lock_guard lock(queueLock_);
        queuedAudioEnd_ = av_rescale_q(*nextAudioSample_, AVRational{1, audio.sampleRate}, kVideoTimeBase);
        if (videoClosed_ && queuedAudioEnd_ >= queuedVideoEnd_) tailSignal_.notify_all();
    }
    return std::nullopt;
}

void MovieWriter::recordRejectedFrame(std::optional<MovieWriterAppendError> error) {
    ++consecutiveRejected_;
    if (consecutiveRejected_ == kRejectedFrameLimit) {
        reportFailure(description(error.value_or(MovieWriterAppendError::invalidPresentationTimestamp)));
    }
}

void MovieWriter::disableFailureReports() {
    std::lock_guard lock(failureLock_);
    canReportFailure_ = false;
}

void MovieWriter::reportFailure(const QString& error) {
    FailureHandler handler;
    {
        std::lock_guard lock(failureLock_);
        if (!canReportFailure_) return;
        canReportFailure_ = false;
        handler = failureHandler_;
    }
    if (handler) postToMain([handler, error] { handler(error); });
}

void MovieWriter::run() {
    Encoder& e = *encoder_;
    for (;;) {
        Item item;
        bool late = false;
        {
            std::unique_lock lock(queueLock_);
            queueSignal_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            if (queue_.empty()) break;
            item = std::move(queue_.front());
            queue_.pop_front();
            if (item.kind == Item::Kind::video) queuedVideo_ -= 1;
            if (item.kind == Item::Kind::audio) queuedAudio_ -= 1;
            late = item.isVideo() && encodeUntil_ && std::chrono::steady_clock::now() >= *encodeUntil_;
        }
        if (workerError_) continue; // the file has failed; drain and drop
        if (late) {
            // The stop does not wait for an encoder that is behind: the file ends without these.
            droppedAtStop_.fetch_add(1);
            droppedVideo_.fetch_add(1);
            continue;
        }
        if (item.isVideo()) {
            const std::int64_t lag =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - item.handedOver)
                    .count();
            encoderLag_.store(lag);
            if (lag > maxEncoderLag_.load()) maxEncoderLag_.store(lag);
        }
        int result = 0;
        if (item.kind == Item::Kind::audioFormat || item.kind == Item::Kind::noAudio) {
            std::optional<QString> error;
            if (item.format) error = openAudioEncoder(e, *item.format);
            if (!error) error = finishHeader(e);
            if (error) {
                workerError_ = *error;
                reportFailure(*workerError_);
            }
            continue;
        }
        if (item.isVideo()) {
            const PixelBuffer& pb = *item.frame;
            AVFrame* frame = e.videoFrame;
            av_frame_unref(frame);
            frame->width = pb.width();
            frame->height = pb.height();
            frame->format = e.video->pix_fmt;
            frame->color_range = AVCOL_RANGE_MPEG;
            std::uint8_t* src[4] = {};
            int srcStride[4] = {};
            for (int i = 0; i < pb.planeCount() && i < 4; ++i) {
                src[i] = pb.plane(i).data;
                srcStride[i] = static_cast<int>(pb.plane(i).stride);
            }
            if (e.scaler) {
                result = av_frame_get_buffer(frame, 0);
                if (result >= 0) {
                    sws_scale(e.scaler, src, srcStride, 0, pb.height(), frame->data, frame->linesize);
                }
            } else {
                // The encoder keeps a reference to the pooled picture instead of a copy.
                auto* held = new PixelBufferRef(item.frame);
                frame->buf[0] = av_buffer_create(
                    pb.plane(0).data, static_cast<int>(pb.byteSize()),
                    [](void* opaque, std::uint8_t*) { delete static_cast<PixelBufferRef*>(opaque); }, held,
                    AV_BUFFER_FLAG_READONLY);
                if (!frame->buf[0]) {
                    delete held;
                    result = AVERROR(ENOMEM);
                }
                for (int i = 0; i < 4; ++i) {
                    frame->data[i] = src[i];
                    frame->linesize[i] = srcStride[i];
                }
            }
            if (result >= 0) {
                frame->pts = item.videoPts;
                result = e.encode(e.video, e.videoStream, frame);
            }
            av_frame_unref(frame);
            // Caught up: the encoder gives pictures back and nothing waits for it.
            if (!caughtUp_.load() && e.receivedVideo > 0) {
                std::lock_guard lock(queueLock_);
                if (queuedVideo_ == 0) caughtUp_.store(true);
            }
            if (result >= 0 && e.audio) {
                e.videoEndSample = av_rescale_q(item.videoPts + e.frameTicks, kVideoTimeBase, e.audio->time_base);
                result = e.drainAudio(false);
            }
        } else if (e.audio) {
            result = writeAudio(e, item);
        }
        if (result < 0) {
            workerError_ = avError(result);
            reportFailure(*workerError_);
        }
    }
}

int MovieWriter::writeAudio(Encoder& e, Item& item) {
    const int channels = e.audio->ch_layout.nb_channels;
    // Silence up to the first sound (for the same reason the first frame
    // stands at the start) and in a gap of it.
    int result = e.placeSilence(item.audioStart);
    if (result < 0) return result;
    std::size_t skip = 0;
    if (item.audioStart < e.audioPlaced) skip = static_cast<std::size_t>(e.audioPlaced - item.audioStart);
    const bool integers = !item.audioIntegers.empty();
    const std::size_t samples = integers ? item.audioIntegers.size() : item.audio.size();
    const int count = static_cast<int>(samples / static_cast<std::size_t>(channels)) - static_cast<int>(skip);
    if (count <= 0) return 0;
    std::uint8_t** converted = nullptr;
    int lines = 0;
    result = av_samples_alloc_array_and_samples(&converted, &lines, channels, count, e.audio->sample_fmt, 0);
    if (result < 0) return result;
    const auto* in = integers ? reinterpret_cast<const std::uint8_t*>(item.audioIntegers.data() + skip * channels)
                              : reinterpret_cast<const std::uint8_t*>(item.audio.data() + skip * channels);
    result = swr_convert(e.resampler, converted, count, &in, count);
    if (result >= 0) {
        const int converted_count = result;
        result = av_audio_fifo_write(e.fifo, reinterpret_cast<void**>(converted), converted_count);
        if (result >= 0) e.audioPlaced += converted_count;
    }
    av_freep(&converted[0]);
    av_freep(&converted);
    if (result >= 0) result = e.drainAudio(false);
    if (result >= 0 && audioLayout_.repaired && !didLogAttachedLayout_) {
        didLogAttachedLayout_ = true;
        Log::channelLayoutAttached(channelLayoutText(audioLayout_.tag), static_cast<std::uint32_t>(channels));
    }
    return result;
}

MovieWriter::StopOutcome MovieWriter::stopRecording() {
    if (!encoder_) return {path_, QStringLiteral("The writer never started.")};
    // Encoding ends at three quarters of the deadline; the rest is for the
    // file's end and its flush to the disk.
    const auto encodeUntil = std::chrono::steady_clock::now() + settings_.stopDeadline * 3 / 4;
    {
        std::unique_lock lock(queueLock_);
        videoClosed_ = true;
        encodeUntil_ = encodeUntil;
        if (hasAudio_.load()) {
            tailSignal_.wait_for(lock, settings_.audioTailWait,
                                 [this] { return queuedAudioEnd_ >= queuedVideoEnd_ || finishing_; });
        }
        finishing_ = true;
    }
    queueSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
    Encoder& e = *encoder_;
    std::optional<QString> error = workerError_;
    // Stopped before the first sound came: the file has no audio track.
    if (!error && !e.headerWritten) error = finishHeader(e);
    if (!error) {
        // The frames the encoder still holds, as far as the deadline lets it give them back.
        int result = e.encode(e.video, e.videoStream, nullptr, encodeUntil);
        const std::int64_t unwritten = e.sentVideo - writtenVideo_.load();
        if (unwritten > 0) {
            droppedAtStop_.fetch_add(unwritten);
            droppedVideo_.fetch_add(unwritten);
            // The sound ends where the written picture does.
            if (e.audio) e.videoEndSample = av_rescale_q(e.writtenVideoEnd, kVideoTimeBase, e.audio->time_base);
        }
        if (result >= 0) result = e.drainAudio(true);
        if (result >= 0 && e.audio) result = e.encode(e.audio, e.audioStream, nullptr);
        if (result >= 0) result = av_write_trailer(e.format);
        if (result >= 0) avio_flush(e.format->pb);
        if (result >= 0 && e.format->pb->error) result = e.format->pb->error;
        if (result < 0) error = avError(result);
    }
    const std::int64_t wholeEnd = e.wholeEnd;
    // A file without a picture (the source had stopped before the start and
    // none came, or the encoder gave none back in time) is no recording.
    const bool noPicture = writtenVideo_.load() == 0;
    if (noPicture && !error) {
        error = e.sentVideo == 0 ? QStringLiteral("No video frame arrived during the recording; the empty file was removed.")
                                 : QStringLiteral("No video frame was encoded in time; the empty file was removed.");
    }
    // A failed write before the first whole fragment (a full disk, as after
    // the restart that follows one) leaves only the header: the file would
    // play nothing, so it goes.
    const bool empty = noPicture || (error && (!e.headerWritten || wholeEnd <= e.headerEnd));
    encoder_.reset();
    // What the take's encoders and frames freed stays in the allocator's
    // pools; given back here, each take no longer holds more than the last.
    ::malloc_trim(0);
    if (empty) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink(QFile::encodeName(path_).constData());
        return {path_, error, true};
    }
    if (fd_ >= 0 && error && wholeEnd > 0) {
        // Drops the cut-off fragment a failed write left behind; the file
        // then ends where the last whole fragment does, and still plays.
        // Should the cut fail, the file stays readable up to the cut-off part.
        [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(wholeEnd));
    }
    // A file removed while it was written (to make room on a full disk, say)
    // is gone with what it held: the stop says so, and nothing looks for it.
    bool unlinked = false;
    if (fd_ >= 0) {
        struct stat seen {};
        unlinked = ::fstat(fd_, &seen) == 0 && seen.st_nlink == 0;
        if (::fsync(fd_) != 0 && !error) error = QString::fromLocal8Bit(std::strerror(errno));
        if (::close(fd_) != 0 && !error) error = QString::fromLocal8Bit(std::strerror(errno));
        fd_ = -1;
    }
    if (unlinked)
        return {path_, error.value_or(QStringLiteral("The movie file was removed while it was being recorded.")), true};
    return {path_, error, false};
}

} // namespace kestrin
