#include "families/qlab/model/QLabCue.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace kestrin {

const std::string& QLabCueProperty::cueListValueKeys() {
    static const std::string keys =
        nlohmann::json::array({"uniqueID", "type", "listName", "number", "playbackPositionID"}).dump();
    return keys;
}

const std::string& QLabCueProperty::cueValueKeys() {
    static const std::string keys =
        nlohmann::json::array({"uniqueID", "type", "listName", "number", "notes", "preWait", "duration", "postWait",
                               "continueMode", "mode", "isBroken", "isRunning", "isPaused", "percentPreWaitElapsed",
                               "percentActionElapsed", "percentPostWaitElapsed"})
            .dump();
    return keys;
}

namespace {

UuidMap<std::unique_ptr<QLabCue>> childrenOf(const std::vector<QLabReplyCue>& replies, bool isRoot, int depth) {
    UuidMap<std::unique_ptr<QLabCue>> map;
    if (depth > QLabReplies::maximumDepth) return map;
    for (const auto& child : replies) map[child.id] = std::make_unique<QLabCue>(child, isRoot, depth);
    return map;
}

// Absent and present differ; a NaN always differs.
bool differs(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return true;
    return a && !(*a == *b);
}

template <class T>
bool store(std::optional<T>& field, const std::optional<T>& value) {
    if (field == value) return false;
    field = value;
    return true;
}

bool storeDouble(std::optional<double>& field, const std::optional<double>& value) {
    if (!differs(field, value)) return false;
    field = value;
    return true;
}

// Removes children no longer named and adds new ones; existing ones stay as they are.
bool mergeChildren(UuidMap<std::unique_ptr<QLabCue>>& map, const std::vector<QLabReplyCue>& replies, bool isRoot,
                   int depth) {
    bool changed = false;
    UuidSet ids;
    for (const auto& reply : replies) ids.insert(reply.id);
    for (auto it = map.begin(); it != map.end();) {
        if (!ids.count(it->first)) {
            it = map.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (depth > QLabReplies::maximumDepth) return changed;
    for (const auto& reply : replies) {
        if (map.count(reply.id)) continue;
        map[reply.id] = std::make_unique<QLabCue>(reply, isRoot, depth);
        changed = true;
    }
    return changed;
}

std::string orDash(const std::optional<QString>& text) { return text ? text->toStdString() : std::string("-"); }
std::string orDash(const std::optional<double>& value) { return value ? fmt::format("{}", *value) : std::string("-"); }

} // namespace

QLabCue::QLabCue(const QLabReplyCue& reply, bool isRoot, int depth) : id_(reply.id), isRoot_(isRoot), depth_(depth) {
    if (reply.cues) cues = childrenOf(*reply.cues, false, depth + 1);
}

std::optional<QLabCue::UpdateResult> QLabCue::update(const QLabReplyCue& reply, QLabCueState::Clock::time_point now) {
    if (reply.id != id_) return std::nullopt;
    UpdateResult result;
    bool changed = false;
    changed |= store(type, reply.type);
    changed |= store(name, reply.name);
    changed |= store(number, reply.number);
    changed |= store(notes, reply.notes);
    changed |= storeDouble(preWait, reply.preWait);
    changed |= storeDouble(duration, reply.duration);
    changed |= storeDouble(postWait, reply.postWait);
    changed |= store(continueMode, reply.continueMode);
    changed |= store(mode, reply.mode);
    changed |= store(isBroken, reply.isBroken);
    result.propertiesChanged = changed;
    const auto newState = reply.cueState(now);
    if (!newState) return result;
    switch (newState->kind) {
    case QLabCueState::Case::running:
    case QLabCueState::Case::paused:
        result.activeStateChanged = !state || !(*state == *newState) ? true : result.propertiesChanged;
        break;
    case QLabCueState::Case::stopped:
        result.activeStateChanged = state && state->kind != QLabCueState::Case::stopped;
        break;
    default:
        result.activeStateChanged = false;
    }
    state = newState;
    return result;
}

bool QLabCue::applyChildren(const std::vector<QLabReplyCue>& replies) {
    if (!cues) {
        if (replies.empty()) return false;
        cues.emplace();
    }
    return mergeChildren(*cues, replies, false, depth_ + 1);
}

void QLabCue::appendCueIds(std::vector<QUuid>& out, bool includingSelf) const {
    if (includingSelf) out.push_back(id_);
    if (!cues) return;
    for (const auto& [id, child] : *cues) child->appendCueIds(out, true);
}

QLabCue* QLabCue::findCue(const QUuid& id) {
    if (id == id_) return this;
    if (!cues) return nullptr;
    if (const auto it = cues->find(id); it != cues->end()) return it->second.get();
    for (const auto& [childId, child] : *cues)
        if (auto* found = child->findCue(id)) return found;
    return nullptr;
}

std::string QLabCue::description() const {
    return fmt::format("=====\nID: {}\nComplete: {}\nRoot: {}\nType: {}\nName: {}\nNumber: {}\nNotes: {}\nPre Wait: {}"
                       "\nDuration: {}\nPost Wait: {}\nContinue Mode: {}\nMode: {}\nState: {}\nChildren: {}\n=====",
                       QLabReplies::oscText(id_), isComplete(), isRoot_,
                       type ? std::string(QLabCueTypes::caseName(*type)) : std::string("-"), orDash(name),
                       orDash(number), orDash(notes), orDash(preWait), orDash(duration), orDash(postWait),
                       continueMode ? std::to_string(static_cast<std::int64_t>(*continueMode)) : std::string("-"),
                       mode ? std::to_string(static_cast<std::int64_t>(*mode)) : std::string("-"),
                       state ? kestrin::description(*state) : std::string("-"),
                       cues ? std::to_string(cues->size()) : std::string("-"));
}

QLabActiveCue activeCue(const QLabCue& cue, const std::optional<QLabCueState>& state) {
    QLabActiveCue out;
    out.id = cue.id();
    out.isRoot = cue.isRoot();
    out.type = cue.type;
    out.shouldDisplay = cue.type.has_value();
    if (cue.name) {
        out.name = *cue.name;
        out.name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    out.number = cue.number.value_or(QString());
    out.notes = cue.notes.value_or(QString());
    out.preWait = cue.preWait.value_or(-1.0);
    out.duration = cue.duration.value_or(-1.0);
    out.postWait = cue.postWait.value_or(-1.0);
    out.continueMode = cue.continueMode;
    out.groupMode = cue.mode;
    out.isBroken = cue.isBroken.value_or(true);
    out.state = state ? *state : cue.state.value_or(QLabCueState::stopped());
    return out;
}

QLabCueList::QLabCueList(const QLabReplyCue& reply) : id_(reply.id), name_(reply.name.value_or(QString())) {
    if (reply.cues) cues_ = childrenOf(*reply.cues, true, 1);
    for (const auto type : QLabCueTypes::allCases()) latest_[type] = std::nullopt;
    rebuildChildCueIds();
}

void QLabCueList::rebuildChildCueIds() {
    const auto ids = allCueIds();
    childCueIds_ = UuidSet(ids.begin(), ids.end());
}

std::vector<QUuid> QLabCueList::allCueIds() const {
    std::vector<QUuid> out;
    for (const auto& [id, cue] : cues_) cue->appendCueIds(out, true);
    return out;
}

QLabCue* QLabCueList::findCue(const QUuid& id) {
    if (const auto it = cues_.find(id); it != cues_.end()) return it->second.get();
    for (const auto& [childId, cue] : cues_)
        if (auto* found = cue->findCue(id)) return found;
    return nullptr;
}

void QLabCueList::applyCues(const std::vector<QLabReplyCue>& replies) {
    if (mergeChildren(cues_, replies, true, 1)) rebuildChildCueIds();
}

void QLabCueList::shiftPlayhead() {
    const bool same = previousPlayback_.has_value() && playback_.has_value() && previousPlayback_->id == playback_->id;
    const bool bothAbsent = !previousPlayback_ && !playback_;
    if (!same && !bothAbsent) previousPlayback_ = playback_;
}

std::pair<bool, std::optional<QUuid>> QLabCueList::setPlaybackPosition(const std::optional<QUuid>& cueId) {
    QLabCue* found = cueId ? findCue(*cueId) : nullptr;
    if (!found) {
        if (!playback_) return {false, std::nullopt};
        shiftPlayhead();
        playback_.reset();
        notifyPlayhead();
        return {true, std::nullopt};
    }
    if (playback_ && playback_->id == found->id()) return {false, std::nullopt};
    shiftPlayhead();
    playback_ = activeCue(*found, QLabCueState::playhead());
    notifyPlayhead();
    return {true, found->isComplete() ? std::nullopt : std::optional<QUuid>(found->id())};
}

std::optional<QUuid> QLabCueList::update(const QLabReplyCue& reply) {
    if (reply.id != id_) return std::nullopt;
    if (reply.name && *reply.name == name_) return setPlaybackPosition(reply.playbackPosition).second;
    name_ = reply.name.value_or(QString());
    const auto [changed, wanted] = setPlaybackPosition(reply.playbackPosition);
    notifyLatest();
    if (!changed) notifyPlayhead();
    return wanted;
}

std::optional<QUuid> QLabCueList::cueStarted(const QUuid& id, QLabCueState::Clock::time_point now) {
    QLabCue* cue = findCue(id);
    if (!cue) return std::nullopt;
    if (cue->type) {
        auto& entry = latest_[*cue->type];
        const auto latest = activeCue(*cue, QLabCueState::latest(now));
        if (entry && *entry == latest) return std::nullopt;
        entry = latest;
        notifyLatest();
        return std::nullopt;
    }
    awaiting_[id] = now;
    return id;
}

void QLabCueList::refreshCue(const QLabCue& cue) {
    if (cue.type) {
        auto& current = latest_[*cue.type];
        if (current && current->id == cue.id()) {
            const auto refreshed = activeCue(cue, current->state);
            if (!(refreshed == *current)) {
                current = refreshed;
                notifyLatest();
            }
        } else if (const auto waiting = awaiting_.find(cue.id()); waiting != awaiting_.end()) {
            const auto startedAt = waiting->second;
            awaiting_.erase(waiting);
            const bool newer = !current || (current->state.kind == QLabCueState::Case::latest &&
                                            current->state.received < startedAt);
            if (newer) {
                current = activeCue(cue, QLabCueState::latest(startedAt));
                notifyLatest();
            }
        }
    }
    // Each position refreshed is told on its own, the previous one after.
    for (auto* position : {&playback_, &previousPlayback_}) {
        if (*position && (*position)->id == cue.id()) {
            const auto refreshed = activeCue(cue, QLabCueState::playhead());
            if (!(refreshed == **position)) {
                *position = refreshed;
                notifyPlayhead();
            }
        }
    }
}

void QLabCueList::replayState(QLabWorkspaceEventDelegate& delegate) const {
    delegate.latestCuesDidChange(latest_, name_, id_);
    delegate.playheadDidChange(playback_, previousPlayback_, name_, id_);
}

void QLabCueList::notifyLatest() {
    if (owner_) owner_->notifyLatestCues(latest_, name_, id_);
}

void QLabCueList::notifyPlayhead() {
    if (owner_) owner_->notifyPlayhead(playback_, previousPlayback_, name_, id_);
}

std::string QLabCueList::description() const {
    auto position = [](const std::optional<QLabActiveCue>& cue) {
        return cue ? cue->number.toStdString() + " " + cue->name.toStdString() : std::string("None");
    };
    return fmt::format("=====\nCue List ID: {}\nName: {}\nCues: {}\nPlayback Position: {}\nPrevious Playback Position: {}\n=====",
                       QLabReplies::oscText(id_), name_.toStdString(), cues_.size(), position(playback_),
                       position(previousPlayback_));
}

} // namespace kestrin
