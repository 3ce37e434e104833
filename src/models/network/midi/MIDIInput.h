#pragma once

#include "foundation/EventStore.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/services/MIDIService.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kestrin {

// Where a MIDI connection or a MIDI actions source takes its MIDI from: a
// connection to another program's or device's output, chosen by its unique
// id, or a virtual input of ours, which keeps the id it was given.
struct MIDIInput {
    enum class Method { midiInputConnection = 1, midiInput = 2 };

    Method method = Method::midiInputConnection;
    std::int32_t midiOutputIdentifier = 0; // 0: none chosen
    std::optional<std::int32_t> midiInputIdentifier;
    // The chosen output's name as the picker saw it, shown while the output
    // is missing. Not stored: a show read back knows the id alone.
    QString outputName;

    // The label keys of the method row: the row's and each method's.
    struct MethodTexts {
        const char* label;
        const char* connection;
        const char* destination;
    };
    static FieldForm methodForm(const MethodTexts& texts);
};

// The MIDI input's settings on a settings class (a Connection or an
// ActionsConnection): each setter stores a changed value and hands the edit
// to the document; an equal value is stored silently. Main thread.
template <class Base>
class MIDIInputSettings : public Base {
public:
    using Method = MIDIInput::Method;

    const MIDIInput& midiInput() const { return input_; }
    Method method() const { return input_.method; }
    void setMethod(Method method) { this->assign(input_.method, method); }
    // The chosen output (method midiInputConnection): its unique id, which
    // the input connects to, and its name, shown while it is missing. Id 0
    // chooses none, whatever the name; a new name alone is no edit.
    std::int32_t midiOutputIdentifier() const { return input_.midiOutputIdentifier; }
    QString outputEndpoint() const { return input_.outputName; }
    void setOutputEndpoint(std::int32_t identifier, const QString& name) {
        input_.outputName = identifier == 0 ? QString() : name;
        this->assign(input_.midiOutputIdentifier, identifier);
    }
    // The id our virtual input was last given (method midiInput), kept with
    // the show; a duplicate starts without one.
    std::optional<std::int32_t> midiInputIdentifier() const { return input_.midiInputIdentifier; }
    void setMidiInputIdentifier(std::optional<std::int32_t> identifier) {
        this->assign(input_.midiInputIdentifier, identifier);
    }

protected:
    using Base::Base;
    MIDIInput input_;
};

// The stored members of the input, for a class's field list in their key
// order: "method" (1 or 2, anything else refused; drawn as the method row),
// "midiInputIdentifier" (written only when set; a duplicate starts without
// one, so that its virtual input gets an id of its own) and
// "midiOutputIdentifier" (required). A class puts its own members between
// them as its stored form orders them.
template <class C>
struct MIDIInputFields {
    ConnectionField<C> method;
    ConnectionField<C> midiInputIdentifier;
    ConnectionField<C> midiOutputIdentifier;
};

template <class C>
MIDIInputFields<C> midiInputFields(MIDIInput C::*input, const MIDIInput::MethodTexts& texts) {
    using Method = MIDIInput::Method;
    const auto identifier = fieldcodecs::integer32();
    ConnectionField<C> method{
        "method",
        [input](const C& c, stored::Json& object) { object["method"] = static_cast<std::int64_t>((c.*input).method); },
        [input](C& c, const stored::Json& object) {
            const auto raw = stored::toInteger(stored::require(object, "method"), "method", INT64_MIN, INT64_MAX);
            if (raw != 1 && raw != 2) throw StoredValueError("The value of \"method\" is no MIDI input method");
            (c.*input).method = static_cast<Method>(raw);
        },
        [input](C& copy, const C& source) { (copy.*input).method = (source.*input).method; }};
    ConnectionField<C> inputIdentifier{
        "midiInputIdentifier",
        [input, identifier](const C& c, stored::Json& object) {
            if ((c.*input).midiInputIdentifier)
                object["midiInputIdentifier"] = identifier.write(*(c.*input).midiInputIdentifier);
        },
        [input, identifier](C& c, const stored::Json& object) {
            const auto* value = stored::find(object, "midiInputIdentifier");
            (c.*input).midiInputIdentifier =
                value ? std::optional<std::int32_t>(identifier.read(*value, "midiInputIdentifier")) : std::nullopt;
        },
        [input](C& copy, const C&) { (copy.*input).midiInputIdentifier.reset(); }};
    ConnectionField<C> outputIdentifier{
        "midiOutputIdentifier",
        [input, identifier](const C& c, stored::Json& object) {
            object["midiOutputIdentifier"] = identifier.write((c.*input).midiOutputIdentifier);
        },
        [input, identifier](C& c, const stored::Json& object) {
            (c.*input).midiOutputIdentifier =
                identifier.read(stored::require(object, "midiOutputIdentifier"), "midiOutputIdentifier");
            (c.*input).outputName.clear();
        },
        [input](C& copy, const C& source) {
            (copy.*input).midiOutputIdentifier = (source.*input).midiOutputIdentifier;
            (copy.*input).outputName = (source.*input).outputName;
        }};
    return {std::move(method).template shownAs<Method>(MIDIInput::methodForm(texts), &C::method, &C::setMethod),
            std::move(inputIdentifier), std::move(outputIdentifier)};
}

// The one input a MIDI connection or actions source keeps registered with
// the MIDI service under its handler's tag: what the network model's
// questions find, and how a start and a restart add it. Its received
// messages go to the receiver on the MIDI library's thread.
//
// Threads: called on the main thread; the record of what was registered
// takes a lock, for a handler that reads it from its queue.
class MIDIInputRegistration {
public:
    // What the owner's settings ask for now.
    struct Request {
        bool enabled = false;
        MIDIInput input;
        QString name; // the virtual input's
        // Whether a failed registration's status shows its error.
        bool showsError = true;
    };
    // Told of a failed registration: the error text, none when no output is
    // chosen (so nothing could be added).
    using Report = std::function<void(const std::optional<std::string>& error)>;

    MIDIInputRegistration(std::shared_ptr<MIDIService> service, QString tag);

    // The usual report of a failed input: an error is logged by logError;
    // when posts, the event of the category follows (a warning with the
    // error, else plainly disconnected) under the owner's name.
    static Report logAndPost(QString name, AppEventCategory category, bool posts,
                             std::function<void(const std::string& error)> logError);

    const QString& tag() const { return tag_; }
    // Whether the service holds the object of the method under the tag.
    bool registered(MIDIInput::Method method) const;

    bool isStopRequired(bool enabled) const;
    bool isStartRequired(const Request& request) const;
    bool isRestartRequired(const Request& request) const;
    // After the host interfaces changed: a lost input connection comes back
    // once its output is listed again; a virtual input only needs the
    // service to hold it.
    bool isReviveRequired(const Request& request) const;

    // The first start: adds the input when it is missing; a failure is only
    // told, and the restart that retries it sets the status.
    void start(const Request& request, MIDIService::Receiver receiver,
               const MIDIService::UniqueIdPersistence& identity, const Report& failed);
    // Removes the input and, when enabled, adds it again. A failure, or no
    // output chosen, becomes the status and is told once per text: every
    // revival retries, and the operator hears of it once.
    void restart(const Request& request, MIDIService::Receiver receiver,
                 const MIDIService::UniqueIdPersistence& identity, ConnectionInfo& info, const Report& failed);
    void remove();

private:
    std::optional<std::string> add(const Request& request, MIDIService::Receiver receiver,
                                   const MIDIService::UniqueIdPersistence& identity);

    struct Registered {
        MIDIInput::Method method;
        QString name;
        std::int32_t outputIdentifier = 0;
    };
    const std::shared_ptr<MIDIService> service_;
    const QString tag_;
    mutable std::mutex mutex_;
    std::optional<Registered> registered_;
};

} // namespace kestrin
