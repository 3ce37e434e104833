/*
 * Builds one view per stored buffer without copying samples, so the views hold only while the
 * buffers live unchanged; a missing channel count becomes 0.
 */
#include "models/capture/AudioSampleBuffer.h"

namespace kestrin {

AudioBufferList AudioSampleBuffer::bufferList() const {
    AudioBufferList list;
    list.reserve(buffers.size());
    for (std::size_t index = 0; index < buffers.size(); ++index) {
        const auto& bytes = buffers[index];
        const std::uint32_t channels = index < channelsPerBuffer.size() ? channelsPerBuffer[index] : 0;
        list.push_back({channels, bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    }
    return list;
}

} // namespace kestrin
