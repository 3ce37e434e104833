#include "models/actions/OSCActionsProcessor.h"

#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"

#include <fmt/format.h>

#include <asio/dispatch.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>

namespace kestrin {

namespace {

// What the queue hands the main thread waits here, and the main thread takes
// it all at once in one post, at most one post at a time and the next no
// sooner than batchSpacing after the last one ran: a flood then costs the main
// thread a bounded share of its time and never keeps it from its event loop.
// Commands run in the order they came, every one of them (each show name or
// number set is applied and logged). Beyond maximumPendingMainWork waiting
// commands, further ones are dropped and counted.
class MainHandOff {
public:
    static constexpr std::size_t maximumPending = OSCActionsProcessor::maximumPendingMainWork;
    static constexpr auto batchSpacing = OSCActionsProcessor::mainBatchSpacing;

    explicit MainHandOff(std::shared_ptr<SerialQueue> queue) : queue_(std::move(queue)) {}
    void setSelf(std::weak_ptr<MainHandOff> self) { self_ = std::move(self); }

    // Queue side. False when the command was dropped.
    bool post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (pending_.size() >= maximumPending) return false;
        pending_.push_back(std::move(work));
        schedule();
        return true;
    }

    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    // Under the mutex, with something waiting.
    void schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        const auto wait = lastRun_ + batchSpacing - std::chrono::steady_clock::now();
        if (wait <= std::chrono::steady_clock::duration::zero()) {
            postBatch(self_);
        } else {
            queue_->asyncAfter(wait, [self = self_] { postBatch(self); });
        }
    }

    static void postBatch(const std::weak_ptr<MainHandOff>& self) {
        postToMain([self] {
            if (auto handOff = self.lock()) handOff->runBatch();
        });
    }

    // Main thread.
    void runBatch() {
        std::deque<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(pending_);
        }
        // Whatever a command does, the hand-off goes on taking commands.
        struct Done {
            MainHandOff& handOff;
            ~Done() { handOff.batchDone(); }
        } done{*this};
        for (auto& work : taken) work();
    }

    // What came in meanwhile waits for the next batch, after the spacing
    // counted from now: the main thread goes back to its events first.
    void batchDone() {
        std::lock_guard lock(mutex_);
        scheduled_ = false;
        lastRun_ = std::chrono::steady_clock::now();
        if (!pending_.empty()) schedule();
    }

    const std::shared_ptr<SerialQueue> queue_;
    std::weak_ptr<MainHandOff> self_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    // A batch is posted, or waits on the queue for its time.
    bool scheduled_ = false;
    std::chrono::steady_clock::time_point lastRun_{};
};

} // namespace

// Shared with queued work and sinks, which may outlive the processor. The
// inbox fields sit behind the mutex for readers on other threads; the
// acceptance fields are the queue's own.
struct OSCActionsProcessor::State {
    mutable std::mutex mutex;
    std::optional<std::int64_t> actionsId;
    std::optional<OSCMessage> lastMessage;
    std::uint64_t receivedCount = 0;
    ActionsTargets targets;
    // On the queue: the last accepted address, whatever its source.
    std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> lastAccepted;

    // What acceptance reads of the inbox, taken once per turn of the queue.
    struct Settings {
        std::optional<std::int64_t> actionsId;
        ActionsTargets targets;
    };
    Settings settings() {
        std::lock_guard lock(mutex);
        return {actionsId, targets};
    }

    void handle(const OSCMessage& message, const OSCActionsOrigin& origin, const Settings& current);

    std::shared_ptr<SerialQueue> queue;
    std::shared_ptr<MainHandOff> handOff;
    std::atomic<std::uint64_t> droppedCount{0};
    // On the queue: drops not yet logged, and whether their line is due.
    std::uint64_t unloggedDrops = 0;
    bool dropLineDue = false;
    std::weak_ptr<State> self;
    // On the queue: counts a dropped command; one line a second at most says how many.
    void noteDropped();
};

namespace {

constexpr std::chrono::milliseconds repeatWindow = OSCActionsProcessor::repeatInterval;

// Two components, the second the method name, optionally with one CR.
std::optional<std::pair<std::string_view, std::string_view>> twoComponents(std::string_view address) {
    if (address.size() < 2 || address[0] != '/') return std::nullopt;
    const auto slash = address.find('/', 1);
    if (slash == std::string_view::npos || slash == 1) return std::nullopt;
    auto group = address.substr(1, slash - 1);
    auto name = address.substr(slash + 1);
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    if (name.back() == '\r') name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    return std::pair{group, name};
}

bool firstIsFloatZero(const OSCMessage& message) {
    if (message.arguments.empty()) return false;
    const auto* value = std::get_if<float>(&message.arguments.front().value());
    return value && *value == 0.0f;
}

std::optional<std::int32_t> firstInt32(const OSCMessage& message) {
    if (message.arguments.empty()) return std::nullopt;
    if (const auto* value = std::get_if<std::int32_t>(&message.arguments.front().value())) return *value;
    return std::nullopt;
}

std::optional<std::string> firstString(const OSCMessage& message) {
    if (message.arguments.empty()) return std::nullopt;
    if (const auto* value = std::get_if<std::string>(&message.arguments.front().value())) return *value;
    return std::nullopt;
}

// A signed decimal: one optional sign, at least one digit, nothing else, in range.
std::optional<std::int64_t> signedDecimal(std::string_view text) {
    const bool signedText = !text.empty() && (text.front() == '+' || text.front() == '-');
    const auto digits = signedText ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes a minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "/" and at least one ASCII character, none a space or "#".
bool validAddress(std::string_view text) {
    if (text.size() < 2 || text.front() != '/') return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && c != ' ' && c != '#';
    });
}

// The log line and the command reach the main thread together, or are dropped together.
template <class Control, class F>
bool onMain(MainHandOff& handOff, std::string line, const std::weak_ptr<Control>& target, F&& work) {
    return handOff.post([line = std::move(line), target, work = std::forward<F>(work)]() mutable {
        Log::oscActionsInfo(line);
        if (auto control = target.lock()) work(*control);
    });
}

bool logOnMain(MainHandOff& handOff, std::string line) {
    return handOff.post([line = std::move(line)] { Log::oscActionsInfo(line); });
}

} // namespace

namespace {

// The address a message is judged by, pointing into its own: what follows
// the root and the actions id when that is a valid address, otherwise the
// address as it was, which names no command (command false).
struct CommandPath {
    std::string_view address;
    bool command = true;
};

std::optional<CommandPath> commandPath(std::string_view address, std::optional<std::int64_t> actionsId) {
    const std::string_view rootText(OSCActionsProcessor::root);
    if (!address.starts_with(rootText)) return std::nullopt;
    const std::string_view rest = address.substr(rootText.size());
    if (!validAddress(rest)) return actionsId ? std::nullopt : std::optional(CommandPath{address, false});
    if (!actionsId) return CommandPath{rest};
    // "/<id>" first, read as a signed decimal.
    const auto end = rest.find('/', 1);
    const auto component = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    const auto id = signedDecimal(component);
    if (!id || *id != *actionsId) return std::nullopt;
    const auto after = rest.substr(component.size() + 1);
    if (!validAddress(after)) return CommandPath{rest, false};
    return CommandPath{after};
}

} // namespace

std::optional<std::string> OSCActionsProcessor::commandAddress(std::string_view address,
                                                              std::optional<std::int64_t> actionsId) {
    const auto path = commandPath(address, actionsId);
    return path ? std::optional<std::string>(path->address) : std::nullopt;
}

namespace {

using HelpRow = OSCActionsCommandHelpRow;
using Type = OSCActionsCommandHelpRow::ArgumentType;
using Group = OSCActionsCommandGroup;
// False when the main thread had no room for the command.
using Perform = bool (*)(const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets&, MainHandOff&);

// One accepted method: where the reference lists it, what it takes and what
// it does. The processor dispatches on this table alone and the reference is
// read from it, so the reference can never name a method that does nothing.
struct Command {
    Group group;
    const char* path;
    // A method without a required argument ignores a first argument that is
    // the float 0 (a console's button release).
    std::optional<Type> argumentType;
    const char* argumentKey;
    const char* example;
    const char* notesKey;
    Perform perform;
};

bool systemCommand(const OSCActionsOrigin& origin, const ActionsTargets& targets, MainHandOff& handOff, bool quit) {
    if (!origin.allowsSystemCommands()) {
        return logOnMain(handOff, quit ? "Refused quit from a source without system commands"
                                       : "Refused shutdown from a source without system commands");
    }
    return onMain(handOff, quit ? "Quit" : "Shutdown", targets.system, [quit](ActionsSystemControl& system) {
        if (quit)
            system.quit();
        else
            system.requestShutDown();
    });
}

const std::array<Command, 12> commandTable{{
    {Group::recording, "/record/start", std::nullopt, nullptr, nullptr, "ACTIONS_COMMON_OSC_CONTROL_NOTE_RECORD_START",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Start recording", targets.recording, [](ActionsRecordingControl& recording) {
             if (!recording.isRecording()) recording.toggleRecording(RecordActionSource::oscActions);
         });
     }},
    {Group::recording, "/record/stop", std::nullopt, nullptr, nullptr, "ACTIONS_COMMON_OSC_CONTROL_NOTE_RECORD_STOP",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Stop recording", targets.recording, [](ActionsRecordingControl& recording) {
             recording.stopRecording(RecordActionSource::oscActions);
         });
     }},
    {Group::recording, "/record/toggle", std::nullopt, nullptr, nullptr,
     "ACTIONS_COMMON_OSC_CONTROL_NOTE_RECORD_TOGGLE",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Toggle recording", targets.recording, [](ActionsRecordingControl& recording) {
             recording.toggleRecording(RecordActionSource::oscActions);
         });
     }},
    {Group::recording, "/record/snapshot", std::nullopt, nullptr, nullptr, "ACTIONS_COMMON_OSC_CONTROL_NOTE_SNAPSHOT",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Take snapshot", targets.recording,
                       [](ActionsRecordingControl& recording) { recording.takeSnapshot(); });
     }},
    {Group::show, "/showname/set", Type::string, "ACTIONS_COMMON_OSC_CONTROL_ARGUMENT_SHOW_NAME_SET",
     "/kestrin/showname/set=\"Big Show Tech Day\"", nullptr,
     [](const OSCMessage& message, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         const auto text = firstString(message);
         if (!text || text->empty()) return true;
         return handOff.post([name = OSCActionsProcessor::removeLineBreaks(QString::fromStdString(*text)),
                              document = targets.document] {
             Log::showNameSet(name.toStdString());
             if (auto control = document.lock()) control->setShowName(name);
         });
     }},
    {Group::show, "/shownumber/set", Type::integer, "ACTIONS_COMMON_OSC_CONTROL_ARGUMENT_SHOW_NUMBER_SET",
     "/kestrin/shownumber/set=5", nullptr,
     [](const OSCMessage& message, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         const auto number = firstInt32(message);
         if (!number) return true;
         return handOff.post([number = *number, document = targets.document] {
             Log::showNumberSet(number);
             if (auto control = document.lock()) control->setShowNumber(number);
         });
     }},
    {Group::show, "/shownumber/plus", std::nullopt, nullptr, nullptr,
     "ACTIONS_COMMON_OSC_CONTROL_NOTE_SHOW_NUMBER_INCREMENT",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Increment show number", targets.document,
                       [](ActionsDocumentControl& document) { document.incrementShowNumber(); });
     }},
    {Group::show, "/shownumber/minus", std::nullopt, nullptr, nullptr,
     "ACTIONS_COMMON_OSC_CONTROL_NOTE_SHOW_NUMBER_DECREMENT",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Decrement show number", targets.document,
                       [](ActionsDocumentControl& document) { document.decrementShowNumber(); });
     }},
    {Group::show, "/shownumber/reset", std::nullopt, nullptr, nullptr,
     "ACTIONS_COMMON_OSC_CONTROL_NOTE_SHOW_NUMBER_RESET",
     [](const OSCMessage&, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         return onMain(handOff, "Reset show number", targets.document,
                       [](ActionsDocumentControl& document) { document.setShowNumber(1); });
     }},
    {Group::composition, "/composition/set", Type::integer, "ACTIONS_COMMON_OSC_CONTROL_ARGUMENT_COMPOSITION_ID_SET",
     "/kestrin/composition/set=1", nullptr,
     [](const OSCMessage& message, const OSCActionsOrigin&, const ActionsTargets& targets, MainHandOff& handOff) {
         const auto number = firstInt32(message);
         if (!number) return true;
         return handOff.post([number = *number, document = targets.document] {
             Log::compositionSet(number);
             if (auto control = document.lock()) control->activateComposition(number);
         });
     }},
    {Group::system, "/system/quit", std::nullopt, nullptr, nullptr, "ACTIONS_COMMON_OSC_CONTROL_NOTE_SYSTEM_QUIT",
     [](const OSCMessage&, const OSCActionsOrigin& origin, const ActionsTargets& targets, MainHandOff& handOff) {
         return systemCommand(origin, targets, handOff, true);
     }},
    {Group::system, "/system/shutdown", std::nullopt, nullptr, nullptr,
     "ACTIONS_COMMON_OSC_CONTROL_NOTE_SYSTEM_SHUTDOWN",
     [](const OSCMessage&, const OSCActionsOrigin& origin, const ActionsTargets& targets, MainHandOff& handOff) {
         return systemCommand(origin, targets, handOff, false);
     }},
}};

// The command whose path is "/<group>/<name>".
const Command* findCommand(std::string_view group, std::string_view name) {
    for (const auto& command : commandTable) {
        const std::string_view path(command.path);
        if (path.size() == group.size() + name.size() + 2 && path[0] == '/' && path.substr(1, group.size()) == group &&
            path[group.size() + 1] == '/' && path.substr(group.size() + 2) == name)
            return &command;
    }
    return nullptr;
}

std::string helpRoot(std::optional<std::int64_t> actionsId) {
    return actionsId ? fmt::format("{}/{}", OSCActionsProcessor::root, *actionsId) : std::string(OSCActionsProcessor::root);
}

std::optional<std::string> text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

std::vector<OSCActionsCommandHelpRow> OSCActionsProcessor::commandHelp(OSCActionsCommandGroup group,
                                                                       std::optional<std::int64_t> actionsId) {
    const auto root = helpRoot(actionsId);
    std::vector<OSCActionsCommandHelpRow> rows;
    for (const auto& command : commandTable) {
        if (command.group != group) continue;
        rows.push_back({root + command.path, text(command.argumentKey), command.argumentType, text(command.example),
                        text(command.notesKey)});
    }
    return rows;
}

std::vector<OSCActionsCommandHelpRow> OSCActionsProcessor::recordCommandHelp(std::optional<std::int64_t> actionsId) {
    return commandHelp(OSCActionsCommandGroup::recording, actionsId);
}

std::vector<OSCActionsCommandHelpRow> OSCActionsProcessor::showCommandHelp(std::optional<std::int64_t> actionsId) {
    return commandHelp(OSCActionsCommandGroup::show, actionsId);
}

std::vector<OSCActionsCommandHelpRow>
OSCActionsProcessor::compositionCommandHelp(std::optional<std::int64_t> actionsId) {
    return commandHelp(OSCActionsCommandGroup::composition, actionsId);
}

std::vector<OSCActionsCommandHelpRow> OSCActionsProcessor::systemCommandHelp(std::optional<std::int64_t> actionsId) {
    return commandHelp(OSCActionsCommandGroup::system, actionsId);
}

QString OSCActionsProcessor::removeLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 10 && u <= 13) || u == 133 || u == 0x2028 || u == 0x2029) continue;
        result.append(c);
    }
    return result;
}

// A thread of its own, which the OSC actions handlers' queue shares: a burst
// handed over from the socket runs on the thread the socket woke.
OSCActionsProcessor::OSCActionsProcessor()
    : queue_(SerialQueue::named(queueLabel, SerialQueue::Kind::ownThread)), state_(std::make_shared<State>()) {
    state_->queue = queue_;
    state_->handOff = std::make_shared<MainHandOff>(queue_);
    state_->handOff->setSelf(state_->handOff);
    state_->self = state_;
}

OSCActionsProcessor::~OSCActionsProcessor() { queue_->sync([] {}); }

void OSCActionsProcessor::setTargets(ActionsTargets targets) {
    std::lock_guard lock(state_->mutex);
    state_->targets = std::move(targets);
}

void OSCActionsProcessor::updateActionsId(std::optional<std::int64_t> actionsId) {
    queue_->async([state = state_, actionsId] {
        std::lock_guard lock(state->mutex);
        if (state->actionsId != actionsId) state->actionsId = actionsId;
    });
}

std::optional<std::int64_t> OSCActionsProcessor::actionsId() const {
    std::lock_guard lock(state_->mutex);
    return state_->actionsId;
}

void OSCActionsProcessor::receive(OSCMessage message, OSCActionsOrigin origin) {
    sink(std::move(origin))(std::move(message));
}

void OSCActionsProcessor::Sink::burst(std::vector<OSCMessage> messages) const {
    if (burst_) {
        burst_(std::move(messages));
        return;
    }
    for (auto& message : messages) one_(std::move(message));
}

OSCActionsProcessor::Sink OSCActionsProcessor::sink() const { return sink(OSCActionsOrigin{}); }

OSCActionsProcessor::Sink OSCActionsProcessor::sink(OSCActionsOrigin origin) const {
    Sink sink;
    sink.underRootOnly_ = true;
    sink.one_ = [queue = queue_, weak = std::weak_ptr<State>(state_), origin](OSCMessage message) {
        queue->async([weak, origin, message = std::move(message)] {
            auto state = weak.lock();
            if (!state) return;
            {
                std::lock_guard lock(state->mutex);
                state->lastMessage = message;
                ++state->receivedCount;
            }
            state->handle(message, origin, state->settings());
        });
    };
    // One hand-over for the whole burst, which is handled as the same
    // messages one post each would be: in order, each through acceptance.
    // Dispatched, not posted: when the queue is idle and the caller is a
    // thread of the same pool (a handler's queue), the burst runs on the
    // queue at once, on that thread, instead of waking another; otherwise it
    // is queued behind what is there. The count and the last message follow
    // once the burst is handled, so the last message is moved, not copied.
    sink.burst_ = [queue = queue_, weak = std::weak_ptr<State>(state_), origin](std::vector<OSCMessage> messages) {
        if (messages.empty()) return;
        asio::dispatch(queue->executor(), queue->bind([weak, origin, messages = std::move(messages)]() mutable {
            auto state = weak.lock();
            if (!state) return;
            const auto current = state->settings();
            for (const auto& message : messages) state->handle(message, origin, current);
            std::lock_guard lock(state->mutex);
            state->lastMessage = std::move(messages.back());
            state->receivedCount += messages.size();
        }));
    };
    return sink;
}

void OSCActionsProcessor::State::handle(const OSCMessage& message, const OSCActionsOrigin& origin,
                                        const Settings& settings) {
    const ActionsTargets& current = settings.targets;
    const auto path = commandPath(message.address, settings.actionsId);
    if (!path) return;
    const auto address = path->address;

    // Measured from the last accepted message of any source (a show
    // connection forwarding what an actions source also hears acts once),
    // monotonic. The record keeps its storage from message to message.
    const auto now = std::chrono::steady_clock::now();
    if (!lastAccepted) {
        lastAccepted.emplace(std::string(address), now);
    } else {
        if (lastAccepted->first == address && now - lastAccepted->second <= repeatWindow) return;
        lastAccepted->first.assign(address);
        lastAccepted->second = now;
    }
    if (!path->command) return;

    const auto parts = twoComponents(address);
    if (!parts) return;
    const auto [group, name] = *parts;
    const auto* command = findCommand(group, name);
    if (!command) return;
    if (!command->argumentType && firstIsFloatZero(message)) return;
    if (!command->perform(message, origin, current, *handOff)) noteDropped();
}

void OSCActionsProcessor::State::noteDropped() {
    droppedCount.fetch_add(1, std::memory_order_relaxed);
    ++unloggedDrops;
    if (dropLineDue) return;
    dropLineDue = true;
    queue->asyncAfter(std::chrono::seconds(1), [weak = self] {
        auto state = weak.lock();
        if (!state) return;
        Log::oscActionsCommandsDropped(state->unloggedDrops);
        state->unloggedDrops = 0;
        state->dropLineDue = false;
    });
}

std::uint64_t OSCActionsProcessor::droppedCount() const { return state_->droppedCount.load(); }

std::size_t OSCActionsProcessor::pendingMainWork() const { return state_->handOff->pending(); }

std::optional<OSCMessage> OSCActionsProcessor::lastMessage() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastMessage;
}

std::uint64_t OSCActionsProcessor::receivedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivedCount;
}

} // namespace kestrin
