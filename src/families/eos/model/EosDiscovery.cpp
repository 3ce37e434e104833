/*
 * Turns the datagrams of the console discovery exchange into connection settings without touching
 * a socket itself. A parsed reply is recorded in the list under the interface and host it came
 * from, and the entry's version text later decides which connection method is used. The heartbeat
 * helpers decide when a request is due, and the caller carries their sequence number from one beat
 * to the next. Time is always passed in, so refreshing and expiry depend on the caller's clock.
 */
#include "families/eos/model/EosDiscovery.h"

#include "foundation/DottedVersion.h"

#include <algorithm>

namespace kestrin {

namespace EosDiscovery {

namespace {

QString bounded(const std::string& text) {
    // At most 512 bytes are decoded. A UTF-16 unit takes no more than three bytes of UTF-8, so a
    // character split at byte 512 lies beyond unit 128 and is cut off below.
    QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(), 4 * maxTextLength)));
    if (value.size() > maxTextLength) value.truncate(maxTextLength);
    // A cut through a surrogate pair leaves half a character.
    if (!value.isEmpty() && value.back().isHighSurrogate()) value.chop(1);
    return value;
}

} // namespace

OSCMessage request(std::uint16_t replyPort) {
    return OSCMessage{requestAddress, {OSCArgument(std::int32_t(replyPort)), OSCArgument(std::string("Kestrin OSC Discovery"))}};
}

std::optional<Reply> parseReply(const OSCPacket& packet) {
    const auto* message = std::get_if<OSCMessage>(&packet.value);
    if (!message || message->address != replyAddress || message->arguments.size() < 2) return std::nullopt;
    const auto* name = std::get_if<std::string>(&message->arguments[1].value());
    if (!name) return std::nullopt;
    Reply reply;
    reply.name = bounded(*name);
    if (message->arguments.size() >= 4) {
        // A fourth argument that is not a string leaves the version empty and the reply still
        // counts.
        if (const auto* version = std::get_if<std::string>(&message->arguments[3].value())) reply.version = bounded(*version);
    }
    return reply;
}

EosConnection::Method methodForVersion(const QString& version) {
    if (version.isEmpty()) return EosConnection::Method::tcpRfrEmulation;
    // Read as a document's version is: "3.2.1.25" is 3.2.1.
    const auto parsed = DottedVersion::reading(version.toStdString());
    if (!parsed) return EosConnection::Method::tcpRfrEmulation;
    return *parsed >= DottedVersion{3, 1, 0} ? EosConnection::Method::tcpThirdParty : EosConnection::Method::tcpRfrEmulation;
}

bool shouldDiscover(bool recording, bool activeDisplay, int sequence) {
    // Recording wins even over an active display.
    if (recording) return false;
    return activeDisplay || sequence == 0;
}

// 11 and anything above it go back to 0, which makes a cycle of twelve beats.
int nextSequence(int sequence) { return sequence < 11 ? sequence + 1 : 0; }

bool ConsoleList::record(const QString& interface, const QString& host, const Reply& reply, const QDateTime& now) {
    for (auto& console : consoles_) {
        if (console.interface == interface && console.host == host) {
            // The id and the place in the list stay as they are, so a console that changes its
            // name or version remains the same entry.
            console.name = reply.name;
            console.version = reply.version;
            console.lastOnline = now;
            return false;
        }
    }
    consoles_.push_back(Console{QUuid::createUuid(), interface, reply.name, host, reply.version, now});
    return true;
}

// The pointer leads into the vector: a later record or dropStale may invalidate it, so don't keep
// it.
const Console* ConsoleList::find(const QString& interface, const QString& host) const {
    for (const auto& console : consoles_) {
        if (console.interface == interface && console.host == host) return &console;
    }
    return nullptr;
}

bool ConsoleList::dropStale(const QDateTime& now) {
    const auto before = consoles_.size();
    std::erase_if(consoles_, [&](const Console& console) {
        // Silence of exactly 11000 ms drops the console, 10999 ms keeps it.
        return console.lastOnline.msecsTo(now) >= std::chrono::milliseconds(staleAfter).count();
    });
    return consoles_.size() != before;
}

} // namespace EosDiscovery

std::shared_ptr<EosConnection> makeEosConnection(const EosDiscovery::Console& console) {
    auto connection = makeEosConnection();
    connection->info().setName(console.name);
    connection->info().setStatus(ConnectionStatus::initialized());
    connection->info().setControlStatus(ConnectionStatus::initialized());
    connection->setEnabled(true);
    connection->setInterface(console.interface);
    connection->setHostname(console.host);
    connection->setMethod(EosDiscovery::methodForVersion(console.version));
    return connection;
}

// Leaves the enabled flag and both statuses alone, unlike the making of a new connection above.
void EosConnection::apply(const EosDiscovery::Console& console) {
    // A changed name hands itself to the document, as every rename does.
    info().setName(console.name);
    setInterface(console.interface);
    setHostname(console.host);
    setMethod(EosDiscovery::methodForVersion(console.version));
}

} // namespace kestrin
