#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors that shared network code and the connection editors use:
// connection events, common editor rows and port errors. A family keeps its
// own texts at home (families/<family>/model/<Family>Texts.h); English texts
// in resources/localizable/network.json.
// clang-format off
#define KESTRIN_NETWORK_TEXTS(X) \
    X(TEXT,      connectionCommonConditionAvailable,                 "CONNECTION_COMMON_CONDITION_AVAILABLE") \
    X(TEXT,      eventMessageConnectionConnected,                    "EVENT_MESSAGE_CONNECTION_CONNECTED") \
    X(TEXT,      eventMessageConnectionDisconnected,                 "EVENT_MESSAGE_CONNECTION_DISCONNECTED") \
    X(TEXT,      connectionCommonMulticastJoinSuccessHelp,           "CONNECTION_COMMON_MULTICAST_JOIN_SUCCESS_HELP") \
    X(TEXT,      connectionCommonMulticastJoinFailedHelp,            "CONNECTION_COMMON_MULTICAST_JOIN_FAILED_HELP") \
    X(TEXT,      connectionCommonNetworkInterfaceAddressLabel,       "CONNECTION_COMMON_NETWORK_INTERFACE_ADDRESS_LABEL") \
    X(TEXT,      connectionCommonNetworkInterfaceBroadcastLabel,     "CONNECTION_COMMON_NETWORK_INTERFACE_BROADCAST_LABEL") \
    X(TEXT_TEXT, eventMessageConnectionDisconnectedError,            "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") \
    X(TEXT_TEXT, eventMessageConnectionClientConnected,              "EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionClientDisconnected,           "EVENT_MESSAGE_CONNECTION_CLIENT_DISCONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionConnectedErrors,              "EVENT_MESSAGE_CONNECTION_CONNECTED_ERRORS") \
    X(INT,       connectionCommonPortOutOfRangeError,                "CONNECTION_COMMON_PORT_OUT_OF_RANGE_ERROR") \
    X(INT,       connectionCommonListDuplicateSomeButtonHelp,        "CONNECTION_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       connectionCommonListSelectedCountInfo,              "CONNECTION_COMMON_LIST_SELECTED_COUNT_INFO") \
    X(INT,       connectionCommonListDeleteSomeButtonHelp,           "CONNECTION_COMMON_LIST_DELETE_SOME_BUTTON_HELP")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_NETWORK_TEXTS)

// A TCP server's connections from one client in the last second beyond those
// told one by one: the connection's name, the client's address, the count.
inline LocalizedStringResource eventMessageConnectionClientConnectionsCoalesced(const QString& name,
                                                                                const QString& client,
                                                                                std::int64_t count) {
    return {"EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTIONS_COALESCED", QStringLiteral("%@%@%lld"), {name, client, count}};
}
// The same for the clients beyond the ones counted by address.
inline LocalizedStringResource eventMessageConnectionOtherClientsConnectionsCoalesced(const QString& name,
                                                                                      std::int64_t count) {
    return build("EVENT_MESSAGE_CONNECTION_OTHER_CLIENTS_CONNECTIONS_COALESCED", name, count);
}
} // namespace kestrin::Texts
