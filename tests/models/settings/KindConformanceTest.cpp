// What every registered connection kind and widget kind must do, whatever
// its family: its stored form survives a round trip byte for byte, a
// duplicate is a new object under the common rules, members it does not
// read are treated as its form says, and a widget has exactly the parts its
// kind's capabilities name. The kinds come from the registries, so a new
// family is checked by registering.
#include "models/settings/PortableSettings.h"

#include "foundation/StoredFile.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetKindDescription.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/settings/StoredConnection.h"
#include "support/FakeConnection.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using Json = stored::Json;

std::string name(ConnectionKind kind) { return std::string(caseName(kind)); }
std::string name(WidgetKind kind) { return std::string(caseName(kind)); }

// A new connection with its common settings moved off their defaults, so a
// form that drops or swaps one of them shows it.
std::shared_ptr<Connection> editedConnection(ConnectionKind kind) {
    auto connection = ConnectionTypeRegistry::make(kind);
    if (!connection) return nullptr;
    connection->setEnabled(true);
    connection->setInterface(QStringLiteral("kx0"));
    connection->setHostname(QStringLiteral("192.0.2.44"));
    connection->info().setName(QStringLiteral("Desk \u00e9 \"2\""));
    connection->interactionDebouncer().cancel();
    return connection;
}

// A saved show written and opened again: the document's text, parsed as a
// show file is.
std::unique_ptr<PortableSettings> savedAndOpened(const PortableSettings& document) {
    return PortableSettings::decode(storedfile::parseJson(document.encode().dump()));
}

// Values a stored scalar may be moved to, nearest first.
std::vector<Json> alternatives(const Json& value) {
    std::vector<Json> out;
    if (value.is_boolean()) {
        out.push_back(!value.get<bool>());
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int64_t>::max()) out.push_back(v + 1);
        if (v > std::numeric_limits<std::int64_t>::min()) out.push_back(v - 1);
        for (const std::int64_t other : {1, 2, 0, 3})
            if (other != v) out.push_back(other);
        // Every family's custom style number, for kinds with a single preset.
        if (v != 9999) out.push_back(9999);
        // A size in bits moves to the next size.
        if (v > 3 && v < (std::int64_t(1) << 32)) out.push_back(v * 2);
    } else if (value.is_number_float()) {
        const auto v = value.get<double>();
        for (const double other : {v + 0.5, v / 2, 0.25, 0.75, v + 7})
            if (other != v) out.push_back(other);
    } else if (value.is_string()) {
        const auto text = value.get<std::string>();
        const QUuid id = QUuid::fromString(QString::fromStdString(text));
        if (!id.isNull()) {
            const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const bool upper = QString::fromStdString(text) == QString::fromStdString(text).toUpper();
            out.push_back((upper ? fresh.toUpper() : fresh).toStdString());
        }
        out.push_back(text + " \u00e9 \"7\"");
        out.push_back("7");
        // Texts drawn from a fixed set (a line end, say) move to the empty one.
        if (!text.empty()) out.push_back("");
    } else if (value.is_null()) {
        out = {Json(1), Json(true), Json("7"), Json::array(), Json::object()};
    }
    return out;
}

// The value moved off where it is, part by part: each part takes the first
// of its alternatives that `takes` accepts (the whole read back exactly as
// written); a list whose elements cannot move alone loses or gains one.
Json moved(const Json& value, const std::function<bool(const Json&)>& takes) {
    if (value.is_object()) {
        Json result = value;
        for (const auto& [key, part] : value.items()) {
            result[key] = moved(part, [&, key = key](const Json& candidate) {
                Json trial = result;
                trial[key] = candidate;
                return takes(trial);
            });
        }
        return result;
    }
    if (value.is_array()) {
        Json result = value;
        for (std::size_t i = 0; i < value.size(); ++i) {
            result[i] = moved(value[i], [&, i](const Json& candidate) {
                Json trial = result;
                trial[i] = candidate;
                return takes(trial);
            });
        }
        if (result != value) return result;
        std::vector<Json> trials;
        if (!value.empty()) trials.push_back(Json(value.begin(), std::prev(value.end())));
        for (const Json& element : {Json(0), Json(1), Json("7"), Json(true), Json::object()}) {
            Json longer = value;
            longer.push_back(element);
            trials.push_back(std::move(longer));
        }
        for (const auto& trial : trials)
            if (takes(trial)) return trial;
        return value;
    }
    for (const auto& candidate : alternatives(value))
        if (takes(candidate)) return candidate;
    return value;
}

// A connection of the kind with every member its family describes moved off
// its default, as the common settings are; the values it then holds, by key.
std::pair<std::shared_ptr<Connection>, std::vector<std::pair<std::string, Json>>> everyMemberEdited(
    ConnectionKind kind) {
    auto connection = editedConnection(kind);
    std::vector<std::pair<std::string, Json>> values;
    const auto type = ConnectionTypeRegistry::type(kind);
    if (!connection || !type || !type->members) {
        ADD_FAILURE() << name(kind) << " describes no stored members";
        return {connection, values};
    }
    for (const auto& member : type->members()) {
        const Json initial = member.value(*connection);
        const Json set = moved(initial, [&](const Json& candidate) {
            try {
                member.read(*connection, candidate);
            } catch (const StoredValueError&) {
                return false;
            }
            return member.value(*connection) == candidate;
        });
        member.read(*connection, set);
        EXPECT_NE(set, initial) << '"' << member.key << "\" of " << name(kind)
                                << " stays at its default: no other value reads back as written";
        values.emplace_back(member.key, member.value(*connection));
    }
    connection->interactionDebouncer().cancel();
    return {connection, values};
}

TEST(KindConformance, TheRegistriesHoldKinds) {
    EXPECT_FALSE(ConnectionTypeRegistry::registeredKinds().empty());
    EXPECT_FALSE(WidgetKindRegistry::shared().registeredKinds().empty());
}

TEST(KindConformance, EveryConnectionKindIsMadeOfItsKind) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto connection = ConnectionTypeRegistry::make(kind);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->kind(), kind);
        EXPECT_FALSE(connection->id().isNull());
        EXPECT_EQ(connection->info().connection(), connection) << "the status record links back";
    }
}

// Through the document, as a show is saved and opened: the bytes written
// again are the bytes read.
TEST(KindConformance, EveryConnectionKindRoundTripsThroughTheDocumentByteForByte) {
    PortableSettings document;
    std::vector<EquatableConnection> connections;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        connections.push_back({ConnectionTypeRegistry::make(kind)});
        connections.push_back({editedConnection(kind)});
    }
    document.setConnections(connections);
    const Json written = document.encode();
    const auto read = PortableSettings::decode(written);
    ASSERT_EQ(read->connections().size(), connections.size());
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const auto& connection = *read->connections()[i].connection;
        EXPECT_EQ(connection.kind(), connections[i].connection->kind());
        EXPECT_EQ(connection.id(), connections[i].connection->id());
        EXPECT_EQ(connection.info().name(), connections[i].connection->info().name());
        EXPECT_EQ(connection.enabled(), connections[i].connection->enabled());
    }
    EXPECT_EQ(read->encode().dump(), written.dump());
}

// Every member a family describes, off its default, through a saved show:
// a family whose form the document does not write or read loses them here.
TEST(KindConformance, EveryDescribedMemberSurvivesASavedShow) {
    PortableSettings document;
    std::vector<EquatableConnection> connections;
    std::vector<std::vector<std::pair<std::string, Json>>> values;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        auto [connection, members] = everyMemberEdited(kind);
        ASSERT_TRUE(connection);
        connections.push_back({connection});
        values.push_back(std::move(members));
    }
    document.setConnections(connections);
    const Json written = document.encode();
    const auto read = savedAndOpened(document);
    ASSERT_EQ(read->connections().size(), connections.size());
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const auto& before = *connections[i].connection;
        const auto& after = *read->connections()[i].connection;
        const auto kind = before.kind();
        SCOPED_TRACE(name(kind));
        ASSERT_EQ(after.kind(), kind);
        EXPECT_EQ(after.id(), before.id());
        EXPECT_EQ(after.info().name().toStdString(), before.info().name().toStdString());
        EXPECT_EQ(after.enabled(), before.enabled());
        if (ConnectionTypeRegistry::type(kind)->storesInterface)
            EXPECT_EQ(after.interface().toStdString(), before.interface().toStdString());
        else
            EXPECT_TRUE(after.interface().isEmpty());
        // A family that uses no host keeps none in the saved show.
        if (before.hostnameIsSetting())
            EXPECT_EQ(after.hostname().toStdString(), before.hostname().toStdString());
        else
            EXPECT_TRUE(after.hostname().isEmpty());
        EXPECT_EQ(after.info().status(), ConnectionStatus::initialized()) << "read enabled";
        const auto members = ConnectionTypeRegistry::type(kind)->members();
        ASSERT_EQ(members.size(), values[i].size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            EXPECT_EQ(members[m].value(after), values[i][m].second)
                << '"' << members[m].key << "\" was saved as " << values[i][m].second.dump() << " and read back as "
                << members[m].value(after).dump();
        }
    }
    EXPECT_EQ(read->encode().dump(), written.dump());
}

TEST(KindConformance, AFamilyFormRoundTripsAndIgnoresMembersItDoesNotRead) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto type = ConnectionTypeRegistry::type(kind);
        ASSERT_TRUE(type);
        // Without a form of its own a registered kind would be kept as read,
        // and what the operator set lost on save.
        ASSERT_TRUE(type->decode);
        ASSERT_TRUE(type->encode);
        const auto connection = editedConnection(kind);
        const Json stored = type->encode(*connection);
        ASSERT_GE(stored.size(), 3u);
        EXPECT_EQ(stored.begin().key(), "id");
        EXPECT_EQ(std::next(stored.begin()).key(), "name");
        EXPECT_EQ(std::next(stored.begin(), 2).key(), "enabled");

        const auto read = type->decode(stored);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind(), kind);
        EXPECT_EQ(read->info().status(), ConnectionStatus::initialized()) << "read enabled";
        EXPECT_EQ(read->info().connection(), read);
        EXPECT_EQ(type->encode(*read).dump(), stored.dump());

        // Keys other than the form's are ignored when read, so not written back.
        Json newer = stored;
        newer["memberOfALaterVersion"] = Json::parse(R"({"kept": [1, null]})");
        const auto fromNewer = type->decode(newer);
        ASSERT_TRUE(fromNewer);
        EXPECT_EQ(type->encode(*fromNewer).dump(), stored.dump());

        // Every family refuses an id that is not a UUID.
        Json badId = stored;
        badId["id"] = "desk";
        EXPECT_THROW(type->decode(badId), StoredValueError);
    }
}

// A kind no family of this build reads is kept as it was stored, members
// this build does not know and all.
TEST(KindConformance, AConnectionOfAKindNoFamilyReadsIsKeptAsStored) {
    const Json stored = Json::parse(R"({"id": "6F1C1D2E-3A4B-4C5D-8E6F-708192A3B4C5", "name": "Desk", "enabled": true,
        "interface": "kx0", "hostname": "192.0.2.44", "port": 70000, "memberOfALaterVersion": {"kept": [1, null]}})");
    for (const auto kind : allConnectionKinds()) {
        if (ConnectionTypeRegistry::type(kind)) continue;
        SCOPED_TRACE(name(kind));
        PortableSettings document;
        document.setConnections({{StoredConnection::decode(kind, stored)}});
        const Json written = document.encode();
        int lists = 0;
        for (const auto& [key, value] : written.items())
            if (value.is_array() && value.size() == 1 && value.at(0) == stored) ++lists;
        EXPECT_EQ(lists, 1) << "the kind's own list holds the object as stored";
        EXPECT_EQ(savedAndOpened(document)->encode().dump(), written.dump());
    }
}

TEST(KindConformance, ADuplicateIsANewDisabledConnectionWithTheSameName) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto source = editedConnection(kind);
        const auto copy = ConnectionTypeRegistry::duplicate(*source);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->kind(), kind);
        EXPECT_NE(copy->id(), source->id());
        EXPECT_NE(copy->info().runningId(), source->info().runningId());
        EXPECT_EQ(copy->info().name(), source->info().name());
        EXPECT_FALSE(copy->enabled()) << "a copy always starts switched off";
        EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
        EXPECT_EQ(copy->interface(), source->interface());
        EXPECT_EQ(copy->hostname(), source->hostname());
        EXPECT_EQ(copy->info().connection(), copy);
        EXPECT_TRUE(source->enabled()) << "the source is left alone";

        // Apart from the identity and the switch, the stored forms agree.
        if (const auto type = ConnectionTypeRegistry::type(kind); type->encode) {
            Json a = type->encode(*source);
            Json b = type->encode(*copy);
            for (auto* form : {&a, &b}) {
                form->erase("id");
                form->erase("enabled");
                form->erase("cuePhotoCueListTriggers"); // fresh identities by design
            }
            EXPECT_EQ(b.dump(), a.dump());
        }

        // Of a connection of the kind but not of the family's class, nothing.
        const test::ForeignConnection foreign(kind);
        EXPECT_FALSE(ConnectionTypeRegistry::duplicate(foreign));
    }
}

TEST(KindConformance, EveryConnectionSignalsAChangedSettingAndNotAnEqualOne) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto connection = ConnectionTypeRegistry::make(kind);
        int changes = 0;
        QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&changes] { ++changes; });
        connection->setHostname(connection->hostname());
        connection->setEnabled(connection->enabled());
        EXPECT_EQ(changes, 0);
        connection->setEnabled(!connection->enabled());
        EXPECT_EQ(changes, 1);
        connection->setInterface(QStringLiteral("kx9"));
        EXPECT_EQ(changes, 2);
        // A rename through the status record is an edit too.
        connection->info().setName(QStringLiteral("Renamed"));
        EXPECT_EQ(changes, 3);
        connection->interactionDebouncer().cancel();
    }
}

// A widget of the kind made through the registry, as the add-widget menu does.
std::shared_ptr<Widget> newWidget(const WidgetKindEntry& entry, bool enabled = true) {
    return entry.makeNew(enabled, QPointF(40, 30), QSizeF(320, 90), WidgetAlignment::topLeading, true);
}

// The stored values a kind's editor can give its described keys: each choice
// of a picker (a text drawn from the kind's own set reads back only as one
// of them), by key.
std::map<std::string, std::vector<Json>> editorValues(const WidgetKindEntry& entry) {
    std::map<std::string, std::vector<Json>> out;
    if (!entry.description) return out;
    for (const auto& field : entry.description->formFields) {
        if (field.form.control != FieldControl::choice) continue;
        for (const auto& choice : field.form.choices()) {
            const auto widget = newWidget(entry);
            field.edit(*widget, FieldValue(choice.value));
            const Json stored = widget->encode();
            if (stored.contains(field.key)) out[field.key].push_back(stored.at(field.key));
        }
    }
    return out;
}

TEST(KindConformance, EveryWidgetHasThePartsItsKindNames) {
    const auto& registry = WidgetKindRegistry::shared();
    for (const auto kind : registry.registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto* entry = registry.entry(kind);
        ASSERT_TRUE(entry);
        const auto widget = newWidget(*entry);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->kind(), kind);
        EXPECT_EQ(widget->connection() != nullptr, hasConnectionPart(kind));
        EXPECT_EQ(widget->alignable() != nullptr, hasAlignablePart(kind));
        EXPECT_EQ(widget->customStyle() != nullptr, hasCustomStylePart(kind));
        EXPECT_EQ(widget->textFormat() != nullptr, hasTextFormat(kind));
        EXPECT_EQ(widget->textColor() != nullptr, hasTextColor(kind));
        EXPECT_EQ(entry->components != nullptr, hasCustomStylePart(kind));
    }
}

TEST(KindConformance, EveryWidgetKindRoundTripsByteForByteAndIgnoresMembersItDoesNotRead) {
    const auto& registry = WidgetKindRegistry::shared();
    for (const auto kind : registry.registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto widget = newWidget(*registry.entry(kind), false);
        const Json stored = widget->encode();
        const auto read = registry.decode(kind, stored, {}, std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind(), kind);
        EXPECT_EQ(read->id(), widget->id());
        EXPECT_NE(read->runningId(), widget->runningId());
        EXPECT_EQ(read->encode().dump(), stored.dump());

        Json newer = stored;
        newer["memberOfALaterVersion"] = Json::parse(R"({"kept": [1, null]})");
        const auto fromNewer = registry.decode(kind, newer, {}, std::nullopt);
        ASSERT_TRUE(fromNewer);
        EXPECT_EQ(fromNewer->encode().dump(), stored.dump());
    }
}

TEST(KindConformance, EveryWidgetKindRoundTripsInsideAComposition) {
    auto document = PortableSettings::makeDefault();
    auto& composition = *document->compositions().front();
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds()) {
        SCOPED_TRACE(name(kind));
        ASSERT_TRUE(composition.addWidget(kind));
    }
    const Json written = document->encode();
    EXPECT_EQ(PortableSettings::decode(written)->encode().dump(), written.dump());
}

// Every stored key of every widget kind, off its default, through a saved
// show: a key the kind writes but does not read, or reads but loses inside
// the document, shows here.
TEST(KindConformance, EveryWidgetStoredKeySurvivesASavedShow) {
    auto document = PortableSettings::makeDefault();
    // Connections are added only to a document an application runs.
    NetworkModel network;
    document->setNetworkModel(&network);
    auto& composition = *document->compositions().front();
    const auto& registry = WidgetKindRegistry::shared();
    std::vector<std::shared_ptr<Widget>> widgets;
    std::vector<Json> expected;
    for (const auto kind : registry.registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const Json initial = newWidget(*registry.entry(kind))->encode();
        std::shared_ptr<Widget> last;
        const auto takes = [&](const Json& candidate) {
            try {
                last = registry.decode(kind, candidate, {}, std::nullopt);
            } catch (const StoredValueError&) {
                return false;
            }
            return last && last->encode() == candidate;
        };
        Json set = moved(initial, takes);
        for (const auto& [key, values] : editorValues(*registry.entry(kind))) {
            if (!set.contains(key) || set.at(key) != initial.at(key)) continue;
            for (const auto& value : values) {
                Json trial = set;
                trial[key] = value;
                if (value != initial.at(key) && takes(trial)) {
                    set = std::move(trial);
                    break;
                }
            }
        }
        Json bound = set;
        // The document unbinds a widget from a connection it does not hold:
        // bound to one of its kind instead.
        if (const auto connectionKind = kestrin::connectionKind(kind); connectionKind && bound.contains("connectionId")) {
            const auto connection = document->addConnection(*connectionKind);
            ASSERT_TRUE(connection);
            bound["connectionId"] = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
        }
        for (const auto& [key, value] : initial.items()) {
            EXPECT_NE(bound.at(key), value) << '"' << key << "\" stays at its default: no other value reads back as written";
        }
        const auto widget = registry.decode(kind, bound, {}, std::nullopt);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->encode().dump(), bound.dump());
        widgets.push_back(widget);
        expected.push_back(bound);
    }
    composition.setWidgets(widgets);
    const auto read = savedAndOpened(*document);
    const auto& readWidgets = read->compositions().front()->widgets();
    ASSERT_EQ(readWidgets.size(), widgets.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(name(widgets[i]->kind()));
        const Json after = readWidgets[i]->encode();
        for (const auto& [key, value] : expected[i].items()) {
            EXPECT_EQ(after.contains(key) ? after.at(key) : Json(), value)
                << '"' << key << "\" was saved as " << value.dump() << " and read back otherwise";
        }
        EXPECT_EQ(after.dump(), expected[i].dump());
    }
}

// A value a field's control can take that differs from shown.
FieldValue otherValue(const WidgetFormField& field, const FieldValue& shown) {
    switch (field.form.control) {
    case FieldControl::toggle: return !std::get<bool>(shown);
    case FieldControl::port:
    case FieldControl::number: {
        const auto now = std::get<std::int64_t>(shown);
        return now == field.form.maximum ? field.form.minimum : std::min(now + 1, field.form.maximum);
    }
    case FieldControl::choice:
        for (const auto& choice : field.form.choices()) {
            if (FieldValue(choice.value) != shown) return choice.value;
        }
        return shown;
    case FieldControl::text: return std::get<QString>(shown) + QStringLiteral("7, 9");
    }
    return shown;
}

// Every value an editor draws for a widget kind is one of the kind's stored
// keys, and an edit through its row's setter changes that key and reads
// back: a row bound to the wrong setter, or to a value the kind does not
// store, fails here.
TEST(KindConformance, EveryWidgetFormFieldEditsAStoredKey) {
    const auto& registry = WidgetKindRegistry::shared();
    for (const auto kind : registry.registeredKinds()) {
        const auto* entry = registry.entry(kind);
        if (!entry->description) continue;
        for (const auto& field : entry->description->formFields) {
            SCOPED_TRACE(std::string(name(kind)) + " " + field.key);
            const auto& keys = entry->description->storedKeys;
            EXPECT_NE(std::find(keys.begin(), keys.end(), field.key), keys.end());
            const auto widget = newWidget(*entry);
            const auto shown = field.value(*widget);
            ASSERT_TRUE(shown);
            const FieldValue edited = otherValue(field, *shown);
            ASSERT_NE(edited, *shown) << "the control offers a second value";
            const Json before = widget->encode();
            field.edit(*widget, edited);
            const Json after = widget->encode();
            EXPECT_NE(after.at(field.key), before.at(field.key));
            const auto read = registry.decode(kind, after, {}, std::nullopt);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->encode().at(field.key), after.at(field.key));
        }
    }
}

TEST(KindConformance, AWidgetDuplicateIsANewWidgetWithTheGivenSwitch) {
    const auto& registry = WidgetKindRegistry::shared();
    for (const auto kind : registry.registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto* entry = registry.entry(kind);
        const auto source = newWidget(*entry);
        for (const bool enabled : {false, true}) {
            const auto copy = entry->duplicate(*source, enabled, std::nullopt);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->kind(), kind);
            EXPECT_NE(copy->id(), source->id());
            EXPECT_NE(copy->runningId(), source->runningId());
            EXPECT_EQ(copy->name(), source->name());
            EXPECT_EQ(copy->enabled(), enabled);
            EXPECT_TRUE(copy->common().editable());
            // Without a scale the copy has the source's size at the origin.
            EXPECT_EQ(copy->placement().size(), source->placement().size());
            EXPECT_EQ(copy->placement().location(), QPointF(0, 0));
            if (source->connection()) {
                EXPECT_EQ(copy->connectionId(), source->connectionId());
            }
        }
        const auto scaled = entry->duplicate(*source, true, QSizeF(2, 0.5));
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->placement().location(), QPointF(80, 15));
        EXPECT_EQ(scaled->placement().size(), QSizeF(640, 45));
    }
}

} // namespace
} // namespace kestrin
