#pragma once

#include "families/ma3/model/MA3Messages.h"
#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/FieldForm.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// One grandMA3 console sending OSC about its sequences and masters: it
// sends to our UDP port, or (not offered in the editor) we connect to its
// host over TCP. The prefix is kept as typed; it is validated wherever it
// is used. Main thread, as every connection.
class MA3Connection : public DescribedConnection<MA3Connection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "ma3Connections";
    enum class Method { udp = 1, tcp = 2 };

    static constexpr const char* defaultHostname = "10.0.0.0";
    static constexpr std::int64_t defaultPort = 8000;
    static constexpr std::int64_t minimumEditedPort = 1024;
    static constexpr std::int64_t maximumEditedPort = 65535;

    MA3Connection();
    ConnectionKind kind() const override { return ConnectionKind::ma3; }

    // The port row's form: whole numbers from 1024 to 65535.
    static FieldForm portForm();
    // The version picker's form, its options by their console numbering.
    static FieldForm versionForm();
    static FieldForm prefixForm();

    // Each setter stores a changed value and hands the edit to the document.
    // The port is kept as set; the handler refuses one no socket takes.
    Method method() const { return method_; }
    void setMethod(Method method);
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    MA3Version version() const { return version_; }
    void setVersion(MA3Version version);
    QString prefix() const { return prefix_; }
    void setPrefix(const QString& prefix);

    // "id", "name", "enabled", "interface", "hostname", "method" (written,
    // never read: a stored connection always listens on UDP), "port",
    // "version" (1, 2, any other integer the newest line) and "prefix".
    static const ConnectionFields<MA3Connection>& fields();

private:
    Method method_ = Method::udp;
    std::int64_t port_ = defaultPort;
    MA3Version version_ = MA3Version::v250_X;
    QString prefix_;
};

std::shared_ptr<MA3Connection> makeMA3Connection();

} // namespace kestrin
