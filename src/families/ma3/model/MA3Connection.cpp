/*
 * Registers the grandMA3 connection and its handler under one kind and describes the connection's
 * stored and edited fields. The table in fields() ties each stored key to its member and, where
 * the editor shows it, to a form, a getter and a setter. Editor changes therefore pass through the
 * same setters as changes made in code. The method stands apart: it is written but has no editor
 * row and is not read back.
 */
#include "families/ma3/model/MA3Connection.h"

#include "families/ma3/model/MA3ConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

// Instantiates the base's members here, where ConnectionFields is a complete type; the header only
// declares it.
template class DescribedConnection<MA3Connection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::ma3, MA3Connection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::ma3, MA3ConnectionHandler::descriptor());
} // namespace

MA3Connection::MA3Connection() : DescribedConnection(localized("CONNECTION_MA3_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

// Takes the common port form and narrows its bounds. They bind the editor only: setPort() and the
// stored field do not check them.
FieldForm MA3Connection::portForm() {
    auto form = fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER");
    form.minimum = minimumEditedPort;
    form.maximum = maximumEditedPort;
    return form;
}

FieldForm MA3Connection::versionForm() {
    return fieldforms::choice("CONNECTION_MA3_VERSION_LABEL", [] {
        std::vector<FieldChoice> out;
        // Each option carries the enumerator's number, which the setter in fields() turns back
        // into a version.
        for (const auto v : allMA3Versions()) out.push_back({static_cast<std::int64_t>(v), label(v)});
        return out;
    });
}

FieldForm MA3Connection::prefixForm() {
    return fieldforms::text("CONNECTION_MA3_PREFIX_LABEL", "CONNECTION_MA3_PREFIX_PLACEHOLDER");
}

void MA3Connection::setMethod(Method method) { assign(method_, method); }
void MA3Connection::setPort(std::int64_t port) { assign(port_, port); }
void MA3Connection::setVersion(MA3Version version) { assign(version_, version); }
void MA3Connection::setPrefix(const QString& prefix) { assign(prefix_, prefix); }

const ConnectionFields<MA3Connection>& MA3Connection::fields() {
    namespace codecs = fieldcodecs;
    using C = MA3Connection;
    // Built once, on the first call. Since the method is not read, whenRead puts it back to UDP
    // and whenCopied carries it over by hand: a TCP connection stays TCP when copied but becomes
    // UDP after being stored and read.
    static const ConnectionFields<C> description = [] {
        const auto version = codecs::rawEnum<MA3Version>(
            [](std::int64_t raw) -> std::optional<MA3Version> {
                // A stored number that names no version reads as v250_X, so it does not make the
                // connection unreadable.
                return ma3VersionFromRaw(raw).value_or(MA3Version::v250_X);
            },
            "is no grandMA3 version");
        return ConnectionFields<C>{
            // For older readers; a stored connection always listens on UDP.
            writtenOnlyField<C>("method",
                                [](const C& c) { return stored::Json(static_cast<std::int64_t>(c.method_)); }),
            requiredField<C, std::int64_t>("port", &C::port_, codecs::integer())
                .shownAs<std::int64_t>(portForm(), &C::port, &C::setPort)
                .listeningWhen([](const C& c) { return c.method() != Method::tcp; }),
            requiredField("version", &C::version_, version)
                .shownAs<std::int64_t>(
                    versionForm(), [](const C& c) { return static_cast<std::int64_t>(c.version()); },
                    [](C& c, std::int64_t raw) {
                        // Here an unknown number is ignored and the version stays as it was,
                        // unlike the fallback used when reading.
                        if (const auto v = ma3VersionFromRaw(raw)) c.setVersion(*v);
                    }),
            requiredField("prefix", &C::prefix_, codecs::text()).shownAs<QString>(prefixForm(), &C::prefix, &C::setPrefix),
        }
            .whenRead([](C& c) { c.method_ = Method::udp; })
            .whenCopied([](C& copy, const C& source) { copy.method_ = source.method_; });
    }();
    return description;
}

std::shared_ptr<MA3Connection> makeMA3Connection() { return MA3Connection::make(); }

} // namespace kestrin
