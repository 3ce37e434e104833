#include "platform/SyntheticCamera.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

namespace kestrin {

namespace {

constexpr AVRational nanosecondBase{1, 1000000000};

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void registerDevices() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

std::optional<SyntheticPixelFormat> ownFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_NV12: return SyntheticPixelFormat::nv12;
    case AV_PIX_FMT_YUV420P: return SyntheticPixelFormat::i420;
    case AV_PIX_FMT_BGRA: return SyntheticPixelFormat::bgra;
    default: return std::nullopt;
    }
}

AVPixelFormat avFormat(SyntheticPixelFormat format) {
    switch (format) {
    case SyntheticPixelFormat::nv12: return AV_PIX_FMT_NV12;
    case SyntheticPixelFormat::i420: return AV_PIX_FMT_YUV420P;
    case SyntheticPixelFormat::bgra: return AV_PIX_FMT_BGRA;
    }
    return AV_PIX_FMT_NONE;
}

// The 4:2:0 layouts subsample chroma, so an odd-sized picture becomes bgra.
SyntheticPixelFormat convertedFormat(AVPixelFormat native, int width, int height) {
    if (width % 2 || height % 2)
        return SyntheticPixelFormat::bgra;
    return ownFormat(native).value_or(SyntheticPixelFormat::nv12);
}

} // namespace

struct SyntheticCamera::Input {
    AVFormatContext* context = nullptr;
    int streamIndex = -1;
    AVRational timeBase{0, 1};
    AVPixelFormat nativeFormat = AV_PIX_FMT_NONE;
    SyntheticCameraDescription description;
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> converted;

    ~Input() {
        sws_freeContext(scaler);
        avformat_close_input(&context);
    }

    static std::variant<std::unique_ptr<Input>, std::string> open(const std::string& graph) {
        registerDevices();
        const AVInputFormat* lavfi = av_find_input_format("lavfi");
        if (!lavfi)
            return std::string("FFmpeg has no lavfi input device");
        auto input = std::make_unique<Input>();
        if (int rc = avformat_open_input(&input->context, graph.c_str(), lavfi, nullptr); rc < 0)
            return "the graph does not open: " + avErrorText(rc);
        // The device leaves the stream's rate unset; reading a few frames finds it
        // (they stay queued for the first reads).
        if (int rc = avformat_find_stream_info(input->context, nullptr); rc < 0)
            return "the graph makes no frames: " + avErrorText(rc);
        for (unsigned i = 0; i < input->context->nb_streams; ++i) {
            if (input->context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                input->streamIndex = static_cast<int>(i);
                break;
            }
        }
        if (input->streamIndex < 0)
            return std::string("the graph makes no video");
        const AVStream* stream = input->context->streams[input->streamIndex];
        const AVCodecParameters* parameters = stream->codecpar;
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            return std::string("the graph has no constant frame rate");
        if (parameters->width <= 0 || parameters->height <= 0)
            return std::string("the graph makes pictures of no size");
        input->timeBase = stream->time_base;
        input->nativeFormat = static_cast<AVPixelFormat>(parameters->format);
        input->description = {parameters->width, parameters->height,
                              convertedFormat(input->nativeFormat, parameters->width, parameters->height), rate.num,
                              rate.den};
        return input;
    }

    // The picture's planes in the camera's layout; false when the packet does
    // not hold a whole picture.
    bool planes(const AVPacket& packet, SyntheticCameraFrame& frame) {
        const int width = description.width;
        const int height = description.height;
        std::uint8_t* data[4] = {};
        int linesize[4] = {};
        const AVStream* stream = context->streams[streamIndex];
        if (stream->codecpar->codec_id == AV_CODEC_ID_WRAPPED_AVFRAME) {
            if (packet.size < static_cast<int>(sizeof(AVFrame)))
                return false;
            const auto* wrapped = reinterpret_cast<const AVFrame*>(packet.data);
            if (wrapped->width != width || wrapped->height != height || wrapped->format != nativeFormat)
                return false;
            for (int i = 0; i < 4; ++i) {
                data[i] = wrapped->data[i];
                linesize[i] = wrapped->linesize[i];
            }
        } else {
            const int needed = av_image_get_buffer_size(nativeFormat, width, height, 1);
            if (needed <= 0 || packet.size < needed)
                return false;
            if (av_image_fill_arrays(data, linesize, packet.data, nativeFormat, width, height, 1) < 0)
                return false;
        }

        const AVPixelFormat target = avFormat(description.format);
        if (target != nativeFormat) {
            scaler = sws_getCachedContext(scaler, width, height, nativeFormat, width, height, target, SWS_POINT,
                                          nullptr, nullptr, nullptr);
            if (!scaler)
                return false;
            const int size = av_image_get_buffer_size(target, width, height, 1);
            if (size <= 0)
                return false;
            converted.resize(static_cast<std::size_t>(size));
            std::uint8_t* out[4] = {};
            int outLinesize[4] = {};
            av_image_fill_arrays(out, outLinesize, converted.data(), target, width, height, 1);
            if (sws_scale(scaler, data, linesize, 0, height, out, outLinesize) != height)
                return false;
            for (int i = 0; i < 4; ++i) {
                data[i] = out[i];
                linesize[i] = outLinesize[i];
            }
        }

        frame.width = width;
        frame.height = height;
        frame.format = description.format;
        const int chromaRows = (height + 1) / 2;
        switch (description.format) {
        case SyntheticPixelFormat::bgra:
            frame.planeCount = 1;
            frame.planes[0] = {data[0], linesize[0], std::int64_t(width) * 4, height};
            break;
        case SyntheticPixelFormat::nv12:
            frame.planeCount = 2;
            frame.planes[0] = {data[0], linesize[0], width, height};
            frame.planes[1] = {data[1], linesize[1], std::int64_t((width + 1) / 2) * 2, chromaRows};
            break;
        case SyntheticPixelFormat::i420:
            frame.planeCount = 3;
            frame.planes[0] = {data[0], linesize[0], width, height};
            frame.planes[1] = {data[1], linesize[1], (width + 1) / 2, chromaRows};
            frame.planes[2] = {data[2], linesize[2], (width + 1) / 2, chromaRows};
            break;
        }
        return true;
    }
};

std::optional<std::string> SyntheticCamera::graphFromEnvironment() {
    const char* value = std::getenv(environmentVariable);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::int64_t SyntheticCamera::hostTimeNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::variant<SyntheticCameraDescription, std::string> SyntheticCamera::probe(const std::string& graph) {
    auto opened = Input::open(graph);
    if (auto* error = std::get_if<std::string>(&opened))
        return *error;
    return std::get<std::unique_ptr<Input>>(opened)->description;
}

SyntheticCamera::SyntheticCamera(std::string graph, bool paced) : graph_(std::move(graph)), paced_(paced) {}

SyntheticCamera::~SyntheticCamera() { stop(); }

std::optional<std::string> SyntheticCamera::start(FrameHandler onFrame, EndHandler onEnd) {
    stop();
    auto opened = Input::open(graph_);
    if (auto* error = std::get_if<std::string>(&opened))
        return *error;
    {
        std::lock_guard guard(lock_);
        stopRequested_ = false;
    }
    running_ = true;
    Input* input = std::get<std::unique_ptr<Input>>(opened).release();
    thread_ = std::thread([this, input, onFrame = std::move(onFrame), onEnd = std::move(onEnd)]() mutable {
        nameCurrentThread(QueueLabels::syntheticCamera);
        run(input, std::move(onFrame), std::move(onEnd));
    });
    return std::nullopt;
}

void SyntheticCamera::stop() {
    {
        std::lock_guard guard(lock_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void SyntheticCamera::run(Input* rawInput, FrameHandler onFrame, EndHandler onEnd) {
    std::unique_ptr<Input> input(rawInput);
    const SyntheticCameraDescription& description = input->description;
    const std::int64_t duration =
        av_rescale(1000000000, description.rateDenominator, description.rateNumerator);
    const std::int64_t startTime = hostTimeNanoseconds();
    // The graph makes the picture in the camera's layout: its planes can be shared.
    const bool direct = avFormat(description.format) == input->nativeFormat;
    std::int64_t firstPts = AV_NOPTS_VALUE;
    std::int64_t sequence = 0;
    std::optional<std::string> error;
    bool stopped = false;

    AVPacket* packet = av_packet_alloc();
    while (packet) {
        {
            std::lock_guard guard(lock_);
            if (stopRequested_) {
                stopped = true;
                break;
            }
        }
        const int rc = av_read_frame(input->context, packet);
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0) {
            if (rc != AVERROR_EOF)
                error = "the graph failed: " + avErrorText(rc);
            break;
        }
        if (packet->stream_index != input->streamIndex) {
            av_packet_unref(packet);
            continue;
        }

        std::int64_t offset = sequence * duration;
        if (packet->pts != AV_NOPTS_VALUE) {
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = packet->pts;
            offset = av_rescale_q(packet->pts - firstPts, input->timeBase, nanosecondBase);
        }
        const std::int64_t frameTime = startTime + offset;
        if (paced_) {
            std::unique_lock guard(lock_);
            const auto due = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(frameTime));
            if (wake_.wait_until(guard, due, [this] { return stopRequested_; })) {
                av_packet_unref(packet);
                stopped = true;
                break;
            }
        }

        SyntheticCameraFrame frame;
        if (!input->planes(*packet, frame)) {
            av_packet_unref(packet);
            error = std::string("the graph made a picture that does not fit its format");
            break;
        }
        if (direct && packet->buf) {
            // A reference to the packet's buffer, not a copy of its bytes.
            AVPacket* kept = av_packet_clone(packet);
            if (kept && kept->data == packet->data) {
                frame.storage = std::shared_ptr<const void>(kept, [](const void* held) {
                    auto* owned = static_cast<AVPacket*>(const_cast<void*>(held));
                    av_packet_free(&owned);
                });
            } else {
                av_packet_free(&kept);
            }
        }
        frame.hostTimeNanoseconds = frameTime;
        frame.durationNanoseconds = duration;
        frame.sequence = sequence++;
        try {
            onFrame(frame);
        } catch (const std::exception& e) {
            error = std::string("a frame handler failed: ") + e.what();
        } catch (...) {
            error = std::string("a frame handler failed");
        }
        av_packet_unref(packet);
        if (error)
            break;
    }
    av_packet_free(&packet);
    input.reset();
    running_ = false;
    if (!stopped && onEnd)
        onEnd(error);
}

} // namespace kestrin
