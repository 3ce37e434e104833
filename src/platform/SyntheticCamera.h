#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace kestrin {

// Frame layouts the synthetic camera hands out. A graph that makes any other
// layout is converted to nv12.
enum class SyntheticPixelFormat { nv12, i420, bgra };

// What a graph makes: one size, one layout, one rate (frames per second as
// numerator / denominator, 30000/1001 for NTSC rates).
struct SyntheticCameraDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;
    SyntheticPixelFormat format = SyntheticPixelFormat::nv12;
    std::int32_t rateNumerator = 0;
    std::int32_t rateDenominator = 1;
    friend bool operator==(const SyntheticCameraDescription&, const SyntheticCameraDescription&) = default;
};

// One picture, valid only while the frame handler runs.
struct SyntheticCameraFrame {
    struct Plane {
        const std::uint8_t* data = nullptr;
        std::int64_t stride = 0;
        std::int64_t rowBytes = 0;
        std::int64_t rows = 0;
    };
    std::int32_t width = 0;
    std::int32_t height = 0;
    SyntheticPixelFormat format = SyntheticPixelFormat::nv12;
    int planeCount = 0;
    Plane planes[3];
    // Host clock (CLOCK_MONOTONIC) nanoseconds: the start of capture plus the
    // frame's time in the graph, so frames are spaced exactly at its rate.
    std::int64_t hostTimeNanoseconds = 0;
    std::int64_t durationNanoseconds = 0;
    std::int64_t sequence = 0; // 0 for the first frame of a start
    // When set, keeps the planes valid past the handler: the graph's own
    // picture, shared rather than copied. None for a converted picture.
    std::shared_ptr<const void> storage;
    // The shared picture's memory is this frame's alone: the graph keeps no
    // reference to it and no other frame repeats it.
    bool writable = false;
};

// A camera made of an FFmpeg lavfi graph ("testsrc2=size=1920x1080:rate=30"),
// read from the graph's sink on a thread of its own. Frames are paced to the
// host clock unless made unpaced (benchmarks read as fast as the graph goes).
// start/stop and the destructor are called from one thread; the handlers run
// on the camera's thread, never after stop returns.
class SyntheticCamera {
public:
    // The environment variable that holds the graph; without it there is no
    // synthetic camera.
    static constexpr const char* environmentVariable = "KESTRIN_SYNTHETIC_CAMERA";
    static constexpr const char* deviceName = "Synthetic camera";
    static constexpr const char* uniqueId = "kestrin.synthetic-camera";

    // The graph from the environment; none when unset or empty.
    static std::optional<std::string> graphFromEnvironment();
    // The host clock in nanoseconds, the one frames are stamped with.
    static std::int64_t hostTimeNanoseconds();

    // Opens the graph once to read what it makes; the error text otherwise.
    static std::variant<SyntheticCameraDescription, std::string> probe(const std::string& graph);

    using FrameHandler = std::function<void(const SyntheticCameraFrame&)>;
    // Called once when the graph ends or fails on its own (error text, or
    // none at its end); not called for stop().
    using EndHandler = std::function<void(std::optional<std::string> error)>;

    explicit SyntheticCamera(std::string graph, bool paced = true);
    ~SyntheticCamera();
    SyntheticCamera(const SyntheticCamera&) = delete;
    SyntheticCamera& operator=(const SyntheticCamera&) = delete;

    const std::string& graph() const { return graph_; }
    // Opens the graph and starts the thread; the error text when it does not
    // open. Starting a running camera restarts it.
    std::optional<std::string> start(FrameHandler onFrame, EndHandler onEnd = {});
    // Waits for the thread to end; safe when not running.
    void stop();
    bool isRunning() const { return running_.load(); }

private:
    struct Input;
    void run(Input* input, FrameHandler onFrame, EndHandler onEnd);

    const std::string graph_;
    const bool paced_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
};

} // namespace kestrin
