#include "families/otp/model/OTPConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/otp/model/OTPConnectionHandler.h"

#include <algorithm>
#include <charconv>

namespace kestrin {

template class DescribedConnection<OTPConnection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::otp, OTPConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::otp, OTPConnectionHandler::descriptor());

FieldCodec<std::vector<std::uint8_t>> numberSet() {
    return {[](const std::vector<std::uint8_t>& numbers) {
                stored::Json out = stored::Json::array();
                for (const auto n : numbers) out.push_back(std::int64_t(n));
                return out;
            },
            [](const stored::Json& value, const char* key) {
                std::vector<std::uint8_t> out;
                for (const auto& item : stored::toArray(value, key)) {
                    const auto n = static_cast<std::uint8_t>(stored::toInteger(item, key, 0, 255));
                    if (std::find(out.begin(), out.end(), n) != out.end())
                        throw StoredValueError("The value of \"" + std::string(key) + "\" holds a number twice");
                    out.push_back(n);
                }
                return out;
            }};
}

std::vector<std::uint8_t> unique(const std::vector<std::uint8_t>& numbers) {
    std::vector<std::uint8_t> out;
    for (const auto n : numbers)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}
} // namespace

OTPConnection::OTPConnection() : DescribedConnection(localized("CONNECTION_OTP_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

void OTPConnection::setSystemNumbers(const std::vector<std::uint8_t>& numbers) {
    const auto cleaned = unique(numbers);
    if (cleaned == systemNumbers_) return;
    systemNumbers_ = cleaned;
    Q_EMIT systemNumbersChanged();
    notifySettingsChanged();
}

void OTPConnection::setSystemNumbersString(const QString& text) {
    if (text == systemNumbersString_) return;
    systemNumbersString_ = text;
    Q_EMIT systemNumbersStringChanged();
    setSystemNumbers(systemNumbers(text));
}

std::vector<std::uint8_t> OTPConnection::systemNumbers(const QString& text) {
    std::vector<std::int64_t> runs;
    const QByteArray latin = text.toUtf8();
    const char* p = latin.constData();
    const char* end = p + latin.size();
    while (p < end) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9') ++p;
        std::int64_t value = 0;
        const auto [last, error] = std::from_chars(start, p, value);
        if (error == std::errc() && last == p) runs.push_back(value);
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::uint8_t> out;
    for (const auto n : runs)
        if (n >= 1 && n <= 200 && std::find(out.begin(), out.end(), std::uint8_t(n)) == out.end())
            out.push_back(std::uint8_t(n));
    return out;
}

QString OTPConnection::text(const std::vector<std::uint8_t>& numbers) {
    QStringList parts;
    for (const auto n : numbers) parts << QString::number(n);
    return parts.join(u',');
}

const ConnectionFields<OTPConnection>& OTPConnection::fields() {
    using C = OTPConnection;
    static const ConnectionFields<C> description =
        ConnectionFields<C>{
            requiredField<C, std::vector<std::uint8_t>>("systemNumbers", &C::systemNumbers_, numberSet())
                .copiedBy([](C& copy, const C& source) {
                    copy.systemNumbers_ = source.systemNumbers_;
                    copy.systemNumbersString_ = source.systemNumbersString_;
                }),
        }
            .whenRead([](C& c) { c.systemNumbersString_ = text(c.systemNumbers_); });
    return description;
}

std::shared_ptr<OTPConnection> makeOTPConnection() { return OTPConnection::make(); }

} // namespace kestrin
