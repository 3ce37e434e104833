#include "models/actions/MIDIActionsProcessor.h"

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
            std::lock_guard lock(state->mutex);
            state->lastAction = state->action(message.command, message.cueNumber);
            state->lastMSC = message;
        });
    };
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
