/*
 * Builds LTC test signals with libltc's encoder, packs them into a chosen sample layout and hands
 * them to the decoder under test one buffer at a time. The encoder paths return the samples
 * together with the timecodes that went into them, so a test can compare those with what a
 * recording delegate collected. A second reading of the same samples by libltc's decoder serves as
 * a reference. The delegate's records are shared between threads under one mutex.
 */
#include "TamselTestSupport.h"

#include <ltc.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tamsel::test {

std::string toString(const Timecode& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frame);
    return text;
}

Timecode timecodeOf(const LinearTimecodeFrame& frame) {
    return {frame.hours, frame.minutes, frame.seconds, frame.frame};
}

namespace {

SMPTETimecode smpteTime(const Timecode& t) {
    SMPTETimecode time{};
    // The five characters and their terminator fill libltc's six-byte field exactly.
    std::strcpy(time.timezone, "+0000");
    time.hours = static_cast<unsigned char>(t.hours);
    time.mins = static_cast<unsigned char>(t.minutes);
    time.secs = static_cast<unsigned char>(t.seconds);
    time.frame = static_cast<unsigned char>(t.frame);
    return time;
}

// Encodes frames one after another: either the count from `start`, or the given list.
LtcSignal encodeFrames(double sampleRate, double fps, Timecode start, int frameCount, const std::vector<Timecode>* list,
                       float amplitude) {
    // 29.97 sets the drop flag, yet rounds to 30 and so gets the 525/60 standard in the next line.
    const bool drop = std::fabs(fps - 29.97) < 0.001;
    const auto standard = std::lround(fps) == 25 ? LTC_TV_625_50 : std::lround(fps) == 24 ? LTC_TV_FILM_24 : LTC_TV_525_60;
    // One encoder serves all frames, so the waveform carries on across frame boundaries.
    LTCEncoder* encoder = ltc_encoder_create(sampleRate, fps, standard, 0);
    // 0 dBFS makes the encoder swing between 1 and 255 around 128, the range the scaling below
    // relies on.
    ltc_encoder_set_volume(encoder, 0.0);
    auto setTime = [&](const Timecode& t) {
        SMPTETimecode time = smpteTime(t);
        ltc_encoder_set_timecode(encoder, &time);
        LTCFrame frame;
        ltc_encoder_get_frame(encoder, &frame);
        frame.dfbit = drop ? 1 : 0;
        // libltc checks the time it is given; out-of-range fields go into the bits directly.
        frame.secs_units = static_cast<unsigned>(t.seconds % 10) & 0xF;
        // 75 seconds is stored as units 5 and tens 7. The tens field has three bits, so 80 would
        // wrap to tens 0.
        frame.secs_tens = static_cast<unsigned>(t.seconds / 10) & 0x7;
        ltc_encoder_set_frame(encoder, &frame);
    };
    // When counting, this sets the first time. With a list, the loop sets the time again before
    // each frame, which also overrides the increment at its end.
    setTime(list != nullptr && !list->empty() ? list->front() : start);
    const int count = list != nullptr ? static_cast<int>(list->size()) : frameCount;
    LtcSignal signal;
    for (int i = 0; i < count; ++i) {
        if (list != nullptr) {
            setTime((*list)[static_cast<std::size_t>(i)]);
            signal.frames.push_back((*list)[static_cast<std::size_t>(i)]);
        } else {
            // The time is read back before encoding rather than computed here, so the record
            // follows the encoder's own drop-frame count: 00:00:59:29 is followed by 00:01:00:02.
            SMPTETimecode time;
            ltc_encoder_get_timecode(encoder, &time);
            signal.frames.push_back({time.hours, time.mins, time.secs, time.frame});
        }
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t* buffer = nullptr;
        // The last argument flushes the buffer, so the next frame starts at its beginning and no
        // samples are collected twice.
        int size = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
        for (int s = 0; s < size; ++s) {
            // Maps the unsigned bytes to floats: with amplitude 0.5, 255 becomes +0.5, 128 becomes
            // 0 and 1 becomes -0.5.
            signal.samples.push_back((static_cast<float>(buffer[s]) - 128.0f) / 127.0f * amplitude);
        }
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    return signal;
}

} // namespace

LtcSignal ltcSignal(double sampleRate, double fps, Timecode start, int frameCount, float amplitude) {
    return encodeFrames(sampleRate, fps, start, frameCount, nullptr, amplitude);
}

std::vector<BiphaseAudioDecoder::Bit> ltcBits(Timecode time, bool dropFrame) {
    SMPTETimecode stime = smpteTime(time);
    LTCFrame frame;
    // The reset also writes the sync word, which the time conversion doesn't supply.
    ltc_frame_reset(&frame);
    ltc_time_to_frame(&frame, &stime, LTC_TV_525_60, 0);
    frame.dfbit = dropFrame ? 1 : 0;
    unsigned char bytes[10];
    std::memcpy(bytes, &frame, sizeof bytes);
    std::vector<BiphaseAudioDecoder::Bit> bits;
    for (int i = 0; i < 80; ++i) {
        // Each byte goes out least significant bit first, so a frame number of 5 starts the list
        // with one, zero, one, zero.
        bits.push_back((bytes[i / 8] >> (i % 8)) & 1 ? BiphaseAudioDecoder::Bit::one : BiphaseAudioDecoder::Bit::zero);
    }
    return bits;
}

LtcSignal ltcFrames(double sampleRate, double fps, const std::vector<Timecode>& frames, float amplitude) {
    return encodeFrames(sampleRate, fps, {}, 0, &frames, amplitude);
}

// A signal doesn't carry its sample rate, so both must have been made at the same one.
void append(LtcSignal& signal, const LtcSignal& more) {
    signal.samples.insert(signal.samples.end(), more.samples.begin(), more.samples.end());
    signal.frames.insert(signal.frames.end(), more.frames.begin(), more.frames.end());
}

// Only samples grow, as silence holds no timecode. A fractional sample count is cut to a whole
// one.
void appendSilence(LtcSignal& signal, double sampleRate, double seconds) {
    signal.samples.insert(signal.samples.end(), static_cast<std::size_t>(sampleRate * seconds), 0.0f);
}

AudioStreamDescription describe(const Layout& layout, double sampleRate) {
    AudioStreamDescription description;
    description.sampleRate = sampleRate;
    description.formatFlags = layout.flags;
    description.channelsPerFrame = layout.channels;
    description.bitsPerChannel = layout.bitsPerChannel;
    const bool planar = (layout.flags & AudioStreamDescription::isNonInterleaved) != 0;
    // A planar buffer holds a single channel, so its frame is one sample: 16-bit stereo takes 2
    // bytes per frame planar and 4 interleaved.
    description.bytesPerFrame = planar ? layout.bytesPerSample : layout.bytesPerSample * layout.channels;
    description.bytesPerPacket = description.bytesPerFrame;
    return description;
}

namespace {

std::uint32_t wordOf(const Layout& layout, float value) {
    if ((layout.flags & AudioStreamDescription::isFloat) != 0) {
        // The float's 32-bit pattern is used as it is, which calls for 4 bytes per sample.
        return std::bit_cast<std::uint32_t>(value);
    }
    const double full = std::ldexp(1.0, static_cast<int>(layout.bitsPerChannel) - 1);
    // At 16 bits full scale is 32768: 0.5 becomes 16384, while 1.0 is held at 32767 because 32768
    // would wrap to a negative value.
    const auto integer = static_cast<std::int64_t>(std::clamp(std::round(value * full), -full, full - 1));
    auto word = static_cast<std::uint32_t>(static_cast<std::int32_t>(integer));
    if ((layout.flags & AudioStreamDescription::isAlignedHigh) != 0) {
        // Moves the value to the top of its container: 24 bits in 4 bytes shift up by 8, leaving
        // the low byte zero.
        word <<= 8 * layout.bytesPerSample - layout.bitsPerChannel;
    }
    return word;
}

void put(std::vector<std::byte>& out, const Layout& layout, float value) {
    const std::uint32_t word = wordOf(layout, value);
    const bool big = (layout.flags & AudioStreamDescription::isBigEndian) != 0;
    for (std::uint32_t b = 0; b < layout.bytesPerSample; ++b) {
        // For two bytes holding 0x1234, big-endian shifts by 8 and then 0, giving 12 34;
        // little-endian gives 34 12.
        const std::uint32_t shift = 8 * (big ? layout.bytesPerSample - 1 - b : b);
        out.push_back(static_cast<std::byte>((word >> shift) & 0xFF));
    }
}

// What the channels without the signal carry: a tone that would upset the decoder.
float otherChannel(std::size_t index, std::uint32_t channel) {
    // 0.3 radians per sample is about 2.3 kHz at 48 kHz. The channel number shifts the phase, so
    // neighbouring channels differ.
    return 0.9f * static_cast<float>(std::sin(static_cast<double>(index) * 0.3 + channel));
}

} // namespace

std::vector<std::vector<std::byte>> encode(const Layout& layout, const std::vector<float>& samples) {
    const bool planar = (layout.flags & AudioStreamDescription::isNonInterleaved) != 0;
    std::vector<std::vector<std::byte>> buffers(planar ? layout.channels : 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Going through the channels within each sample is what interleaves them when they share
        // one buffer.
        for (std::uint32_t c = 0; c < layout.channels; ++c) {
            const float value = c == layout.channel ? samples[i] : otherChannel(i, c);
            put(buffers[planar ? c : 0], layout, value);
        }
    }
    return buffers;
}

AudioSampleBuffer sampleBuffer(const AudioStreamDescription& description,
                               const std::vector<std::vector<std::byte>>& buffers) {
    AudioSampleBuffer buffer;
    buffer.format = description;
    for (const auto& bytes : buffers) {
        buffer.buffers.emplace_back(bytes.data(), bytes.size());
    }
    return buffer;
}

// `bufferSize` must be above zero, since it is the loop's step. The last buffer may be shorter:
// 1000 samples in buffers of 512 arrive as 512 and 488.
void feed(Tamsel<TestRate>& decoder, const Layout& layout, double sampleRate, const std::vector<float>& samples,
          std::size_t bufferSize, ManualFreewheelScheduler* clock) {
    const auto description = describe(layout, sampleRate);
    for (std::size_t start = 0; start < samples.size(); start += bufferSize) {
        const std::size_t end = std::min(samples.size(), start + bufferSize);
        std::vector<float> chunk(samples.begin() + static_cast<std::ptrdiff_t>(start),
                                 samples.begin() + static_cast<std::ptrdiff_t>(end));
        const auto bytes = encode(layout, chunk);
        if (clock != nullptr) {
            // 480 samples at 48 kHz advance the clock by 10 ms.
            clock->advance(std::chrono::nanoseconds(
                static_cast<std::int64_t>(static_cast<double>(chunk.size()) / sampleRate * 1e9)));
        }
        decoder.processSampleBuffer(sampleBuffer(description, bytes));
    }
}

std::vector<Timecode> libltcDecode(const std::vector<float>& samples, double sampleRate, double fps) {
    // The first argument is the samples per timecode frame, 1920 for 48 kHz at 25 fps; the second
    // is the length of the queue of decoded frames.
    LTCDecoder* decoder = ltc_decoder_create(static_cast<int>(sampleRate / fps), 32);
    std::vector<Timecode> frames;
    std::vector<float> chunk;
    for (std::size_t start = 0; start < samples.size(); start += 1024) {
        const std::size_t end = std::min(samples.size(), start + 1024);
        chunk.assign(samples.begin() + static_cast<std::ptrdiff_t>(start), samples.begin() + static_cast<std::ptrdiff_t>(end));
        ltc_decoder_write_float(decoder, chunk.data(), chunk.size(), static_cast<ltc_off_t>(start));
        LTCFrameExt frame;
        // Emptying the queue after each chunk keeps long signals from overrunning its 32 places.
        while (ltc_decoder_read(decoder, &frame) != 0) {
            SMPTETimecode time;
            ltc_frame_to_time(&time, &frame.ltc, 0);
            frames.push_back({time.hours, time.mins, time.secs, time.frame});
        }
    }
    ltc_decoder_free(decoder);
    return frames;
}

void RecordingDelegate::receiveTimecode(const LinearTimecodeFrame& frame, const TestRate& rate) {
    {
        std::lock_guard lock(mutex_);
        frames_.push_back({frame, rate});
        // A corrected frame is marked with a star, as in "01:00:00:00* ".
        log_ += toString(timecodeOf(frame)) + (frame.errorCorrected ? "* " : " ");
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once.
    arrived_.notify_all();
}

// Doesn't wake waiters, because their condition depends on frames alone.
void RecordingDelegate::receiveDecodeError(const TamselError& error) {
    std::lock_guard lock(mutex_);
    errors_.push_back(error);
    log_ += "[" + localizedDescription(error) + "] ";
}

std::string RecordingDelegate::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// Returns a copy, so a test can go through it while more frames arrive.
std::vector<RecordingDelegate::Received> RecordingDelegate::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<std::string> RecordingDelegate::errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& error : errors_) {
        texts.push_back(localizedDescription(error));
    }
    return texts;
}

std::vector<TamselError> RecordingDelegate::errorValues() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

bool RecordingDelegate::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is checked before waiting, so frames that came earlier count too. Returns
    // false if the timeout passes with fewer than `count`.
    return arrived_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

} // namespace tamsel::test
