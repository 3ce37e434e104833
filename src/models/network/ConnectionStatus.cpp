/*
 * Creates the connection statuses that carry an error and turns a status into text in three forms.
 * label gives the user a localized label with an optional detail, controlStatusLabel gives a
 * shorter reading for a second link, and plainText gives an unlocalized debug form built from
 * caseName and the quoted error. The switches list the cases one by one, so a new case has to be
 * placed in each of them.
 */
#include "models/network/ConnectionStatus.h"

namespace kestrin {

// The error is kept even when showError is false; the flag affects what label displays, not what
// is stored.
ConnectionStatus ConnectionStatus::disconnected(std::optional<QString> error, bool showError) {
    return ConnectionStatus(Case::disconnected, std::move(error), showError);
}

ConnectionStatus ConnectionStatus::connectedErrors(std::optional<QString> error) {
    return ConnectionStatus(Case::connectedErrors, std::move(error));
}

ConnectionStatus::Label ConnectionStatus::label() const {
    using R = LocalizedStringResource;
    switch (case_) {
    case Case::disconnected: {
        Label label{R::plain("CONNECTION_COMMON_STATUS_DISCONNECTED_LABEL"), std::nullopt};
        // No error means no detail line. With an error, showError_ chooses between its own text
        // and a general localized sentence, so an error of "timeout" with the flag off shows the
        // general one.
        if (error_) {
            label.detail = showError_ ? *error_ : localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL");
        }
        return label;
    }
    // This case has a detail in any event: the error's text if there is one, otherwise a general
    // sentence. showError_ plays no part here.
    case Case::connectedErrors:
        return {R::plain("CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_LABEL"),
                error_ ? *error_ : localized("CONNECTION_COMMON_STATUS_CONNECTED_ERRORS_ERROR_LABEL")};
    case Case::initialized: return {R::plain("CONNECTION_COMMON_STATUS_INITIALIZED_LABEL"), std::nullopt};
    case Case::disabled: return {R::plain("CONNECTION_COMMON_STATUS_DISABLED_LABEL"), std::nullopt};
    case Case::listening: return {R::plain("CONNECTION_COMMON_STATUS_LISTENING_LABEL"), std::nullopt};
    case Case::connected: return {R::plain("CONNECTION_COMMON_STATUS_CONNECTED_LABEL"), std::nullopt};
    }
    // Reached when the value is outside the enumeration, which then reads as disconnected.
    return {R::plain("CONNECTION_COMMON_STATUS_DISCONNECTED_LABEL"), std::nullopt};
}

LocalizedStringResource controlStatusLabel(const std::optional<ConnectionStatus>& controlStatus) {
    using R = LocalizedStringResource;
    // No status at all reads as unknown, which is distinct from disconnected and disabled.
    if (!controlStatus) return R::plain("CONNECTION_COMMON_CONTROL_STATUS_UNKNOWN_LABEL");
    switch (controlStatus->statusCase()) {
    case ConnectionStatus::Case::disconnected: return R::plain("CONNECTION_COMMON_CONTROL_STATUS_DISCONNECTED_LABEL");
    case ConnectionStatus::Case::connectedErrors:
        return R::plain("CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_ERRORS_LABEL");
    // The six cases fold into four labels: initialized reads as disabled, and listening below
    // reads as connected. The error text is not part of this label.
    case ConnectionStatus::Case::initialized:
    case ConnectionStatus::Case::disabled: return R::plain("CONNECTION_COMMON_CONTROL_STATUS_DISABLED_LABEL");
    case ConnectionStatus::Case::listening:
    case ConnectionStatus::Case::connected: return R::plain("CONNECTION_COMMON_CONTROL_STATUS_CONNECTED_LABEL");
    }
    return R::plain("CONNECTION_COMMON_CONTROL_STATUS_UNKNOWN_LABEL");
}

// These names are fixed text and not localized; plainText begins with them.
std::string caseName(ConnectionStatus::Case c) {
    switch (c) {
    case ConnectionStatus::Case::disconnected: return "disconnected";
    case ConnectionStatus::Case::connectedErrors: return "connectedErrors";
    case ConnectionStatus::Case::initialized: return "initialized";
    case ConnectionStatus::Case::disabled: return "disabled";
    case ConnectionStatus::Case::listening: return "listening";
    case ConnectionStatus::Case::connected: return "connected";
    }
    return "disconnected";
}

namespace {

// A quoted text in debug form: quotes and backslashes escaped, line breaks
// and tabs written as escapes.
std::string quoted(const QString& text) {
    std::string out = "\"";
    // Walks the UTF-8 bytes. The escaped characters are ASCII and never occur inside a multi-byte
    // character, so other text passes through whole. A tab between a and b comes out as a,
    // backslash, t, b within the quotes.
    for (char c : text.toStdString()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace

std::string plainText(const ConnectionStatus& status) {
    std::string text = caseName(status.statusCase());
    // The two cases that can carry an error show it even when it is absent. A disconnected status
    // gives disconnected(nil) without an error and disconnected(Optional("timeout")) with one,
    // whatever its showError flag; a connected status gives just connected.
    if (status.statusCase() == ConnectionStatus::Case::disconnected ||
        status.statusCase() == ConnectionStatus::Case::connectedErrors) {
        text += status.error() ? "(Optional(" + quoted(*status.error()) + "))" : std::string("(nil)");
    }
    return text;
}

} // namespace kestrin
