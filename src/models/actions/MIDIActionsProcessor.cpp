#include "models/actions/MIDIActionsProcessor.h"

#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/midi/MSCCommand.h"

namespace kestrin {

MIDIActionsProcessor::MIDIActionsProcessor() : queue_(SerialQueue::named(queueLabel)) {}

void MIDIActionsProcessor::updateMaps(std::vector<MIDIActionsMap> maps) {
    // The texts are read here, once, so that a message costs one lookup.
    queue_->async([state = state_, maps = std::move(maps)]() mutable {
        std::map<MSCCommand, Entries> lookup;
        for (const auto& map : maps) {
            auto data = MIDIActionsMap::dataBytes(map.dataString);
            if (data && data->empty()) continue;
            if (map.command == MSCCommand::none) continue;
            lookup[map.command].emplace_back(std::move(data), map.target);
        }
        std::lock_guard lock(state->mutex);
        state->maps = std::move(maps);
        state->lookup = std::move(lookup);
    });
}

std::vector<MIDIActionsMap> MIDIActionsProcessor::maps() const {
    std::lock_guard lock(state_->mutex);
    return state_->maps;
}

void MIDIActionsProcessor::setCapturing(bool capturing) {
    queue_->async([state = state_, capturing] {
        std::lock_guard lock(state->mutex);
        state->capturing = capturing;
    });
}

std::optional<ActionsTarget> MIDIActionsProcessor::State::target(const MIDIShowControl& message) const {
    const auto entries = lookup.find(message.command);
    if (entries == lookup.end()) return std::nullopt;
    for (const auto& [data, target] : entries->second)
        if (data == message.data) return target;
    return std::nullopt;
}

std::optional<ActionsTarget> MIDIActionsProcessor::target(const MIDIShowControl& message) const {
    std::lock_guard lock(state_->mutex);
    return state_->target(message);
}

void MIDIActionsProcessor::receive(MIDIShowControl message) { sink()(std::move(message)); }

MIDIActionsProcessor::Sink MIDIActionsProcessor::sink() const {
    return [queue = queue_, weak = std::weak_ptr<State>(state_)](MIDIShowControl message) {
        queue->async([weak, message = std::move(message)] {
            auto state = weak.lock();
            if (!state) return;
            std::optional<ActionsTarget> target;
            ActionsTargets targets;
            {
                std::lock_guard lock(state->mutex);
                if (state->capturing) {
                    // Learning: the settings take the message, nothing runs.
                    if (auto handler = state->captureHandler)
                        postToMain([handler = std::move(handler), message] { handler(message); });
                    return;
                }
            }
            const auto now = std::chrono::steady_clock::now();
            if (state->lastHandled && state->lastHandled->first == message &&
                now - state->lastHandled->second <= repeatInterval) {
                return;
            }
            state->lastHandled.emplace(message, now);
            {
                std::lock_guard lock(state->mutex);
                target = state->target(message);
                state->lastTarget = target;
                state->lastMSC = message;
                targets = state->targets;
            }
            if (!target) return;
            postToMain([target = *target, targets] { runTarget(target, targets); });
        });
    };
}

void MIDIActionsProcessor::setTargets(ActionsTargets targets) {
    std::lock_guard lock(state_->mutex);
    state_->targets = std::move(targets);
}

void MIDIActionsProcessor::setCaptureHandler(std::function<void(const MIDIShowControl&)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->captureHandler = std::move(handler);
}

void MIDIActionsProcessor::runTarget(ActionsTarget target, const ActionsTargets& targets) {
    Log::midiActionsInfo(logText(target));
    auto recording = targets.recording.lock();
    auto document = targets.document.lock();
    auto system = targets.system.lock();
    switch (target) {
    case ActionsTarget::startRecord:
        if (recording && !recording->isRecording()) recording->toggleRecording(RecordActionSource::midiActions);
        break;
    case ActionsTarget::stopRecord:
        if (recording) recording->stopRecording(RecordActionSource::midiActions);
        break;
    case ActionsTarget::toggleRecord:
        if (recording) recording->toggleRecording(RecordActionSource::midiActions);
        break;
    case ActionsTarget::takeSnapshot:
        if (recording) recording->takeSnapshot();
        break;
    case ActionsTarget::showNumberPlus:
        if (document) document->incrementShowNumber();
        break;
    case ActionsTarget::showNumberMinus:
        if (document) document->decrementShowNumber();
        break;
    case ActionsTarget::showNumberReset:
        if (document) document->setShowNumber(1);
        break;
    case ActionsTarget::systemQuit:
        if (system) postToMain([system] { system->quit(); });
        break;
    case ActionsTarget::systemShutdown:
        if (system) postToMain([system] { system->requestShutDown(); });
        break;
    }
}

std::optional<MIDIShowControl> MIDIActionsProcessor::lastMSC() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastMSC;
}

std::optional<ActionsTarget> MIDIActionsProcessor::lastTarget() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastTarget;
}

} // namespace kestrin
