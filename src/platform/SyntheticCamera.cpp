#include "platform/SyntheticCamera.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <type_traits>
#include <vector>

namespace kestrin {

namespace {

constexpr AVRational nanosecondBase{1, 1000000000};

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The filter library is opened with the first synthetic camera, not at
// start: an operator's cameras never run a graph, and the library with what
// it links (speech voices, shader and Vulkan libraries) kept about 10 MB of
// the program resident.
struct FilterLibrary {
    decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&avfilter_graph_free) graphFree = nullptr;
    decltype(&avfilter_graph_parse_ptr) graphParse = nullptr;
    decltype(&avfilter_graph_create_filter) graphCreateFilter = nullptr;
    decltype(&avfilter_graph_config) graphConfig = nullptr;
    decltype(&avfilter_inout_free) inoutFree = nullptr;
    decltype(&avfilter_pad_get_type) padType = nullptr;
    decltype(&avfilter_get_by_name) filterByName = nullptr;
    decltype(&avfilter_link) link = nullptr;
    decltype(&av_buffersink_get_frame) sinkFrame = nullptr;
    decltype(&av_buffersink_get_frame_rate) sinkFrameRate = nullptr;
    decltype(&av_buffersink_get_w) sinkWidth = nullptr;
    decltype(&av_buffersink_get_h) sinkHeight = nullptr;
    decltype(&av_buffersink_get_time_base) sinkTimeBase = nullptr;
    decltype(&av_buffersink_get_format) sinkFormat = nullptr;
    // Why the library cannot be used; empty when it can.
    std::string error;

    static const FilterLibrary& shared() {
        static const FilterLibrary library;
        return library;
    }

private:
    FilterLibrary() {
        const std::string name = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
        // Kept open for the life of the process: graphs may outlive any one camera.
        void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            error = reason ? reason : name + " does not load";
            return;
        }
        const auto bind = [&](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, symbol));
            if (!function && error.empty()) error = name + " has no " + symbol;
        };
        bind(graphAlloc, "avfilter_graph_alloc");
        bind(graphFree, "avfilter_graph_free");
        bind(graphParse, "avfilter_graph_parse_ptr");
        bind(graphCreateFilter, "avfilter_graph_create_filter");
        bind(graphConfig, "avfilter_graph_config");
        bind(inoutFree, "avfilter_inout_free");
        bind(padType, "avfilter_pad_get_type");
        bind(filterByName, "avfilter_get_by_name");
        bind(link, "avfilter_link");
        bind(sinkFrame, "av_buffersink_get_frame");
        bind(sinkFrameRate, "av_buffersink_get_frame_rate");
        bind(sinkWidth, "av_buffersink_get_w");
        bind(sinkHeight, "av_buffersink_get_h");
        bind(sinkTimeBase, "av_buffersink_get_time_base");
        bind(sinkFormat, "av_buffersink_get_format");
    }
};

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
    AVFilterGraph* graph = nullptr;
    AVFilterContext* sink = nullptr;
    AVRational timeBase{0, 1};
    AVPixelFormat nativeFormat = AV_PIX_FMT_NONE;
    SyntheticCameraDescription description;
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> converted;

    ~Input() {
        sws_freeContext(scaler);
        if (graph) FilterLibrary::shared().graphFree(&graph);
    }

    // The graph's frames are read from its sink as they are made, with no
    // device between that would copy each picture into a packet of its own.
    static std::variant<std::unique_ptr<Input>, std::string> open(const std::string& graphText) {
        const FilterLibrary& av = FilterLibrary::shared();
        if (!av.error.empty()) return "the graph does not open: " + av.error;
        auto input = std::make_unique<Input>();
        input->graph = av.graphAlloc();
        if (!input->graph)
            return std::string("the graph does not open: out of memory");
        AVFilterInOut* inputs = nullptr;
        AVFilterInOut* outputs = nullptr;
        const auto freeLinks = [&] {
            av.inoutFree(&inputs);
            av.inoutFree(&outputs);
        };
        if (int rc = av.graphParse(input->graph, graphText.c_str(), &inputs, &outputs, nullptr); rc < 0) {
            freeLinks();
            return "the graph does not open: " + avErrorText(rc);
        }
        if (inputs) {
            freeLinks();
            return "the graph does not open: " + avErrorText(AVERROR(EINVAL));
        }
        // The first video output is the camera's picture; any other output
        // is read and let go by a sink that keeps nothing.
        for (AVFilterInOut* link = outputs; link; link = link->next) {
            const AVMediaType type = av.padType(link->filter_ctx->output_pads, link->pad_idx);
            const bool picture = type == AVMEDIA_TYPE_VIDEO && !input->sink;
            const char* sinkName = picture ? "buffersink" : type == AVMEDIA_TYPE_VIDEO ? "nullsink" : "anullsink";
            AVFilterContext* sink = nullptr;
            int rc = av.graphCreateFilter(&sink, av.filterByName(sinkName), nullptr, nullptr, nullptr,
                                                  input->graph);
            if (rc >= 0 && picture) {
                // Every layout but the hardware ones, as a capture device would offer.
                std::vector<int> formats;
                for (int f = 0; f < AV_PIX_FMT_NB; ++f) {
                    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f));
                    if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
                        formats.push_back(f);
                }
                rc = av_opt_set_bin(sink, "pix_fmts", reinterpret_cast<const std::uint8_t*>(formats.data()),
                                    static_cast<int>(formats.size() * sizeof(int)), AV_OPT_SEARCH_CHILDREN);
            }
            if (rc >= 0)
                rc = av.link(link->filter_ctx, static_cast<unsigned>(link->pad_idx), sink, 0);
            if (rc < 0) {
                freeLinks();
                return "the graph does not open: " + avErrorText(rc);
            }
            if (picture)
                input->sink = sink;
        }
        freeLinks();
        if (!input->sink)
            return std::string("the graph makes no video");
        if (int rc = av.graphConfig(input->graph, nullptr); rc < 0)
            return "the graph makes no frames: " + avErrorText(rc);
        const AVRational rate = av.sinkFrameRate(input->sink);
        if (rate.num <= 0 || rate.den <= 0)
            return std::string("the graph has no constant frame rate");
        const int width = av.sinkWidth(input->sink);
        const int height = av.sinkHeight(input->sink);
        if (width <= 0 || height <= 0)
            return std::string("the graph makes pictures of no size");
        input->timeBase = av.sinkTimeBase(input->sink);
        input->nativeFormat = static_cast<AVPixelFormat>(av.sinkFormat(input->sink));
        input->description = {width, height, convertedFormat(input->nativeFormat, width, height), rate.num, rate.den};
        return input;
    }

    // The picture's planes in the camera's layout; false when the frame is
    // not the graph's size and layout.
    bool planes(const AVFrame& picture, SyntheticCameraFrame& frame) {
        const int width = description.width;
        const int height = description.height;
        if (picture.width != width || picture.height != height || picture.format != nativeFormat)
            return false;
        std::uint8_t* data[4] = {};
        int linesize[4] = {};
        for (int i = 0; i < 4; ++i) {
            data[i] = picture.data[i];
            linesize[i] = picture.linesize[i];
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
    // Where the next picture falls at the graph's rate.
    std::int64_t offsetOfNext = 0;
    std::optional<std::string> error;
    bool stopped = false;

    // Waits until the given host time or a stop; true on a stop.
    auto waitUntil = [this](std::int64_t time) {
        std::unique_lock guard(lock_);
        const auto due = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(time));
        return wake_.wait_until(guard, due, [this] { return stopRequested_; });
    };

    AVFrame* picture = av_frame_alloc();
    while (picture) {
        {
            std::lock_guard guard(lock_);
            if (stopRequested_) {
                stopped = true;
                break;
            }
        }
        // The next picture is made when it is due, not a frame early: made
        // early it waits beside those still held downstream, and the graph,
        // which keeps every picture it ever made, needs one more for good.
        if (paced_ && sequence > 0 && waitUntil(startTime + offsetOfNext)) {
            stopped = true;
            break;
        }
        const int rc = FilterLibrary::shared().sinkFrame(input->sink, picture);
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0) {
            if (rc != AVERROR_EOF)
                error = "the graph failed: " + avErrorText(rc);
            break;
        }

        std::int64_t offset = sequence * duration;
        if (picture->pts != AV_NOPTS_VALUE) {
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = picture->pts;
            offset = av_rescale_q(picture->pts - firstPts, input->timeBase, nanosecondBase);
        }
        const std::int64_t frameTime = startTime + offset;
        // At the graph's own rate the picture is due already; a later one waits.
        offsetOfNext = offset + duration;
        if (paced_ && waitUntil(frameTime)) {
            av_frame_unref(picture);
            stopped = true;
            break;
        }

        SyntheticCameraFrame frame;
        if (!input->planes(*picture, frame)) {
            av_frame_unref(picture);
            error = std::string("the graph made a picture that does not fit its format");
            break;
        }
        if (direct && picture->buf[0]) {
            // A reference to the graph's own picture, not a copy of its bytes;
            // the graph makes each next picture in memory of its own.
            const bool alone = av_frame_is_writable(picture) != 0;
            if (AVFrame* kept = av_frame_clone(picture)) {
                frame.writable = alone;
                frame.storage = std::shared_ptr<const void>(kept, [](const void* held) {
                    auto* owned = static_cast<AVFrame*>(const_cast<void*>(held));
                    av_frame_free(&owned);
                });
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
        av_frame_unref(picture);
        if (error)
            break;
    }
    av_frame_free(&picture);
    input.reset();
    running_ = false;
    if (!stopped && onEnd)
        onEnd(error);
}

} // namespace kestrin
