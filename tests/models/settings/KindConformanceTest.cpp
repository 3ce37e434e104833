// What every registered connection kind and widget kind must do, whatever
// its family: its stored form survives a round trip byte for byte, a
// duplicate is a new object under the common rules, members it does not
// read are treated as its form says, and a widget has exactly the parts its
// kind's capabilities name. The kinds come from the registries, so a new
// family is checked by registering.
#include "models/settings/PortableSettings.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "support/FakeConnection.h"

#include <gtest/gtest.h>

#include <string>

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

// Through the document, as a show is saved and opened: a family with a form
// of its own writes it, the others are kept as read. Either way the bytes
// written again are the bytes read.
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

TEST(KindConformance, AFamilyFormRoundTripsAndIgnoresMembersItDoesNotRead) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        const auto type = ConnectionTypeRegistry::type(kind);
        ASSERT_TRUE(type);
        if (!type->decode) continue; // kept as read: the next test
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

TEST(KindConformance, AConnectionKeptAsReadKeepsMembersItDoesNotRead) {
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        SCOPED_TRACE(name(kind));
        if (ConnectionTypeRegistry::type(kind)->decode) continue;
        PortableSettings document;
        document.setConnections({{editedConnection(kind)}});
        Json written = document.encode();
        // The list of the kind is the one holding the connection.
        int lists = 0;
        for (auto& [key, value] : written.items()) {
            if (value.is_array() && value.size() == 1 && value.at(0).is_object() && value.at(0).contains("hostname")) {
                value.at(0)["memberOfALaterVersion"] = Json::parse(R"({"kept": [1, null]})");
                ++lists;
            }
        }
        ASSERT_EQ(lists, 1);
        const auto read = PortableSettings::decode(written);
        EXPECT_EQ(read->encode().dump(), written.dump());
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
