#include "foundation/SerialQueue.h"
#include "models/capture/CameraPreview.h"
#include "models/capture/PixelBufferLayer.h"
#include "models/capture/PixelBufferPoolBackedImageRenderer.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Renderer = PixelBufferPoolBackedImageRenderer;

// The two planes hold the same pixels, whatever their rows' spacing.
bool sameRows(const PixelBuffer::Plane& a, const PixelBuffer::Plane& b) {
    if (a.rows != b.rows || a.rowBytes != b.rowBytes) return false;
    for (std::int64_t row = 0; row < a.rows; ++row)
        if (std::memcmp(a.data + row * a.stride, b.data + row * b.stride, static_cast<std::size_t>(a.rowBytes)) != 0)
            return false;
    return true;
}

// A new buffer is zero with 64-byte aligned planes, and a copy holds the same
// picture in storage of its own, for every layout, small and frame-sized
// (mapped on its own) alike.
TEST(PixelBuffer, ACopyHoldsTheSamePictureInItsOwnMemory) {
    for (const auto& [w, h] : {std::pair{6, 4}, std::pair{1920, 1080}}) {
        for (auto format : {PixelFormat::bgra, PixelFormat::nv12, PixelFormat::i420, PixelFormat::yuv422p10}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " format " << static_cast<int>(format));
            const auto original = PixelBuffer::make(w, h, format);
            ASSERT_TRUE(original);
            for (int p = 0; p < original->planeCount(); ++p) {
                const auto& plane = original->plane(p);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane.data) % 64, 0u);
                bool zero = true;
                for (std::int64_t row = 0; row < plane.rows; ++row)
                    for (std::int64_t i = 0; i < plane.rowBytes; ++i) {
                        zero = zero && plane.data[row * plane.stride + i] == 0;
                        plane.data[row * plane.stride + i] = static_cast<std::uint8_t>(p * 64 + row * 8 + i);
                    }
                EXPECT_TRUE(zero);
            }
            const auto copy = original->copy();
            ASSERT_TRUE(copy);
            ASSERT_EQ(copy->planeCount(), original->planeCount());
            for (int p = 0; p < original->planeCount(); ++p) {
                const auto& from = original->plane(p);
                const auto& to = copy->plane(p);
                EXPECT_NE(to.data, from.data);
                EXPECT_TRUE(sameRows(from, to)) << "plane " << p;
            }
        }
    }
}

// A wrapped picture reads the owner's memory in place and keeps it alive
// until the buffer goes; its copy holds the same rows though its own are
// spaced otherwise; planes that cannot hold the picture are refused.
TEST(PixelBuffer, AWrappedPictureKeepsItsOwnersMemoryAndCopiesRowByRow) {
    // 6x4 i420, every row 3 bytes wider than its pixels.
    auto memory = std::make_shared<std::vector<std::uint8_t>>(9 * 4 + 2 * 6 * 2);
    for (std::size_t i = 0; i < memory->size(); ++i) (*memory)[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::uint8_t* base = memory->data();
    const std::vector<PixelBuffer::Plane> planes = {{base, 9, 6, 4}, {base + 36, 6, 3, 2}, {base + 48, 6, 3, 2}};
    std::weak_ptr<std::vector<std::uint8_t>> owner = memory;
    auto wrapped = PixelBuffer::wrap(6, 4, PixelFormat::i420, planes, std::move(memory));
    ASSERT_TRUE(wrapped);
    EXPECT_FALSE(owner.expired());
    ASSERT_EQ(wrapped->planeCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(wrapped->plane(p).data, planes[static_cast<std::size_t>(p)].data);
        EXPECT_EQ(wrapped->plane(p).stride, planes[static_cast<std::size_t>(p)].stride);
    }
    const auto copy = wrapped->copy();
    ASSERT_TRUE(copy);
    for (int p = 0; p < 3; ++p) {
        const auto& from = wrapped->plane(p);
        const auto& to = copy->plane(p);
        ASSERT_NE(to.stride, from.stride);
        EXPECT_TRUE(sameRows(from, to)) << "plane " << p;
    }
    wrapped.reset();
    EXPECT_TRUE(owner.expired());

    std::vector<std::uint8_t> spare(64 * 8);
    const struct {
        const char* what;
        std::int32_t width;
        std::vector<PixelBuffer::Plane> planes;
    } refused[] = {
        {"a plane short", 6, {{spare.data(), 9, 6, 4}, {spare.data(), 6, 3, 2}}},
        {"rows narrower than the pixels", 6, {{spare.data(), 5, 6, 4}, {spare.data(), 6, 3, 2}, {spare.data(), 6, 3, 2}}},
        {"too few rows", 6, {{spare.data(), 9, 6, 3}, {spare.data(), 6, 3, 2}, {spare.data(), 6, 3, 2}}},
        {"no memory", 6, {{nullptr, 9, 6, 4}, {spare.data(), 6, 3, 2}, {spare.data(), 6, 3, 2}}},
        {"an odd width", 5, {{spare.data(), 9, 5, 4}, {spare.data(), 6, 3, 2}, {spare.data(), 6, 3, 2}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PixelBuffer::wrap(c.width, 4, PixelFormat::i420, c.planes, nullptr));
    }
}

TEST(PixelBufferPool, ReusesBuffersAndRefusesBeyondTheThreshold) {
    for (const auto& [w, h, format] : {std::tuple{0, 10, PixelFormat::bgra}, std::tuple{10, -1, PixelFormat::bgra},
                                       std::tuple{16385, 10, PixelFormat::bgra}, std::tuple{11, 10, PixelFormat::nv12},
                                       std::tuple{10, 11, PixelFormat::i420}}) {
        EXPECT_EQ(std::get<PixelBufferPoolError>(PixelBufferPool::make(w, h, format, 30)), PixelBufferPoolError::invalidSize);
    }
    // BGRA does not subsample, so odd sizes are fine.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<PixelBufferPool>>(PixelBufferPool::make(11, 9, PixelFormat::bgra, 30)));

    auto pool = std::get<std::shared_ptr<PixelBufferPool>>(PixelBufferPool::make(64, 32, PixelFormat::nv12, 30));
    std::vector<PixelBufferRef> held;
    for (int i = 0; i < 30; ++i) {
        held.push_back(std::get<PixelBufferRef>(pool->makeBuffer(30)));
    }
    EXPECT_EQ(std::get<PixelBufferPoolError>(pool->makeBuffer(30)), PixelBufferPoolError::exhausted);
    EXPECT_EQ(pool->inUseCount(), 30);
    const auto* first = held.front().get();
    held.erase(held.begin());
    const auto again = std::get<PixelBufferRef>(pool->makeBuffer(30));
    EXPECT_EQ(again.get(), first); // the same memory, not a new buffer
    EXPECT_EQ(pool->allocatedCount(), 30);

    // Planes: 64-byte aligned rows of the format's sizes.
    ASSERT_EQ(again->planeCount(), 2);
    EXPECT_EQ(again->plane(0).rowBytes, 64);
    EXPECT_EQ(again->plane(1).rows, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again->plane(1).data) % 64, 0u);

    // Buffers outlive their pool.
    pool.reset();
    held.clear();
    EXPECT_EQ(again->width(), 64);
}

// What a slow moment made is freed once it has sat unused for the idle time;
// a buffer still held is never touched, and the spare given back last is the
// one handed out next.
TEST(PixelBufferPool, FreesSparesLeftIdleAndKeepsTheOnesInUse) {
    auto pool = std::get<std::shared_ptr<PixelBufferPool>>(
        PixelBufferPool::make(64, 32, PixelFormat::nv12, 30, std::chrono::milliseconds(50)));
    std::vector<PixelBufferRef> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(std::get<PixelBufferRef>(pool->makeBuffer(30)));
    ASSERT_EQ(pool->allocatedCount(), 4);
    PixelBufferRef held = taken.back();
    std::memset(held->plane(0).data, 0x5a, static_cast<std::size_t>(held->plane(0).stride * held->plane(0).rows));
    const auto* lastGivenBack = taken[2].get();
    taken.clear(); // three spares, the fourth still held

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const auto next = std::get<PixelBufferRef>(pool->makeBuffer(30));
    EXPECT_EQ(next.get(), lastGivenBack);
    // The two others were idle: freed. The held one and the one handed out stay.
    EXPECT_EQ(pool->allocatedCount(), 2);
    EXPECT_EQ(pool->inUseCount(), 2);
    EXPECT_EQ(held->plane(0).data[0], 0x5a);
    EXPECT_EQ(held->plane(0).data[held->plane(0).stride * held->plane(0).rows - 1], 0x5a);

    // Beyond what is left, the pool makes buffers again, up to its threshold.
    std::vector<PixelBufferRef> more;
    for (int i = 0; i < 28; ++i) more.push_back(std::get<PixelBufferRef>(pool->makeBuffer(30)));
    EXPECT_EQ(pool->allocatedCount(), 30);
    EXPECT_EQ(std::get<PixelBufferPoolError>(pool->makeBuffer(30)), PixelBufferPoolError::exhausted);

    // Idle spares go also when no buffer is asked for; those out stay.
    more.resize(10);
    pool->releaseIdle();
    EXPECT_EQ(pool->allocatedCount(), 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    pool->releaseIdle();
    EXPECT_EQ(pool->allocatedCount(), 12);
    EXPECT_EQ(pool->inUseCount(), 12);
}

// A render engine whose tasks finish when the test says so.
class ManualEngine : public FrameRenderEngine {
public:
    std::optional<RenderError> start(const CompositeFrame&, const PixelBufferRef&, Done done) override {
        const std::lock_guard guard(lock_);
        ++started;
        threads.push_back(std::this_thread::get_id());
        if (refuse) {
            return RenderError::renderRefused;
        }
        pending_.push_back(std::move(done));
        changed_.notify_all();
        return std::nullopt;
    }
    bool waitForStarted(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 5s, [&] { return started >= count; });
    }
    int startedCount() {
        const std::lock_guard guard(lock_);
        return started;
    }
    void finishOne(std::optional<RenderError> error = std::nullopt) {
        Done done;
        {
            const std::lock_guard guard(lock_);
            if (pending_.empty()) {
                return;
            }
            done = std::move(pending_.front());
            pending_.pop_front();
        }
        done(error);
    }
    std::vector<std::thread::id> startThreads() {
        const std::lock_guard guard(lock_);
        return threads;
    }
    bool refuse = false;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Done> pending_;
    std::vector<std::thread::id> threads;
    int started = 0;
};

// Collects completions; the writer double keeps every buffer until it lets go.
class Results {
public:
    Renderer::Completion completion() {
        return [this](std::variant<Renderer::Output, RenderError> result) {
            const std::lock_guard guard(lock_);
            results_.push_back(std::move(result));
            changed_.notify_all();
        };
    }
    bool waitFor(std::size_t count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 5s, [&] { return results_.size() >= count; });
    }
    std::vector<std::variant<Renderer::Output, RenderError>> take() {
        const std::lock_guard guard(lock_);
        return std::exchange(results_, {});
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::variant<Renderer::Output, RenderError>> results_;
};

CompositeFrame frameOf(std::int32_t w, std::int32_t h, PixelFormat format = PixelFormat::bgra) {
    return {PixelBufferRef(PixelBuffer::make(w, h, format)), ImageOrientation::up, {}};
}

// Every case runs twice: renders handed over from a plain thread, and from
// the host queue of a renderer that starts them on the host's thread.
class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    std::shared_ptr<ManualEngine> engine = std::make_shared<ManualEngine>();
    std::shared_ptr<SerialQueue> host =
        GetParam() ? SerialQueue::make("test.renderHost", SerialQueue::Kind::ownThread) : nullptr;
    std::shared_ptr<Renderer> renderer = Renderer::make({PixelFormat::bgra, 3, 640, 0ms}, engine, host);
    std::shared_ptr<SerialQueue> completions = SerialQueue::make("test.renderCompletion");
    Results results;

    void render(const CompositeFrame& frame) {
        if (host) {
            host->sync([&] { renderer->render(frame, completions, results.completion()); });
        } else {
            renderer->render(frame, completions, results.completion());
        }
    }
    void TearDown() override {
        for (int i = 0; i < 64; ++i) {
            engine->finishOne();
        }
        renderer->renderQueue()->sync([] {});
        if (host) host->sync([] {});
    }
};

INSTANTIATE_TEST_SUITE_P(HandedOver, RendererTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromTheHost" : "FromAnyThread"; });

TEST_P(RendererTest, PoolFollowsThePictureSize) {
    render(frameOf(1920, 1080));
    ASSERT_TRUE(engine->waitForStarted(1));
    engine->finishOne();
    ASSERT_TRUE(results.waitFor(1));
    const auto first = renderer->pixelBufferPool();
    EXPECT_EQ(first->width(), 1920);

    render(frameOf(1280, 720));
    ASSERT_TRUE(engine->waitForStarted(2));
    engine->finishOne();
    ASSERT_TRUE(results.waitFor(2));
    const auto second = renderer->pixelBufferPool();
    EXPECT_NE(second, first);

    render(frameOf(1280, 720));
    ASSERT_TRUE(engine->waitForStarted(3));
    engine->finishOne();
    ASSERT_TRUE(results.waitFor(3));
    EXPECT_EQ(renderer->pixelBufferPool(), second);
    for (const auto& result : results.take()) {
        ASSERT_TRUE(std::holds_alternative<Renderer::Output>(result));
        EXPECT_TRUE(std::get<Renderer::Output>(result).image); // preview interval 0: every frame
    }
}

TEST_P(RendererTest, AtMostThreeInFlight) {
    for (int i = 0; i < 4; ++i) {
        render(frameOf(64, 32));
    }
    ASSERT_TRUE(engine->waitForStarted(3));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(engine->startedCount(), 3); // the fourth waits in the render queue
    engine->finishOne();
    ASSERT_TRUE(engine->waitForStarted(4));
    for (int i = 0; i < 3; ++i) {
        engine->finishOne();
    }
    ASSERT_TRUE(results.waitFor(4));
}

// A renderer with three slots whose frames are handed over on a host queue.
struct HostedRenderer : ::testing::Test {
    std::shared_ptr<ManualEngine> engine = std::make_shared<ManualEngine>();
    std::shared_ptr<SerialQueue> host = SerialQueue::make("test.renderHost", SerialQueue::Kind::ownThread);
    std::shared_ptr<Renderer> renderer = Renderer::make({PixelFormat::bgra, 3, 640, 0ms}, engine, host);
    std::shared_ptr<SerialQueue> completions = SerialQueue::make("test.renderCompletion");
    Results results;
    std::thread::id hostThread;

    HostedRenderer() {
        host->sync([&] { hostThread = std::this_thread::get_id(); });
    }
    ~HostedRenderer() override {
        renderer->renderQueue()->sync([] {});
        host->sync([] {});
    }
    void renderOnHost(int count) {
        host->sync([&] {
            for (int i = 0; i < count; ++i) renderer->render(frameOf(64, 32), completions, results.completion());
        });
    }
};

TEST_F(HostedRenderer, ARenderStartsOnTheHostsThreadAndOneWaitingForASlotLeavesTheHostFree) {
    renderOnHost(4);
    ASSERT_TRUE(engine->waitForStarted(3));
    // The fourth waits for a slot, but not on the host: its work goes on.
    std::atomic<bool> hostRan{false};
    host->async([&] { hostRan = true; });
    for (int i = 0; i < 500 && !hostRan; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(hostRan.load());
    EXPECT_EQ(engine->startedCount(), 3);
    engine->finishOne();
    ASSERT_TRUE(engine->waitForStarted(4));
    for (int i = 0; i < 3; ++i) engine->finishOne();
    ASSERT_TRUE(results.waitFor(4));
    const auto threads = engine->startThreads();
    ASSERT_EQ(threads.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(threads[static_cast<std::size_t>(i)], hostThread);
    EXPECT_NE(threads[3], hostThread);
}

TEST_F(HostedRenderer, AFrameWaitingForASlotIsNotOvertakenByOneHandedOnTheHostLater) {
    renderOnHost(3);
    ASSERT_TRUE(engine->waitForStarted(3));
    // The render queue is held up, so the fourth frame has not yet taken the
    // slot freed below when the fifth comes.
    std::atomic<bool> release{false};
    renderer->renderQueue()->async([&] {
        while (!release) std::this_thread::sleep_for(1ms);
    });
    renderOnHost(1);
    engine->finishOne();
    renderOnHost(1);
    release = true;
    ASSERT_TRUE(engine->waitForStarted(4));
    engine->finishOne();
    ASSERT_TRUE(engine->waitForStarted(5));
    for (int i = 0; i < 3; ++i) engine->finishOne();
    ASSERT_TRUE(results.waitFor(5));
    const auto threads = engine->startThreads();
    ASSERT_EQ(threads.size(), 5u);
    // Both started in their order on the render queue, the fourth first.
    EXPECT_NE(threads[3], hostThread);
    EXPECT_NE(threads[4], hostThread);
}

QImage solid(int w, int h, QRgb premultiplied);

// Wraps an engine, noting which renders ran on the caller's thread; each
// render takes at least workTime.
class PathEngine : public FrameRenderEngine {
public:
    PathEngine(std::shared_ptr<FrameRenderEngine> inner, std::chrono::milliseconds workTime)
        : inner_(std::move(inner)), workTime_(workTime) {}
    std::optional<RenderError> start(const CompositeFrame& frame, const PixelBufferRef& target, Done done) override {
        ++onWorkers;
        return inner_->start(frame, target, [this, done = std::move(done)](std::optional<RenderError> error) {
            std::this_thread::sleep_for(workTime_);
            done(error);
        });
    }
    std::optional<RenderError> startHere(const CompositeFrame& frame, const PixelBufferRef& target, Done done) override {
        ++here;
        std::this_thread::sleep_for(workTime_);
        return inner_->startHere(frame, target, std::move(done));
    }
    std::atomic<int> onWorkers{0};
    std::atomic<int> here{0};

private:
    const std::shared_ptr<FrameRenderEngine> inner_;
    const std::chrono::milliseconds workTime_;
};

// Frames handed over on the host every 20 ms: renders far shorter than the
// gap are composited on the host's thread, once their time is known; renders
// longer than the gap never are, so the host never holds back the next frame.
TEST(HostedRendering, TheHostCompositesOnlyRendersFarShorterThanTheGapBetweenFrames) {
    const struct {
        std::chrono::milliseconds work;
        bool onHost;
    } cases[] = {{0ms, true}, {30ms, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "render of " << c.work.count() << " ms");
        auto engine = std::make_shared<PathEngine>(makeCompositingRenderEngine(1), c.work);
        auto host = SerialQueue::make("test.renderHost", SerialQueue::Kind::ownThread);
        auto renderer = Renderer::make({PixelFormat::nv12, 3, 64, 0ms}, engine, host);
        Results results;
        const auto frame = frameOf(64, 32, PixelFormat::nv12);
        constexpr int frames = 12;
        for (int i = 0; i < frames; ++i) {
            host->async([&] { renderer->render(frame, host, results.completion()); });
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(results.waitFor(frames));
        for (const auto& result : results.take()) EXPECT_TRUE(std::holds_alternative<Renderer::Output>(result));
        if (c.onHost) {
            // The first ones teach the renderer the gap and the render's time.
            EXPECT_GE(engine->here.load(), frames / 2);
        } else {
            EXPECT_EQ(engine->here.load(), 0);
        }
        host->sync([] {});
    }
}

// The same frames come out byte for byte the same whether the host or a
// worker composites them: turned, converted and with a translucent layer.
TEST(HostedRendering, FramesCompositedOnTheHostMatchThoseOfTheWorkers) {
    std::mt19937 random(7);
    auto source = PixelBufferRef(PixelBuffer::make(64, 32, PixelFormat::nv12));
    for (int p = 0; p < source->planeCount(); ++p) {
        const auto& plane = source->plane(p);
        for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i)
            plane.data[i] = static_cast<std::uint8_t>(random());
    }
    for (const auto format : {PixelFormat::nv12, PixelFormat::bgra}) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format));
        CompositeFrame frame{source, ImageOrientation::right,
                             {PixelBufferLayer::make(solid(10, 6, qRgba(90, 20, 40, 140)), 4, 8, format)}};
        // Workers only: no host.
        auto plain = Renderer::make({format, 3, 64, 0ms}, makeCompositingRenderEngine(1));
        Results expected;
        plain->render(frame, SerialQueue::make("test.workers"), expected.completion());
        ASSERT_TRUE(expected.waitFor(1));
        const auto reference = std::get<Renderer::Output>(expected.take()[0]);

        auto engine = std::make_shared<PathEngine>(makeCompositingRenderEngine(1), 0ms);
        auto host = SerialQueue::make("test.renderHost", SerialQueue::Kind::ownThread);
        auto hosted = Renderer::make({format, 3, 64, 0ms}, engine, host);
        Results results;
        for (int i = 0; i < 8; ++i) {
            host->async([&] { hosted->render(frame, host, results.completion()); });
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(results.waitFor(8));
        ASSERT_GT(engine->here.load(), 0);
        for (const auto& result : results.take()) {
            const auto& output = std::get<Renderer::Output>(result);
            ASSERT_EQ(output.pixelBuffer->planeCount(), reference.pixelBuffer->planeCount());
            for (int p = 0; p < output.pixelBuffer->planeCount(); ++p) {
                const auto& a = output.pixelBuffer->plane(p);
                const auto& b = reference.pixelBuffer->plane(p);
                for (std::int64_t row = 0; row < a.rows; ++row)
                    ASSERT_EQ(std::memcmp(a.data + row * a.stride, b.data + row * b.stride,
                                          static_cast<std::size_t>(a.rowBytes)),
                              0);
            }
            ASSERT_TRUE(output.image && reference.image);
            EXPECT_EQ(*output.image, *reference.image);
        }
        host->sync([] {});
    }
}

// A frame its maker lets the last holder draw on is composited in place,
// with the pixels a copy gets; held elsewhere too, turned, in another format
// or not drawable, it is copied and left as it was.
TEST(Renderer, AFrameIsCompositedInPlaceOnlyWhenItsMakerAllowsItAndNothingElseHoldsIt) {
    const struct {
        const char* name;
        bool drawable;
        bool heldElsewhere;
        ImageOrientation orientation;
        PixelFormat target;
        bool inPlace;
    } cases[] = {
        {"drawable, held by the render alone", true, false, ImageOrientation::up, PixelFormat::nv12, true},
        {"held elsewhere too", true, true, ImageOrientation::up, PixelFormat::nv12, false},
        {"not drawable", false, false, ImageOrientation::up, PixelFormat::nv12, false},
        {"turned", true, false, ImageOrientation::right, PixelFormat::nv12, false},
        {"another format", true, false, ImageOrientation::up, PixelFormat::i420, false},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = PixelBufferRef(PixelBuffer::make(64, 32, PixelFormat::nv12));
        for (int p = 0; p < source->planeCount(); ++p) {
            const auto& plane = source->plane(p);
            for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i)
                plane.data[i] = static_cast<std::uint8_t>(random());
        }
        const auto original = PixelBufferRef(source->copy());
        const std::vector<std::shared_ptr<const PixelBufferLayer>> layers{
            PixelBufferLayer::make(solid(10, 6, qRgba(90, 20, 40, 140)), 4, 8, c.target)};
        auto renderer = Renderer::make({c.target, 3, 64, 0ms}, makeCompositingRenderEngine(1));
        // The copy's pixels, from a frame nothing may draw on.
        Results expected;
        renderer->render({original, c.orientation, layers}, SerialQueue::make("test.copied"), expected.completion());
        ASSERT_TRUE(expected.waitFor(1));
        const auto reference = std::get<Renderer::Output>(expected.take()[0]).pixelBuffer;
        ASSERT_NE(reference, original);

        source->setDrawableWhenUnshared(c.drawable);
        const PixelBuffer* const handed = source.get();
        PixelBufferRef kept = c.heldElsewhere ? source : nullptr;
        Results results;
        renderer->render({std::move(source), c.orientation, layers}, SerialQueue::make("test.inPlace"),
                         results.completion());
        ASSERT_TRUE(results.waitFor(1));
        const auto out = std::get<Renderer::Output>(results.take()[0]).pixelBuffer;
        EXPECT_EQ(out.get() == handed, c.inPlace);
        ASSERT_EQ(out->planeCount(), reference->planeCount());
        for (int p = 0; p < out->planeCount(); ++p) EXPECT_TRUE(sameRows(out->plane(p), reference->plane(p)));
        if (kept) {
            for (int p = 0; p < kept->planeCount(); ++p) EXPECT_TRUE(sameRows(kept->plane(p), original->plane(p)));
        }
    }
}

TEST_P(RendererTest, AStalledWriterMeetsBackPressureAndTheSlotsStayFree) {
    // The writer double holds every buffer it gets.
    std::vector<PixelBufferRef> writer;
    for (int i = 0; i < 30; ++i) {
        render(frameOf(64, 32));
        ASSERT_TRUE(engine->waitForStarted(i + 1));
        engine->finishOne();
    }
    ASSERT_TRUE(results.waitFor(30));
    for (auto& result : results.take()) {
        writer.push_back(std::get<Renderer::Output>(result).pixelBuffer);
    }
    const auto pool = renderer->pixelBufferPool();
    EXPECT_EQ(pool->allocatedCount(), 30);

    // Pool exhausted: these fail at once and start no task, so no slot is taken.
    for (int i = 0; i < 5; ++i) {
        render(frameOf(64, 32));
    }
    ASSERT_TRUE(results.waitFor(5));
    for (const auto& result : results.take()) {
        EXPECT_EQ(std::get<RenderError>(result), RenderError::poolExhausted);
    }
    EXPECT_EQ(engine->startedCount(), 30);

    // The writer catches up: renders succeed again with the same buffers.
    writer.resize(27);
    for (int i = 0; i < 3; ++i) {
        render(frameOf(64, 32));
    }
    ASSERT_TRUE(engine->waitForStarted(33)); // all three run at once: no slot was lost
    for (int i = 0; i < 3; ++i) {
        engine->finishOne();
    }
    ASSERT_TRUE(results.waitFor(3));
    for (const auto& result : results.take()) {
        EXPECT_TRUE(std::holds_alternative<Renderer::Output>(result));
    }
    EXPECT_EQ(pool->allocatedCount(), 30);
}

TEST_P(RendererTest, RefusedStartsGiveBackTheirSlotAndBuffer) {
    engine->refuse = true;
    for (int i = 0; i < 4; ++i) {
        render(frameOf(64, 32));
    }
    ASSERT_TRUE(results.waitFor(4));
    for (const auto& result : results.take()) {
        EXPECT_EQ(std::get<RenderError>(result), RenderError::renderRefused);
    }
    EXPECT_EQ(renderer->pixelBufferPool()->inUseCount(), 0);
    engine->refuse = false;
    for (int i = 0; i < 3; ++i) {
        render(frameOf(64, 32));
    }
    ASSERT_TRUE(engine->waitForStarted(7)); // three refusals left all three slots free
    engine->finishOne(RenderError::renderFailed);
    engine->finishOne();
    engine->finishOne();
    ASSERT_TRUE(results.waitFor(3));
    const auto done = results.take();
    EXPECT_EQ(std::get<RenderError>(done[0]), RenderError::renderFailed);
}

TEST_P(RendererTest, NoPoolForABadSize) {
    // A frame whose size the writer format cannot hold (odd for NV12).
    auto nv12 = Renderer::make({PixelFormat::nv12, 3, 640, 0ms}, engine);
    nv12->render(frameOf(63, 32), completions, results.completion());
    ASSERT_TRUE(results.waitFor(1));
    EXPECT_EQ(std::get<RenderError>(results.take()[0]), RenderError::noPool);
    nv12->renderQueue()->sync([] {});
    EXPECT_EQ(engine->startedCount(), 0);
    // No frame at all is refused too.
    render({});
    ASSERT_TRUE(results.waitFor(1));
    EXPECT_EQ(std::get<RenderError>(results.take()[0]), RenderError::renderRefused);
}

TEST(Renderer, WorkQueuedForAReleasedRendererNeverCompletes) {
    auto engine = std::make_shared<ManualEngine>();
    auto renderer = Renderer::make({}, engine);
    auto queue = renderer->renderQueue();
    std::atomic<int> called{0};
    std::promise<void> blocked;
    auto gate = blocked.get_future().share();
    queue->async([gate] { gate.wait(); }); // hold the queue while the renderer goes
    renderer->render(frameOf(64, 32), SerialQueue::make("test.released"), [&](auto) { ++called; });
    renderer.reset();
    blocked.set_value();
    queue->sync([] {});
    EXPECT_EQ(engine->startedCount(), 0);
    EXPECT_EQ(called.load(), 0);
}

TEST(Renderer, SteadyLoadNeverGrowsThePool) {
    auto renderer = Renderer::make({PixelFormat::nv12, 3, 320, 0ms}, makeCompositingRenderEngine(3));
    auto completions = SerialQueue::make("test.steady");
    const auto frame = frameOf(320, 180, PixelFormat::nv12);
    Results results;
    // One frame at a time: the writer lets each go before the next, so a
    // handful of buffers serve them all.
    for (int i = 0; i < 200; ++i) {
        renderer->render(frame, completions, results.completion());
        ASSERT_TRUE(results.waitFor(1));
        ASSERT_TRUE(std::holds_alternative<Renderer::Output>(results.take()[0]));
    }
    EXPECT_LE(renderer->pixelBufferPool()->allocatedCount(), 4);
    // Ten at a time: every render succeeds and the pool stays far below its limit.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 10; ++i) {
            renderer->render(frame, completions, results.completion());
        }
        ASSERT_TRUE(results.waitFor(10));
        for (const auto& result : results.take()) {
            ASSERT_TRUE(std::holds_alternative<Renderer::Output>(result));
        }
    }
    EXPECT_LE(renderer->pixelBufferPool()->allocatedCount(), 16);
}

// A premultiplied BGRA image filled with one colour.
QImage solid(int w, int h, QRgb premultiplied) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

TEST(PixelBufferLayer, BgraBlendsOnlyItsRectangle) {
    auto frame = PixelBuffer::make(8, 4, PixelFormat::bgra);
    const auto& plane = frame->plane(0);
    for (std::int64_t row = 0; row < 4; ++row) {
        std::memset(plane.data + row * plane.stride, 200, 32);
    }
    // Half-transparent red, premultiplied: (a 128, r 128).
    const auto layer = PixelBufferLayer::make(solid(4, 4, qRgba(128, 0, 0, 128)), 6, 2, PixelFormat::bgra);
    ASSERT_TRUE(layer->blend(*frame));
    const auto at = [&](int x, int y) { return plane.data + y * plane.stride + x * 4; };
    // Inside (clipped at the right and bottom edges): 128 + 200 * 127 / 255 = 228 for red, 100 for the rest.
    EXPECT_EQ(at(6, 2)[2], 228);
    EXPECT_EQ(at(6, 2)[0], 100);
    EXPECT_EQ(at(7, 3)[1], 100);
    EXPECT_EQ(at(7, 3)[3], 255); // frames stay opaque
    // Outside: untouched.
    EXPECT_EQ(at(5, 2)[2], 200);
    EXPECT_EQ(at(6, 1)[2], 200);
    EXPECT_FALSE(PixelBufferLayer::make(solid(4, 4, 0), 0, 0, PixelFormat::nv12)->blend(*frame));
}

TEST(PixelBufferLayer, YuvLayersBlendLumaAndChroma) {
    for (const auto format : {PixelFormat::nv12, PixelFormat::i420}) {
        auto frame = PixelBuffer::make(8, 8, format);
        for (int p = 0; p < frame->planeCount(); ++p) {
            const auto& plane = frame->plane(p);
            for (std::int64_t row = 0; row < plane.rows; ++row) {
                std::memset(plane.data + row * plane.stride, p == 0 ? 16 : 128, static_cast<std::size_t>(plane.rowBytes));
            }
        }
        // Opaque white at an odd position covers from the even pixel before it;
        // the added column is transparent.
        const auto layer = PixelBufferLayer::make(solid(3, 2, qRgba(255, 255, 255, 255)), 3, 2, format);
        EXPECT_EQ(layer->x(), 2);
        EXPECT_EQ(layer->width(), 4);
        ASSERT_TRUE(layer->blend(*frame));
        const auto& y = frame->plane(0);
        EXPECT_EQ(y.data[2 * y.stride + 3], 235);
        EXPECT_EQ(y.data[3 * y.stride + 5], 235);
        EXPECT_EQ(y.data[2 * y.stride + 2], 16); // the transparent padding
        EXPECT_EQ(y.data[2 * y.stride + 6], 16);
        EXPECT_EQ(y.data[1 * y.stride + 3], 16);
        // At an odd row too the layer starts a row above, that row transparent.
        const auto low = PixelBufferLayer::make(solid(1, 2, qRgba(255, 255, 255, 255)), 7, 5, format);
        EXPECT_EQ(low->y(), 4);
        EXPECT_EQ(low->height(), 4);
        ASSERT_TRUE(low->blend(*frame));
        EXPECT_EQ(y.data[4 * y.stride + 7], 16);
        EXPECT_EQ(y.data[5 * y.stride + 7], 235);
        EXPECT_EQ(y.data[6 * y.stride + 7], 235);
        EXPECT_EQ(y.data[7 * y.stride + 7], 16);
        // White has no colour difference whatever the alpha.
        const auto& c = frame->plane(1);
        const std::int64_t chromaColumn = format == PixelFormat::nv12 ? 2 : 1;
        EXPECT_NEAR(c.data[1 * c.stride + chromaColumn], 128, 1);

        // Opaque pure blue moves the blue difference up and the red one down.
        const auto blue = PixelBufferLayer::make(solid(2, 2, qRgba(0, 0, 255, 255)), 0, 0, format);
        blue->blend(*frame);
        const std::uint8_t cb = c.data[0];
        const std::uint8_t cr = format == PixelFormat::nv12 ? c.data[1] : frame->plane(2).data[0];
        EXPECT_NEAR(cb, 240, 1);
        EXPECT_NEAR(cr, 118, 1);
        EXPECT_NEAR(y.data[0], 32, 1);
    }
}

TEST(PixelBufferLayer, TenBitFourTwoTwoForProRes) {
    auto frame = PixelBuffer::make(8, 4, PixelFormat::yuv422p10);
    auto word = [&](int plane, int x, int y) -> std::uint16_t& {
        const auto& p = frame->plane(plane);
        return reinterpret_cast<std::uint16_t*>(p.data + y * p.stride)[x];
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            word(0, x, y) = 64;
            if (x < 4) {
                word(1, x, y) = word(2, x, y) = 512;
            }
        }
    }
    // Opaque white from column 3 (chroma pairs start at 2), row 1, one row high.
    const auto layer = PixelBufferLayer::make(solid(3, 1, qRgba(255, 255, 255, 255)), 3, 1, PixelFormat::yuv422p10);
    EXPECT_EQ(layer->x(), 2);
    EXPECT_EQ(layer->y(), 1);
    ASSERT_TRUE(layer->blend(*frame));
    EXPECT_EQ(word(0, 3, 1), 940);
    EXPECT_EQ(word(0, 5, 1), 940);
    EXPECT_EQ(word(0, 2, 1), 64); // the transparent padding
    EXPECT_EQ(word(0, 3, 0), 64);
    EXPECT_EQ(word(0, 3, 2), 64);
    EXPECT_EQ(word(1, 1, 1), 512);
    EXPECT_EQ(word(2, 2, 1), 512);

    // Half-transparent black halves the distance to black: 64 + (940 - 64) / 2.
    for (int x = 0; x < 8; ++x) {
        word(0, x, 3) = 940;
    }
    PixelBufferLayer::make(solid(8, 1, qRgba(0, 0, 0, 128)), 0, 3, PixelFormat::yuv422p10)->blend(*frame);
    EXPECT_NEAR(word(0, 0, 3), 502, 2);
}

// A layer with every kind of stretch in each row: transparent margins,
// an opaque run long enough to be copied, a short opaque run between
// translucent pixels, and alpha that changes every pixel; widths that are
// no multiple of the vector width.
QImage stretchedLayer(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = 0;
            if (x >= 9 && x < 90) a = 255;
            else if (x >= 90 && x < 93) a = 120;
            else if (x >= 93 && x < 97) a = 255;
            else if (x >= 97 && x < w - 6) a = (x * 37 + y * 11) % 256;
            const int r = a * ((x * 5) % 256) / 255, g = a * ((y * 40) % 256) / 255, b = a / 2;
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    }
    return image;
}

// Every layer byte over the frame by the plain rules, none skipped: YUV
// dst = value + dst * (255 - alpha) / 255 rounded; BGRA as libyuv blends.
void blendEveryByte(const PixelBufferLayer& layer, PixelBuffer& frame) {
    for (int p = 0; p < layer.planeCount(); ++p) {
        const auto view = layer.plane(p);
        const auto& target = frame.plane(p);
        const bool bgra = frame.format() == PixelFormat::bgra;
        const std::int64_t originX = p == 0 ? std::int64_t{layer.x()} * (bgra ? 4 : 1)
                                            : frame.format() == PixelFormat::nv12 ? layer.x() : layer.x() / 2;
        const std::int64_t originY = p == 0 ? layer.y() : layer.y() / 2;
        for (std::int64_t r = 0; r < view.rows; ++r) {
            const std::int64_t fy = originY + r;
            if (fy < 0 || fy >= target.rows) continue;
            for (std::int64_t c = 0; c < view.rowBytes; ++c) {
                const std::int64_t fx = originX + c;
                if (fx < 0 || fx >= target.rowBytes) continue;
                std::uint8_t& d = target.data[fy * target.stride + fx];
                const std::uint8_t v = view.values[r * view.rowBytes + c];
                if (bgra) {
                    const int a = view.values[r * view.rowBytes + (c | 3)];
                    d = c % 4 == 3 ? 255 : static_cast<std::uint8_t>(std::min(255, (((256 - a) * d) >> 8) + v));
                } else {
                    const int a = view.alpha[r * view.rowBytes + c];
                    d = static_cast<std::uint8_t>(v + (d * (255 - a) + 127) / 255);
                }
            }
        }
    }
}

// Skipping transparent stretches, copying covered ones and the vector loop
// change no byte against blending every byte, wherever the layer is cut.
TEST(PixelBufferLayer, SpansBlendTheSameBytesAsEveryByte) {
    const QImage image = stretchedLayer(150, 21);
    const struct {
        int x, y;
    } places[] = {{4, 6}, {-30, -7}, {60, 30}, {0, 0}};
    for (const auto format : {PixelFormat::bgra, PixelFormat::nv12, PixelFormat::i420}) {
        for (const auto place : places) {
            auto frame = PixelBuffer::make(200, 40, format);
            for (int p = 0; p < frame->planeCount(); ++p) {
                const auto& plane = frame->plane(p);
                for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i) {
                    plane.data[i] = static_cast<std::uint8_t>((i * 131 + p * 17) % 251);
                    if (format == PixelFormat::bgra && i % 4 == 3) plane.data[i] = 255;
                }
            }
            auto expected = frame->copy();
            const auto layer = PixelBufferLayer::make(image, place.x, place.y, format);
            ASSERT_TRUE(layer);
            ASSERT_TRUE(layer->blend(*frame));
            blendEveryByte(*layer, *expected);
            for (int p = 0; p < frame->planeCount(); ++p) {
                const auto& got = frame->plane(p);
                const auto& want = expected->plane(p);
                for (std::int64_t row = 0; row < got.rows; ++row) {
                    ASSERT_EQ(std::memcmp(got.data + row * got.stride, want.data + row * want.stride,
                                          static_cast<std::size_t>(got.rowBytes)),
                              0)
                        << "format " << static_cast<int>(format) << " at " << place.x << "," << place.y << " plane "
                        << p << " row " << row;
                }
            }
        }
    }
}

// A layer converted again only where its image changed equals one made
// from the whole new image, its spans included: the changed pixels sit at
// odd places, so their 2 x 2 blocks reach beyond them. Several boxes may
// share block rows, or lie in rows of their own.
TEST(PixelBufferLayer, ARemadeLayerEqualsOneMadeAfresh) {
    using Changed = PixelBufferLayer::Changed;
    const QImage before = stretchedLayer(150, 21);
    QImage after = before;
    for (int y = 5; y < 12; ++y) {
        for (int x = 3; x < 40; ++x) after.setPixel(x, y, qRgba(0, 0, 0, 0)); // opaque run cut open
        for (int x = 101; x < 120; ++x) after.setPixel(x, y, qRgba(200, 200, 200, 255));
    }
    for (int y = 15; y < 19; ++y)
        for (int x = 61; x < 70; ++x) after.setPixel(x, y, qRgba(0, 0, 0, 0));
    after.setPixel(8, 1, qRgba(255, 255, 255, 255));
    const std::vector<std::vector<Changed>> cases{
        {{3, 5, 120, 19}, {8, 1, 9, 2}},
        {{3, 5, 40, 12}, {101, 5, 120, 12}, {61, 15, 70, 19}, {8, 1, 9, 2}},
        // Overlapping boxes, one of them larger than its change.
        {{61, 14, 70, 20}, {3, 5, 120, 12}, {100, 6, 130, 11}, {0, 0, 12, 3}},
    };
    for (const auto format : {PixelFormat::nv12, PixelFormat::i420})
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const auto previous = PixelBufferLayer::make(before, 7, 3, format);
        const auto remade = PixelBufferLayer::remake(*previous, after.constBits(), after.bytesPerLine(), after.width(),
                                                     after.height(), 7, 3, format, cases[c]);
        const auto fresh = PixelBufferLayer::make(after, 7, 3, format);
        ASSERT_TRUE(remade && fresh);
        for (int p = 0; p < fresh->planeCount(); ++p) {
            const auto got = remade->plane(p);
            const auto want = fresh->plane(p);
            ASSERT_EQ(got.rows * got.rowBytes, want.rows * want.rowBytes);
            EXPECT_EQ(std::memcmp(got.values, want.values, static_cast<std::size_t>(want.rows * want.rowBytes)), 0) << p;
        }
        // The spans: both blend the same bytes into a frame.
        auto frame = PixelBuffer::make(200, 40, format);
        for (int p = 0; p < frame->planeCount(); ++p) {
            std::memset(frame->plane(p).data, 90, static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows));
        }
        auto expected = frame->copy();
        remade->blend(*frame);
        fresh->blend(*expected);
        for (int p = 0; p < frame->planeCount(); ++p) {
            EXPECT_EQ(std::memcmp(frame->plane(p).data, expected->plane(p).data,
                                  static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows)),
                      0)
                << p;
        }
        // The previous layer is left as it was.
        EXPECT_NE(std::memcmp(previous->plane(0).values, fresh->plane(0).values,
                              static_cast<std::size_t>(fresh->plane(0).rows * fresh->plane(0).rowBytes)),
                  0);
    }
}

// Layers of each kind of alpha, at odd widths: fully transparent, fully
// opaque, one alpha throughout (a widget's box), noise, and runs of all of
// them, as glyphs over a box make; then boxes of one colour, runs of one
// colour, long and short, opaque and not, between glyph-like noise, and
// stripes two pixels wide under one alpha, whose values repeat every four.
QImage kindOfLayer(int kind, int w, int h, std::mt19937& random) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const int box = static_cast<int>(random() % 256);
    const auto colour = [&](int a) {
        return qRgba(a * static_cast<int>(random() % 256) / 255, a * static_cast<int>(random() % 256) / 255, a / 3, a);
    };
    const QRgb flatBox = colour(box);
    const QRgb bar = colour(255);
    const QRgb stripes[2][2] = {{flatBox, colour(box)}, {bar, colour(255)}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int noise = static_cast<int>(random() % 256);
            if (kind == 7) {
                image.setPixel(x, y, stripes[y / 2 % 2][x / 2 % 2]);
                continue;
            }
            if (kind == 5 || kind == 6) {
                const int run = (x / 7 + y / 4) % 5;
                const QRgb flat = kind == 5 || y % 6 < 2 ? (y % 2 ? bar : flatBox)
                                  : run == 2             ? bar
                                  : run == 3             ? colour(noise)
                                                         : flatBox;
                image.setPixel(x, y, flat);
                continue;
            }
            const int a = kind == 0   ? 0
                          : kind == 1 ? 255
                          : kind == 2 ? box
                          : kind == 3 ? noise
                                      : ((x / 41 + y / 3) % 3 == 0 ? 255 : (x / 29) % 2 ? box : noise);
            const int r = a * static_cast<int>(random() % 256) / 255;
            image.setPixel(x, y, qRgba(r, a * ((x * 5) % 256) / 255, a / 2, a));
        }
    }
    return image;
}

// Blending all of a frame's layers row by row changes the same bytes as
// blending every byte of one layer after another, over frames of odd sizes
// and with layers cut at every edge, with each set of vector loops the
// processor has; empty entries and layers of another format are left out.
// A layer remade again and again from the last remade one, each time where
// patches of other kinds of pixels were laid: its values stay those of one
// made afresh, and its spans, some kept and some found again around the
// patches, blend the same bytes as blending every byte. Through spares, the
// layer two remakes back is brought up to date in place once let go of,
// and a copy is made while something still holds it.
TEST(PixelBufferLayer, ALayerRemadeOverAndOverBlendsAsEveryByte) {
    using Changed = PixelBufferLayer::Changed;
    std::mt19937 random(23);
    // Placed at x 5, these make layer rows of 182, 64 and 128 bytes: a
    // row's end inside a chunk, or at the end of one, two or four vectors.
    const struct {
        int w, h;
    } sizes[] = {{181, 47}, {63, 21}, {127, 14}};
    for (const auto [w, h] : sizes)
    for (const bool throughSpares : {false, true})
    for (const auto format : {PixelFormat::nv12, PixelFormat::i420}) {
        const auto spares = throughSpares ? std::make_shared<PixelBufferLayer::Spares>() : nullptr;
        QImage image = kindOfLayer(4, w, h, random);
        auto layer = PixelBufferLayer::make(image, 5, 3, format);
        ASSERT_TRUE(layer);
        // As the compositor holds a layer a while: now and then the one made
        // two steps back is still in use.
        std::shared_ptr<const PixelBufferLayer> held;
        const PixelBufferLayer* twoBack = nullptr;
        const PixelBufferLayer* oneBack = layer.get();
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "width " << w << " spares " << throughSpares << " format "
                                            << static_cast<int>(format) << " step " << step);
            std::vector<Changed> boxes;
            for (int n = 0; n < 1 + step % 3; ++n) {
                const int pw = 1 + static_cast<int>(random() % std::min(70, w)), ph = 1 + static_cast<int>(random() % 12);
                const int px = static_cast<int>(random() % (w - pw + 1)), py = static_cast<int>(random() % (h - ph + 1));
                const QImage patch = kindOfLayer(static_cast<int>(random() % 8), pw, ph, random);
                for (int y = 0; y < ph; ++y)
                    for (int x = 0; x < pw; ++x) image.setPixel(px + x, py + y, patch.pixel(x, y));
                boxes.push_back({px, py, px + pw, py + ph});
            }
            if (spares) {
                const bool keep = step % 5 == 3;
                const bool wasHeld = held != nullptr;
                const bool backYet = step >= 2 && !wasHeld;
                if (keep) held = layer;
                layer = PixelBufferLayer::remake(*layer, image.constBits(), image.bytesPerLine(), w, h, 5, 3, format,
                                                 boxes, spares);
                if (!keep) held.reset();
                if (backYet) {
                    EXPECT_EQ(layer.get(), twoBack);
                }
                if (wasHeld) {
                    EXPECT_NE(layer.get(), twoBack);
                }
                twoBack = oneBack;
                oneBack = layer.get();
            } else {
                layer = PixelBufferLayer::remake(*layer, image.constBits(), image.bytesPerLine(), w, h, 5, 3, format,
                                                 boxes);
            }
            const auto fresh = PixelBufferLayer::make(image, 5, 3, format);
            ASSERT_TRUE(layer && fresh);
            for (int p = 0; p < fresh->planeCount(); ++p) {
                const auto got = layer->plane(p);
                const auto want = fresh->plane(p);
                ASSERT_EQ(std::memcmp(got.values, want.values, static_cast<std::size_t>(want.rows * want.rowBytes)), 0)
                    << p;
            }
            auto frame = PixelBuffer::make(200, 56, format);
            for (int p = 0; p < frame->planeCount(); ++p)
                for (std::int64_t i = 0; i < frame->plane(p).stride * frame->plane(p).rows; ++i)
                    frame->plane(p).data[i] = static_cast<std::uint8_t>(random());
            auto expected = frame->copy();
            ASSERT_TRUE(layer->blend(*frame));
            blendEveryByte(*layer, *expected);
            for (int p = 0; p < frame->planeCount(); ++p)
                ASSERT_EQ(std::memcmp(frame->plane(p).data, expected->plane(p).data,
                                      static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows)),
                          0)
                    << p;
        }
    }
}

TEST(PixelBufferLayer, BlendingAllLayersAtOnceEqualsOneAfterAnother) {
    std::mt19937 random(57);
    const struct {
        int width, height;
    } frames[] = {{200, 40}, {64, 18}, {131, 37}};
    constexpr int kinds = 8; // of kindOfLayer
    struct Widest {
        ~Widest() { PixelBufferLayer::limitVectorBits(512); }
    } widest;
    for (const int bits : {512, 256, 0}) {
        for (const auto format : {PixelFormat::bgra, PixelFormat::nv12, PixelFormat::i420}) {
            for (const auto size : frames) {
                // Each kind of layer at each place, in turn.
                for (int turn = 0; turn < kinds; ++turn) {
                    const int used = PixelBufferLayer::limitVectorBits(bits);
                    const bool yuv = format != PixelFormat::bgra;
                    const int fw = yuv ? size.width / 2 * 2 : size.width;
                    const int fh = yuv ? size.height / 2 * 2 : size.height;
                    SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << " frame " << fw << "x"
                                                    << fh << " turn " << turn << " vectors " << used);
                    auto frame = PixelBuffer::make(fw, fh, format);
                    ASSERT_TRUE(frame);
                    for (int p = 0; p < frame->planeCount(); ++p) {
                        const auto& plane = frame->plane(p);
                        for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i) {
                            plane.data[i] = static_cast<std::uint8_t>(random());
                            if (format == PixelFormat::bgra && i % 4 == 3) plane.data[i] = 255;
                        }
                    }
                    auto expected = frame->copy();
                    auto oneByOne = frame->copy();
                    // Over the top-left corner, each edge, the bottom-right corner,
                    // wholly inside, wider than the frame, wholly outside, and cut
                    // by the left edge inside repeating bytes.
                    const struct {
                        int x, y, w, h;
                    } places[] = {{-13, -5, 70, 20},     {fw - 45, 3, 77, 9},         {7, -9, 99, 16},
                                  {5, fh - 7, 143, 15},  {fw - 30, fh - 11, 61, 30}, {3, 2, 33, 7},
                                  {-20, 1, fw + 41, 13}, {fw + 4, 0, 20, 10},         {-40, 1, 37, 5},
                                  {-9, 4, fw + 23, 17},  {2, 3, fw - 5, 25},          {fw / 2 - 1, -3, fw / 2 + 9, 19},
                                  {-22, 5, 150, 12}};
                    std::vector<std::shared_ptr<const PixelBufferLayer>> layers;
                    int kind = turn;
                    for (const auto place : places) {
                        const auto layer = PixelBufferLayer::make(kindOfLayer(kind++ % kinds, place.w, place.h, random),
                                                                  place.x, place.y, format);
                        ASSERT_TRUE(layer);
                        layers.push_back(layer);
                        ASSERT_TRUE(layer->blend(*oneByOne));
                        blendEveryByte(*layer, *expected);
                    }
                    layers.insert(layers.begin() + 2, nullptr);
                    const auto other = format == PixelFormat::i420 ? PixelFormat::nv12 : PixelFormat::i420;
                    layers.push_back(PixelBufferLayer::make(solid(8, 8, qRgba(255, 255, 255, 255)), 0, 0, other));
                    PixelBufferLayer::blendAll(layers, *frame);
                    for (int p = 0; p < frame->planeCount(); ++p) {
                        const auto& got = frame->plane(p);
                        const auto& single = oneByOne->plane(p);
                        const auto& want = expected->plane(p);
                        for (std::int64_t row = 0; row < got.rows; ++row) {
                            const auto bytes = static_cast<std::size_t>(got.rowBytes);
                            ASSERT_EQ(std::memcmp(got.data + row * got.stride, want.data + row * want.stride, bytes), 0)
                                << "plane " << p << " row " << row;
                            ASSERT_EQ(
                                std::memcmp(single.data + row * single.stride, want.data + row * want.stride, bytes), 0)
                                << "one by one, plane " << p << " row " << row;
                        }
                    }
                }
            }
        }
    }
}

TEST(Renderer, ConvertsCapturedFramesIntoTheWritersFormat) {
    const struct {
        PixelFormat from;
        PixelFormat to;
    } cases[] = {{PixelFormat::nv12, PixelFormat::yuv422p10}, {PixelFormat::i420, PixelFormat::yuv422p10},
                 {PixelFormat::nv12, PixelFormat::i420},      {PixelFormat::i420, PixelFormat::nv12},
                 {PixelFormat::nv12, PixelFormat::nv12}};
    for (const auto& c : cases) {
        auto source = PixelBufferRef(PixelBuffer::make(64, 32, c.from));
        for (int p = 0; p < source->planeCount(); ++p) {
            const auto& plane = source->plane(p);
            std::memset(plane.data, p == 0 ? 200 : 100, static_cast<std::size_t>(plane.stride * plane.rows));
        }
        auto renderer = Renderer::make({c.to, 3, 64, 0ms}, makeCompositingRenderEngine(1));
        Results results;
        renderer->render({source, ImageOrientation::up, {}}, SerialQueue::make("test.convert"), results.completion());
        ASSERT_TRUE(results.waitFor(1));
        const auto out = std::get<Renderer::Output>(results.take()[0]).pixelBuffer;
        ASSERT_EQ(out->format(), c.to);
        const auto& luma = out->plane(0);
        const auto& chroma = out->plane(1);
        if (c.to == PixelFormat::yuv422p10) {
            EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(luma.data + 31 * luma.stride)[63], (200 << 2) | (200 >> 6));
            EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(chroma.data + 31 * chroma.stride)[31], (100 << 2) | (100 >> 6));
        } else {
            EXPECT_EQ(luma.data[31 * luma.stride + 63], 200);
            EXPECT_EQ(chroma.data[15 * chroma.stride + chroma.rowBytes - 1], 100);
        }
    }
}

// Packed frames as network senders deliver them, 4x2 pixels, converted into
// every writer format. Expected planes are the rows of each plane in order
// (10-bit targets as words): luma copied or computed with BT.601 studio
// range (red 82, blue 41; red's Cr and blue's Cb are 239, libyuv rounding
// 240.06 down), chroma of 4:2:0 targets averaged over both rows, of 4:2:2
// targets kept per row.
TEST(Renderer, ConvertsPackedFramesByteExact) {
    // Cb Y'0 Cr Y'1: two pixel pairs a row.
    const std::vector<std::vector<int>> uyvy = {{100, 16, 140, 235, 110, 81, 150, 145},
                                                {102, 50, 142, 60, 112, 70, 152, 80}};
    // A red 2x2 block beside a blue one; alpha differs so that it is seen to move.
    const std::vector<std::vector<int>> rgba = {{255, 0, 0, 255, 255, 0, 0, 200, 0, 0, 255, 255, 0, 0, 255, 10},
                                                {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};
    auto ten = [](std::vector<int> values) {
        for (auto& v : values) {
            v = (v << 2) | (v >> 6);
        }
        return values;
    };
    using Planes = std::vector<std::vector<int>>;
    const struct {
        PixelFormat from;
        PixelFormat to;
        const std::vector<std::vector<int>>& source;
        Planes expected;
    } cases[] = {
        {PixelFormat::uyvy422, PixelFormat::nv12, uyvy, {{16, 235, 81, 145, 50, 60, 70, 80}, {101, 141, 111, 151}}},
        {PixelFormat::uyvy422, PixelFormat::i420, uyvy, {{16, 235, 81, 145, 50, 60, 70, 80}, {101, 111}, {141, 151}}},
        {PixelFormat::uyvy422, PixelFormat::yuv422p10, uyvy,
         {ten({16, 235, 81, 145, 50, 60, 70, 80}), ten({100, 110, 102, 112}), ten({140, 150, 142, 152})}},
        {PixelFormat::rgba, PixelFormat::bgra, rgba,
         {{0, 0, 255, 255, 0, 0, 255, 200, 255, 0, 0, 255, 255, 0, 0, 10,
           0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}}},
        {PixelFormat::rgba, PixelFormat::nv12, rgba, {{82, 82, 41, 41, 82, 82, 41, 41}, {90, 239, 239, 110}}},
        {PixelFormat::rgba, PixelFormat::i420, rgba, {{82, 82, 41, 41, 82, 82, 41, 41}, {90, 239}, {239, 110}}},
        {PixelFormat::rgba, PixelFormat::yuv422p10, rgba,
         {ten({82, 82, 41, 41, 82, 82, 41, 41}), ten({90, 239, 90, 239}), ten({239, 110, 239, 110})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.to));
        auto source = PixelBufferRef(PixelBuffer::make(4, 2, c.from));
        const auto& packed = source->plane(0);
        for (std::size_t row = 0; row < c.source.size(); ++row) {
            for (std::size_t i = 0; i < c.source[row].size(); ++i) {
                packed.data[static_cast<std::int64_t>(row) * packed.stride + static_cast<std::int64_t>(i)] =
                    static_cast<std::uint8_t>(c.source[row][i]);
            }
        }
        auto renderer = Renderer::make({c.to, 3, 64, 0ms}, makeCompositingRenderEngine(1));
        Results results;
        renderer->render({source, ImageOrientation::up, {}}, SerialQueue::make("test.convertPacked"), results.completion());
        ASSERT_TRUE(results.waitFor(1));
        auto result = results.take()[0];
        ASSERT_TRUE(std::holds_alternative<Renderer::Output>(result));
        const auto out = std::get<Renderer::Output>(result).pixelBuffer;
        ASSERT_EQ(out->planeCount(), static_cast<int>(c.expected.size()));
        const bool words = c.to == PixelFormat::yuv422p10;
        for (int p = 0; p < out->planeCount(); ++p) {
            const auto& plane = out->plane(p);
            std::vector<int> got;
            for (std::int64_t row = 0; row < plane.rows; ++row) {
                const auto* bytes = plane.data + row * plane.stride;
                for (std::int64_t i = 0; i < plane.rowBytes / (words ? 2 : 1); ++i) {
                    got.push_back(words ? reinterpret_cast<const std::uint16_t*>(bytes)[i] : bytes[i]);
                }
            }
            EXPECT_EQ(got, c.expected[static_cast<std::size_t>(p)]) << "plane " << p;
        }
    }
}

// UYVY into BGRA follows the BT.709 studio-range matrix of the other YUV
// frames: black and white stay black and white, and Cr/Cb reach R and B.
TEST(Renderer, ConvertsUyvyIntoBgraWithTheVideoMatrix) {
    auto source = PixelBufferRef(PixelBuffer::make(4, 2, PixelFormat::uyvy422));
    const std::uint8_t row[] = {128, 16, 128, 235, 102, 63, 240, 63};
    for (int r = 0; r < 2; ++r) {
        std::memcpy(source->plane(0).data + r * source->plane(0).stride, row, sizeof row);
    }
    auto renderer = Renderer::make({PixelFormat::bgra, 3, 64, 0ms}, makeCompositingRenderEngine(1));
    Results results;
    renderer->render({source, ImageOrientation::up, {}}, SerialQueue::make("test.convertPacked"), results.completion());
    ASSERT_TRUE(results.waitFor(1));
    const auto out = std::get<Renderer::Output>(results.take()[0]).pixelBuffer;
    const auto* px = out->plane(0).data + out->plane(0).stride; // second row, as the first
    auto pixel = [&](int x) { return std::vector<int>{px[x * 4], px[x * 4 + 1], px[x * 4 + 2], px[x * 4 + 3]}; };
    EXPECT_EQ(pixel(0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(1), (std::vector<int>{255, 255, 255, 255}));
    // BT.709 red (Y'63 Cb102 Cr240): red high, blue and green near zero.
    EXPECT_GE(pixel(2)[2], 250);
    EXPECT_LE(pixel(2)[0], 5);
    EXPECT_LE(pixel(2)[1], 5);
}

TEST(PreviewImage, SharesBgraAndScalesYuv) {
    auto bgra = PixelBufferRef(PixelBuffer::make(64, 32, PixelFormat::bgra));
    std::memset(bgra->plane(0).data, 0x7F, static_cast<std::size_t>(bgra->plane(0).stride * 32));
    const auto shared = previewImage(bgra, 16);
    EXPECT_EQ(shared.size(), QSize(64, 32));
    EXPECT_EQ(shared.constBits(), bgra->plane(0).data);
    EXPECT_EQ(bgra.use_count(), 2); // the image keeps the buffer

    auto nv12 = PixelBufferRef(PixelBuffer::make(1920, 1080, PixelFormat::nv12));
    for (int p = 0; p < 2; ++p) {
        const auto& plane = nv12->plane(p);
        std::memset(plane.data, p == 0 ? 235 : 128, static_cast<std::size_t>(plane.stride * plane.rows));
    }
    const auto scaled = previewImage(nv12, 640);
    EXPECT_EQ(scaled.size(), QSize(640, 360));
    EXPECT_GE(qRed(scaled.pixel(100, 100)), 250); // limited-range white
}

PixelBufferRef flatNv12(std::uint8_t luma) {
    auto buffer = PixelBufferRef(PixelBuffer::make(640, 360, PixelFormat::nv12));
    for (int p = 0; p < 2; ++p) {
        const auto& plane = buffer->plane(p);
        std::memset(plane.data, p == 0 ? luma : 128, static_cast<std::size_t>(plane.stride * plane.rows));
    }
    return buffer;
}

// The preview's pictures come from a pool: one still painted or carried
// must never be drawn over, and one let go is drawn again as a new picture
// (a new key, so the preview repaints it).
TEST(PreviewImage, APooledPictureIsDrawnAgainOnlyOnceNothingElseHoldsIt) {
    const auto white = flatNv12(235);
    const auto black = flatNv12(16);
    PreviewImagePool pool;
    std::optional<QImage> held = previewImage(white, 320, &pool);
    const uchar* heldPixels = held->constBits();
    const qint64 heldKey = held->cacheKey();

    std::optional<QImage> next = previewImage(black, 320, &pool);
    EXPECT_NE(next->constBits(), heldPixels);
    EXPECT_GE(qRed(held->pixel(10, 10)), 250) << "a held picture was drawn over";
    EXPECT_LE(qRed(next->pixel(10, 10)), 5);

    held.reset();
    next.reset();
    const QImage again = previewImage(black, 320, &pool);
    const QImage other = previewImage(white, 320, &pool);
    EXPECT_TRUE(again.constBits() == heldPixels || other.constBits() == heldPixels) << "a free picture was not reused";
    const QImage& reused = again.constBits() == heldPixels ? again : other;
    EXPECT_NE(reused.cacheKey(), heldKey);
    EXPECT_LE(qRed(again.pixel(10, 10)), 5);
    EXPECT_GE(qRed(other.pixel(10, 10)), 250);

    // Another size never takes a picture of the old one.
    EXPECT_EQ(previewImage(black, 160, &pool).size(), QSize(160, 90));
}

// The pictures a slow moment needed at once stay unused once one at a time
// suffices again, and go when idle: the one let go last is drawn again.
TEST(PreviewImage, ThePicturesOfASlowMomentGoOnceIdle) {
    const auto white = flatNv12(235);
    const auto black = flatNv12(16);
    // The picture's own serial; the low half counts its changes.
    const auto made = [](const QImage& image) { return image.cacheKey() >> 32; };
    PreviewImagePool pool(std::chrono::milliseconds(50));
    std::set<qint64> slowMoment;
    {
        std::vector<QImage> atOnce;
        for (int i = 0; i < 3; ++i) atOnce.push_back(previewImage(white, 320, &pool));
        for (const QImage& image : atOnce) slowMoment.insert(made(image));
        ASSERT_EQ(slowMoment.size(), 3u);
    }
    std::set<qint64> steady;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150)) {
        steady.insert(made(previewImage(black, 320, &pool)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(steady.size(), 1u) << "one at a time, the pictures were taken in turn";

    // Two at once again: the steady one, and a new one, not an idle extra.
    const QImage first = previewImage(black, 320, &pool);
    const QImage second = previewImage(black, 320, &pool);
    EXPECT_TRUE(steady.count(made(first)) || steady.count(made(second)));
    EXPECT_FALSE(slowMoment.count(made(first)) && slowMoment.count(made(second))) << "an idle extra was kept";
}

// A frame four times the preview's size each way takes a path of its own:
// it must give libyuv's bilinear pixels, rows and columns past a vector's
// width included (326 wide: 20 luma blocks of 16 and 6 more, 163 chroma
// pairs: 40 blocks of 4 and 3 more), over noise that shows any misplaced sample.
TEST(PreviewImage, AQuarterSizedPreviewHasLibyuvsBilinearPixels) {
    struct Case {
        int width, height, previewWidth;
    };
    for (const Case c : {Case{3840, 2160, 960}, Case{1304, 736, 326}}) {
        SCOPED_TRACE(c.width);
        auto frame = PixelBufferRef(PixelBuffer::make(c.width, c.height, PixelFormat::nv12));
        std::mt19937 random(7);
        for (int p = 0; p < 2; ++p) {
            const auto& plane = frame->plane(p);
            for (std::int64_t i = 0; i < plane.stride * plane.rows; ++i) plane.data[i] = static_cast<std::uint8_t>(random());
        }
        const int w = c.previewWidth;
        const int h = c.height * w / c.width;
        auto small = PixelBuffer::make(w, h, PixelFormat::nv12);
        const auto& f0 = frame->plane(0);
        const auto& f1 = frame->plane(1);
        const auto& s0 = small->plane(0);
        const auto& s1 = small->plane(1);
        const auto stride = [](const PixelBuffer::Plane& p) { return static_cast<int>(p.stride); };
        ASSERT_EQ(libyuv::NV12Scale(f0.data, stride(f0), f1.data, stride(f1), c.width, c.height, s0.data, stride(s0),
                                    s1.data, stride(s1), w, h, libyuv::kFilterBilinear),
                  0);
        QImage expected(w, h, QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(libyuv::NV12ToARGBMatrix(s0.data, stride(s0), s1.data, stride(s1), expected.bits(),
                                           static_cast<int>(expected.bytesPerLine()), &libyuv::kYuvH709Constants, w, h),
                  0);
        const QImage preview = previewImage(frame, c.previewWidth);
        ASSERT_EQ(preview.size(), expected.size());
        EXPECT_EQ(preview, expected);
    }
}

TEST(CameraPreview, NotifiesOnlyOnChange) {
    CameraPreview preview;
    int images = 0;
    int statuses = 0;
    QObject::connect(&preview, &CameraPreview::imageChanged, [&] { ++images; });
    QObject::connect(&preview, &CameraPreview::statusChanged, [&] { ++statuses; });
    preview.updateImage(std::nullopt);
    EXPECT_EQ(images, 0);
    const QImage picture = solid(4, 4, 0xFF000000);
    preview.updateImage(picture);
    preview.updateImage(picture);
    EXPECT_EQ(images, 1);
    preview.updateImage(solid(4, 4, 0xFF000000));
    EXPECT_EQ(images, 2);
    preview.updateImage(std::nullopt);
    EXPECT_EQ(images, 3);
    preview.updateStatus(CameraPreview::Status::stopped);
    EXPECT_EQ(statuses, 0);
    preview.updateStatus(CameraPreview::Status::sourceLost);
    preview.updateStatus(CameraPreview::Status::sourceLost);
    EXPECT_EQ(statuses, 1);
}

} // namespace
} // namespace kestrin
