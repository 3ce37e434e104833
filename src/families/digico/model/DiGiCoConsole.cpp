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
    std::unique_ptr<DiGiCoConsole> spare;
    {
        std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            spare = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    if (spare)
        *spare = console; // the map assignment reuses the spare's nodes
    else
        spare = std::make_unique<DiGiCoConsole>(console);
    return std::shared_ptr<const DiGiCoConsole>(spare.release(), [weak = weak_from_this()](const DiGiCoConsole* c) {
        if (const auto pool = weak.lock())
            pool->giveBack(c);
        else
            delete c;
    });
}

void DiGiCoConsolePool::giveBack(const DiGiCoConsole* console) {
    // Only this pool hands out its copies: each one is its own again.
    std::unique_ptr<DiGiCoConsole> owned(const_cast<DiGiCoConsole*>(console));
    std::lock_guard lock(mutex_);
    if (spares_.size() < maximumSpares) spares_.push_back(std::move(owned));
}

} // namespace kestrin
