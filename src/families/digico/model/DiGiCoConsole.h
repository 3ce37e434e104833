#pragma once

#include <QUuid>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The console's own bus names, used verbatim in its OSC addresses.
enum class DiGiCoBusType { input, aux, group, matrix, controlGroup };

const std::vector<DiGiCoBusType>& allDiGiCoBusTypes();
std::string_view rawValue(DiGiCoBusType type);
// Exact text, case included.
std::optional<DiGiCoBusType> digicoBusTypeFromRaw(std::string_view raw);

// One channel strip as the console reported it; each field absent until then.
struct DiGiCoChannel {
    DiGiCoBusType busType = DiGiCoBusType::input;
    std::int64_t number = 0;
    std::optional<std::string> name;
    std::optional<double> decibels;
    std::optional<bool> isMuted;
    std::optional<bool> isSoloed;

    // Name, level and mute known; the solo state plays no part.
    bool isFullyReported() const { return name && decibels && isMuted; }
    friend bool operator==(const DiGiCoChannel&, const DiGiCoChannel&) = default;
};

struct DiGiCoSnapshot {
    std::int64_t index = 0;
    std::optional<std::int64_t> number;
    std::optional<std::string> name;
    // When it became current; none when it already was when first learnt of.
    std::optional<std::chrono::system_clock::time_point> changedAt;

    friend bool operator==(const DiGiCoSnapshot&, const DiGiCoSnapshot&) = default;
};

// Names one piece of the console mirror: the unit of change tracking.
class DiGiCoStateKey {
public:
    enum class Case { console, session, snapshot, inventory, channel };

    static DiGiCoStateKey console() { return DiGiCoStateKey(Case::console); }
    static DiGiCoStateKey session() { return DiGiCoStateKey(Case::session); }
    static DiGiCoStateKey snapshot() { return DiGiCoStateKey(Case::snapshot); }
    static DiGiCoStateKey inventory() { return DiGiCoStateKey(Case::inventory); }
    static DiGiCoStateKey channel(DiGiCoBusType busType, std::int64_t number) {
        return DiGiCoStateKey(Case::channel, busType, number);
    }

    Case keyCase() const noexcept { return case_; }
    // Meaningful for channel keys only.
    DiGiCoBusType busType() const noexcept { return busType_; }
    std::int64_t number() const noexcept { return number_; }

    friend bool operator==(const DiGiCoStateKey&, const DiGiCoStateKey&) = default;
    friend auto operator<=>(const DiGiCoStateKey&, const DiGiCoStateKey&) = default;

private:
    explicit DiGiCoStateKey(Case c, DiGiCoBusType busType = DiGiCoBusType::input, std::int64_t number = 0)
        : case_(c), busType_(busType), number_(number) {}
    Case case_;
    DiGiCoBusType busType_;
    std::int64_t number_;
};

// A set of keys, kept as a sorted vector: changes name keys in order (every
// fader of a bundle at once), so they are added at the end, walked in order
// and let go of without a node per key.
class DiGiCoStateKeys {
public:
    using value_type = DiGiCoStateKey;
    using const_iterator = std::vector<DiGiCoStateKey>::const_iterator;
    using iterator = const_iterator;

    DiGiCoStateKeys() = default;
    DiGiCoStateKeys(std::initializer_list<DiGiCoStateKey> keys);
    template <class It>
    DiGiCoStateKeys(It first, It last) {
        insert(first, last);
    }

    const_iterator begin() const noexcept { return keys_.begin(); }
    const_iterator end() const noexcept { return keys_.end(); }
    bool empty() const noexcept { return keys_.empty(); }
    std::size_t size() const noexcept { return keys_.size(); }
    void clear() noexcept { keys_.clear(); }
    void reserve(std::size_t n) { keys_.reserve(n); }

    bool contains(const DiGiCoStateKey& key) const;
    std::size_t count(const DiGiCoStateKey& key) const { return contains(key) ? 1 : 0; }
    // Whether any key is in both.
    bool intersects(const DiGiCoStateKeys& other) const;

    // Added at the end without a search when it sorts after every key held.
    void insert(const DiGiCoStateKey& key);
    // The position is a hint only, as for a standard set.
    void insert(const_iterator, const DiGiCoStateKey& key) { insert(key); }
    void emplace_hint(const_iterator, const DiGiCoStateKey& key) { insert(key); }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }
    // Adds every key of other; other is left as it was.
    void merge(const DiGiCoStateKeys& other);

    friend bool operator==(const DiGiCoStateKeys&, const DiGiCoStateKeys&) = default;

private:
    std::vector<DiGiCoStateKey> keys_;
};

// The mirror of one console. A channel stored under the key of bus b and
// number n has that bus and number.
struct DiGiCoConsole {
    std::optional<std::string> name;
    std::optional<std::string> sessionFilename;
    std::optional<DiGiCoSnapshot> snapshot;
    std::optional<DiGiCoSnapshot> previousSnapshot;
    std::map<DiGiCoBusType, std::int64_t> channelCounts;
    std::map<DiGiCoStateKey, DiGiCoChannel> channels;

    // Sorted by number.
    std::vector<DiGiCoChannel> channelsOf(DiGiCoBusType busType) const;
    // Not fully reported, by the bus's raw name in text order, then number.
    std::vector<DiGiCoChannel> unreportedChannels() const;
    const DiGiCoChannel* channel(DiGiCoBusType busType, std::int64_t number) const;

    friend bool operator==(const DiGiCoConsole&, const DiGiCoConsole&) = default;
};

// Consoles copied for reading on other threads: each copy is given back
// here once its last holder lets go of it, from whichever thread that is,
// and the next copy is made into it, reusing its channels' entries in place
// of allocating them again. Any thread.
class DiGiCoConsolePool : public std::enable_shared_from_this<DiGiCoConsolePool> {
public:
    static std::shared_ptr<DiGiCoConsolePool> make() { return std::make_shared<DiGiCoConsolePool>(); }
    std::shared_ptr<const DiGiCoConsole> copy(const DiGiCoConsole& console);
    // The same, for a console that differs from the one of this pool's
    // previous copy only in the pieces those keys name: when that copy came
    // back already, only those pieces are copied into it.
    std::shared_ptr<const DiGiCoConsole> copy(const DiGiCoConsole& console, const DiGiCoStateKeys& changed);

private:
    std::shared_ptr<const DiGiCoConsole> copy(const DiGiCoConsole& console, const DiGiCoStateKeys* changed);
    void giveBack(const DiGiCoConsole* console, std::uint64_t number);

    struct Spare {
        std::unique_ptr<DiGiCoConsole> console;
        // The number of the copy it holds.
        std::uint64_t number = 0;
    };
    // A copy in flight comes back while the next is made: two are enough.
    static constexpr std::size_t maximumSpares = 2;
    std::mutex mutex_;
    std::vector<Spare> spares_;
    std::uint64_t copies_ = 0;
};

// Sets into to from; the name, mostly the same, is copied only when it differs.
inline void assignDiGiCoChannel(DiGiCoChannel& into, const DiGiCoChannel& from) {
    into.busType = from.busType;
    into.number = from.number;
    if (into.name != from.name) into.name = from.name;
    into.decibels = from.decibels;
    into.isMuted = from.isMuted;
    into.isSoloed = from.isSoloed;
}

// Sets the pieces of into that the keys name to what from holds there.
void assignDiGiCoState(DiGiCoConsole& into, const DiGiCoConsole& from, const DiGiCoStateKeys& keys);

// What the engine hands to the store: the keys changed since its previous
// update, numbered from 1, with its whole mirror (read only: it may be
// shared).
struct DiGiCoUpdate {
    QUuid connectionId;
    std::uint64_t sequence = 0;
    DiGiCoStateKeys keys;
    std::shared_ptr<const DiGiCoConsole> console;
};

// What the store announces after it applied an update; the console is
// shared with whoever else holds this change, read only.
struct DiGiCoStoreChange {
    QUuid connectionId;
    DiGiCoStateKeys keys;
    std::shared_ptr<const DiGiCoConsole> console;
};

} // namespace kestrin
