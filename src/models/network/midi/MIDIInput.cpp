/*
 * Keeps one MIDI input, virtual or connected to an output, registered with MIDIService under a
 * tag, and decides when it must be started, stopped, restarted or revived. The questions compare a
 * request with what the service holds now and, for a restart, also with a record of what was last
 * added. start and restart both go through add, which writes that record; remove clears it.
 */
#include "models/network/midi/MIDIInput.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkTexts.h"

namespace kestrin {

using Method = MIDIInput::Method;

// The labels are localized inside the callback, not when the form is built. The values are the
// enum's numbers, the same 1 and 2 that are stored.
FieldForm MIDIInput::methodForm(const MethodTexts& texts) {
    return fieldforms::choice(texts.label, [texts] {
        return std::vector<FieldChoice>{{static_cast<std::int64_t>(Method::midiInputConnection), localized(texts.connection)},
                                        {static_cast<std::int64_t>(Method::midiInput), localized(texts.destination)}};
    });
}

MIDIInputRegistration::MIDIInputRegistration(std::shared_ptr<MIDIService> service, QString tag)
    : service_(std::move(service)), tag_(std::move(tag)) {}

MIDIInputRegistration::Report MIDIInputRegistration::logAndPost(QString name, AppEventCategory category, bool posts,
                                                               std::function<void(const std::string&)> logError) {
    return [name = std::move(name), category, posts, logError = std::move(logError)](
               const std::optional<std::string>& error) {
        if (error) logError(*error);
        if (!posts) return;
        if (error)
            postEvent(AppEventSeverity::warning, category,
                      Texts::eventMessageConnectionDisconnectedError(name, QString::fromStdString(*error)));
        else
            postEvent(AppEventSeverity::info, category, Texts::eventMessageConnectionDisconnected(name));
    };
}

// Asks the service rather than the local record, so an input the service has lost counts as
// missing. Without a service nothing is registered.
bool MIDIInputRegistration::registered(Method method) const {
    if (!service_) return false;
    return method == Method::midiInput ? service_->hasManagedInput(tag_) : service_->hasManagedInputConnection(tag_);
}

// Looks at both methods, because the method setting may have changed since the input was added.
bool MIDIInputRegistration::isStopRequired(bool enabled) const {
    return !enabled && (registered(Method::midiInput) || registered(Method::midiInputConnection));
}

bool MIDIInputRegistration::isStartRequired(const Request& request) const {
    if (!request.enabled) return false;
    if (request.input.method == Method::midiInput) return !registered(Method::midiInput);
    if (!registered(Method::midiInputConnection)) return true;
    // True for a registered connection whose chosen output is no longer listed; with none chosen
    // (0) it is false.
    const auto output = request.input.midiOutputIdentifier;
    return output != 0 && !(service_ && service_->hasOutputEndpoint(output));
}

// For a virtual input only a new name matters, for a connection only a new output: registered with
// output 7, a request for 9 gives true, a new name alone false. The request's enabled is not
// considered.
bool MIDIInputRegistration::isRestartRequired(const Request& request) const {
    const Method method = request.input.method;
    if (!registered(method)) return true;
    std::lock_guard lock(mutex_);
    if (!registered_ || registered_->method != method) return true;
    if (method == Method::midiInput) return registered_->name != request.name;
    return registered_->outputIdentifier != request.input.midiOutputIdentifier;
}

bool MIDIInputRegistration::isReviveRequired(const Request& request) const {
    if (!request.enabled) return false;
    if (request.input.method == Method::midiInput) return !registered(Method::midiInput);
    return isStartRequired(request);
}

std::optional<std::string> MIDIInputRegistration::add(const Request& request, MIDIService::Receiver receiver,
                                                      const MIDIService::UniqueIdPersistence& identity) {
    const auto& input = request.input;
    const bool virtualInput = input.method == Method::midiInput;
    const auto error = managedmidi::add(service_.get(), tag_, virtualInput, request.name, input.midiOutputIdentifier,
                                        std::move(receiver), identity);
    // No error does not mean added: with no output chosen there is neither error nor input, so
    // restart asks registered again. The record is written only for an input the service holds.
    if (error || !registered(input.method)) return error;
    std::lock_guard lock(mutex_);
    registered_ = Registered{input.method, request.name, input.midiOutputIdentifier};
    return std::nullopt;
}

void MIDIInputRegistration::start(const Request& request, MIDIService::Receiver receiver,
                                  const MIDIService::UniqueIdPersistence& identity, const Report& failed) {
    if (!request.enabled || registered(request.input.method)) return;
    if (const auto error = add(request, std::move(receiver), identity)) failed(error);
}

void MIDIInputRegistration::restart(const Request& request, MIDIService::Receiver receiver,
                                    const MIDIService::UniqueIdPersistence& identity, ConnectionInfo& info,
                                    const Report& failed) {
    // Removal comes first, so a disabled request ends with the input gone and the status
    // untouched.
    remove();
    if (!request.enabled) return;
    const auto error = add(request, std::move(receiver), identity);
    if (!error && registered(request.input.method)) return;
    // Not added: an error, or no output chosen.
    const auto status = error ? ConnectionStatus::disconnected(QString::fromStdString(*error), request.showsError)
                              : ConnectionStatus::disconnected(std::nullopt, request.showsError);
    // An unchanged status ends a repeated failure quietly: three retries in a row with one error
    // text report it once.
    if (info.status() == status) return;
    info.setStatus(status);
    failed(error);
}

void MIDIInputRegistration::remove() {
    managedmidi::remove(service_.get(), tag_);
    // The record goes too, so that isRestartRequired has no removed input to compare with.
    std::lock_guard lock(mutex_);
    registered_.reset();
}

} // namespace kestrin
