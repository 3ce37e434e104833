// The per-buffer audio work of the intake for a 16-channel, 48 kHz, 32-bit
// source in 1024-frame buffers: the meters' levels and the channel-mapped
// copy (every other channel, reversed, with gains), against a plain copy of
// the same bytes. One buffer lasts 21.3 ms; the steps must take a small part of it.
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingIntake.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using namespace kestrin;

constexpr int kChannels = 16;
constexpr int kFrames = 1024;

AudioSampleBufferRef sourceBuffer() {
    auto buffer = std::make_shared<AudioSampleBuffer>();
    AudioStreamBasicDescription format;
    format.sampleRate = 48000;
    format.channelsPerFrame = kChannels;
    format.bitsPerChannel = 32;
    format.formatFlags = AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
    format.bytesPerFrame = 4 * kChannels;
    format.bytesPerPacket = format.bytesPerFrame;
    buffer->format = format;
    buffer->sampleCount = kFrames;
    std::vector<std::byte> data(static_cast<std::size_t>(kFrames * kChannels * 4));
    for (int f = 0; f < kFrames; ++f) {
        for (int c = 0; c < kChannels; ++c) {
            const auto value = static_cast<std::int32_t>(std::lround(
                std::sin(2 * std::numbers::pi * (220.0 + 10 * c) * f / 48000) * 0.5 * 2147483647.0));
            std::memcpy(data.data() + (f * kChannels + c) * 4, &value, 4);
        }
    }
    buffer->buffers.push_back(std::move(data));
    buffer->channelsPerBuffer.push_back(kChannels);
    AudioSampleTiming timing;
    timing.duration = MediaTime{kFrames, 48000};
    timing.presentationTimeStamp = MediaTime{1, 1000};
    buffer->timing.push_back(timing);
    return buffer;
}

AudioChannelRendering everyOtherReversed() {
    AudioChannelRendering rendering;
    for (int c = kChannels - 1; c >= 0; c -= 2) rendering.map.positions.push_back(c);
    rendering.channelCount = kChannels;
    for (int c = 0; c < kChannels; ++c) rendering.gains.push_back(0.5f + 0.03f * static_cast<float>(c));
    return rendering;
}

void BM_LevelsAndMappedCopy(benchmark::State& state) {
    QTemporaryDir dir;
    auto file = createUniqueFile(dir.path(), QStringLiteral("Bench"), QStringLiteral("mov"));
    MovieWriterSettings settings;
    settings.audio = MovieWriterSettings::Audio{RecordingAudioCodec::linearPCM, 48000, kChannels / 2, 32};
    const auto writer = MovieWriter::make(*file, settings);
    RecordingAudioSteps steps(std::make_shared<RecordingSharedState>(), nullptr, {}, {});
    const auto buffer = sourceBuffer();
    const auto rendering = everyOtherReversed();
    for (auto _ : state) {
        auto levels = steps.audioChannelLevels(*buffer, *buffer->format, rendering);
        auto mapped = steps.renderAudioForWriter(buffer, rendering, writer.get());
        benchmark::DoNotOptimize(levels);
        benchmark::DoNotOptimize(mapped);
    }
    state.SetBytesProcessed(state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(BM_LevelsAndMappedCopy);

void BM_PlainCopy(benchmark::State& state) {
    const auto buffer = sourceBuffer();
    std::vector<std::byte> copy(buffer->buffers[0].size());
    for (auto _ : state) {
        std::memcpy(copy.data(), buffer->buffers[0].data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(BM_PlainCopy);

} // namespace

BENCHMARK_MAIN();
