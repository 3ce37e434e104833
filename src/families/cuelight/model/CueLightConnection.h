#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/osc/OSCBundleCapable.h"
#include "models/network/transport/OSCStreamFraming.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// One light of a cue-light connection as the operator typed it ("1/1"):
// for sACN a universe and a slot, for OSC the two parts after the root.
// Equal by the typed text alone.
struct CueLightConnectionAddress {
    using Components = std::pair<std::uint16_t, std::int64_t>;

    CueLightConnectionAddress() = default;
    // A fresh id, the text and its parsed numbers.
    explicit CueLightConnectionAddress(QString value);

    // Exactly two pieces split at "/" (empty pieces kept), the first a
    // decimal that fits 16 bits unsigned, the second 64 bits signed; an
    // optional sign, digits only, no spaces. None otherwise.
    static std::optional<Components> parseComponents(const QString& text);
    // Sets the text and parses it again.
    void setValue(QString value);

    // The suggested text of the light after this one, for a method.
    enum class MethodKind { sACN, osc };
    QString nextValue(MethodKind method) const;

    QUuid id = QUuid::createUuid();
    QString value;
    std::optional<Components> components;

    friend bool operator==(const CueLightConnectionAddress& a, const CueLightConnectionAddress& b) {
        return a.value == b.value;
    }
};

// The settings of one cue-light input: how the lights' levels arrive (sACN
// universes, or OSC under "/kestrin/cuelight/" over a TCP client, a TCP
// server or a UDP server), from where, and the ordered list of lights;
// a light's index is its place in that list. Main thread, as every
// connection; universesReady is written by the handler.
class CueLightConnection : public DescribedConnection<CueLightConnection, Connection>, public OSCBundleCapable {
    Q_OBJECT
public:
    static constexpr const char* storedName = "cueLightConnections";
    enum class Method { sACN = 1, oscTcpClient = 2, oscTcpServer = 3, oscUdp = 4 };
    static constexpr std::int64_t defaultPort = 5005;
    static constexpr const char* defaultHostname = "10.0.0.2";
    static constexpr std::uint16_t minimumUniverse = 1;
    static constexpr std::uint16_t maximumUniverse = 63999;
    static constexpr std::int64_t maximumSlot = 512;

    CueLightConnection();
    ConnectionKind kind() const override { return ConnectionKind::cueLight; }

    static const std::vector<Method>& allMethods();
    static QString label(Method method);
    static bool isOSC(Method method) { return method != Method::sACN; }

    Method method() const { return method_; }
    // A TCP method also frames the stream with SLIP.
    void setMethod(Method method);
    OSCStreamFraming streamFraming() const { return streamFraming_; }
    void setStreamFraming(OSCStreamFraming framing);
    // Stored at full width; a transport refuses what 16 bits cannot hold.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    const std::vector<CueLightConnectionAddress>& addresses() const { return addresses_; }
    // Compared text by text: the same texts under new ids change nothing.
    void setAddresses(std::vector<CueLightConnectionAddress> addresses);
    bool ignoreBundleTimeTags() const override { return ignoreBundleTimeTags_; }
    void setIgnoreBundleTimeTags(bool ignore) override;
    const std::set<std::uint16_t>& universesReady() const { return universesReady_; }
    // The handler's; no settings change.
    void setUniversesReady(std::set<std::uint16_t> universes);

    QString interfaceLabel() const;
    // As long as addresses: each address usable for the method, else none.
    std::vector<std::optional<CueLightConnectionAddress>> resolvedAddresses() const;

    // Appends the light after the last one ("1/1" on an empty list).
    void addAddress();
    // Removes every light with that id.
    void removeAddresses(const QUuid& id);

    // "id", "name", "enabled", "interface", "hostname", "method" (1 to 4),
    // "streamFraming" (0 length headers, 1 SLIP), "port", "addresses" (the
    // texts), "ignoreBundleTimeTags" (absent: true).
    static const ConnectionFields<CueLightConnection>& fields();

Q_SIGNALS:
    void addressesChanged();
    void universesReadyChanged();

private:
    Method method_ = Method::sACN;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::slip;
    std::int64_t port_ = defaultPort;
    std::vector<CueLightConnectionAddress> addresses_{CueLightConnectionAddress(QStringLiteral("1/1"))};
    std::set<std::uint16_t> universesReady_;
    bool ignoreBundleTimeTags_ = true;
};

std::shared_ptr<CueLightConnection> makeCueLightConnection();

} // namespace kestrin
