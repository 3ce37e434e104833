#include "models/actions/MIDIActionsProcessor.h"

#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/connections/midi/MSCCommand.h"

namespace kestrin {

MIDIActionsProcessor::MIDIActionsProcessor() : queue_(SerialQueue::named(queueLabel)) {}

void MIDIActionsProcessor::updateMaps(std::vector<MIDIActionsMSCMap> maps) {
    queue_->async([state = state_, maps = std::move(maps)]() mutable {
        std::map<Key, QString> lookup;
        // The first map of a command and cue is the one that acts; a cue
        // number on a command that carries none can never match.
        for (const auto& map : maps) {
            if (map.cueNumber && !carriesCueNumber(map.command)) continue;
            lookup.emplace(Key{map.command, map.cueNumber}, map.action);
        }
        std::lock_guard lock(state->mutex);
        state->maps = std::move(maps);
        state->lookup = std::move(lookup);
    });
}

std::vector<MIDIActionsMSCMap> MIDIActionsProcessor::maps() const {
    std::lock_guard lock(state_->mutex);
    return state_->maps;
}

std::optional<QString> MIDIActionsProcessor::State::action(MSCCommand command,
                                                           const std::optional<QString>& cueNumber) const {
    if (cueNumber && carriesCueNumber(command)) {
        if (auto it = lookup.find(Key{command, cueNumber}); it != lookup.end()) return it->second;
    }
    if (auto it = lookup.find(Key{command, std::nullopt}); it != lookup.end()) return it->second;
    return std::nullopt;
}

std::optional<QString> MIDIActionsProcessor::action(MSCCommand command,
                                                    const std::optional<QString>& cueNumber) const {
    std::lock_guard lock(state_->mutex);
    return state_->action(command, cueNumber);
}

void MIDIActionsProcessor::receive(MIDIActionsMSCMessage message) { sink()(std::move(message)); }

MIDIActionsProcessor::Sink MIDIActionsProcessor::sink() const {
    return [queue = queue_, weak = std::weak_ptr<State>(state_)](MIDIActionsMSCMessage message) {
        queue->async([weak, message = std::move(message)] {
            auto state = weak.lock();
            if (!state) return;
            const auto now = std::chrono::steady_clock::now();
            if (state->lastHandled && state->lastHandled->first == message &&
                now - state->lastHandled->second <= repeatInterval) {
                return;
            }
            state->lastHandled.emplace(message, now);
            std::optional<QString> action;
            ActionsTargets targets;
            {
                std::lock_guard lock(state->mutex);
                action = state->action(message.command, message.cueNumber);
                state->lastAction = action;
                state->lastMSC = message;
                targets = state->targets;
            }
            if (!action) return;
            const auto target = actionsTargetNamed(action->toStdString());
            if (!target) return;
            postToMain([target = *target, targets] { runTarget(target, targets); });
        });
    };
}

void MIDIActionsProcessor::setTargets(ActionsTargets targets) {
    std::lock_guard lock(state_->mutex);
    state_->targets = std::move(targets);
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

std::optional<MIDIActionsMSCMessage> MIDIActionsProcessor::lastMSC() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastMSC;
}

std::optional<QString> MIDIActionsProcessor::lastAction() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastAction;
}

} // namespace kestrin
