#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/network/timecode/TimecodeMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrin {

// One frame as the decoder reads it or fills in while freewheeling.
struct LTCDecodedFrame {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
    bool errorCorrected = false;
    TimecodeFrameRate rate = TimecodeFrameRate::invalid;
};

// The position a decoded frame gives: no subframes, fractions the frames
// over the rate's frames per second (1 for an unknown rate).
LinearTimecodeMessage linearTimecodeMessage(const LTCDecodedFrame& frame);

// Linear timecode from one channel of capture audio. Frames and errors are
// reported on the thread of processSampleBuffer and, while freewheeling, on
// the decoder's freewheel thread. The settings may be changed from any thread.
class LTCDecoder {
public:
    using FrameHandler = std::function<void(const LTCDecodedFrame&)>;
    using ErrorHandler = std::function<void(const std::string& description)>;

    LTCDecoder(FrameHandler onFrame, ErrorHandler onError);
    ~LTCDecoder();
    LTCDecoder(const LTCDecoder&) = delete;
    LTCDecoder& operator=(const LTCDecoder&) = delete;

    // Counted from 0.
    int audioChannel() const;
    void setAudioChannel(int channel);
    // 0: no freewheeling.
    std::uint64_t numberFramesToFreewheel() const;
    void setNumberFramesToFreewheel(std::uint64_t count);
    float gateValueInDecibels() const;
    void setGateValueInDecibels(float value);

    void processSampleBuffer(const AudioSampleBuffer& buffer);
    // Forgets the backlog, the peak, the rate, and stops freewheeling.
    void reset();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
