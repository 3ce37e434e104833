#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/FieldForm.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kestrin {

// How one stored value is written and read: the checked reader refuses what
// it cannot take (StoredValueError naming the key).
template <class T>
struct FieldCodec {
    std::function<stored::Json(const T&)> write;
    std::function<T(const stored::Json& value, const char* key)> read;
};

namespace fieldcodecs {

FieldCodec<bool> boolean();
FieldCodec<QString> text();
// Any integer within [minimum, maximum], stored as it is.
FieldCodec<std::int64_t> integer(std::int64_t minimum = INT64_MIN, std::int64_t maximum = INT64_MAX);
FieldCodec<std::int32_t> integer32();

// An enumeration stored as its raw integer; fromRaw says what a stored number
// reads as, none to refuse it.
template <class E>
FieldCodec<E> rawEnum(std::function<std::optional<E>(std::int64_t)> fromRaw, std::string refusal) {
    return {[](const E& value) { return stored::Json(static_cast<std::int64_t>(value)); },
            [fromRaw = std::move(fromRaw), refusal = std::move(refusal)](const stored::Json& value, const char* key) {
                const auto raw = stored::toInteger(value, key, INT64_MIN, INT64_MAX);
                if (const auto e = fromRaw(raw)) return *e;
                throw StoredValueError("The value of \"" + std::string(key) + "\" " + refusal);
            }};
}

// An array whose elements each go through the element codec.
template <class T>
FieldCodec<std::vector<T>> array(FieldCodec<T> element) {
    return {[element](const std::vector<T>& values) {
                stored::Json out = stored::Json::array();
                for (const auto& v : values) out.push_back(element.write(v));
                return out;
            },
            [element](const stored::Json& value, const char* key) {
                std::vector<T> out;
                for (const auto& item : stored::toArray(value, key)) out.push_back(element.read(item, key));
                return out;
            }};
}

} // namespace fieldcodecs

namespace fieldforms {
// The two OSC versions of a TCP link, by their fixed titles.
FieldForm oscVersion();
// Whether bundle time tags are ignored, with what that means under it.
FieldForm bundleTiming();
// How an OSC link runs: TCP client, TCP server or UDP.
FieldForm oscMethod(const char* labelKey);
// The MIDI Show Control device id messages are taken from.
FieldForm mscDeviceId();
// The port we send to, and the port replies come back on.
FieldForm sendPort();
FieldForm receivePort();
// The prompt of a port we listen on, or of one we connect out to.
const char* portPrompt(bool listening);
} // namespace fieldforms

// A member an editor draws, on any connection: its key and form, what its
// control shows, and the edit an operator makes, through the family's own
// setter (which refuses, applies and hands the change to the document).
struct FormField {
    std::string key;
    FieldForm form;
    std::function<FieldValue(const ConnectionBase&)> value;
    std::function<void(ConnectionBase&, const FieldValue&)> edit;
    // The key of the prompt as the connection's state calls for it (a port
    // we listen on or connect out to); none: the form's own prompt.
    std::function<const char*(const ConnectionBase&)> promptKey = {};
};

// One stored member of a family's settings class C: its key, how it is
// written, how it is read from the stored object and how a duplicate takes
// it over; and, for a member an editor draws in a standard row, its form.
template <class C>
struct ConnectionField {
    const char* key;
    std::function<void(const C&, stored::Json& object)> encode;
    std::function<void(C&, const stored::Json& object)> decode;
    std::function<void(C& copy, const C& source)> copy;
    std::optional<FieldForm> form = std::nullopt;
    std::function<FieldValue(const C&)> shown = {};
    std::function<void(C&, const FieldValue&)> edited = {};
    std::function<const char*(const C&)> promptKey = {};
    // Written for older readers only: never read back, so no member.
    bool writtenOnly = false;

    // The duplicate takes the member over in its own way (fresh identities,
    // or not at all).
    ConnectionField copiedBy(std::function<void(C&, const C&)> how) && {
        copy = std::move(how);
        return std::move(*this);
    }

    // Drawn in a standard row: get reads what the control shows (a T), set
    // is the family's setter for an operator's edit.
    template <class T, class Get, class Set>
    ConnectionField shownAs(FieldForm how, Get get, Set set) && {
        form = std::move(how);
        shown = [get](const C& c) { return toFieldValue<T>(T(std::invoke(get, c))); };
        edited = [set](C& c, const FieldValue& value) { std::invoke(set, c, fromFieldValue<T>(value)); };
        return std::move(*this);
    }

    // A port that is listened on while listening(c) holds and connected out
    // to otherwise: its prompt says which, following the connection.
    ConnectionField listeningWhen(std::function<bool(const C&)> listening) && {
        promptKey = [listening = std::move(listening)](const C& c) { return fieldforms::portPrompt(listening(c)); };
        return std::move(*this);
    }
};

// A required member: absent or unreadable refuses the connection.
template <class C, class T>
ConnectionField<C> requiredField(const char* key, T C::*member, FieldCodec<T> codec) {
    return {key, [key, member, codec](const C& c, stored::Json& object) { object[key] = codec.write(c.*member); },
            [key, member, codec](C& c, const stored::Json& object) {
                c.*member = codec.read(stored::require(object, key), key);
            },
            [member](C& copy, const C& source) { copy.*member = source.*member; }};
}

// An optional member: absent takes the default, which may depend on what
// was read before it (keys are read in the description's order).
template <class C, class T>
ConnectionField<C> optionalField(const char* key, T C::*member, std::function<T(const C&)> fallback,
                                 FieldCodec<T> codec) {
    return {key, [key, member, codec](const C& c, stored::Json& object) { object[key] = codec.write(c.*member); },
            [key, member, codec, fallback](C& c, const stored::Json& object) {
                const auto* value = stored::find(object, key);
                c.*member = value ? codec.read(*value, key) : fallback(c);
            },
            [member](C& copy, const C& source) { copy.*member = source.*member; }};
}

template <class C, class T>
ConnectionField<C> optionalField(const char* key, T C::*member, T fallback, FieldCodec<T> codec) {
    return optionalField<C, T>(key, member, std::function<T(const C&)>([fallback](const C&) { return fallback; }),
                               std::move(codec));
}

// A member that may be unset: written only when set, absent reads as unset.
template <class C, class T>
ConnectionField<C> unsetWhenAbsentField(const char* key, std::optional<T> C::*member, FieldCodec<T> codec) {
    return {key,
            [key, member, codec](const C& c, stored::Json& object) {
                if (c.*member) object[key] = codec.write(*(c.*member));
            },
            [key, member, codec](C& c, const stored::Json& object) {
                const auto* value = stored::find(object, key);
                c.*member = value ? std::optional<T>(codec.read(*value, key)) : std::nullopt;
            },
            [member](C& copy, const C& source) { copy.*member = source.*member; }};
}

// A key written for older readers and never read back (what it says is not
// a setting any longer); the duplicate keeps its own.
template <class C>
ConnectionField<C> writtenOnlyField(const char* key, std::function<stored::Json(const C&)> value) {
    ConnectionField<C> field{key, [key, value](const C& c, stored::Json& object) { object[key] = value(c); },
                             [](C&, const stored::Json&) {}, [](C&, const C&) {}};
    field.writtenOnly = true;
    return field;
}

// The device id of a connection's MIDI Show Control filter, drawn as its
// choice; an edit keeps the rest of the filter.
template <class C, class MSC>
ConnectionField<C> shownAsMSCDeviceId(ConnectionField<C> field, MSC (C::*get)() const, void (C::*set)(MSC)) {
    return std::move(field).template shownAs<std::int64_t>(
        fieldforms::mscDeviceId(), [get](const C& c) { return static_cast<std::int64_t>((c.*get)().deviceId); },
        [get, set](C& c, std::int64_t id) {
            auto filter = (c.*get)();
            filter.deviceId = static_cast<std::uint8_t>(id);
            (c.*set)(filter);
        });
}

// A family's stored settings, described once: the common members first
// (ConnectionBase), then these in the stored key order. Encode, decode and
// duplicate all come from this list, so a member cannot be written and
// forgotten when read or copied.
template <class C>
class ConnectionFields {
public:
    ConnectionFields(std::initializer_list<ConnectionField<C>> fields, CommonMembers common = {})
        : fields_(fields), common_(common) {}

    const std::vector<ConnectionField<C>>& fields() const noexcept { return fields_; }

    // What is derived rather than stored (a port that follows another
    // member, the text shown for a list), set once every member is read.
    ConnectionFields whenRead(std::function<void(C&)> how) && {
        read_ = std::move(how);
        return std::move(*this);
    }
    // An object that holds none of these members, as a show saved while the
    // document kept only the common settings holds, is read with the members'
    // defaults after how has said what else it takes (a connection whose
    // settings were never stored staying off). Without it, such an object is
    // refused for its first missing member.
    ConnectionFields whenReadWithoutMembers(std::function<void(stored::Json& completed)> how) && {
        readWithoutMembers_ = std::move(how);
        return std::move(*this);
    }
    // What a duplicate takes over beyond its stored members.
    ConnectionFields whenCopied(std::function<void(C& copy, const C& source)> how) && {
        copied_ = std::move(how);
        return std::move(*this);
    }

    // The stored object, keys in their fixed order.
    stored::Json encode(const C& connection) const {
        stored::Json object = encodeCommonSettings(connection, common_);
        for (const auto& field : fields_) field.encode(connection, object);
        return object;
    }

    // Reads every member into a connection that no shared owner holds yet,
    // so nothing is handed to the document. Throws StoredValueError for a
    // missing or unreadable member; keys that are not described are ignored.
    void decode(C& connection, const stored::Json& object, const char* what) const {
        stored::toObject(object, what);
        if (readWithoutMembers_ && holdsNoMember(object)) {
            // The connection is still as made, so its own form holds the
            // defaults.
            stored::Json completed = object;
            const stored::Json defaults = encode(connection);
            for (const auto& field : fields_) {
                if (const auto* value = stored::find(defaults, field.key)) completed[field.key] = *value;
            }
            readWithoutMembers_(completed);
            return decodeMembers(connection, completed);
        }
        decodeMembers(connection, object);
    }

    // A duplicate's settings: the name and common members of the source,
    // disabled (a copy always starts switched off), and every member copied.
    void copy(C& copy, const C& source) const {
        copy.copyCommonSettings(source);
        copy.enabled_ = false;
        for (const auto& field : fields_) field.copy(copy, source);
        if (copied_) copied_(copy, source);
    }

    // The members one by one, for any connection (see StoredMember).
    std::vector<StoredMember> storedMembers() const {
        std::vector<StoredMember> members;
        for (const auto& field : fields_) {
            if (field.writtenOnly) continue;
            const std::string key = field.key;
            members.push_back(
                {key,
                 [key, encode = field.encode](const Connection& connection) {
                     const auto* typed = dynamic_cast<const C*>(&connection);
                     if (!typed) return stored::Json();
                     stored::Json object = stored::Json::object();
                     encode(*typed, object);
                     const auto* value = stored::find(object, key.c_str());
                     return value ? *value : stored::Json();
                 },
                 [key, decode = field.decode](Connection& connection, const stored::Json& value) {
                     auto* typed = dynamic_cast<C*>(&connection);
                     if (!typed) throw StoredValueError("\"" + key + "\" is not a member of this connection");
                     stored::Json object = stored::Json::object();
                     object[key] = value;
                     decode(*typed, object);
                 }});
        }
        return members;
    }

    // The members an editor draws in standard rows, in the stored order.
    std::vector<FormField> formFields() const {
        std::vector<FormField> out;
        for (const auto& field : fields_) {
            if (!field.form) continue;
            out.push_back({field.key, *field.form,
                           [shown = field.shown](const ConnectionBase& connection) -> FieldValue {
                               const auto* typed = dynamic_cast<const C*>(&connection);
                               return typed ? shown(*typed) : FieldValue();
                           },
                           [edited = field.edited](ConnectionBase& connection, const FieldValue& value) {
                               if (auto* typed = dynamic_cast<C*>(&connection)) edited(*typed, value);
                           }});
            if (field.promptKey) {
                out.back().promptKey = [promptKey = field.promptKey](const ConnectionBase& connection) -> const char* {
                    const auto* typed = dynamic_cast<const C*>(&connection);
                    return typed ? promptKey(*typed) : nullptr;
                };
            }
        }
        return out;
    }

private:
    bool holdsNoMember(const stored::Json& object) const {
        for (const auto& field : fields_) {
            if (object.contains(field.key)) return false;
        }
        return true;
    }

    void decodeMembers(C& connection, const stored::Json& object) const {
        connection.decodeCommonSettings(object, common_);
        for (const auto& field : fields_) field.decode(connection, object);
        if (read_) read_(connection);
    }

    std::vector<ConnectionField<C>> fields_;
    CommonMembers common_;
    std::function<void(C&)> read_;
    std::function<void(stored::Json&)> readWithoutMembers_;
    std::function<void(C&, const C&)> copied_;
};

// The type entry of a family whose settings class C has a static decode(json)
// and fields(), and encode(): the stored form and its members come from
// them; make and duplicate are the family's. fromFoundDevice is left unset.
template <class C>
ConnectionType describedConnectionType(std::function<std::shared_ptr<Connection>()> make,
                                       std::function<std::shared_ptr<Connection>(const C&)> duplicate) {
    ConnectionType entry;
    entry.make = std::move(make);
    entry.duplicate = [duplicate = std::move(duplicate)](const Connection& other) -> std::shared_ptr<Connection> {
        const auto* typed = dynamic_cast<const C*>(&other);
        return typed ? duplicate(*typed) : nullptr;
    };
    entry.decode = [](const stored::Json& json) -> std::shared_ptr<Connection> { return C::decode(json); };
    entry.encode = [](const Connection& connection) {
        const auto* typed = dynamic_cast<const C*>(&connection);
        return typed ? typed->encode() : encodeCommonSettings(connection);
    };
    entry.members = [] { return C::fields().storedMembers(); };
    return entry;
}

} // namespace kestrin
