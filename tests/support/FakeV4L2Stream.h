/*
 * Plays the driver's side of memory-mapped capture: call() handles format, interval, buffers and
 * streaming, map() hands out the buffers' memory, and wait() blocks until there is something to
 * dequeue. DQBUF moves the oldest frame in pending_ into the memory of the oldest index in
 * queued_, so it needs both. One mutex guards this state and one condition variable carries
 * changes between the threads. Failures come back as errno values, not through errno.
 */
#pragma once

#include "platform/V4L2Stream.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin::test {

// A streaming camera that serves frames from memory: the test queues frames,
// each one fills the next buffer the stream has queued. Records the calls
// that matter for a clean stop. Shared between the test and the stream's
// thread, so every member is read under its lock.
class FakeV4L2Stream : public V4L2StreamingDevice {
public:
    struct Frame {
        Frame(std::vector<std::uint8_t> b, std::int64_t timestamp, bool isMonotonic = true, bool isDamaged = false,
              std::optional<std::uint32_t> claimed = std::nullopt)
            : bytes(std::move(b)), timestampNanoseconds(timestamp), monotonic(isMonotonic), damaged(isDamaged),
              bytesUsed(claimed) {}
        std::vector<std::uint8_t> bytes;
        std::int64_t timestampNanoseconds = 0;
        bool monotonic = true; // stamped on CLOCK_MONOTONIC
        bool damaged = false;  // V4L2_BUF_FLAG_ERROR
        // Only the reported size changes: 10 bytes with a claim of 4 are still copied in full, but
        // bytesused says 4.
        std::optional<std::uint32_t> bytesUsed; // when the driver claims another size
    };
    // Each error is an errno value answered in place of success, with 0 meaning no fault; a call
    // refused this way leaves the record untouched.
    struct Faults {
        std::optional<std::uint32_t> substitutePixelFormat; // S_FMT answers this one instead
        int setFormatError = 0;
        int setIntervalError = 0;
        int mapError = 0;
        int streamOnError = 0;
        // Replaces the count in any request but a release: asked for 4 with 2 here, the stream
        // gets 2.
        std::optional<std::uint32_t> grantedBuffers;
        int setPriorityError = 0; // EBUSY: another file holds the record priority
    };

    explicit FakeV4L2Stream(std::uint32_t bufferLength = 4096) : bufferLength_(bufferLength) {}
    FakeV4L2Stream(std::uint32_t bufferLength, Faults faults) : bufferLength_(bufferLength), faults_(faults) {}

    // Answers DQBUF for the next queued buffer.
    void serve(Frame frame) {
        std::lock_guard guard(lock_);
        pending_.push_back(std::move(frame));
        changed_.notify_all();
    }
    // Another file takes (EBUSY) or gives back (0) the record priority.
    void refusePriority(int error) {
        std::lock_guard guard(lock_);
        faults_.setPriorityError = error;
    }
    // Unplugging: every later wait wakes and DQBUF answers ENODEV.
    void unplug() {
        std::lock_guard guard(lock_);
        // Frames still pending stay there, since DQBUF now answers ENODEV first, so drained()
        // cannot become true while any are left.
        lost_ = true;
        changed_.notify_all();
    }
    // Waits until every served frame has been dequeued.
    bool drained(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock guard(lock_);
        // Empty means taken by DQBUF, perhaps not yet processed by the stream's thread. False when
        // the timeout passes first.
        return changed_.wait_for(guard, timeout, [&] { return pending_.empty(); });
    }

    struct Record {
        bool streaming = false;
        int streamOns = 0;
        int streamOffs = 0;
        int releases = 0; // REQBUFS with count 0
        int mapped = 0;
        int unmapped = 0;
        std::optional<v4l2_pix_format> format;
        std::optional<v4l2_fract> interval;
        std::vector<v4l2_priority> priorities; // as set, in order
    };
    Record record() {
        // A copy made under the lock, so a test can look at it while the stream is running.
        std::lock_guard guard(lock_);
        return record_;
    }

    int call(unsigned long request, void* argument) override {
        std::lock_guard guard(lock_);
        switch (request) {
        case VIDIOC_S_FMT: {
            if (faults_.setFormatError)
                return faults_.setFormatError;
            auto& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            if (faults_.substitutePixelFormat)
                pix.pixelformat = *faults_.substitutePixelFormat;
            // For a width of 640 this is 0 for MJPEG, which has no fixed row size, 640 for NV12
            // and 1280 for the rest, taken as two bytes a pixel. Worked out after the
            // substitution, so it fits the format answered.
            pix.bytesperline = pix.pixelformat == V4L2_PIX_FMT_MJPEG ? 0
                               : pix.pixelformat == V4L2_PIX_FMT_NV12 ? pix.width
                                                                      : pix.width * 2;
            record_.format = pix;
            return 0;
        }
        case VIDIOC_S_PARM: {
            if (faults_.setIntervalError)
                return faults_.setIntervalError;
            record_.interval = static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe;
            return 0;
        }
        case VIDIOC_S_PRIORITY:
            if (faults_.setPriorityError)
                return faults_.setPriorityError;
            record_.priorities.push_back(*static_cast<v4l2_priority*>(argument));
            return 0;
        case VIDIOC_G_PARM:
            static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe = {1, 30};
            return 0;
        case VIDIOC_REQBUFS: {
            auto* request = static_cast<v4l2_requestbuffers*>(argument);
            // Frees the memory behind the pointers map() gave out, so they must not be used
            // afterwards. queued_ is left alone, so STREAMOFF, which clears it, has to come first.
            if (request->count == 0) {
                ++record_.releases;
                memory_.clear();
                return 0;
            }
            request->count = faults_.grantedBuffers.value_or(request->count);
            memory_.assign(request->count, std::vector<std::uint8_t>(bufferLength_));
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= memory_.size())
                return EINVAL;
            buffer->length = bufferLength_;
            // map() turns the offset back into an index: index 2 with buffers of 4096 bytes gives
            // 8192, and 8192 / 4096 is 2 again.
            buffer->m.offset = buffer->index * bufferLength_;
            return 0;
        }
        case VIDIOC_QBUF: {
            const auto index = static_cast<v4l2_buffer*>(argument)->index;
            if (lost_)
                return ENODEV;
            // A buffer that is already queued is refused, so handing one back twice shows up as
            // EINVAL.
            if (index >= memory_.size() || std::count(queued_.begin(), queued_.end(), index))
                return EINVAL;
            queued_.push_back(index);
            return 0;
        }
        case VIDIOC_STREAMON:
            if (faults_.streamOnError)
                return faults_.streamOnError;
            record_.streaming = true;
            ++record_.streamOns;
            return 0;
        case VIDIOC_STREAMOFF:
            record_.streaming = false;
            ++record_.streamOffs;
            // Served frames stay in pending_, but buffers must be queued again before another
            // DQBUF can succeed.
            queued_.clear();
            return 0;
        case VIDIOC_DQBUF: {
            if (lost_)
                return ENODEV;
            if (pending_.empty() || queued_.empty() || !record_.streaming)
                return EAGAIN;
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            const auto index = queued_.front();
            queued_.pop_front();
            Frame frame = std::move(pending_.front());
            pending_.pop_front();
            auto& memory = memory_[index];
            // The copy stops at the buffer's end, while bytesused reports the frame's own size
            // unless another is claimed: 5000 bytes into a buffer of 4096 copy 4096 and report
            // 5000. A shorter frame leaves the buffer's older bytes behind it.
            std::copy_n(frame.bytes.begin(), std::min(frame.bytes.size(), memory.size()), memory.begin());
            buffer->index = index;
            buffer->bytesused = frame.bytesUsed.value_or(static_cast<std::uint32_t>(frame.bytes.size()));
            buffer->flags = (frame.monotonic ? V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC : V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN) |
                            (frame.damaged ? V4L2_BUF_FLAG_ERROR : 0);
            // Split into seconds and whole microseconds: 1'234'567'890 ns becomes 1 s and 234'567
            // us, and the last 890 ns are lost.
            buffer->timestamp.tv_sec = frame.timestampNanoseconds / 1'000'000'000;
            buffer->timestamp.tv_usec = (frame.timestampNanoseconds % 1'000'000'000) / 1000;
            buffer->sequence = sequence_++;
            // Wakes drained(), which waits for pending_ to run empty.
            changed_.notify_all();
            return 0;
        }
        default: return ENOTTY;
        }
    }

    std::variant<std::uint8_t*, int> map(std::uint32_t offset, std::uint32_t length) override {
        std::lock_guard guard(lock_);
        if (faults_.mapError)
            return faults_.mapError;
        const auto index = offset / bufferLength_;
        // Only a whole buffer can be mapped, and only after REQBUFS has made it.
        if (length != bufferLength_ || index >= memory_.size())
            return EINVAL;
        ++record_.mapped;
        return memory_[index].data();
    }
    void unmap(std::uint8_t*, std::uint32_t) override {
        std::lock_guard guard(lock_);
        ++record_.unmapped;
    }
    int wait(int timeoutMilliseconds) override {
        std::unique_lock guard(lock_);
        // Streaming is not looked at here, so before STREAMON a wait can report ready and DQBUF
        // still answer EAGAIN.
        const bool ready = changed_.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [&] {
            return woken_ || lost_ || (!pending_.empty() && !queued_.empty());
        });
        // A wake wins over a ready frame and over unplugging, and is used up by the one wait that
        // reports it. Sent while nobody waits, it stays set and ends the next wait at once.
        if (woken_) {
            woken_ = false;
            return EINTR;
        }
        // Unplugging also returns 0, so the caller learns of it from the ENODEV of the DQBUF that
        // follows.
        return ready ? 0 : ETIMEDOUT;
    }
    void wake() override {
        std::lock_guard guard(lock_);
        woken_ = true;
        changed_.notify_all();
    }

private:
    // Must not be 0, as map() divides by it.
    const std::uint32_t bufferLength_;
    Faults faults_{};
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> memory_;
    std::deque<std::uint32_t> queued_;
    std::deque<Frame> pending_;
    Record record_;
    // Counts dequeued frames from 0 and carries on across STREAMOFF.
    std::uint32_t sequence_ = 0;
    bool lost_ = false;
    bool woken_ = false;
};

} // namespace kestrin::test
