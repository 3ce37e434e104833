// Blending widget layers over frames, 1, 10 and 20 layers of 1600x160 at
// 1080p and 2160p: our premultiplied plane blend (all of a frame's layers
// in one pass over its rows, as the compositor blends) against FFmpeg's overlay
// filter in-process through libavfilter (with premultiplied and with
// straight alpha, the filter's usual use), libyuv's plane blend of the same
// I420 planes under the layer's own alpha planes, and our BGRA loop against
// libyuv's, with flat layers, shaded ones (whose every byte is read) and text.
// The copy bound moves the same bytes through memory that does not stay in
// the cache, as a frame's does. Frames are opaque, as a camera's are, and
// FFmpeg's overlay blends them in place (no whole-frame copy per run). Prints
// the time per layer and the ratios after the runs; run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true so
// that the sides alternate in rounds.
#include "models/capture/PixelBufferLayer.h"
#include "models/capture/PixelBuffer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <libyuv/planar_functions.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrin;

namespace {

constexpr int layerWidth = 1600;
constexpr int layerHeight = 160;

struct Size {
    int width;
    int height;
};
Size sizeOf(int index) { return index == 0 ? Size{1920, 1080} : Size{3840, 2160}; }

// What a layer holds: flat fills, the same shaded from left to right (no
// long run of one pixel is left for the blend to skip reading), or a flat box
// with lines of antialiased text, as a cue or clock widget draws.
enum Look { flat = 0, shaded = 1, text = 2 };

// A widget-like layer: a translucent box with an opaque bar, premultiplied.
QImage widgetImage(int look = flat) {
    QImage image(layerWidth, layerHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (look == text) {
        painter.fillRect(QRect(0, 0, layerWidth, layerHeight), QColor(0, 0, 0, 140));
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font;
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QRect(20, 10, 1560, 70), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Cue 147.5  Act 2 Scene 3: the storm  01:23:45:12"));
        painter.setPen(QColor(255, 200, 40));
        painter.drawText(QRect(20, 80, 1560, 70), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Next 148  Lightning, house to half  00:07.4 left"));
        return image;
    }
    const auto fill = [&](QRect area, QColor from, QColor to) {
        if (look == flat) return painter.fillRect(area, from);
        QLinearGradient shade(area.left(), 0, area.right(), 0);
        shade.setColorAt(0, from);
        shade.setColorAt(1, to);
        painter.fillRect(area, shade);
    };
    fill({0, 0, layerWidth, layerHeight}, QColor(0, 0, 0, 140), QColor(90, 60, 30, 250));
    fill({20, 40, 900, 80}, QColor(255, 200, 40, 255), QColor(40, 90, 255, 255));
    fill({1000, 40, 500, 80}, QColor(40, 120, 255, 180), QColor(255, 120, 40, 40));
    return image;
}

// Layer i's place: stacked down the frame, wrapping, on even coordinates.
std::pair<int, int> place(int i, Size frame) {
    const int rows = (frame.height - layerHeight) / 170 + 1;
    return {100 + (i / rows) * 40 % (frame.width - layerWidth - 100), (i % rows) * 170 / 2 * 2};
}

// An opaque grey camera frame, as the compositor gets them.
PixelBufferRef grayFrame(Size size, PixelFormat format) {
    PixelBufferRef frame(PixelBuffer::make(size.width, size.height, format));
    for (int p = 0; p < frame->planeCount(); ++p) {
        const auto& plane = frame->plane(p);
        std::memset(plane.data, p == 0 ? 120 : 128, static_cast<std::size_t>(plane.stride * plane.rows));
    }
    if (format == PixelFormat::bgra) {
        const auto& plane = frame->plane(0);
        for (std::int64_t row = 0; row < plane.rows; ++row) {
            for (std::int64_t x = 0; x < size.width; ++x) plane.data[row * plane.stride + x * 4 + 3] = 255;
        }
    }
    return frame;
}

// The bytes one layer's blend reads and writes: frame and layer values and alpha, all planes.
std::int64_t bytesPerLayer(PixelFormat format) {
    const std::int64_t luma = std::int64_t{layerWidth} * layerHeight;
    return format == PixelFormat::bgra ? luma * 4 * 3 : (luma + luma / 2) * 4;
}

void BM_OwnBlend(benchmark::State& state) {
    const Size size = sizeOf(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(state.range(1));
    const auto format = static_cast<PixelFormat>(state.range(2));
    const QImage image = widgetImage(static_cast<int>(state.range(3)));
    std::vector<std::shared_ptr<const PixelBufferLayer>> layers;
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = place(i, size);
        layers.push_back(PixelBufferLayer::make(image, x, y, format));
    }
    auto frame = grayFrame(size, format);
    for (auto _ : state) {
        // As the compositor blends a frame's layers.
        PixelBufferLayer::blendAll(layers, *frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * count * bytesPerLayer(format));
    state.counters["per_layer"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// libyuv's premultiplied BGRA blend of the same layers, for the choice of loop.
void BM_LibyuvBgraBlend(benchmark::State& state) {
    const Size size = sizeOf(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(state.range(1));
    // A layer of its own for each, as ours has: the same one over and over
    // would stay in the cache.
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) images.push_back(widgetImage(static_cast<int>(state.range(2))));
    auto frame = grayFrame(size, PixelFormat::bgra);
    const auto& plane = frame->plane(0);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = place(i, size);
            const QImage& image = images[static_cast<std::size_t>(i)];
            std::uint8_t* dst = plane.data + y * plane.stride + x * 4;
            libyuv::ARGBBlend(image.constBits(), static_cast<int>(image.bytesPerLine()), dst, static_cast<int>(plane.stride),
                              dst, static_cast<int>(plane.stride), layerWidth, layerHeight);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * count * bytesPerLayer(PixelFormat::bgra));
    state.counters["per_layer"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

Frame allocFrame(int width, int height, AVPixelFormat format) {
    Frame frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 64) < 0) {
        throw std::runtime_error("frame allocation failed");
    }
    return frame;
}

// libyuv's blend of the same I420 planes, one call per plane and layer over
// the layer's rectangle of the frame, each plane under the layer's own alpha
// (its half-size one for chroma), as ours is: nothing is worked out again at
// each call.
void BM_LibyuvPlaneBlend(benchmark::State& state) {
    const Size size = sizeOf(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(state.range(1));
    // A layer of its own for each, as ours has: the same one over and over
    // would stay in the cache.
    std::vector<std::shared_ptr<const PixelBufferLayer>> layers;
    for (int i = 0; i < count; ++i) {
        layers.push_back(PixelBufferLayer::make(widgetImage(static_cast<int>(state.range(2))), 0, 0, PixelFormat::i420));
    }
    auto frame = grayFrame(size, PixelFormat::i420);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const auto& converted = layers[static_cast<std::size_t>(i)];
            const auto [x, top] = place(i, size);
            for (int p = 0; p < 3; ++p) {
                const auto view = converted->plane(p);
                const auto& target = frame->plane(p);
                const int sub = p == 0 ? 1 : 2;
                std::uint8_t* dst = target.data + top / sub * target.stride + x / sub;
                libyuv::BlendPlane(view.values, static_cast<int>(view.rowBytes), dst, static_cast<int>(target.stride),
                                   view.alpha, static_cast<int>(view.rowBytes), dst, static_cast<int>(target.stride),
                                   static_cast<int>(view.rowBytes), static_cast<int>(view.rows));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * count * bytesPerLayer(PixelFormat::i420));
    state.counters["per_layer"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// FFmpeg's overlay blending the same I420 layers, one overlay per layer:
// alpha 0 reads them as premultiplied (our form), 1 as straight alpha.
void BM_FFmpegOverlay(benchmark::State& state) {
    av_log_set_level(AV_LOG_ERROR);
    const Size size = sizeOf(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(state.range(1));
    const char* alpha = state.range(2) == 0 ? "premultiplied" : "straight";
    std::string description = fmt::format(
        "buffer@main=video_size={}x{}:pix_fmt=yuv420p:time_base=1/30:pixel_aspect=1/1[m0];", size.width, size.height);
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = place(i, size);
        description += fmt::format("buffer@layer{0}=video_size={1}x{2}:pix_fmt=yuva420p:time_base=1/30:pixel_aspect=1/1[l{0}];"
                                   "[m{0}][l{0}]overlay=x={3}:y={4}:format=yuv420:alpha={6}:eof_action=repeat:"
                                   "repeatlast=1[m{5}];",
                                   i, layerWidth, layerHeight, x, y, i + 1, alpha);
    }
    description += fmt::format("[m{}]buffersink@out", count);
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
    graph->nb_threads = 1;
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    if (avfilter_graph_parse2(graph.get(), description.c_str(), &inputs, &outputs) < 0 ||
        avfilter_graph_config(graph.get(), nullptr) < 0) {
        state.SkipWithError("filter graph refused");
        return;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    AVFilterContext* main = avfilter_graph_get_filter(graph.get(), "buffer@main");
    AVFilterContext* sink = avfilter_graph_get_filter(graph.get(), "buffersink@out");
    std::vector<AVFilterContext*> sources;
    for (int i = 0; i < count; ++i) {
        sources.push_back(avfilter_graph_get_filter(graph.get(), fmt::format("buffer@layer{}", i).c_str()));
    }
    if (!main || !sink || std::find(sources.begin(), sources.end(), nullptr) != sources.end()) {
        state.SkipWithError("filter instances not found");
        return;
    }

    // The same premultiplied planes our blend uses, as yuva420p.
    const auto converted = PixelBufferLayer::make(widgetImage(), 0, 0, PixelFormat::i420);
    Frame layer = allocFrame(layerWidth, layerHeight, AV_PIX_FMT_YUVA420P);
    for (int p = 0; p < 3; ++p) {
        const auto view = converted->plane(p);
        for (std::int64_t row = 0; row < view.rows; ++row) {
            std::memcpy(layer->data[p] + row * layer->linesize[p], view.values + row * view.rowBytes,
                        static_cast<std::size_t>(view.rowBytes));
        }
    }
    const auto luma = converted->plane(0);
    for (std::int64_t row = 0; row < luma.rows; ++row) {
        std::memcpy(layer->data[3] + row * layer->linesize[3], luma.alpha + row * luma.rowBytes,
                    static_cast<std::size_t>(luma.rowBytes));
    }
    Frame frame = allocFrame(size.width, size.height, AV_PIX_FMT_YUV420P);
    for (int p = 0; p < 3; ++p) {
        std::memset(frame->data[p], p == 0 ? 120 : 128,
                    static_cast<std::size_t>(frame->linesize[p]) * static_cast<std::size_t>(p == 0 ? size.height : size.height / 2));
    }
    // The frame is handed over without a reference kept, and the blended one
    // taken back as the next input: the overlay then blends in place, as our
    // blend does, rather than copying the whole frame for every run.
    std::int64_t pts = 0;
    for (auto _ : state) {
        frame->pts = pts;
        layer->pts = pts;
        ++pts;
        bool fed = av_buffersrc_add_frame_flags(main, frame.get(), 0) >= 0;
        for (auto* source : sources) {
            fed = fed && av_buffersrc_add_frame_flags(source, layer.get(), AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
        }
        if (!fed || av_buffersink_get_frame(sink, frame.get()) < 0) {
            state.SkipWithError("no frame out of the graph");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * count * bytesPerLayer(PixelFormat::i420));
    state.counters["per_layer"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The copy bandwidth of the bytes one layer touches, the bound a blend can
// approach. Each copy takes the next slice of 256 MB, so that, as with a
// new frame, nothing is in the cache.
void BM_MemcpyLayerBytes(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(bytesPerLayer(PixelFormat::i420) / 2);
    constexpr std::size_t region = std::size_t{256} << 20;
    std::vector<std::uint8_t> from(region, 1), to(region, 0);
    std::size_t at = 0;
    for (auto _ : state) {
        std::memcpy(to.data() + at, from.data() + at, bytes);
        at += bytes;
        if (at + bytes > region) at = 0;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes) * 2);
    state.counters["per_layer"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Our blend in each format with flat layers, and in I420 and BGRA with shaded
// and text ones too; libyuv's blends with the same three.
enum class Arguments { own, bgra, plane };
void frameArguments(benchmark::internal::Benchmark* b, Arguments kind) {
    for (int size : {0, 1}) {
        for (int layers : {1, 10, 20}) {
            if (kind == Arguments::own) {
                b->Args({size, layers, static_cast<int>(PixelFormat::nv12), flat});
                for (auto format : {PixelFormat::i420, PixelFormat::bgra}) {
                    for (int look : {flat, shaded, text}) b->Args({size, layers, static_cast<int>(format), look});
                }
            } else {
                for (int look : {flat, shaded, text}) b->Args({size, layers, look});
            }
        }
    }
}

BENCHMARK(BM_OwnBlend)
    ->Apply([](auto* b) { frameArguments(b, Arguments::own); })
    ->ArgNames({"frame", "layers", "format", "look"});
BENCHMARK(BM_FFmpegOverlay)
    ->Apply([](auto* b) {
        for (int size : {0, 1})
            for (int layers : {1, 10, 20})
                for (int alpha : {0, 1}) b->Args({size, layers, alpha});
    })
    ->ArgNames({"frame", "layers", "alpha"});
BENCHMARK(BM_LibyuvPlaneBlend)
    ->Apply([](auto* b) { frameArguments(b, Arguments::plane); })
    ->ArgNames({"frame", "layers", "look"});
BENCHMARK(BM_LibyuvBgraBlend)
    ->Apply([](auto* b) { frameArguments(b, Arguments::bgra); })
    ->ArgNames({"frame", "layers", "look"});
BENCHMARK(BM_MemcpyLayerBytes);

// Collects the time per layer of each run and prints the ratios of the
// medians over the repetitions at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto found = run.counters.find("per_layer");
            if (found != run.counters.end() && run.run_type == Run::RT_Iteration) {
                rounds_[run.benchmark_name()].push_back(found->second.value);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, values] : rounds_) {
            std::sort(values.begin(), values.end());
            perLayer_[name] = values[values.size() / 2];
        }
        const char* frames[] = {"1080p", "2160p"};
        fmt::print("\nper layer (1600x160), medians of {} rounds; I420 flat: ours against FFmpeg's overlay (premultiplied, "
                   "straight); every look: ours against libyuv's BlendPlane of the same planes and alpha (I420) and "
                   "ARGBBlend (BGRA), as reference time / ours (above 1: ours is faster)\n",
                   rounds_.empty() ? 0 : rounds_.begin()->second.size());
        const auto ratio = [](double reference, double own) { return own > 0 ? reference / own : 0.0; };
        for (int size = 0; size < 2; ++size) {
            for (int layers : {1, 10, 20}) {
                const std::string key = fmt::format("/frame:{}/layers:{}", size, layers);
                const double own = perLayer_[fmt::format("BM_OwnBlend{}/format:{}/look:0", key, int(PixelFormat::i420))];
                const double premultiplied = perLayer_["BM_FFmpegOverlay" + key + "/alpha:0"];
                const double straight = perLayer_["BM_FFmpegOverlay" + key + "/alpha:1"];
                fmt::print("{} {:2} flat layers, I420: ours {:6.1f} us; FFmpeg premultiplied {:7.1f} us ({:4.1f}x), "
                           "straight {:7.1f} us ({:4.1f}x)\n",
                           frames[size], layers, own * 1e6, premultiplied * 1e6, ratio(premultiplied, own),
                           straight * 1e6, ratio(straight, own));
            }
        }
        const char* looks[] = {"flat", "shaded", "text"};
        for (int look = 0; look < 3; ++look) {
            for (int size = 0; size < 2; ++size) {
                for (int layers : {1, 10, 20}) {
                    const std::string key = fmt::format("/frame:{}/layers:{}", size, layers);
                    const double own = perLayer_[fmt::format("BM_OwnBlend{}/format:{}/look:{}", key, int(PixelFormat::i420), look)];
                    const double plane = perLayer_[fmt::format("BM_LibyuvPlaneBlend{}/look:{}", key, look)];
                    const double ownBgra = perLayer_[fmt::format("BM_OwnBlend{}/format:{}/look:{}", key, int(PixelFormat::bgra), look)];
                    const double yuv = perLayer_[fmt::format("BM_LibyuvBgraBlend{}/look:{}", key, look)];
                    fmt::print("{} {:2} {:6} layers: I420 ours {:6.1f} us, libyuv {:6.1f} us ({:4.2f}x); BGRA ours "
                               "{:6.1f} us, libyuv {:6.1f} us ({:4.2f}x)\n",
                               frames[size], layers, looks[look], own * 1e6, plane * 1e6, ratio(plane, own),
                               ownBgra * 1e6, yuv * 1e6, ratio(yuv, ownBgra));
                }
            }
        }
        fmt::print("memcpy of the same bytes, out of the cache: {:.1f} us\n", perLayer_["BM_MemcpyLayerBytes"] * 1e6);
    }

private:
    std::map<std::string, std::vector<double>> rounds_;
    std::map<std::string, double> perLayer_;
};

} // namespace

int main(int argc, char** argv) {
    // Text layers need fonts, and so an application, without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
