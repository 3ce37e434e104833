// A widget kind or connection type taken out of its registry for one test,
// and put back as it was afterwards: what a document does with a kind this
// build has no family for, now that every kind has one.
#pragma once

#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <optional>

namespace kestrin::test {

class WithdrawnWidgetKind {
public:
    explicit WithdrawnWidgetKind(WidgetKind kind) : kind_(kind) {
        if (const auto* entry = WidgetKindRegistry::shared().entry(kind)) saved_ = *entry;
        WidgetKindRegistry::shared().restore(kind, std::nullopt);
    }
    ~WithdrawnWidgetKind() { WidgetKindRegistry::shared().restore(kind_, std::move(saved_)); }
    WithdrawnWidgetKind(const WithdrawnWidgetKind&) = delete;
    WithdrawnWidgetKind& operator=(const WithdrawnWidgetKind&) = delete;

private:
    WidgetKind kind_;
    std::optional<WidgetKindEntry> saved_;
};

class WithdrawnConnectionType {
public:
    explicit WithdrawnConnectionType(ConnectionKind kind) : kind_(kind), saved_(ConnectionTypeRegistry::type(kind)) {
        ConnectionTypeRegistry::restore(kind, std::nullopt);
    }
    ~WithdrawnConnectionType() { ConnectionTypeRegistry::restore(kind_, std::move(saved_)); }
    WithdrawnConnectionType(const WithdrawnConnectionType&) = delete;
    WithdrawnConnectionType& operator=(const WithdrawnConnectionType&) = delete;

private:
    ConnectionKind kind_;
    std::optional<ConnectionType> saved_;
};

} // namespace kestrin::test
