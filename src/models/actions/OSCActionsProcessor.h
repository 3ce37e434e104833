#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/actions/ActionsControl.h"
#include "models/network/osc/OSCPacket.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrin {

// Who handed a message over. Quit and shut-down are taken only from a
// source that enables them, never from the show connections that forward
// "/kestrin" addresses.
struct OSCActionsOrigin {
    QUuid source;
    // Read as each message is handled, so that the source's setting takes
    // effect without a restart; none: no system commands.
    std::shared_ptr<const std::atomic<bool>> systemCommandsEnabled;

    bool allowsSystemCommands() const { return systemCommandsEnabled && systemCommandsEnabled->load(); }
};

// The sections of the OSC commands' help.
enum class OSCActionsCommandGroup { recording, show, composition, system };

// One line of the OSC commands' help on the actions screens: the address
// (with the actions id when one is in use), the argument it takes and a
// note, as localization keys.
struct OSCActionsCommandHelpRow {
    enum class ArgumentType { string, integer };
    std::string method;
    std::optional<std::string> argumentKey;
    std::optional<ArgumentType> argumentType;
    // Always with the bare root, whatever the id.
    std::optional<std::string> example;
    std::optional<std::string> notesKey;
    friend bool operator==(const OSCActionsCommandHelpRow&, const OSCActionsCommandHelpRow&) = default;
};

// Turns OSC messages under "/kestrin" into the recorder's and the show's
// operations. Acceptance (root, actions id, repeats) runs on the processor's
// own queue, one message at a time (a burst in one turn of the queue); the
// effects are handed to the main thread, which the queue never waits for,
// through a bounded hand-off that keeps their order.
class OSCActionsProcessor {
public:
    static constexpr const char* queueLabel = QueueLabels::oscActionsProcessor;
    static constexpr const char* root = "/kestrin";
    // A repeat of the same address within this time is dropped, whichever
    // source it came from.
    static constexpr std::chrono::milliseconds repeatInterval{100};
    // Commands waiting for the main thread at most; beyond, they are dropped
    // and counted. The main thread takes what waits in one go, and the next
    // go no sooner than the spacing after the last one ended.
    static constexpr std::size_t maximumPendingMainWork = 256;
    static constexpr std::chrono::milliseconds mainBatchSpacing{10};

    OSCActionsProcessor();
    // Lets work already queued finish before the processor goes.
    ~OSCActionsProcessor();

    // Main thread; what the commands act on.
    void setTargets(ActionsTargets targets);

    // Stored on the processor's queue, only when it changed.
    void updateActionsId(std::optional<std::int64_t> actionsId);
    // What the queue has taken over so far.
    std::optional<std::int64_t> actionsId() const;

    // Takes one received message over on the processor's queue; any thread.
    void receive(OSCMessage message, OSCActionsOrigin origin = {});

    // What handlers hand their messages to: safe to call from any thread, and
    // after the processor is gone (the messages are dropped then). A sink of
    // the processor hands a burst over in one post; one made from a function
    // of a single message (a test's recorder) calls it for each in order.
    // Ask takes() before copying a message out of its datagram: a sink of the
    // processor takes only addresses under the root, since acceptance drops
    // every other one first and leaves nothing changed by it.
    class Sink {
    public:
        Sink() = default;
        template <class F>
            requires(!std::same_as<std::remove_cvref_t<F>, Sink> && std::invocable<F&, OSCMessage>)
        Sink(F one) : one_(std::move(one)) {}

        void operator()(OSCMessage message) const { one_(std::move(message)); }
        void burst(std::vector<OSCMessage> messages) const;
        bool takes(std::string_view address) const { return !underRootOnly_ || address.starts_with(root); }
        explicit operator bool() const { return static_cast<bool>(one_); }

    private:
        friend class OSCActionsProcessor;
        bool underRootOnly_ = false;
        std::function<void(OSCMessage)> one_;
        std::function<void(std::vector<OSCMessage>)> burst_;
    };
    // For a show connection: no system commands.
    Sink sink() const;
    Sink sink(OSCActionsOrigin origin) const;
    // The last message the queue has taken over, and how many it has.
    std::optional<OSCMessage> lastMessage() const;
    std::uint64_t receivedCount() const;
    // Commands dropped because too many waited for the main thread.
    std::uint64_t droppedCount() const;
    // Commands waiting for the main thread now.
    std::size_t pendingMainWork() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // The address after the root and the actions id, when the message is
    // for this processor (an address that is not valid after the root is
    // kept whole and names no command); pure.
    static std::optional<std::string> commandAddress(std::string_view address, std::optional<std::int64_t> actionsId);
    // The help sections, read from the table the processor dispatches on; pure.
    static std::vector<OSCActionsCommandHelpRow> commandHelp(OSCActionsCommandGroup group,
                                                             std::optional<std::int64_t> actionsId);
    static std::vector<OSCActionsCommandHelpRow> recordCommandHelp(std::optional<std::int64_t> actionsId);
    static std::vector<OSCActionsCommandHelpRow> showCommandHelp(std::optional<std::int64_t> actionsId);
    static std::vector<OSCActionsCommandHelpRow> compositionCommandHelp(std::optional<std::int64_t> actionsId);
    static std::vector<OSCActionsCommandHelpRow> systemCommandHelp(std::optional<std::int64_t> actionsId);

    // Every line break character (LF, VT, FF, CR, NEL, LS, PS) removed.
    static QString removeLineBreaks(const QString& text);

private:
    struct State;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace kestrin
