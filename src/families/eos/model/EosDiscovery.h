#pragma once

#include "models/network/FoundDevice.h"
#include "families/eos/model/EosConnection.h"
#include "models/network/osc/OSCPacket.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// The consoles' own discovery exchange over UDP, with no I/O: the request,
// the checked reply, and the list of consoles heard recently. The service
// that owns the sockets keeps one list on the main thread.
namespace EosDiscovery {

inline constexpr std::uint16_t requestPort = 3034;
inline constexpr std::uint16_t replyPort = 4035;
inline constexpr const char* requestAddress = "/etc/discovery/request";
inline constexpr const char* replyAddress = "/etc/discovery/reply";
// A console unheard for this long leaves the list.
inline constexpr std::chrono::seconds staleAfter{11};
// Replies come from any host: their texts are bounded before they are kept or shown.
inline constexpr qsizetype maxTextLength = 128;
// A real reply is a few dozen bytes; anything larger is not read at all.
inline constexpr std::size_t maxReplySize = 2048;
// Replies from many hosts (or forged senders) never grow the list past this.
inline constexpr std::size_t maxConsoles = 64;

// "/etc/discovery/request" with the reply port and our name.
OSCMessage request(std::uint16_t replyPort = EosDiscovery::replyPort);

struct Reply {
    QString name;
    QString version; // empty when the reply carries none
};
// None for a bundle, another address, fewer than two arguments or a second
// argument that is not a string.
std::optional<Reply> parseReply(const OSCPacket& packet);

// tcpThirdParty from version 3.1.0 on; an empty or unreadable version gives tcpRfrEmulation.
EosConnection::Method methodForVersion(const QString& version);

// Whether this heartbeat sends a request: never while recording; every
// heartbeat while the display is active, else one in twelve (sequence 0).
bool shouldDiscover(bool recording, bool activeDisplay, int sequence);
// 0, 1 … 11, 0 …
int nextSequence(int sequence);

struct Console : FoundDevice {
    Console() = default;
    Console(QUuid id, QString interface, QString name, QString host, QString version, QDateTime lastOnline)
        : id(id), interface(std::move(interface)), name(std::move(name)), host(std::move(host)),
          version(std::move(version)), lastOnline(std::move(lastOnline)) {}
    ConnectionKind connectionKind() const override { return ConnectionKind::eos; }

    QUuid id;
    QString interface;
    QString name;
    QString host;
    QString version;
    QDateTime lastOnline;
};

// The consoles heard recently, in the order first heard; one entry per
// (interface, host).
class ConsoleList {
public:
    // A reply arrived: refreshes the console of that interface and host, or adds one. True when added.
    bool record(const QString& interface, const QString& host, const Reply& reply, const QDateTime& now);
    // Drops the consoles silent for staleAfter or longer. True when any went.
    bool dropStale(const QDateTime& now);
    // The console of that interface and host, if listed.
    const Console* find(const QString& interface, const QString& host) const;
    const std::vector<Console>& consoles() const { return consoles_; }

private:
    std::vector<Console> consoles_;
};

} // namespace EosDiscovery

// A new, enabled connection for a found console: its name, interface, host
// and the method its version calls for; everything else as a new connection.
std::shared_ptr<EosConnection> makeEosConnection(const EosDiscovery::Console& console);

} // namespace kestrin
