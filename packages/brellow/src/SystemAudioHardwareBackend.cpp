#include "brellow/AudioHardwareBackend.h"
#include "brellow/PulseDescriptions.h"

#include "platform/PulseAudioSources.h"

#include <mutex>

namespace brellow {

namespace {

// One connection for every back-end, made on first use and again after a loss.
kestrin::PulseAudioServer* soundServer(std::unique_lock<std::mutex>& held) {
    static std::mutex lock;
    static std::unique_ptr<kestrin::PulseAudioServer> server;
    held = std::unique_lock(lock);
    if (!server || !server->isConnected()) {
        server = std::make_unique<kestrin::PulseAudioServer>();
        if (server->connect())
            return nullptr;
    }
    return server.get();
}

// Device and stream ids are the source's index plus one: 0 means none.
std::optional<kestrin::PulseSourceInfo> sourceWithId(std::uint32_t id) {
    std::unique_lock<std::mutex> held;
    auto* server = soundServer(held);
    if (!server || id == 0)
        return std::nullopt;
    for (auto& source : server->sources()) {
        if (source.index + 1 == id)
            return source;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> SystemAudioHardwareBackend::deviceID(const std::string& uid) const {
    std::unique_lock<std::mutex> held;
    auto* server = soundServer(held);
    if (!server)
        return std::nullopt;
    const auto source = server->source(uid);
    if (!source)
        return std::nullopt;
    return source->index + 1;
}

std::vector<std::uint32_t> SystemAudioHardwareBackend::inputStreamIDs(std::uint32_t device) const {
    if (!sourceWithId(device))
        return {};
    return {device};
}

std::vector<AudioStreamDescription> SystemAudioHardwareBackend::availablePhysicalFormats(std::uint32_t stream) const {
    const auto source = sourceWithId(stream);
    if (!source)
        return {};
    std::vector<AudioStreamDescription> descriptions;
    for (const auto& format : kestrin::pulseDeliverableFormats(source->format)) {
        if (const auto description = describePulseFormat(format))
            descriptions.push_back(*description);
    }
    return descriptions;
}

bool SystemAudioHardwareBackend::setPhysicalFormat(const AudioStreamDescription& description,
                                                   std::uint32_t stream) const {
    // The server never switches the source itself, so there is nothing to
    // wait for: the source runs in the format or it does not.
    const auto source = sourceWithId(stream);
    if (!source)
        return false;
    const auto running = describePulseFormat(source->format);
    const auto wanted = CaptureAudioFormat::from(description);
    return running && wanted && CaptureAudioFormat::from(*running) == wanted;
}

} // namespace brellow
