#pragma once

#include "platform/V4L2Camera.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace kestrin {

// What streaming needs of an opened video device beyond its ioctls: mapping
// the driver's buffers and waiting for a filled one. Tests serve frames from
// memory through it.
class V4L2StreamingDevice : public V4L2Ioctl {
public:
    // The buffer at VIDIOC_QUERYBUF's offset, or the errno.
    virtual std::variant<std::uint8_t*, int> map(std::uint32_t offset, std::uint32_t length) = 0;
    virtual void unmap(std::uint8_t* address, std::uint32_t length) = 0;
    // Waits until a buffer can be dequeued or the device reports an error
    // (VIDIOC_DQBUF then tells which): 0. EINTR when wake() was called,
    // ETIMEDOUT after the timeout, else the errno of the wait.
    virtual int wait(int timeoutMilliseconds) = 0;
    // Ends a wait under way, or the next one; callable from any thread.
    virtual void wake() = 0;
};

// A /dev/video node opened for streaming: mmap, and poll with an eventfd
// that wake() writes.
class V4L2StreamingFile : public V4L2StreamingDevice {
public:
    static std::variant<std::unique_ptr<V4L2StreamingFile>, int> open(const std::string& path);
    ~V4L2StreamingFile() override;
    int call(unsigned long request, void* argument) override;
    std::variant<std::uint8_t*, int> map(std::uint32_t offset, std::uint32_t length) override;
    void unmap(std::uint8_t* address, std::uint32_t length) override;
    int wait(int timeoutMilliseconds) override;
    void wake() override;

private:
    V4L2StreamingFile(std::unique_ptr<V4L2DeviceFile> file, int wakeFd) : file_(std::move(file)), wakeFd_(wakeFd) {}
    std::unique_ptr<V4L2DeviceFile> file_;
    int wakeFd_ = -1;
};

// The picture a stream is asked for.
struct V4L2StreamFormat {
    std::uint32_t pixelFormat = 0; // V4L2 fourcc
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    V4L2Fraction timePerFrame; // {0, 0}: leave the device's rate
    friend bool operator==(const V4L2StreamFormat&, const V4L2StreamFormat&) = default;
};

// One filled buffer, valid only while the frame handler runs.
struct V4L2StreamFrame {
    std::uint32_t pixelFormat = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerLine = 0; // 0 for compressed formats
    const std::uint8_t* data = nullptr;
    std::size_t bytesUsed = 0; // never beyond the mapped buffer
    // Host clock (CLOCK_MONOTONIC) nanoseconds: the driver's capture time when
    // it stamps on that clock, else the time the buffer was dequeued.
    std::int64_t hostTimeNanoseconds = 0;
    std::int64_t durationNanoseconds = 0; // the time per frame the device took
    std::uint32_t sequence = 0;
};

// Mmap streaming from one device on a thread of its own: S_FMT, S_PARM,
// REQBUFS, QUERYBUF and mmap, QBUF, STREAMON, then DQBUF after each wait and
// QBUF again once the handler returns. start/stop and the destructor are
// called from one thread; the handlers run on the stream's thread, never
// after stop returns.
class V4L2Stream {
public:
    using FrameHandler = std::function<void(const V4L2StreamFrame&)>;
    // Called once when streaming ends on its own: ENODEV when the device went
    // away, else the errno of the failed call. Not called for stop(). It runs
    // on the stream's thread, so it must not call stop() itself.
    using EndHandler = std::function<void(int error)>;

    static constexpr std::uint32_t bufferCount = 4;
    // A wait this long with no frame is no failure; the loop waits again.
    static constexpr int waitMilliseconds = 2000;

    explicit V4L2Stream(std::unique_ptr<V4L2StreamingDevice> device);
    ~V4L2Stream();
    V4L2Stream(const V4L2Stream&) = delete;
    V4L2Stream& operator=(const V4L2Stream&) = delete;

    // Sets the format and rate and starts streaming; the error text when the
    // device refuses (also when it substitutes another pixel format or size),
    // and then nothing is left mapped or streaming. Starting a running stream
    // restarts it.
    std::optional<std::string> start(const V4L2StreamFormat& format, FrameHandler onFrame, EndHandler onEnd = {});
    // STREAMOFF, unmap and release the buffers; safe when not running.
    void stop();
    bool isRunning() const { return running_.load(); }
    // The time per frame the device took at the last start.
    V4L2Fraction timePerFrame() const;
    V4L2StreamingDevice& device() { return *device_; }

private:
    struct Buffer {
        std::uint8_t* address = nullptr;
        std::uint32_t length = 0;
    };
    void run(FrameHandler onFrame, EndHandler onEnd);
    void release();

    std::unique_ptr<V4L2StreamingDevice> device_;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    bool requested_ = false;
    V4L2StreamFrame shape_; // the format the device took
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    mutable std::mutex lock_;
    V4L2Fraction timePerFrame_;
};

} // namespace kestrin
