#include "platform/V4L2Stream.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

#include <fmt/format.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kestrin {

// The device file.

std::variant<std::unique_ptr<V4L2StreamingFile>, int> V4L2StreamingFile::open(const std::string& path) {
    auto opened = V4L2DeviceFile::open(path);
    if (const int* error = std::get_if<int>(&opened))
        return *error;
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
        return errno;
    return std::unique_ptr<V4L2StreamingFile>(
        new V4L2StreamingFile(std::move(std::get<std::unique_ptr<V4L2DeviceFile>>(opened)), wakeFd));
}

V4L2StreamingFile::~V4L2StreamingFile() {
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

int V4L2StreamingFile::call(unsigned long request, void* argument) { return file_->call(request, argument); }

std::variant<std::uint8_t*, int> V4L2StreamingFile::map(std::uint32_t offset, std::uint32_t length) {
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file_->descriptor(), offset);
    if (address == MAP_FAILED)
        return errno;
    return static_cast<std::uint8_t*>(address);
}

void V4L2StreamingFile::unmap(std::uint8_t* address, std::uint32_t length) { ::munmap(address, length); }

int V4L2StreamingFile::wait(int timeoutMilliseconds) {
    pollfd fds[2] = {{file_->descriptor(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int rc = ::poll(fds, 2, timeoutMilliseconds);
    if (rc < 0)
        return errno == EINTR ? ETIMEDOUT : errno; // a signal: just wait again
    if (rc == 0)
        return ETIMEDOUT;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
        return EINTR;
    }
    // POLLERR or POLLHUP as well: DQBUF reports what happened.
    return 0;
}

void V4L2StreamingFile::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// The stream.

namespace {

std::int64_t monotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t nanosecondsOf(V4L2Fraction fraction) {
    if (fraction.numerator == 0 || fraction.denominator == 0)
        return 0;
    return std::int64_t(fraction.numerator) * 1'000'000'000 / std::int64_t(fraction.denominator);
}

std::string describe(const V4L2StreamFormat& format) {
    return fmt::format("{} {}x{}", v4l2FourccText(format.pixelFormat), format.width, format.height);
}

std::string failed(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

} // namespace

V4L2Stream::V4L2Stream(std::unique_ptr<V4L2StreamingDevice> device) : device_(std::move(device)) {}

V4L2Stream::~V4L2Stream() { stop(); }

V4L2Fraction V4L2Stream::timePerFrame() const {
    std::lock_guard guard(lock_);
    return timePerFrame_;
}

std::optional<std::string> V4L2Stream::start(const V4L2StreamFormat& format, FrameHandler onFrame, EndHandler onEnd) {
    stop();

    // A driver substitutes what it cannot do rather than failing: a different
    // pixel format or size is a refusal, not a frame to misread.
    v4l2_format set{};
    set.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    set.fmt.pix.pixelformat = format.pixelFormat;
    set.fmt.pix.width = format.width;
    set.fmt.pix.height = format.height;
    set.fmt.pix.field = V4L2_FIELD_NONE;
    if (const int error = device_->call(VIDIOC_S_FMT, &set); error != 0)
        return "the camera refuses the format " + describe(format) + ": " + std::strerror(error);
    if (set.fmt.pix.pixelformat != format.pixelFormat || set.fmt.pix.width != format.width ||
        set.fmt.pix.height != format.height)
        return "the camera refuses the format " + describe(format) + " (it offers " +
               describe({set.fmt.pix.pixelformat, set.fmt.pix.width, set.fmt.pix.height, {}}) + ")";
    shape_ = {};
    shape_.pixelFormat = set.fmt.pix.pixelformat;
    shape_.width = set.fmt.pix.width;
    shape_.height = set.fmt.pix.height;
    shape_.bytesPerLine = set.fmt.pix.bytesperline;

    V4L2Fraction taken = format.timePerFrame;
    if (format.timePerFrame.numerator != 0 && format.timePerFrame.denominator != 0) {
        auto interval = setV4L2FrameInterval(*device_, format.timePerFrame);
        if (const int* error = std::get_if<int>(&interval))
            return failed("the camera refuses the frame interval", *error);
        taken = std::get<V4L2Fraction>(interval);
    } else {
        v4l2_streamparm current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        taken = {};
        if (device_->call(VIDIOC_G_PARM, &current) == 0)
            taken = {current.parm.capture.timeperframe.numerator, current.parm.capture.timeperframe.denominator};
    }
    {
        std::lock_guard guard(lock_);
        timePerFrame_ = taken;
    }
    shape_.durationNanoseconds = nanosecondsOf(taken);

    v4l2_requestbuffers request{};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = device_->call(VIDIOC_REQBUFS, &request); error != 0)
        return failed("the camera gives no buffers", error);
    requested_ = true;
    if (request.count == 0) {
        release();
        return std::string("the camera gives no buffers");
    }
    // The driver may give more or fewer than asked; map what it gives, bounded.
    const std::uint32_t count = std::min<std::uint32_t>(request.count, 32);
    for (std::uint32_t index = 0; index < count; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (const int error = device_->call(VIDIOC_QUERYBUF, &buffer); error != 0) {
            release();
            return failed("the camera's buffer cannot be read", error);
        }
        if (buffer.length == 0) {
            release();
            return std::string("the camera's buffer is empty");
        }
        auto mapped = device_->map(buffer.m.offset, buffer.length);
        if (const int* error = std::get_if<int>(&mapped)) {
            release();
            return failed("the camera's buffer cannot be mapped", *error);
        }
        buffers_.push_back({std::get<std::uint8_t*>(mapped), buffer.length});
        if (const int error = device_->call(VIDIOC_QBUF, &buffer); error != 0) {
            release();
            return failed("the camera's buffer cannot be queued", error);
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = device_->call(VIDIOC_STREAMON, &type); error != 0) {
        release();
        return failed("the camera does not start streaming", error);
    }
    streaming_ = true;
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread([this, onFrame = std::move(onFrame), onEnd = std::move(onEnd)]() mutable {
        nameCurrentThread(QueueLabels::v4l2Stream);
        run(std::move(onFrame), std::move(onEnd));
    });
    return std::nullopt;
}

void V4L2Stream::run(FrameHandler onFrame, EndHandler onEnd) {
    int ended = 0;
    while (!stopRequested_.load()) {
        const int waited = device_->wait(waitMilliseconds);
        if (waited == EINTR || waited == ETIMEDOUT)
            continue;
        if (waited != 0) {
            ended = waited;
            break;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        const int error = device_->call(VIDIOC_DQBUF, &buffer);
        if (error == EAGAIN)
            continue;
        if (error != 0) {
            ended = error;
            break;
        }
        if (buffer.index >= buffers_.size()) {
            ended = EIO;
            break;
        }
        const auto dequeuedAt = monotonicNow();
        // A buffer the driver marks damaged is given back unread.
        if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.bytesused > 0) {
            V4L2StreamFrame frame = shape_;
            frame.data = buffers_[buffer.index].address;
            frame.bytesUsed = std::min<std::size_t>(buffer.bytesused, buffers_[buffer.index].length);
            const bool monotonic =
                (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
            const std::int64_t stamped =
                std::int64_t(buffer.timestamp.tv_sec) * 1'000'000'000 + std::int64_t(buffer.timestamp.tv_usec) * 1000;
            frame.hostTimeNanoseconds = monotonic && stamped > 0 ? stamped : dequeuedAt;
            frame.sequence = buffer.sequence;
            onFrame(frame);
        }
        if (const int requeue = device_->call(VIDIOC_QBUF, &buffer); requeue != 0) {
            ended = requeue;
            break;
        }
    }
    running_ = false;
    if (ended != 0 && onEnd)
        onEnd(ended);
}

void V4L2Stream::stop() {
    stopRequested_ = true;
    device_->wake();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    release();
}

void V4L2Stream::release() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        device_->call(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const auto& buffer : buffers_)
        device_->unmap(buffer.address, buffer.length);
    buffers_.clear();
    if (requested_) {
        // Frees the driver's buffers, so that another format can be set.
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        device_->call(VIDIOC_REQBUFS, &none);
        requested_ = false;
    }
}

} // namespace kestrin
