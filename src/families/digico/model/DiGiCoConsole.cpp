#include "families/digico/model/DiGiCoConsole.h"

#include <algorithm>
#include <iterator>

namespace kestrin {

const std::vector<DiGiCoBusType>& allDiGiCoBusTypes() {
    using B = DiGiCoBusType;
    static const std::vector<B> all{B::input, B::aux, B::group, B::matrix, B::controlGroup};
    return all;
}

std::string_view rawValue(DiGiCoBusType type) {
    switch (type) {
    case DiGiCoBusType::input: return "Input_Channels";
    case DiGiCoBusType::aux: return "Aux_Outputs";
    case DiGiCoBusType::group: return "Group_Outputs";
    case DiGiCoBusType::matrix: return "Matrix_Outputs";
    case DiGiCoBusType::controlGroup: return "Control_Groups";
    }
    return {};
}

std::optional<DiGiCoBusType> digicoBusTypeFromRaw(std::string_view raw) {
    for (const auto type : allDiGiCoBusTypes())
        if (rawValue(type) == raw) return type;
    return std::nullopt;
}

DiGiCoStateKeys::DiGiCoStateKeys(std::initializer_list<DiGiCoStateKey> keys) {
    keys_.assign(keys.begin(), keys.end());
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

bool DiGiCoStateKeys::contains(const DiGiCoStateKey& key) const {
    return std::binary_search(keys_.begin(), keys_.end(), key);
}

bool DiGiCoStateKeys::intersects(const DiGiCoStateKeys& other) const {
    // The smaller set's keys are looked for in the larger one, whose place
    // only moves forward.
    const auto& small = size() <= other.size() ? keys_ : other.keys_;
    const auto& large = size() <= other.size() ? other.keys_ : keys_;
    auto at = large.begin();
    for (const auto& key : small) {
        at = std::lower_bound(at, large.end(), key);
        if (at == large.end()) return false;
        if (*at == key) return true;
    }
    return false;
}

void DiGiCoStateKeys::insert(const DiGiCoStateKey& key) {
    if (keys_.empty() || keys_.back() < key) {
        keys_.push_back(key);
        return;
    }
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (*at != key) keys_.insert(at, key);
}

void DiGiCoStateKeys::merge(const DiGiCoStateKeys& other) {
    if (other.empty()) return;
    if (keys_.empty() || keys_.back() < other.keys_.front()) {
        keys_.insert(keys_.end(), other.keys_.begin(), other.keys_.end());
        return;
    }
    std::vector<DiGiCoStateKey> both;
    both.reserve(keys_.size() + other.keys_.size());
    std::set_union(keys_.begin(), keys_.end(), other.keys_.begin(), other.keys_.end(), std::back_inserter(both));
    keys_ = std::move(both);
}

std::vector<DiGiCoChannel> DiGiCoConsole::channelsOf(DiGiCoBusType busType) const {
    std::vector<DiGiCoChannel> out;
    // Keys order by bus, then number: the bus's channels lie together, sorted.
    for (const auto& [key, channel] : channels)
        if (key.keyCase() == DiGiCoStateKey::Case::channel && key.busType() == busType) out.push_back(channel);
    return out;
}

std::vector<DiGiCoChannel> DiGiCoConsole::unreportedChannels() const {
    std::vector<DiGiCoChannel> out;
    for (const auto& [key, channel] : channels)
        if (!channel.isFullyReported()) out.push_back(channel);
    std::sort(out.begin(), out.end(), [](const DiGiCoChannel& a, const DiGiCoChannel& b) {
        const auto ra = rawValue(a.busType), rb = rawValue(b.busType);
        if (ra != rb) return ra < rb;
        return a.number < b.number;
    });
    return out;
}

const DiGiCoChannel* DiGiCoConsole::channel(DiGiCoBusType busType, std::int64_t number) const {
    const auto found = channels.find(DiGiCoStateKey::channel(busType, number));
    return found == channels.end() ? nullptr : &found->second;
}

std::shared_ptr<const DiGiCoConsole> DiGiCoConsolePool::copy(const DiGiCoConsole& console) {
    return copy(console, nullptr);
}

std::shared_ptr<const DiGiCoConsole> DiGiCoConsolePool::copy(const DiGiCoConsole& console,
                                                             const DiGiCoStateKeys& changed) {
    return copy(console, &changed);
}

std::shared_ptr<const DiGiCoConsole> DiGiCoConsolePool::copy(const DiGiCoConsole& console,
                                                             const DiGiCoStateKeys* changed) {
    Spare spare;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        // The previous copy, when it is back, takes only what changed since.
        const auto previous = std::find_if(spares_.begin(), spares_.end(),
                                           [&](const Spare& s) { return changed && s.number == copies_; });
        const auto chosen = previous != spares_.end() ? previous : (spares_.empty() ? spares_.end() : spares_.end() - 1);
        if (chosen != spares_.end()) {
            spare = std::move(*chosen);
            spares_.erase(chosen);
        }
        if (!changed || spare.number != copies_) spare.number = 0;
        number = ++copies_;
    }
    if (spare.console && spare.number != 0)
        assignDiGiCoState(*spare.console, console, *changed);
    else if (spare.console)
        *spare.console = console; // the map assignment reuses the spare's nodes
    else
        spare.console = std::make_unique<DiGiCoConsole>(console);
    return std::shared_ptr<const DiGiCoConsole>(spare.console.release(),
                                                [weak = weak_from_this(), number](const DiGiCoConsole* c) {
                                                    if (const auto pool = weak.lock())
                                                        pool->giveBack(c, number);
                                                    else
                                                        delete c;
                                                });
}

void DiGiCoConsolePool::giveBack(const DiGiCoConsole* console, std::uint64_t number) {
    // Only this pool hands out its copies: each one is its own again.
    std::unique_ptr<DiGiCoConsole> owned(const_cast<DiGiCoConsole*>(console));
    std::lock_guard lock(mutex_);
    if (spares_.size() < maximumSpares) {
        spares_.push_back(Spare{std::move(owned), number});
        return;
    }
    // The newest copies are kept: the previous one may be patched.
    const auto oldest = std::min_element(spares_.begin(), spares_.end(),
                                         [](const Spare& a, const Spare& b) { return a.number < b.number; });
    if (oldest->number < number) *oldest = Spare{std::move(owned), number};
}

void assignDiGiCoState(DiGiCoConsole& into, const DiGiCoConsole& from, const DiGiCoStateKeys& keys) {
    auto source = from.channels.begin();
    auto target = into.channels.begin();
    using C = DiGiCoStateKey::Case;
    for (const auto& key : keys) {
        switch (key.keyCase()) {
        case C::console: into.name = from.name; break;
        case C::session: into.sessionFilename = from.sessionFilename; break;
        case C::snapshot:
            into.snapshot = from.snapshot;
            into.previousSnapshot = from.previousSnapshot;
            break;
        case C::inventory: into.channelCounts = from.channelCounts; break;
        case C::channel:
            // Keys and both maps are in the same order: each walked once.
            while (source != from.channels.end() && source->first < key) ++source;
            while (target != into.channels.end() && target->first < key) ++target;
            if (source != from.channels.end() && source->first == key) {
                // Mostly the channel is there already: set in place.
                if (target != into.channels.end() && target->first == key)
                    assignDiGiCoChannel((target++)->second, source->second);
                else
                    target = std::next(into.channels.emplace_hint(target, key, source->second));
            } else if (target != into.channels.end() && target->first == key) {
                target = into.channels.erase(target);
            }
            break;
        }
    }
}

} // namespace kestrin
