#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QString>

#include <optional>
#include <string>

namespace kestrin {

// The live state of a connection's transport, as the operator sees it.
// Two statuses are equal when their case and all their values are equal.
class ConnectionStatus {
public:
    enum class Case { disconnected, connectedErrors, initialized, disabled, listening, connected };

    // Not connected or not listening; showError says whether the error text
    // itself may be shown to the operator.
    static ConnectionStatus disconnected(std::optional<QString> error = std::nullopt, bool showError = true);
    static ConnectionStatus connectedErrors(std::optional<QString> error = std::nullopt);
    static ConnectionStatus initialized() { return ConnectionStatus(Case::initialized); }
    static ConnectionStatus disabled() { return ConnectionStatus(Case::disabled); }
    static ConnectionStatus listening() { return ConnectionStatus(Case::listening); }
    static ConnectionStatus connected() { return ConnectionStatus(Case::connected); }

    Case statusCase() const noexcept { return case_; }
    // Only disconnected and connectedErrors carry an error.
    const std::optional<QString>& error() const noexcept { return error_; }
    // Meaningful for disconnected only.
    bool showError() const noexcept { return showError_; }

    friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;

    struct Label {
        LocalizedStringResource title;
        std::optional<QString> detail;
        friend bool operator==(const Label&, const Label&) = default;
    };
    Label label() const;

private:
    explicit ConnectionStatus(Case c, std::optional<QString> error = std::nullopt, bool showError = false)
        : case_(c), error_(std::move(error)), showError_(showError) {}

    Case case_;
    std::optional<QString> error_;
    bool showError_;
};

// The label of a second, control link; absent gives "unknown".
LocalizedStringResource controlStatusLabel(const std::optional<ConnectionStatus>& controlStatus);

// The case name alone ("listening"); log lines use plainText.
std::string caseName(ConnectionStatus::Case c);
// The form log lines show: "listening", "disconnected(nil)",
// "disconnected(Optional(\"text\"))".
std::string plainText(const ConnectionStatus& status);

} // namespace kestrin
