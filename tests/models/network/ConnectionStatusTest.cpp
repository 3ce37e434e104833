#include "models/network/ConnectionStatus.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using S = ConnectionStatus;

TEST(ConnectionStatus, EqualityComparesCaseAndEveryValue) {
    struct Case {
        S a;
        S b;
        bool equal;
    };
    const Case cases[] = {
        {S::disconnected(), S::disconnected(), true},
        {S::disconnected("x", true), S::disconnected("x", true), true},
        {S::disconnected("x", true), S::disconnected("x", false), false},
        {S::disconnected("x"), S::disconnected("y"), false},
        {S::disconnected("x"), S::disconnected(), false},
        {S::disconnected(QString()), S::disconnected(), false}, // present but empty is not absent
        {S::connectedErrors(), S::connectedErrors(), true},
        {S::connectedErrors("x"), S::connectedErrors("x"), true},
        {S::connectedErrors("x"), S::connectedErrors(), false},
        {S::disconnected("x"), S::connectedErrors("x"), false},
        {S::listening(), S::listening(), true},
        {S::listening(), S::connected(), false},
        {S::initialized(), S::disabled(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << plainText(c.a) << " vs " << plainText(c.b);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(ConnectionStatus, LabelsGiveTitleKeyAndDetail) {
    struct Case {
        S status;
        const char* titleKey;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {S::disconnected(), "CONNECTION_COMMON_STATUS_DISCONNECTED_LABEL", std::nullopt},
        {S::disconnected("refused", true), "CONNECTION_COMMON_STATUS_DISCONNECTED_LABEL", QString("refused")},
        {S::disconnected("secret detail", false), "CONNECTION_COMMON_STATUS_DISCONNECTED_LABEL",
         localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL")},
        {S::connectedErrors("bad cue"), "CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_LABEL", QString("bad cue")},
        {S::connectedErrors(), "CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_LABEL",
         localized("CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_ERROR_LABEL")},
        {S::initialized(), "CONNECTION_COMMON_STATUS_INITIALIZED_LABEL", std::nullopt},
        {S::disabled(), "CONNECTION_COMMON_STATUS_DISABLED_LABEL", std::nullopt},
        {S::listening(), "CONNECTION_COMMON_STATUS_LISTENING_LABEL", std::nullopt},
        {S::connected(), "CONNECTION_COMMON_STATUS_CONNECTED_LABEL", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plainText(c.status));
        const auto label = c.status.label();
        EXPECT_EQ(label.title.key, c.titleKey);
        EXPECT_FALSE(label.title.resolvedEnglish().isEmpty());
        EXPECT_EQ(label.detail, c.detail);
    }
    // The generic details are real texts, not their keys.
    EXPECT_NE(localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL"),
              "CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL");
    EXPECT_NE(localized("CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_ERROR_LABEL"),
              "CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_ERROR_LABEL");
}

TEST(ConnectionStatus, ControlLinkLabelsFoldTheStates) {
    const std::pair<std::optional<S>, const char*> cases[] = {
        {std::nullopt, "CONNECTION_COMMON_CONTROL_STATUS_UNKNOWN_LABEL"},
        {S::disconnected("x", false), "CONNECTION_COMMON_CONTROL_STATUS_DISCONNECTED_LABEL"},
        {S::connectedErrors(), "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_ERRORS_LABEL"},
        {S::initialized(), "CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL"},
        {S::disabled(), "CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL"},
        {S::listening(), "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_LABEL"},
        {S::connected(), "CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_LABEL"},
    };
    for (const auto& [status, key] : cases) {
        EXPECT_EQ(controlStatusLabel(status).key, key);
        EXPECT_FALSE(controlStatusLabel(status).resolvedEnglish().isEmpty()) << key;
    }
}

TEST(ConnectionStatus, PlainTextIsTheLogForm) {
    const std::pair<S, std::string> cases[] = {
        {S::disconnected(), "disconnected(nil)"},
        {S::disconnected("Connection refused"), "disconnected(Optional(\"Connection refused\"))"},
        {S::disconnected("say \"hi\"\n"), "disconnected(Optional(\"say \\\"hi\\\"\\n\"))"},
        {S::connectedErrors(), "connectedErrors(nil)"},
        {S::connectedErrors("x"), "connectedErrors(Optional(\"x\"))"},
        {S::initialized(), "initialized"},
        {S::disabled(), "disabled"},
        {S::listening(), "listening"},
        {S::connected(), "connected"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(plainText(status), text);
}

} // namespace
} // namespace kestrin
