#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Keeps a peer that connects and closes at line rate from reaching the log,
// the event list and the main thread once per connection. Per sender, the
// first connections of a second and their closes are told one by one; past
// that the sender's connections are counted and told once when the second
// is over ("N more connections in the last second"), every second until a
// whole second goes by without one. Senders beyond maximumSenders share one
// entry, so a peer with many addresses cannot grow the table either.
//
// Threads: none of its own; the server's handler keeps it on its queue.
class TCPConnectionCoalescer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration window = std::chrono::seconds(1);
    static constexpr std::size_t toldPerWindow = 4;
    static constexpr std::size_t maximumSenders = 64;

    struct Summary {
        std::string sender; // empty: the senders beyond maximumSenders
        std::uint64_t connections = 0;
        friend bool operator==(const Summary&, const Summary&) = default;
    };

    // Whether to tell this connection (or its close) on its own.
    bool connected(std::string_view sender, Clock::time_point now = Clock::now());
    bool disconnected(std::string_view sender, Clock::time_point now = Clock::now());

    // The senders whose second has ended by now, with what to tell of them;
    // a sender quiet for its whole second is forgotten.
    std::vector<Summary> takeDue(Clock::time_point now = Clock::now());
    // Everything counted and not yet told, whether its second is over or not
    // (the server stops); forgets every sender.
    std::vector<Summary> takeAll();
    // When the next second ends; none while no sender is known.
    std::optional<Clock::time_point> nextDue() const;
    std::size_t senderCount() const noexcept { return entries_.size(); }

private:
    struct Entry {
        std::string sender;
        bool others = false;
        Clock::time_point windowStart;
        std::size_t toldConnects = 0;
        std::size_t toldDisconnects = 0;
        std::uint64_t counted = 0;
        bool storming = false; // counts everything until a quiet second
    };
    Entry& entryFor(std::string_view sender, Clock::time_point now, std::vector<Summary>* due);
    std::vector<Entry> entries_;
    std::vector<Summary> lateDue_; // seconds ended before their entry was looked at
};

} // namespace kestrin
