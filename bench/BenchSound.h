#pragma once

// Sound for the recording benchmarks, as a capture source delivers it.

#include "models/capture/AudioSampleBuffer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "foundation/SerialQueue.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace kestrin::bench {

// Sound as a capture source delivers it: 10 ms buffers of 16-bit 48 kHz
// audio on the host clock from origin on, handed to the model on the capture
// queue; sample(t, channel) gives each value.
class SoundFeed {
public:
    SoundFeed(RecordingModel& model, std::uint32_t channels, std::function<double(double, std::uint32_t)> sample,
              std::function<std::int64_t()> origin)
        : thread_([this, &model, channels, sample = std::move(sample), origin = std::move(origin)] {
              std::int64_t start = 0;
              while ((start = origin()) == 0 && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              std::int64_t first = 0;
              auto next = std::chrono::steady_clock::now();
              while (!stop_) {
                  auto buffer = std::make_shared<AudioSampleBuffer>();
                  AudioStreamBasicDescription format;
                  format.sampleRate = 48000;
                  format.channelsPerFrame = channels;
                  format.bitsPerChannel = 16;
                  format.bytesPerFrame = 2 * channels;
                  format.formatFlags =
                      AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
                  buffer->format = format;
                  buffer->sampleCount = 480;
                  std::vector<std::byte> data(960 * channels);
                  for (int i = 0; i < 480; ++i) {
                      const double t = (first + i) / 48000.0;
                      for (std::uint32_t c = 0; c < channels; ++c) {
                          const auto value = static_cast<std::int16_t>(std::lround(sample(t, c)));
                          std::memcpy(data.data() + 2 * (i * channels + c), &value, 2);
                      }
                  }
                  buffer->buffers.push_back(std::move(data));
                  buffer->channelsPerBuffer.push_back(channels);
                  buffer->timing.push_back({MediaTime{480, 48000},
                                            MediaTime{start + first * 1'000'000'000 / 48000, 1'000'000'000},
                                            MediaTime{}});
                  first += 480;
                  videoCaptureQueue()->async(
                      [&model, b = AudioSampleBufferRef(buffer)] { model.processAudioBuffer(b); });
                  next += std::chrono::milliseconds(10);
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~SoundFeed() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace kestrin::bench
