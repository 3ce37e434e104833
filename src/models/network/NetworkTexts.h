#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of connections: their events and common editors, and those
// of the families that have no home of their own yet (a family with a home
// keeps its texts there, e.g. families/eos/model/EosTexts.h); English texts
// in resources/localizable/network.json.
// clang-format off
#define KESTRIN_NETWORK_TEXTS(X) \
    X(TEXT,      connectionCommonConditionAvailable,                 "CONNECTION_COMMON_CONDITION_AVAILABLE") \
    X(TEXT,      eventMessageConnectionConnected,                    "EVENT_MESSAGE_CONNECTION_CONNECTED") \
    X(TEXT,      eventMessageConnectionDisconnected,                 "EVENT_MESSAGE_CONNECTION_DISCONNECTED") \
    X(TEXT,      connectionStsMethodAdvisoryAsciiLabel,              "CONNECTION_STS_METHOD_ADVISORY_ASCII_LABEL") \
    X(TEXT,      connectionCommonMulticastJoinSuccessHelp,           "CONNECTION_COMMON_MULTICAST_JOIN_SUCCESS_HELP") \
    X(TEXT,      connectionCommonMulticastJoinFailedHelp,            "CONNECTION_COMMON_MULTICAST_JOIN_FAILED_HELP") \
    X(TEXT,      connectionLtcAudioGateLabel,                        "CONNECTION_LTC_AUDIO_GATE_LABEL") \
    X(TEXT,      connectionMa3OscPrefixNoneInfo,                     "CONNECTION_MA3_OSC_PREFIX_NONE_INFO") \
    X(TEXT,      connectionQlabMinRecommendedVersionInfo,            "CONNECTION_QLAB_MIN_RECOMMENDED_VERSION_INFO") \
    X(TEXT,      connectionCommonNetworkInterfaceAddressLabel,       "CONNECTION_COMMON_NETWORK_INTERFACE_ADDRESS_LABEL") \
    X(TEXT,      connectionCommonNetworkInterfaceBroadcastLabel,     "CONNECTION_COMMON_NETWORK_INTERFACE_BROADCAST_LABEL") \
    X(TEXT_TEXT, eventMessageConnectionDisconnectedError,            "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") \
    X(TEXT_TEXT, eventMessageConnectionClientConnected,              "EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionClientDisconnected,           "EVENT_MESSAGE_CONNECTION_CLIENT_DISCONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionConnectedErrors,              "EVENT_MESSAGE_CONNECTION_CONNECTED_ERRORS") \
    X(TEXT_TEXT, connectionMa3OscPrefixValidInfo,                    "CONNECTION_MA3_OSC_PREFIX_VALID_INFO") \
    X(INT,       connectionCommonPortOutOfRangeError,                "CONNECTION_COMMON_PORT_OUT_OF_RANGE_ERROR") \
    X(INT,       connectionCommonListDeleteSomeAlertTitle,           "CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(TEXT_INT,  connectionCommonListDeleteSomeAlertMessage,        "CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       connectionCuelightLightAddressLabel,                "CONNECTION_CUELIGHT_LIGHT_ADDRESS_LABEL") \
    X(INT,       connectionCuelightLightAddressPlaceholder,          "CONNECTION_CUELIGHT_LIGHT_ADDRESS_PLACEHOLDER") \
    X(INT,       connectionLtcAudioChannelCountInfo,                 "CONNECTION_LTC_AUDIO_CHANNEL_COUNT_INFO") \
    X(INT,       connectionLtcAudioGateSliderMaxLabel,               "CONNECTION_LTC_AUDIO_GATE_SLIDER_MAX_LABEL") \
    X(INT,       connectionQlabDiscoveredButtonTitle,                "CONNECTION_QLAB_DISCOVERED_BUTTON_TITLE") \
    X(INT,       connectionCommonListDuplicateSomeButtonHelp,        "CONNECTION_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       connectionCommonListSelectedCountInfo,              "CONNECTION_COMMON_LIST_SELECTED_COUNT_INFO") \
    X(INT,       connectionCommonListDeleteSomeButtonHelp,           "CONNECTION_COMMON_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT_INT,   commonMscDeviceIdGroupLabel,                        "COMMON_MSC_DEVICE_ID_GROUP_LABEL") \
    X(INT_INT,   commonMscDeviceIdTextGroup,                         "COMMON_MSC_DEVICE_ID_TEXT_GROUP") \
    X(INT_INT,   connectionLtcAudioChannelOutOfRangeInfo,            "CONNECTION_LTC_AUDIO_CHANNEL_OUT_OF_RANGE_INFO") \
    X(TEXT_INT,  networkModelUDPPortInUseByConnectionError,          "NETWORK_MODEL_UDP_PORT_IN_USE_BY_CONNECTION_ERROR") \
    X(INT,       networkModelUDPPortInUseHereError,                  "NETWORK_MODEL_UDP_PORT_IN_USE_HERE_ERROR") \
    X(INT,       networkModelUDPPortInUseError,                      "NETWORK_MODEL_UDP_PORT_IN_USE_ERROR")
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
