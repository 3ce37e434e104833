#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one OTP input: the interface the consumer runs on and the
// OTP systems (1 to 200) it follows, kept in the order given with no number
// twice; the operator types them as text. The hostname is only written into
// log lines. Main thread, as every connection.
class OTPConnection : public DescribedConnection<OTPConnection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "otpConnections";
    static constexpr const char* defaultHostname = "placeholder";

    OTPConnection();
    ConnectionKind kind() const override { return ConnectionKind::otp; }

    const std::vector<std::uint8_t>& systemNumbers() const { return systemNumbers_; }
    // A repeated number is dropped (the first stays).
    void setSystemNumbers(const std::vector<std::uint8_t>& numbers);
    QString systemNumbersString() const { return systemNumbersString_; }
    // Kept as typed; the numbers become its runs of digits from 1 to 200, sorted.
    void setSystemNumbersString(const QString& text);

    // The numbers a text names: digit runs in order (a run too long for 64
    // bits is skipped), sorted, 1 to 200, each once.
    static std::vector<std::uint8_t> systemNumbers(const QString& text);
    static QString text(const std::vector<std::uint8_t>& numbers);

    // "id", "name", "enabled", "interface", "hostname", "systemNumbers".
    // Throws StoredValueError for a missing or mistyped key, a number outside
    // 0 to 255 or a number stored twice.
    static const ConnectionFields<OTPConnection>& fields();

Q_SIGNALS:
    void systemNumbersChanged();
    void systemNumbersStringChanged();

private:
    std::vector<std::uint8_t> systemNumbers_{1};
    QString systemNumbersString_ = QStringLiteral("1");
};

std::shared_ptr<OTPConnection> makeOTPConnection();

} // namespace kestrin
