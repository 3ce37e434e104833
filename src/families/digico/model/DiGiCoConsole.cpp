#include "families/digico/model/DiGiCoConsole.h"

#include <algorithm>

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
